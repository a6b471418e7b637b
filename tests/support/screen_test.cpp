/*
 * Drives real widgets as a user would, over a fake backend and a virtual clock. Clicks, typing and
 * wheel turns are sent as input events, and waiting goes through drive(), which runs the event
 * loop until a condition holds. The base fixture sets up the backend, connectivity and an empty
 * window; the derived one adds the database, scope and router, and waits for sign-in and
 * navigation to finish before a test goes on. Locale, theme and connectivity are reached through
 * static accessors and outlast one test, so they are set at the start or put back after use.
 */
#include "support/screen_test.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/app_routing.h"
#include "app/app_scope.h"
#include "core/database/app_database.h"
#include "core/l10n/app_strings.h"
#include "core/offline/network_monitor.h"
#include "core/providers/center_provider.h"
#include "core/routing/app_router.h"
#include "core/routing/route_table.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/sync/sync_service.h"
#include "core/theme/theme_manager.h"
#include "features/auth/data/auth_service.h"
#include "platform/service_locator.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/time_picker_dialog.h"
#include "shared/widgets/widget_test_support.h"
#include "support/await.h"
#include "support/scripted_host_lookup.h"
#include "support/test_environment.h"
#include "support/virtual_time.h"

namespace {

// A frame in the shell's place, so that a screen test sees the screen and nothing of the shell.
QWidget *plainShell(QWidget *content)
{
    auto *shell = new QWidget;
    shell->setObjectName(QStringLiteral("testShell"));
    auto *layout = new QVBoxLayout(shell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return shell;
}

// Notes the text of every message bar that appears in a window.
class SnackBarRecorder final : public QObject
{
public:
    explicit SnackBarRecorder(QStringList &shown)
        : m_shown(shown)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // ChildAdded would come too early: it is sent while the child is still being constructed,
        // when the cast to SnackBar fails. By ChildPolished the object is complete and has its
        // text.
        if (event->type() == QEvent::ChildPolished) {
            if (auto *bar = qobject_cast<SnackBar *>(static_cast<QChildEvent *>(event)->child()))
                m_shown.append(bar->text());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QStringList &m_shown;
};

} // namespace

// The recorder keeps a reference to m_snackBarsShown, so that list must stay declared before
// m_snackBarRecorder: members are destroyed in reverse order, and the recorder has to go first.
ScreenWindowTest::ScreenWindowTest()
    : m_snackBarRecorder(std::make_unique<SnackBarRecorder>(m_snackBarsShown))
{
    // Child events go to the parent only, so the filter sees bars that are direct children of the
    // window, not ones placed deeper or in another window.
    window.installEventFilter(m_snackBarRecorder.get());
    for (const char *name : { "users", "centers", "teachers", "teacher_enrollments", "student_enrollments",
             "student_courses", "courses", "groups", "notifications" })
        fake.table(QString::fromLatin1(name));
    fake.addForeignKey(
        QStringLiteral("student_enrollments"), QStringLiteral("center_id"), QStringLiteral("centers"));
    fake.registerProcedure(
        QStringLiteral("get_my_role"), [](const FakeCall &) { return FakeReply("owner"); });
    fake.registerProcedure(QStringLiteral("get_my_permissions"),
        [](const FakeCall &) { return FakeReply(QJsonArray { "all" }); });
    fake.registerProcedure(QStringLiteral("get_unread_notifications_count"),
        [](const FakeCall &) { return FakeReply(QJsonValue(0)); });
    // Sets the state explicitly, because an earlier test may have left the shared monitor offline.
    setOnline(true);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
}

ScreenWindowTest::~ScreenWindowTest() = default;

void ScreenWindowTest::TearDown()
{
    // Before any fixture's members go: the fake backend's answers may still record into them.
    finishRunningRequests();
}

void ScreenWindowTest::finishRunningRequests()
{
    // Work a test leaves running (a reload after its last step) is answered now, while the objects
    // awaiting it exist, and not in the next test, after they are gone.
    FakeBackendClient::waitForAnswers(3'000);
}

void ScreenWindowTest::setOnline(bool online)
{
    if (online)
        TestEnvironment::hostLookup().answerOnline();
    else
        TestEnvironment::hostLookup().failWithSocketError();
    // The resolver's answer is set above before the check asks for it. Waiting here means the
    // monitor already holds the new state when the caller goes on.
    await(NetworkMonitor::instance().checkConnection());
}

void ScreenWindowTest::resize(int width, int height)
{
    window.resize(width, height);
    QApplication::processEvents();
}

QString ScreenWindowTest::addCentreAdmin(
    const QString &email, const QString &centerId, const QString &approvalStatus, bool confirmed)
{
    const QString userId
        = fake.createUser(email, kPassword, QJsonObject { { "full_name", "مدير السنتر" } }, {}, confirmed);
    fake.table(QStringLiteral("users"))
        .insert(QJsonObject { { "id", userId }, { "email", email }, { "full_name", "مدير السنتر" },
            { "user_type", "center_admin" } });
    // The centre is tied to the account through admin_user_id, and is active only for the exact
    // status "approved"; "pending", for example, gives an inactive centre.
    fake.table(QStringLiteral("centers"))
        .insert(QJsonObject { { "id", centerId }, { "name", "سنتر النور" }, { "admin_user_id", userId },
            { "is_active", approvalStatus == u"approved" }, { "approval_status", approvalStatus } });
    return userId;
}

bool ScreenWindowTest::drive(const std::function<bool()> &done)
{
    return driveVirtualTime(*clock, done);
}

void ScreenWindowTest::settle(int virtualMs)
{
    // The end is a point in virtual time. At 20 ms of virtual time for every 5 ms of real time,
    // the default 200 ms take ten steps, about 50 ms of real time.
    const qint64 until = clock->now().toMSecsSinceEpoch() + virtualMs;
    drive([&] { return clock->now().toMSecsSinceEpoch() >= until; });
}

QWidget *ScreenWindowTest::findWidget(const QString &name, const QMetaObject &type, bool visibleOnly) const
{
    QList<QWidget *> candidates = window.findChildren<QWidget *>(name);
    // Dialogs opened over a screen are its children; windows opened elsewhere are looked for too.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top == &window || !top->isVisible())
            continue;
        // findChildren() leaves out the object it is called on, so a top-level window's own name
        // is compared separately. A dialog that is also a child of the window may be listed twice,
        // which is harmless because the first match is returned.
        if (top->objectName() == name)
            candidates.append(top);
        candidates.append(top->findChildren<QWidget *>(name));
    }
    QWidget *hidden = nullptr;
    for (QWidget *candidate : std::as_const(candidates)) {
        // The run-time form of qobject_cast: it gives null for a widget of another class, so a
        // name shared by different types still finds the one asked for.
        if (!type.cast(candidate))
            continue;
        if (candidate->isVisible())
            return candidate;
        // Only the first hidden match is remembered, as the fallback for find(); shown() asks for
        // visible widgets only and gets nullptr instead.
        if (!hidden)
            hidden = candidate;
    }
    return visibleOnly ? nullptr : hidden;
}

QWidget *ScreenWindowTest::inFront()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top != &window && top->isVisible() && qobject_cast<QDialog *>(top))
            return top;
    }
    // Sheets are looked for among the window's descendants, and only when no dialog is open, so a
    // dialog takes precedence over a sheet.
    for (BottomSheet *sheet : window.findChildren<BottomSheet *>()) {
        if (sheet->isVisible())
            return sheet;
    }
    return &window;
}

