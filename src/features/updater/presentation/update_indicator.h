#pragma once

#include <QPointer>
#include <QPushButton>

class QHBoxLayout;
class QLabel;
class UpdateCubit;

// The top bar's badge of the updater: a new release (red when mandatory, else blue), the running
// download's share, or a finished download; nothing in any other state. A click opens the release's
// dialog. Its texts are Arabic in both languages. A failed installation of an earlier run is told
// once, in a failure snack bar of the window the badge sits in, as soon as that window shows, in
// the language shown then.
class UpdateIndicator final : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateIndicator)
public:
    explicit UpdateIndicator(UpdateCubit &cubit, QWidget *parent = nullptr);

    QString label() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // A new parent hides a widget: the badge shows again by its state.
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Draws the state, and keeps a failed installation it reports to tell.
    void follow();
    void render();
    // Tells the failed installation when the window is shown; until then follows the outermost
    // widget the badge sits in, which may be placed in a window later.
    void tellRollbackWhenShown();
    void openDialog();

    UpdateCubit &m_cubit;
    QHBoxLayout *m_row;
    QWidget *m_mark = nullptr;
    QLabel *m_label;
    // A failure still to tell.
    bool m_rollbackToTell = false;
    QPointer<QWidget> m_watchedTop;
};
