/*
 * Asks for confirmation before a student is deleted and reports a yes through a callback; it
 * deletes no student itself. open() is the usual way in: it shows the dialog without blocking and
 * lets it destroy itself on closing. Cancelling only closes it, and the callback is not run.
 */
#include "features/students/presentation/student_delete_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "shared/widgets/app_button.h"

StudentDeleteDialog::StudentDeleteDialog(
    const QString &studentName, std::function<void()> confirmed, QWidget *parent)
    : QDialog(parent)
{
    const AppStrings strings = AppStrings::of();
    setObjectName(QStringLiteral("deleteStudentDialog"));
    setWindowTitle(strings.deleteStudent());
    setFixedWidth(420);

    auto *title = new QLabel(strings.deleteStudent());
    title->setObjectName(QStringLiteral("deleteStudentTitle"));
    StyleRole::set(title, StyleRole::dialogTitle);
    auto *message = new QLabel(
        strings.confirmDeleteStudent() + QStringLiteral(" \"") + studentName + QStringLiteral("\"?"));
    message->setObjectName(QStringLiteral("deleteStudentMessage"));
    // Plain text makes a name containing markup, such as "<b>", appear literally instead of being
    // formatted.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setFont(AppTypography::bodyLargeStyle().font());

    auto *cancel = new AppButton(
        strings.isArabic() ? QStringLiteral("إلغاء") : QStringLiteral("Cancel"), AppButtonType::text);
    cancel->setObjectName(QStringLiteral("deleteCancelButton"));
    auto *remove = new AppButton(
        strings.isArabic() ? QStringLiteral("حذف") : QStringLiteral("Delete"), AppButtonType::danger);
    remove->setObjectName(QStringLiteral("deleteConfirmButton"));
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(remove, &QAbstractButton::clicked, this, [this, confirmed = std::move(confirmed)] {
        // The callback is copied to the stack because closing can lead to the dialog's deletion,
        // and this lambda with its capture goes with it. accept() comes first, so the dialog is
        // already closed when the callback runs. The callback must not be empty, as calling an
        // empty std::function throws.
        const std::function<void()> answer = confirmed;
        accept();
        answer();
    });
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(cancel);
    actions->addWidget(remove);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(message);
    column->addSpacing(4);
    column->addLayout(actions);
}

StudentDeleteDialog *StudentDeleteDialog::open(
    QWidget *parent, const QString &studentName, std::function<void()> confirmed)
{
    auto *dialog = new StudentDeleteDialog(studentName, std::move(confirmed), parent);
    // The dialog deletes itself once closed, so the returned pointer must not be used after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The qualified name is needed because the static open() hides QDialog's. The call returns at
    // once, before the user has answered.
    dialog->QDialog::open();
    return dialog;
}
