#pragma once

#include <QDialog>

class QLineEdit;

// Asks for the address to send a password-reset link to. The field starts empty; "إرسال" does
// nothing while it is empty, otherwise reports the text exactly as typed and closes. It sends
// nothing itself: the screen that opened it acts on `submitted`.
class ForgotPasswordDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ForgotPasswordDialog)
public:
    explicit ForgotPasswordDialog(QWidget *parent = nullptr);

signals:
    void submitted(const QString &email);

private:
    void onSendClicked();

    QLineEdit *m_email;
};
