#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <memory>

#include <unistd.h>

#include "app/app_startup.h"
#include "app/kestrova_app.h"
#include "app/program.h"
#include "app/shell/app_shell.h"
#include "app/shell/shell_top_bar.h"
#include "core/routing/app_router.h"
#include "core/storage/secure_local_storage.h"
#include "core/widgets/global_error_screen.h"
#include "platform/app_paths.h"
#include "platform/secure_store.h"

// The program as a user runs it, for the tests that watch how the process ends: the program's own
// run (start-up, event loop, shutdown) against the backend the environment names, in a folder of
// its own (KESTROVA_PROBE_ROOT) with secrets in memory (KESTROVA_PROBE_SESSION: a stored session).
// The test sends one command per line on standard input; each is answered on standard output with
// "ok <command>" once done, or "failed <command>" when the program did not get there in time:
//   wait-sign-in-page            the sign-in page is shown
//   wait-error-screen            the start-up error screen is shown
//   sign-in <email> <password>   typed into the sign-in page; done once the shell is shown
//   sign-out                     chosen in the user menu and confirmed; done once the sign-in page
//                                is back (the sign-out may still be talking to the server)
//   search-roster <count>        opens the roster and types <count> letters into its search,
//                                one key at a time; done once the last key is in
//   open-update-dialog           presses the update badge once it shows; done once the update
//                                dialog is shown
//   close                        the window is closed as a window manager closes it
//   close-error-screen           the error screen's close button is pressed
// The exit code is the program's own.

namespace {

constexpr int stepTimeLimitMs = 20'000;

class Driver final : public QObject
{
public:
    explicit Driver(AppStartup &startup)
        : QObject(&startup)
        , m_startup(startup)
        , m_input(STDIN_FILENO, QSocketNotifier::Read, this)
    {
        connect(&m_input, &QSocketNotifier::activated, this, &Driver::readCommands);
    }

private:
    void readCommands()
    {
        char buffer[512];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            m_input.setEnabled(false);
            return;
        }
        m_pending += QByteArray(buffer, int(count));
        while (m_pending.contains('\n')) {
            const int end = int(m_pending.indexOf('\n'));
            const QString line = QString::fromUtf8(m_pending.left(end)).trimmed();
            m_pending.remove(0, end + 1);
            if (!line.isEmpty())
                run(line.split(u' '));
        }
    }

    void run(const QStringList &words)
    {
        const QString command = words.first();
        if (command == u"wait-sign-in-page") {
            whenTrue(command, [this] { return location() == u"/login"; });
        } else if (command == u"wait-error-screen") {
            whenTrue(command, [this] { return errorScreen() != nullptr; });
        } else if (command == u"sign-in" && words.size() == 3) {
            whenTrue(
                command, [this] { return location() == u"/login"; },
                [this, words] {
                    type(QStringLiteral("identifierField"), words[1]);
                    type(QStringLiteral("passwordField"), words[2]);
                    click(m_startup.window()->findChild<QAbstractButton *>(QStringLiteral("loginButton")));
                    whenTrue(words.first(), [this] { return location() == u"/" && shell(); });
                });
        } else if (command == u"sign-out") {
            AppShell *appShell = shell();
            if (!appShell) {
                answer(QStringLiteral("failed ") + command);
                return;
            }
            click(appShell->topBar()->findChild<QAbstractButton *>(QStringLiteral("shellUserButton")));
            UserMenu *menu = appShell->topBar()->userMenu();
            click(menu ? menu->findChild<QAbstractButton *>(QStringLiteral("userMenu_logout")) : nullptr);
            click(appShell->findChild<QAbstractButton *>(QStringLiteral("signOutConfirmButton")));
            whenTrue(command, [this] { return location() == u"/login"; });
        } else if (command == u"search-roster" && words.size() == 2) {
            m_startup.app()->router().go(QStringLiteral("/students"));
            const int count = words[1].toInt();
            whenTrue(
                command, [this] { return searchField() != nullptr; },
                [this, command, count] {
                    QLineEdit *field = searchField();
                    field->setFocus();
                    for (int i = 0; i < count; ++i)
                        QTest::keyClick(field, char('a' + i % 26));
                    answer(QStringLiteral("ok ") + command);
                });
        } else if (command == u"open-update-dialog") {
            whenTrue(
                command, [this] { return updateBadge() != nullptr; },
                [this, command] {
                    click(updateBadge());
                    whenTrue(command, [this] {
                        auto *dialog
                            = m_startup.window()->findChild<QDialog *>(QStringLiteral("updatePromptDialog"));
                        return dialog && dialog->isVisible();
                    });
                });
        } else if (command == u"close") {
            // What a window manager's close button delivers: a close event to the window, which
            // never reaches a window that a modal one blocks.
            QWindow *window = m_startup.window()->windowHandle();
            QWindow *modal = QGuiApplication::modalWindow();
            if (!modal || modal == window)
                QCoreApplication::postEvent(window, new QCloseEvent);
            answer(QStringLiteral("ok ") + command);
        } else if (command == u"close-error-screen") {
            GlobalErrorScreen *screen = errorScreen();
            click(screen ? screen->findChild<QAbstractButton *>(QStringLiteral("closeAppButton")) : nullptr);
            answer(QStringLiteral("ok ") + command);
        } else {
            answer(QStringLiteral("failed ") + command);
        }
    }

