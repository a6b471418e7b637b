#pragma once

#include <QDialog>
#include <QString>

class AppButton;

// Object names of a question's parts, for the screens' tests to find them by.
struct ConfirmDialogNames
{
    QString dialog;
    QString question;
    QString cancel;
    QString confirm;
};

// A question before a removal: a title, the question, "cancel" and a red confirming button. The
// dialog only asks: its owner acts on `confirmed`; with `closeOnConfirm` false it also closes it
// when the action worked, so a failure leaves the question open for another try.
class ConfirmDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConfirmDialog)
public:
    ConfirmDialog(const QString &title, const QString &question, const QString &cancelText,
        const QString &confirmText, const ConfirmDialogNames &names, bool closeOnConfirm, QWidget *parent);

    // While the action runs the confirming button shows a progress circle and takes no clicks.
    void setBusy(bool busy);

signals:
    void confirmed();

private:
    AppButton *m_confirm;
};
