/*
 * Supplies the wording and the object names for a price removal question and leaves the behaviour
 * to `ConfirmDialog`.
 */
#include "features/settings/presentation/price_removal_dialog.h"

// Static, so the constructor can call it while the base class is still being initialised.
QString PriceRemovalDialog::question(const CoursePrice &price)
{
    return QStringLiteral("هل تريد حذف سعر \"") + price.priceDescription() + QStringLiteral("\"؟");
}

PriceRemovalDialog::PriceRemovalDialog(const CoursePrice &price, QWidget *parent)
    : ConfirmDialog(QStringLiteral("حذف السعر"), question(price), QStringLiteral("إلغاء"),
        QStringLiteral("حذف"),
        { QStringLiteral("priceRemovalDialog"), QStringLiteral("removalQuestion"),
            QStringLiteral("cancelRemovalButton"), QStringLiteral("confirmRemovalButton") },
        false, parent)
{
}
