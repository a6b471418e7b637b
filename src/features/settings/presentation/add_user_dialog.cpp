/*
 * Gathers a new account's name, phone and role and passes them to the cubit in one synchronous
 * call. The check that call returns decides what follows: each field's error is shown or cleared
 * from it, and a valid result accepts the dialog. The dialog does not follow the creation itself,
 * so a later failure is not shown here.
 */
#include "features/settings/presentation/add_user_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/style_role.h"
#include "features/settings/bloc/staff_account_roles.h"
#include "features/settings/bloc/users_cubit.h"
#include "platform/console.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_fit.h"
#include "shared/widgets/form_field.h"

namespace {

QLineEdit *textField(const QString &name)
{
    auto *field = new QLineEdit;
    field->setObjectName(name);
    field->setMinimumHeight(40);
    return field;
}

// Shows the error under its field and marks the field, or clears both when there is none. The
// label is hidden then, not just emptied.
void showError(QLabel *label, QWidget *input, const std::optional<QString> &error)
{
    label->setText(error.value_or(QString()));
    label->setVisible(error.has_value());
    StyleRole::setHasError(input, error.has_value());
}

} // namespace

AddUserDialog::AddUserDialog(UsersCubit &cubit, QWidget *parent)
    : QDialog(parent)
    , m_cubit(cubit)
    , m_fullName(textField(QStringLiteral("newUserNameField")))
    , m_phone(textField(QStringLiteral("newUserPhoneField")))
    , m_role(new QComboBox)
    , m_fullNameError(FormField::errorLabel(QStringLiteral("newUserNameError")))
    , m_phoneError(FormField::errorLabel(QStringLiteral("newUserPhoneError")))
    , m_cancel(new QPushButton(QStringLiteral("إلغاء")))
    , m_add(new AppButton(QStringLiteral("إضافة")))
{
    setObjectName(QStringLiteral("addUserDialog"));
    // The dialog deletes itself once closed, so it must be created with new, and the caller must
    // not use its pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("إضافة مستخدم جديد"));

    auto *title = new QLabel(windowTitle());
    title->setObjectName(QStringLiteral("addUserTitle"));
    StyleRole::set(title, StyleRole::dialogTitle);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_role->setObjectName(QStringLiteral("newUserRoleField"));
    m_role->setMinimumHeight(40);
    // The label is what the user sees; the key is stored as item data, and submit reads that
    // instead of the shown text.
    for (const StaffAccountRoles::Choice &choice : StaffAccountRoles::offered())
        m_role->addItem(choice.label, choice.key);
    // The initial role is looked up by its key, so the order of the offered roles can change
    // freely. The key has to be among them: findData gives -1 otherwise, and the box would start
    // with no role.
    m_role->setCurrentIndex(m_role->findData(StaffAccountRoles::initialChoice()));
    m_cancel->setObjectName(QStringLiteral("cancelNewUserButton"));
    StyleRole::set(m_cancel, StyleRole::textButton);
    m_add->setObjectName(QStringLiteral("submitNewUserButton"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(14);
    column->addWidget(title);
    column->addWidget(FormField::labelled(QStringLiteral("الاسم الكامل"), m_fullName, m_fullNameError));
    column->addWidget(FormField::labelled(QStringLiteral("رقم الهاتف"), m_phone, m_phoneError));
    column->addWidget(FormField::labelled(QStringLiteral("الدور (Role)"), m_role, nullptr));
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(m_cancel);
    actions->addWidget(m_add);
    column->addLayout(actions);
    // The height comes from the size hint, so this has to follow the filling of the column. The
    // error texts are not part of it yet.
    DialogFit::resizeWithin(this, QSize(460, sizeHint().height()));

    connect(m_cancel, &QPushButton::clicked, this, [this] {
        Console::print(QStringLiteral("🔘 UsersPage: Add User dialog cancelled"));
        reject();
    });
    connect(m_add, &AppButton::clicked, this, &AddUserDialog::submit);
}

// Both fields are updated on every press, valid or not, so an error from an earlier press goes
// once its field is corrected. With an empty name and a good phone, for example, only the name is
// marked and the dialog stays open.
void AddUserDialog::submit()
{
    const NewUserCheck check
        = m_cubit.addUser(m_fullName->text(), m_phone->text(), m_role->currentData().toString());
    showError(m_fullNameError, m_fullName, check.fullName);
    showError(m_phoneError, m_phone, check.phone);
    if (check.isValid())
        accept();
}
