/*
 * Builds a modal form with two hidden entries and checks them when the user saves. The rules
 * themselves live in SecurityCubit; save() asks it about both entries and writes each answer into
 * the label under its field. While either rule refuses, the dialog stays open with the entries in
 * place. Once both pass, it closes first and then hands the password to its listeners through
 * passwordChosen.
 */
#include "features/settings/presentation/change_password_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "features/settings/bloc/security_cubit.h"
#include "features/settings/presentation/settings_tiles.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_fit.h"

namespace {

const QColor errorRed(0xFFEF4444);

// Returned without a parent, because the constructor makes its fields in the initializer list,
// before the layout exists. Adding the field to the layout gives it to the dialog.
QLineEdit *hiddenField(const QString &name, const QString &label)
{
    auto *field = new QLineEdit;
    field->setObjectName(name);
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(label);
    // The placeholder goes once something is typed; a screen reader keeps the name.
    field->setAccessibleName(label);
    field->setMinimumHeight(40);
    return field;
}

// Starts hidden, and a hidden label takes no room in the layout, so the form only grows once there
// is a message to show.
QLabel *fieldError(const QString &name)
{
    QLabel *error = SettingsTiles::label(QString(), 12, 400, errorRed);
    error->setObjectName(name);
    error->hide();
    return error;
}

// No error empties and hides the label, so a message from an earlier attempt disappears once its
// field is right.
void showError(QLabel *label, const std::optional<QString> &error)
{
    label->setText(error.value_or(QString()));
    label->setVisible(error.has_value());
}

} // namespace

ChangePasswordDialog::ChangePasswordDialog(QWidget *parent)
    : QDialog(parent)
    , m_password(hiddenField(QStringLiteral("newPasswordField"), QStringLiteral("كلمة المرور الجديدة")))
    , m_confirmation(hiddenField(QStringLiteral("confirmPasswordField"), QStringLiteral("تأكيد كلمة المرور")))
    , m_passwordError(fieldError(QStringLiteral("newPasswordError")))
    , m_confirmationError(fieldError(QStringLiteral("confirmPasswordError")))
{
    setObjectName(QStringLiteral("changePasswordDialog"));
    setWindowTitle(QStringLiteral("تغيير كلمة المرور"));
    setModal(true);
    const AppStrings strings = AppStrings::of();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(8);
    layout->addWidget(SettingsTiles::label(QStringLiteral("تغيير كلمة المرور"), 18, 700));
    layout->addSpacing(8);
    layout->addWidget(SettingsTiles::label(QStringLiteral("كلمة المرور الجديدة"), 13, 500));
    layout->addWidget(m_password);
    layout->addWidget(m_passwordError);
    layout->addSpacing(4);
    layout->addWidget(SettingsTiles::label(QStringLiteral("تأكيد كلمة المرور"), 13, 500));
    layout->addWidget(m_confirmation);
    layout->addWidget(m_confirmationError);
    layout->addSpacing(8);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new AppButton(strings.cancel(), AppButtonType::text, AppButtonSize::medium);
    cancel->setObjectName(QStringLiteral("changePasswordCancel"));
    connect(cancel, &AppButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    auto *save = new AppButton(strings.save(), AppButtonType::primary, AppButtonSize::medium);
    save->setObjectName(QStringLiteral("changePasswordSave"));
    connect(save, &AppButton::clicked, this, &ChangePasswordDialog::save);
    actions->addWidget(save);
    layout->addLayout(actions);
    DialogFit::resizeWithin(this, QSize(420, 380));
}

// The text goes to the rules and to the signal exactly as typed, blanks included.
void ChangePasswordDialog::save()
{
    const QString password = m_password->text();
    const std::optional<QString> passwordError = SecurityCubit::newPasswordError(password);
    const std::optional<QString> confirmationError
        = SecurityCubit::confirmationError(password, m_confirmation->text());
    // Both labels are updated before the early return, so one click shows the problems of both
    // fields and clears those already solved.
    showError(m_passwordError, passwordError);
    showError(m_confirmationError, confirmationError);
    if (passwordError || confirmationError)
        return;
    // The order keeps the promise of passwordChosen: listeners run when the dialog has already
    // closed. The password was copied at the top, so it no longer depends on the entry.
    accept();
    emit passwordChosen(password);
}
