#pragma once

#include <QColor>
#include <QFrame>

#include <functional>

class ClockTimer;
class QLabel;

enum class SnackBarKind {
    info, // dark grey: a plain notice
    success, // green
    failure, // red
    warning, // orange
};

// A short message floating at the bottom of the window, above everything else, that goes away on
// its own. One per window: a new message replaces the one shown. It belongs to the window, not to
// the screen that showed it, so it stays readable while the window moves on to another screen.
// Its time runs on the program's clock (virtual time in tests).
class SnackBar final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SnackBar)
public:
    static constexpr qint64 defaultDurationMs = 4000;
    static constexpr int paddingX = 16;
    static constexpr int paddingY = 14;

    // Shows `message` in the window of `context`.
    static SnackBar *show(QWidget *context, const QString &message, SnackBarKind kind = SnackBarKind::info,
        qint64 durationMs = defaultDurationMs);
    // The message shown in the window of `context`, or nullptr.
    static SnackBar *current(const QWidget *context);

    // The bar's colour for a kind in the active theme.
    static QColor background(SnackBarKind kind);
    SnackBarKind kind() const { return m_kind; }
    QString text() const;
    // The label that holds the message.
    QLabel *messageLabel() const { return m_label; }
    // Adds a button (in yellow, "snackBarAction") that runs `onTap` and takes the bar away.
    void setAction(const QString &label, std::function<void()> onTap);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SnackBar(QWidget *window, const QString &message, SnackBarKind kind, qint64 durationMs);
    void place();
    void dismiss();

    SnackBarKind m_kind;
    QLabel *m_label;
    ClockTimer *m_timer;
};
