/*
 * Supplies the shared confirmation dialog with the wording and object names for deleting a
 * subject; nothing is deleted here.
 */
#include "features/subjects/presentation/subject_delete_dialog.h"

#include "core/l10n/app_strings.h"

QString SubjectDeleteDialog::question(const QString &subjectName)
{
    const QString start = AppStrings::of().isArabic()
        ? QStringLiteral("هل أنت متأكد من حذف مادة")
        : QStringLiteral("Are you sure you want to delete subject");
    return start + QStringLiteral(" \"") + subjectName + QStringLiteral("\"?");
}

// question() has to be static, as it is called here for the base class's arguments, before the
// ConfirmDialog part of the object exists.
SubjectDeleteDialog::SubjectDeleteDialog(const QString &subjectName, QWidget *parent)
    : ConfirmDialog(AppStrings::of().delete_(), question(subjectName), AppStrings::of().cancel(),
        AppStrings::of().delete_(),
        { QStringLiteral("deleteSubjectDialog"), QStringLiteral("deleteQuestion"),
            QStringLiteral("cancelButton"), QStringLiteral("confirmDeleteButton") },
        true, parent)
{
    setModal(true);
}
