#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Keeps the user in a dialog without Qt's modality, which would also swallow its window's close
// request: while the dialog is shown, clicks, keys and wheel turns meant for the rest of its
// window are dropped, and the dialog comes back to the front whenever that window is activated.
// A close request of the window still goes through, and so does whatever the dialog opens.
class DialogInputHold final : public QObject
{
public:
    // Lives as long as the dialog it belongs to.
    explicit DialogInputHold(QWidget *dialog);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_dialog;
};