    // Checks `condition` as the program runs; answers once it holds (after `then`, when given) or
    // when the time is up.
    void whenTrue(const QString &command, std::function<bool()> condition, std::function<void()> then = {})
    {
        auto *poll = new QTimer(this);
        auto waited = std::make_shared<int>(0);
        connect(poll, &QTimer::timeout, this, [this, poll, waited, command, condition, then] {
            *waited += poll->interval();
            if (condition()) {
                poll->deleteLater();
                if (then)
                    then();
                else
                    answer(QStringLiteral("ok ") + command);
            } else if (*waited > stepTimeLimitMs) {
                poll->deleteLater();
                answer(QStringLiteral("failed ") + command);
            }
        });
        poll->start(20);
    }

    QString location() const { return m_startup.app() ? m_startup.app()->router().location() : QString(); }

    AppShell *shell() const
    {
        return m_startup.app() ? qobject_cast<AppShell *>(m_startup.app()->router().shell()) : nullptr;
    }

    QLineEdit *searchField() const
    {
        auto *field = m_startup.window()->findChild<QLineEdit *>(QStringLiteral("searchField"));
        return field && field->isVisible() ? field : nullptr;
    }

    QAbstractButton *updateBadge() const
    {
        auto *badge = m_startup.window()->findChild<QAbstractButton *>(QStringLiteral("updateIndicator"));
        return badge && badge->isVisible() ? badge : nullptr;
    }

    GlobalErrorScreen *errorScreen() const
    {
        return m_startup.window() ? m_startup.window()->findChild<GlobalErrorScreen *>() : nullptr;
    }

    void type(const QString &objectName, const QString &text)
    {
        auto *field = m_startup.window()->findChild<QLineEdit *>(objectName);
        if (!field)
            return;
        field->setFocus();
        QTest::keyClicks(field, text);
    }

    static void click(QAbstractButton *button)
    {
        if (button)
            QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }

    static void answer(const QString &line)
    {
        std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
        std::fflush(stdout);
    }

    AppStartup &m_startup;
    QSocketNotifier m_input;
    QByteArray m_pending;
};

} // namespace

int main(int argc, char *argv[])
{
    AppPaths::setRootOverride(qEnvironmentVariable("KESTROVA_PROBE_ROOT"));
    auto secrets = std::make_shared<MemorySecureStore>();
    SecureStore::setInstance(secrets);
    if (const QString session = qEnvironmentVariable("KESTROVA_PROBE_SESSION"); !session.isEmpty())
        secrets->write(SecureLocalStorage::sessionKey, session);
    return Program::run(argc, argv, [](AppStartup &startup) { new Driver(startup); });
}