bool ScreenWindowTest::doStep(const QString &step)
{
    // The prefixes are tested before '#' and '>', so "menu:a#b" means the menu entry named "a#b".
    // Each form first waits until its target can be used and returns false, without acting, if
    // that never happens.
    if (step.startsWith(u"tab:")) {
        const int index = step.mid(4).toInt();
        QTabWidget *tabs = nullptr;
        if (!drive([&] {
                for (QTabWidget *candidate : inFront()->findChildren<QTabWidget *>()) {
                    // Tab N exists only when the count is above N: "tab:2" needs at least three
                    // tabs. The loop does not stop at a match, so the last fitting tab widget
                    // wins.
                    if (candidate->isVisible() && candidate->count() > index)
                        tabs = candidate;
                }
                return tabs != nullptr;
            }))
            return false;
        // tabRect() is in the tab bar's coordinates, so the click has to go to the bar and not to
        // the tab widget.
        QTest::mouseClick(
            tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(index).center());
        return true;
    }
    if (step.startsWith(u"pick:")) {
        // "pick:grade:2" splits at the colons into "pick", "grade" and "2", so the name itself
        // cannot contain a colon.
        const QString name = step.section(u':', 1, 1);
        const int index = step.section(u':', 2, 2).toInt();
        if (!drive([&] {
                auto *combo = qobject_cast<QComboBox *>(shown(name));
                // Lists may be filled only after the backend answers, so an existing combo box is
                // not enough: the wait lasts until entry N is there.
                return combo && combo->count() > index;
            }))
            return false;
        choose(name, qobject_cast<QComboBox *>(shown(name))->itemText(index));
        return true;
    }
    if (step.startsWith(u"menu:")) {
        const QString name = step.mid(5);
        QMenu *menu = nullptr;
        QAction *entry = nullptr;
        if (!drive([&] {
                for (QWidget *top : QApplication::topLevelWidgets()) {
                    menu = qobject_cast<QMenu *>(top);
                    // `menu` is overwritten for every top-level widget, so the two pointers belong
                    // together only when this returns true. The entry must be an action owned by
                    // the menu, or findChild() does not see it.
                    if (menu && menu->isVisible() && (entry = menu->findChild<QAction *>(name)))
                        return true;
                }
                return false;
            }))
            return false;
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
        return true;
    }
    if (step.contains(u'#')) {
        const QString name = step.section(u'#', 0, 0);
        const int index = step.section(u'#', 1, 1).toInt();
        const auto nth = [&]() -> QWidget * {
            QList<QWidget *> found;
            for (QWidget *candidate : inFront()->findChildren<QWidget *>(name)) {
                // Hidden and disabled widgets do not count towards N: of three widgets named "row"
                // with the second disabled, "row#1" is the third.
                if (candidate->isVisible() && candidate->isEnabled())
                    found.append(candidate);
            }
            // value() gives nullptr for an index past the end, which keeps the wait going until
            // enough widgets have appeared.
            return found.value(index);
        };
        if (!drive([&] { return nth() != nullptr; }))
            return false;
        click(nth());
        return true;
    }
    // Looked up again on every call, so no pointer is kept while the event loop runs and may
    // delete the page. "card>edit" takes the visible "card", then "edit" at any depth below it.
    const auto target = [&]() -> QWidget * {
        const QStringList names = step.split(u'>');
        QWidget *found = shown(names.first());
        if (found && names.size() > 1) {
            found = found->findChild<QWidget *>(names.last());
            if (found && !found->isVisible())
                found = nullptr;
        }
        return found;
    };
    // Being visible is not enough: Qt drops mouse clicks on a disabled widget, and the step would
    // seem done with nothing happening.
    if (!drive([&] { return target() && target()->isEnabled(); }))
        return false;
    click(target());
    return true;
}

