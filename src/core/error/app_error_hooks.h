#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

// Where failures that nothing else caught end up: an exception escaping a Qt event handler (the
// framework hook) and one escaping work started without awaiting (the asynchronous hook). Both log
// through the error classifier and raise a system-error alert; a dead session instead signs the
// user out. Installing makes this object the process's hooks until it is destroyed.
class AppErrorHooks final
{
public:
    struct Actions
    {
        // Shows (or, on this desktop, writes) a system-error alert: message, heading.
        std::function<void(const QString &message, const QString &heading)> showSystemErrorAlert;
        // Ends a session whose refresh token the server no longer accepts. Its failures are ignored.
        std::function<QCoro::Task<>()> signOutDeadSession;
    };

    static inline const QString toolkitName = QStringLiteral("Qt");

    explicit AppErrorHooks(Actions actions);
    ~AppErrorHooks();
    AppErrorHooks(const AppErrorHooks &) = delete;
    AppErrorHooks &operator=(const AppErrorHooks &) = delete;

    void installFrameworkHook();
    void installAsyncHook();

    void onFrameworkError(std::exception_ptr error, std::optional<QString> stackTrace = std::nullopt) const;
    // Always reports the error as handled.
    bool onAsyncError(std::exception_ptr error) const;

    // Runs one event delivery; an exception escaping it goes to the installed framework hook (or on,
    // when none is installed) and the event counts as not handled.
    static bool dispatchGuarded(const std::function<bool()> &deliver);

private:
    Actions m_actions;
    bool m_ownsFrameworkHook = false;
    bool m_ownsAsyncHook = false;
};
