#pragma once

#include <QAbstractButton>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "platform/clock.h"
#include "shared/widgets/snack_bar.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/missing_widget.h"

class AppDatabase;
class AppRouter;
class AppScope;
class AuthBloc;
class CenterProvider;
class StudentsRepository;
class QAbstractScrollArea;
class SyncService;

// A window over the fake backend with the real backend client pointed at it, and the ways a user
// drives what it shows: the backend knows the tables that sign-in and the centre context read, and
// the connectivity probe answers online until a test says otherwise. Time is virtual: drive() moves
// it on while the backend answers. Screens that stand alone are shown in `window`'s layout.
class ScreenWindowTest : public ::testing::Test
{
protected:
    static inline const QString kPassword = QStringLiteral("secret1");

    ScreenWindowTest();
    ~ScreenWindowTest() override;
    void TearDown() override;

    // The connectivity probe's answer from now on, checked at once.
    static void setOnline(bool online);
    void resize(int width, int height = 900);

    // A user who administers centre `centerId`, whose row carries `approvalStatus`; gives the
    // user's id. Nobody is signed in.
    QString addCentreAdmin(const QString &email, const QString &centerId,
        const QString &approvalStatus = QStringLiteral("approved"), bool confirmed = true);

    // Runs the event loop until `done` (or ten seconds of real time, which fails the test), moving
    // virtual time on by 20 ms for every 5 ms of real time: the program's waits pass quickly while
    // the backend's answers, which take real time, never look slow enough to hit a time limit.
    bool drive(const std::function<bool()> &done);
    // Lets queued work and `virtualMs` of virtual time pass.
    void settle(int virtualMs = 200);
    // Lets the requests still running be answered (a few seconds at most).
    void finishRunningRequests();

    // The widget of that object name in the window or in a window opened over it, the visible one
    // when there are several (a page the router just left may still wait for its deletion with
    // widgets of the same names). Stops the test with a failure that names it when there is none.
    template<typename T = QWidget> T *find(const QString &name) const
    {
        return required(qobject_cast<T *>(findWidget(name, T::staticMetaObject, false)),
            QStringLiteral("%1 \"%2\"").arg(QLatin1String(T::staticMetaObject.className()), name));
    }
    // The visible widget of that name, or nullptr.
    QWidget *shown(const QString &name) const { return findWidget(name, QWidget::staticMetaObject, true); }

    // The dialog or sheet in front of the window, or the window when there is none.
    QWidget *inFront();
    // Does one step of what a user does, once it can be done; false when it could not be done in
    // time. "name" clicks the visible widget of that name, "name#N" the Nth (from 0) of those in
    // front, "name>child" the child of that name in it, "tab:N" picks tab N of the tabs in front,
    // "menu:name" chooses that entry of the menu shown, "pick:name:N" picks entry N of the list of
    // that name.
    bool doStep(const QString &step);

    // Replaces the field's text key by key.
    void type(const QString &field, const QString &text);
    void click(const QString &button) { click(find<QAbstractButton>(button)); }
    // Clicks the middle of the widget; stops the test when there is no widget to click.
    static void click(QWidget *widget);
    // Picks the entry that reads `text` in the combo box, with the arrow keys.
    void choose(const QString &combo, const QString &text);
    // Scrolls the area to its far end as the End key would.
    static void scrollToEnd(QAbstractScrollArea *area, Qt::Orientation orientation = Qt::Vertical);
    // Turns the mouse wheel over the area, `notches` clicks towards its end.
    static void wheel(QAbstractScrollArea *area, int notches = 1, Qt::Orientation orientation = Qt::Vertical);

    QString snackBarText() const;
    std::optional<SnackBarKind> snackBarKind() const;
    // Every message shown in the window so far, oldest first, also those already replaced.
    const QStringList &snackBarsShown() const { return m_snackBarsShown; }

    // Answers the date picker that is open with `date`, or cancels it; gives the first and last
    // dates it offered.
    std::pair<QDate, QDate> answerDatePicker(std::optional<QDate> date);
    // Answers the time picker that is open with `time`, or cancels it; gives the time it offered.
    QTime answerTimePicker(std::optional<QTime> time);

    // Shows what `show` gives (the window when it gives nullptr or is empty) in the light and the
    // dark theme, in Arabic and in English, saves each as `name` + "_ar_light.png" (and so on) in
    // the test-output folder `folder`, checks that no text is cut, and gives the files. `show` runs
    // again in every theme and language, after they are applied. Ends in Arabic and light.
    QStringList renderAll(
        const QString &folder, const QString &name, const std::function<QWidget *()> &show = {});

    ScopedTestClock clock;
    FakeBackend fake;
    FakeBackendClient backendClient { fake };
    QWidget window;

private:
    QWidget *findWidget(const QString &name, const QMetaObject &type, bool visibleOnly) const;

    QStringList m_snackBarsShown;
    std::unique_ptr<QObject> m_snackBarRecorder;
};

// A screen as the program shows it: besides the window over the fake backend, a temporary database
// with the sync engine registered, the root scope, and a real router with every screen of the
// program (a plain frame stands in for the shell) filling the window.
class ScreenTest : public ScreenWindowTest
{
protected:
    ScreenTest();
    ~ScreenTest() override;

    // Signs in the administrator of the approved centre `centerId` and waits until the centre
    // context holds it.
    void signInToCentre(const QString &centerId = QStringLiteral("c1"));
    // Signs in a user whom no centre knows; the centre context ends up without a centre.
    void signInWithoutCentre();
    // Signs in an account the backend already holds as the sign-in page does (which remembers the
    // account's centre on this machine) and waits until the centre context holds that centre.
    void signInAs(const QString &email, const QString &password);

    // Goes to `location` in a window of that size and waits until the router shows it.
    void open(const QString &location, int width = 1280, int height = 860);

    // The root scope's services the screens read (the scope itself lives in the composition root,
    // which feature tests do not include).
    CenterProvider &centerProvider();
    AuthBloc &authBloc();
    StudentsRepository &studentsRepository();

    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<SyncService> sync;
    std::unique_ptr<AppScope> scope;
    AppRouter *router = nullptr;

private:
    void waitForCentre(const std::function<bool()> &resolved);
};