void ScreenWindowTest::type(const QString &field, const QString &text)
{
    QLineEdit *input = find<QLineEdit>(field);
    input->setFocus();
    // Deleting the selection with a key counts as the user's edit and emits textEdited, which
    // setText() does not.
    input->selectAll();
    QTest::keyClick(input, Qt::Key_Delete);
    typeText(input, text);
}

void ScreenWindowTest::click(QWidget *widget)
{
    required(widget, QStringLiteral("a widget to click"));
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void ScreenWindowTest::choose(const QString &combo, const QString &text)
{
    auto *box = find<QComboBox>(combo);
    const int target = box->findText(text);
    // findText() gives -1 when no entry matches. Leaving here is essential: the loop pressing Up
    // would wait for an index of -1 that the keys never reach. The assertion ends this function
    // only, not its caller.
    ASSERT_GE(target, 0) << qPrintable(text);
    box->setFocus();
    // At most one of the two loops does anything: from entry 1 to entry 4 it is three times Down.
    // Keys make the box emit activated(), which setCurrentIndex() does not.
    while (box->currentIndex() < target)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > target)
        QTest::keyClick(box, Qt::Key_Up);
    QApplication::processEvents();
}

void ScreenWindowTest::scrollToEnd(QAbstractScrollArea *area, Qt::Orientation orientation)
{
    required(area, QStringLiteral("a scroll area to scroll"));
    QScrollBar *bar = orientation == Qt::Vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
    // Unlike setValue(), this also emits actionTriggered(), so code that listens for the user's
    // scrolling takes part.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    QApplication::processEvents();
}

