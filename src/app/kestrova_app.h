#pragma once

#include <QWidget>

class AppRouter;
class AppScope;

// The program's window content: the root scope with the shared services, the theme and language
// from the settings, and the router with its guard, screens and shell. Built once; a change of
// theme, language or window size never rebuilds the routes or loses the current location.
class KestrovaApp final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KestrovaApp)
public:
    // Needs the local database and the sync engine registered in the service locator.
    explicit KestrovaApp(QWidget *parent = nullptr);
    ~KestrovaApp() override;

    AppScope &scope() { return *m_scope; }
    AppRouter &router() { return *m_router; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applySettings();
    void openTypedLocation(AppRouter &router);

    AppScope *m_scope = nullptr;
    AppRouter *m_router = nullptr;
};
