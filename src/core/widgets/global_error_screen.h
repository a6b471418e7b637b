#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class ClockTimer;

// Shows a failure: in place of the whole application when start-up fails, or in place of a screen
// that failed to build. It stands on its own (fixed dark look, no shared services), so it still
// works when the failure took those down.
class GlobalErrorScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlobalErrorScreen)
public:
    GlobalErrorScreen(
        QString error, std::optional<QString> stackTrace, bool isStartupError, QWidget *parent = nullptr);
    ~GlobalErrorScreen() override;

    // What "إغلاق التطبيق" does; by default it ends the application's event loop.
    void setCloseAction(std::function<void()> action);
    // Replaces the title, for a failure that is neither of start-up nor of a screen.
    void setTitle(const QString &title);
    // Shows "إعادة المحاولة", which runs `action`: for a failure that may pass.
    void setRetryAction(std::function<void()> action);

    // The text "نسخ الخطأ" puts on the clipboard.
    QString clipboardText() const;

    static constexpr qint64 snackBarMs = 4000;

private:
    void onCopyClicked();

    QString m_error;
    std::optional<QString> m_stackTrace;
    std::function<void()> m_closeAction;
    std::function<void()> m_retryAction;
    QLabel *m_title = nullptr;
    QPushButton *m_retryButton = nullptr;
    QLabel *m_snackBar = nullptr;
    ClockTimer *m_snackBarTimer = nullptr;
};
