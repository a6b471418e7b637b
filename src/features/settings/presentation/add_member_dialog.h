#pragma once

#include <QDialog>
#include <QString>

class AppButton;
class QFrame;
class QHBoxLayout;
class QLineEdit;
class TeamManagementCubit;

// The add-member dialog: name, phone, one of the catalogue's roles with its description, and the
// initial password drawn when it opens, so a second "إضافة" after a failure keeps the same one.
// "إضافة" takes no press while a creation runs; the dialog closes once the member is written.
class AddMemberDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddMemberDialog)
public:
    AddMemberDialog(TeamManagementCubit &cubit, QWidget *parent);

private:
    void chooseRole(const QString &key);
    void submit();
    void followCubit();

    TeamManagementCubit &m_cubit;
    const QString m_password;
    QString m_role;
    QLineEdit *m_name;
    QLineEdit *m_phone;
    QFrame *m_description;
    AppButton *m_submit;
};
