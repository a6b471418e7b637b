#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "app/kestrova_app.h"

class AppErrorHooks;

// The program's start-up, step by step and in order: the window, the failure hooks, the backend
// client, the registrations of the shared services, the local database and the sync engine, the
// centre cache and the first connectivity probe, then the root view; after its first frame the
// housekeeping steps. A step that fails unexpectedly ends start-up with the error screen filling
// the window.
class AppStartup final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppStartup)
public:
    static inline const QString windowTitle = QStringLiteral("Kestrova - منصة المعلم المستقل");

    explicit AppStartup(QObject *parent = nullptr);
    ~AppStartup() override;

    // Runs every step and shows the window; never throws. Returns once the root view (or the
    // error screen) is shown.
    QCoro::Task<> run();

    // The program's window, once step 3 has made it.
    QWidget *window() const { return m_window.get(); }
    // The root view; nullptr until shown and when start-up failed.
    KestrovaApp *app() const { return m_app; }
    bool hasFailed() const { return m_hasFailed; }

signals:
    // The steps after the first frame have run.
    void postFrameStepsFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> runSteps();
    void setUpWindow();
    QCoro::Task<> initializeBackend();
    void installHooks();
    void createDatabase();
    void showInWindow(QWidget *content);
    QCoro::Task<> runPostFrameSteps();

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<AppErrorHooks> m_hooks;
    QPointer<KestrovaApp> m_app;
    bool m_hasFailed = false;
    bool m_waitsForFirstFrame = false;
};
