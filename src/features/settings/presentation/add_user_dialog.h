#pragma once

#include <QDialog>

class AppButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class UsersCubit;

// The form for a new staff account: full name, phone and role. "إضافة" hands the entries to the
// page's state holder; when they pass its check the dialog closes and the page carries the
// creation on, otherwise each empty field shows "مطلوب" and the dialog stays open.
class AddUserDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddUserDialog)
public:
    AddUserDialog(UsersCubit &cubit, QWidget *parent = nullptr);

private:
    void submit();

    UsersCubit &m_cubit;
    QLineEdit *m_fullName;
    QLineEdit *m_phone;
    QComboBox *m_role;
    QLabel *m_fullNameError;
    QLabel *m_phoneError;
    QPushButton *m_cancel;
    AppButton *m_add;
};