void ScreenWindowTest::wheel(QAbstractScrollArea *area, int notches, Qt::Orientation orientation)
{
    required(area, QStringLiteral("a scroll area to turn the wheel over"));
    QWidget *viewport = area->viewport();
    const QPoint at = viewport->rect().center();
    // A negative delta scrolls towards the end, as turning the wheel towards the user does.
    const QPoint delta = orientation == Qt::Vertical ? QPoint(0, -120) : QPoint(-120, 0);
    // One event for each notch: three notches arrive as three deltas of 120, not as one of 360.
    for (int i = 0; i < notches; ++i) {
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    }
    QApplication::processEvents();
}

QString ScreenWindowTest::snackBarText() const
{
    SnackBar *bar = SnackBar::current(&window);
    // Empty both when no bar is shown and when its text is empty; snackBarKind() tells the two
    // apart.
    return bar ? bar->text() : QString();
}

std::optional<SnackBarKind> ScreenWindowTest::snackBarKind() const
{
    SnackBar *bar = SnackBar::current(&window);
    return bar ? std::optional<SnackBarKind>(bar->kind()) : std::nullopt;
}

std::pair<QDate, QDate> ScreenWindowTest::answerDatePicker(std::optional<QDate> date)
{
    auto *picker = qobject_cast<DatePickerDialog *>(
        findWidget(QStringLiteral("datePickerDialog"), DatePickerDialog::staticMetaObject, true));
    // EXPECT with a return, because ASSERT works only in functions returning void. The caller then
    // gets a pair of invalid dates.
    EXPECT_NE(picker, nullptr) << "no date picker is open";
    if (!picker)
        return {};
    // Read before the dialog is answered, so that nothing depends on the picker once it has
    // closed.
    const std::pair<QDate, QDate> range { picker->calendar()->minimumDate(),
        picker->calendar()->maximumDate() };
    if (date) {
        picker->calendar()->setSelectedDate(*date);
        picker->accept();
    } else {
        picker->reject();
    }
    QApplication::processEvents();
    return range;
}

QTime ScreenWindowTest::answerTimePicker(std::optional<QTime> time)
{
    auto *picker = qobject_cast<TimePickerDialog *>(
        findWidget(QStringLiteral("timePickerDialog"), TimePickerDialog::staticMetaObject, true));
    EXPECT_NE(picker, nullptr) << "no time picker is open";
    if (!picker)
        return {};
    // Taken before setTime(), which would replace the offered time with the test's own.
    const QTime offered = picker->time();
    if (time) {
        picker->field()->setTime(*time);
        picker->accept();
    } else {
        picker->reject();
    }
    QApplication::processEvents();
    return offered;
}

QStringList ScreenWindowTest::renderAll(
    const QString &folder, const QString &name, const std::function<QWidget *()> &show)
{
    QStringList files;
    for (const char *language : { "ar", "en" }) {
        for (const ThemeMode mode : { ThemeMode::light, ThemeMode::dark }) {
            const QString code = QString::fromLatin1(language);
            const QString variant
                = code + (mode == ThemeMode::light ? QStringLiteral("_light") : QStringLiteral("_dark"));
            // Names the variant in failure messages; a failed save does not stop the loop, so the
            // other variants are still rendered.
            SCOPED_TRACE(qPrintable(name + u'_' + variant));
            // Language and theme come before `show`, so that widgets it builds start out with the
            // right texts and colours, and settle() lets existing ones catch up.
            AppStrings::setCurrentLocale(QLocale(code));
            ThemeManager::instance().apply(mode, code);
            settle();
            // Calling an empty std::function throws, hence the test before the call.
            QWidget *target = show ? show() : nullptr;
            if (!target)
                target = &window;
            settle();
            const QString file
                = testOutputDir(folder) + u'/' + name + u'_' + variant + QStringLiteral(".png");
            EXPECT_TRUE(target->grab().save(file)) << qPrintable(file);
            expectNothingClipped(target);
            files.append(file);
        }
    }
    AppStrings::setCurrentLocale(QLocale(QLocale::Arabic));
    ThemeManager::instance().reset();
    settle();
    return files;
}

