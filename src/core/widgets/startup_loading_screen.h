#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>

class ClockTimer;

// The page a signed-in user waits on while the centre context resolves the user's centre. It never
// navigates: the router moves the user on when the context reports it has loaded. A fail-safe makes
// sure the wait ends: after 10 seconds a context that is still loading is finished from the local
// cache.
class StartupLoadingScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupLoadingScreen)
public:
    // What the screen uses of the centre context.
    struct CenterAccess
    {
        std::function<bool()> isInitialized;
        std::function<QCoro::Task<>(QString reason)> finishFromLocalCache;
    };

    explicit StartupLoadingScreen(CenterAccess center, QWidget *parent = nullptr);
    ~StartupLoadingScreen() override;

    static constexpr qint64 failSafeMs = 10'000;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onFailSafe();

    CenterAccess m_center;
    ClockTimer *m_failSafe = nullptr;
};
