#pragma once

#include "shared/models/pricing_models.h"
#include "shared/widgets/confirm_dialog.h"

// Asks whether a price should be removed from the list ("حذف السعر"). The dialog only asks: its
// owner removes the price on `confirmed` and closes the dialog when that worked, so a failure
// leaves the question open for another try.
class PriceRemovalDialog final : public ConfirmDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PriceRemovalDialog)
public:
    PriceRemovalDialog(const CoursePrice &price, QWidget *parent);

    // "هل تريد حذف سعر "رياضيات - الصف الأول الثانوي"؟"
    static QString question(const CoursePrice &price);
};