ScreenTest::ScreenTest()
{
    // The database and the sync engine are registered before the scope and the router are made, so
    // a lookup during their construction finds this test's instances.
    database = std::make_shared<AppDatabase>(TestEnvironment::tempPath() + QStringLiteral("/screen.sqlite"));
    ServiceLocator::instance().registerSingleton<AppDatabase>(database);
    sync = std::make_shared<SyncService>(*database);
    ServiceLocator::instance().registerSingleton<SyncService>(sync);

    scope = std::make_unique<AppScope>();
    router = new AppRouter;
    window.layout()->addWidget(router);
    AppRouting::connect(*router, *scope);
    router->setShell(&plainShell);
    window.resize(1280, 860);
    window.show();
    // Comes last, when the routes, the shell and the window's size are in place for the first
    // page.
    router->start();
    QApplication::processEvents();
}

ScreenTest::~ScreenTest()
{
    // The screens hold on to the scope's services: they go first.
    delete router;
    // Pages handed to deleteLater() are still alive after the router is gone. Running those
    // deletions now destroys them before the scope they use.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    scope.reset();
}

void ScreenTest::signInToCentre(const QString &centerId)
{
    const QString email = QStringLiteral("owner@") + centerId + QStringLiteral(".test");
    const QString userId = addCentreAdmin(email, centerId);
    // The data layers scope their requests by the user's centre.
    fake.setUserMetadata(userId, QJsonObject { { "full_name", "مدير السنتر" }, { "center_id", centerId } });
    // Signing in comes after the metadata is set, so the session's user already carries the
    // centre.
    await(SupabaseClientManager::auth().signInWithPassword(email, kPassword));
    waitForCentre([this, centerId] { return scope->centerProvider().centerId() == centerId; });
}

void ScreenTest::signInWithoutCentre()
{
    const QString email = QStringLiteral("nobody@nowhere.test");
    fake.createUser(email, kPassword);
    await(SupabaseClientManager::auth().signInWithPassword(email, kPassword));
    // There is no centre to compare with, so only the general conditions of waitForCentre() apply.
    waitForCentre([] { return true; });
}

void ScreenTest::signInAs(const QString &email, const QString &password)
{
    const AuthResult result = await(AuthService::signInWithEmail(email, password));
    // On a failed sign-in this returns at once instead of waiting for a centre that will not come.
    ASSERT_TRUE(result.isSuccess) << qPrintable(result.errorMessage.value_or(QString()));
    waitForCentre([this] { return scope->centerProvider().hasCenter(); });
}

void ScreenTest::waitForCentre(const std::function<bool()> &resolved)
{
    CenterProvider &center = scope->centerProvider();
    // Waiting for the home location as well lets the redirect after sign-in finish; otherwise it
    // could override a later open().
    drive([&] {
        return center.isInitialized() && !center.isLoading() && resolved()
            && router->location() == AppRoutes::home;
    });
}

void ScreenTest::open(const QString &location, int width, int height)
{
    // Sized first, so the page is laid out for the requested size from the start.
    resize(width, height);
    router->go(location);
    drive([&] {
        // The location must match exactly: if the router redirects elsewhere, the wait runs into
        // its time limit and fails the test.
        return router->location() == location && router->currentPage() && router->currentPage()->isVisible();
    });
}

CenterProvider &ScreenTest::centerProvider()
{
    return scope->centerProvider();
}

AuthBloc &ScreenTest::authBloc()
{
    return scope->authBloc();
}

StudentsRepository &ScreenTest::studentsRepository()
{
    return scope->studentsRepository();
}
