#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// The new password typed twice, in hidden text. The form checks its two fields only when the user
// saves; a refused field shows why under it and the dialog stays open.
class ChangePasswordDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChangePasswordDialog)
public:
    explicit ChangePasswordDialog(QWidget *parent = nullptr);

signals:
    // Both rules passed; the dialog has closed.
    void passwordChosen(const QString &password);

private:
    void save();

    QLineEdit *m_password;
    QLineEdit *m_confirmation;
    QLabel *m_passwordError;
    QLabel *m_confirmationError;
};
