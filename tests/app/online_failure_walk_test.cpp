/*
 * Puts the signed-in program through four kinds of backend failure and looks at what the user gets
 * to read. The first test clicks through the sidebar and scans each page's texts and new snack
 * bars; the second runs single actions through their blocs or cubit and judges the message each
 * one gives. Both sync while the backend is still healthy, and both undo the previous failure
 * before applying the next, because the fake keeps its state between rounds. Problems are
 * collected as text and compared with an empty list at the end.
 */
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include "app/app_scope.h"
#include "app/shell/app_shell.h"
#include "core/error/user_facing_error.h"
#include "core/routing/app_router.h"
#include "core/sync/sync_pull.h"
#include "core/sync/sync_service.h"
#include "dev_server/dev_seed.h"
#include "features/groups/bloc/groups_management_bloc.h"
#include "features/payments/bloc/payments_bloc.h"
#include "features/students/bloc/students_bloc.h"
#include "features/subjects/bloc/subjects_bloc.h"
#include "features/support/bloc/create_ticket_cubit.h"
#include "features/sync/data/synced_tables.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/sidebar/app_sidebar.h"
#include "shared/widgets/sidebar/sidebar_item.h"
#include "support/await.h"
#include "support/qt_printers.h"
#include "support/screen_test.h"
#include "support/shown_texts.h"

// The program with its own shell over the development seed, signed in as the centre's
// administrator, after one sync: then the backend fails in each way it can while the machine stays
// online. Every page of the sidebar and a student's page must say nothing raw: neither the
// client's or Qt's text nor what a failing server put in its answer.

namespace {

// Words that only a failing server's answer carries: a page that shows them passed it on.
const QString serverWords = QStringLiteral("relation boom_9f3 exploded");
// The marker inside this page is written out again in both checks further down, so the three
// places have to change together.
const QByteArray proxyPage = "<html><body>proxy-page-7c1 is unavailable</body></html>";

// Picks out the table, function and storage requests by their path. Other paths, such as
// Supabase's /auth/v1/, do not match, so failWhere() with this filter leaves the session's own
// requests alone.
bool isDataRequest(const FakeRequest &request)
{
    return request.path.startsWith(u"/rest/v1/") || request.path.startsWith(u"/functions/v1/")
        || request.path.startsWith(u"/storage/v1/");
}

// One kind of failure. apply() only adds its fault to the fake, so the caller must first clear
// what the previous one left.
struct WayOfFailing
{
    const char *name;
    std::function<void(FakeBackend &)> apply;
};

const QList<WayOfFailing> &waysOfFailing()
{
    // Built once, on the first call. The lambdas capture nothing and are handed the fake, so the
    // same list serves each test with that test's own backend.
    static const QList<WayOfFailing> ways {
        { "the connection is refused", [](FakeBackend &fake) { fake.goAway(); } },
        { "the connection closes without a reply",
            [](FakeBackend &fake) { fake.failWhere(isDataRequest, 0); } },
        { "the server answers 500 with a body",
            [](FakeBackend &fake) {
                // The body has the shape of a PostgREST error, with the telltale words in its
                // message, where a client would look for a text to show.
                fake.failWhere(isDataRequest, 500,
                    QJsonObject {
                        { "code", "XX000" }, { "message", serverWords }, { "details", "" }, { "hint", "" } });
            } },
        { "the answer is not JSON",
            [](FakeBackend &fake) {
                // The status is 200, so a check of the status alone sees success. The failure only
                // comes out when the body is read as JSON.
                fake.answerWithText(QString(), QStringLiteral("/rest/v1/"), 200, proxyPage);
                fake.answerWithText(QString(), QStringLiteral("/functions/v1/"), 200, proxyPage);
            } },
    };
    return ways;
}

class OnlineFailureWalkTest : public ScreenTest
{
protected:
    // Prepares the account, the shell and the sync but opens nothing. Each test opens the first
    // page, lets the running sync end and awaits a full one before it applies a failure.
    OnlineFailureWalkTest()
    {
        const QList<DevAccount> accounts = seedDevBackend(fake);
        router->setShell([this](QWidget *content) { return new AppShell(*scope, *router, content); });
        signInAs(accounts.first().email, accounts.first().password);
        SyncedTables::registerAll(sync->tables());
        sync->addStage(std::make_shared<SyncPull>());
    }

    AppShell *shell() const { return find<AppShell>(QStringLiteral("appShell")); }

    bool isLoading() const
    {
        // A hidden spinner does not count as loading.
        for (const LoadingIndicator *spinner : window.findChildren<LoadingIndicator *>()) {
            if (spinner->isVisible())
                return true;
        }
        return false;
    }

    // Returns copies of the entries in the order the widgets are found, so the list stays usable
    // while pages change. The shell must be on screen, so open() comes first.
    QList<SidebarMenuItem> sidebarEntries() const
    {
        AppSidebar *sidebar = required(shell()->sidebar(), QStringLiteral("the sidebar"), &window);
        QList<SidebarMenuItem> entries;
        for (SidebarItem *item : sidebar->findChildren<SidebarItem *>()) {
            if (item->isVisibleTo(sidebar))
                entries << item->item();
        }
        return entries;
    }

    // Looks the entry up by key at each click instead of keeping widget pointers across page
    // changes.
    SidebarItem *sidebarItem(const QString &key) const
    {
        AppSidebar *sidebar = required(shell()->sidebar(), QStringLiteral("the sidebar"), &window);
        for (SidebarItem *item : sidebar->findChildren<SidebarItem *>()) {
            if (item->item().key == key && item->isVisibleTo(sidebar))
                return item;
        }
        return required<SidebarItem>(nullptr, QStringLiteral("the sidebar entry ") + key, &window);
    }

    // The texts of the page shown, and the messages shown since the last look, that a user should
    // never read.
    QStringList rawShown()
    {
        // The outcome of the wait is not used: a page that is still loading is scanned as it
        // stands, since this walk judges only the words shown.
        drive([this] { return !isLoading(); });
        settle(300);
        QStringList texts = shownTexts(&window);
        // Only snack bars added since the last call are taken, so a message is charged to the page
        // during which it appeared.
        texts << snackBarsShown().mid(m_snackBarsSeen);
        m_snackBarsSeen = snackBarsShown().size();
        QStringList raw;
        // std::as_const keeps the loop from detaching the list, which Qt's containers may do when
        // iterated as non-const.
        for (const QString &text : std::as_const(texts)) {
            // isRaw() judges by the look of a text. The two markers also catch a server's words
            // that would pass as an ordinary sentence.
            if (UserFacingError::isRaw(text) || text.contains(serverWords)
                || text.contains(u"proxy-page-7c1"))
                raw << text;
        }
        return raw;
    }

    qsizetype m_snackBarsSeen = 0;
};

} // namespace

TEST_F(OnlineFailureWalkTest, NoPageShowsARawTextWhateverWayTheBackendFails)
{
    open(QStringLiteral("/"));
    // Lets a sync that is already running end, so that the next line starts a full run of its own.
    ASSERT_TRUE(drive([this] { return !sync->isRunning(); }));
    await(sync->syncAll());
    ASSERT_GT(database->students().count(), 0) << "the sync kept the students";
    const QList<SidebarMenuItem> entries = sidebarEntries();
    // Makes sure there is a sidebar to walk, as an empty one would report no problems.
    ASSERT_GE(entries.size(), 10) << "the administrator's sidebar";

    QStringList problems;
    for (const WayOfFailing &way : waysOfFailing()) {
        SCOPED_TRACE(way.name);
        // Route rules and being away are separate states of the fake, so both are undone.
        // Otherwise the refused connection of the first round would hide the failures applied in
        // the later ones.
        fake.clearRouteRules();
        if (fake.isAway())
            fake.comeBack();
        // The machine is set online before the fault is applied, so the pages meet a failing
        // backend and not an offline machine.
        setOnline(true);
        way.apply(fake);
        const QString prefix = QStringLiteral("[") + QLatin1String(way.name) + QStringLiteral("] ");
        for (const SidebarMenuItem &entry : entries) {
            click(sidebarItem(entry.key));
            // Whether the route was reached is not judged here; whatever is on screen is scanned
            // either way.
            drive([&] { return router->location() == entry.route; });
            if (const QStringList raw = rawShown(); !raw.isEmpty())
                problems << prefix + entry.key + QStringLiteral(": ") + raw.join(QStringLiteral(" | "));
        }
        router->go(QStringLiteral("/students/st-1"));
        if (const QStringList raw = rawShown(); !raw.isEmpty())
            problems << prefix + QStringLiteral("/students/st-1: ") + raw.join(QStringLiteral(" | "));
    }
    // Leaves the backend healthy after the last round, before the result is checked.
    fake.clearRouteRules();
    if (fake.isAway())
        fake.comeBack();
    EXPECT_EQ(problems, QStringList()) << qPrintable(problems.join(u'\n'));
}

namespace {

// One thing a user does that needs the backend, carried out through its state holder as the
// screen would: gives what the holder tells the user when it fails (none when it did not fail).
struct Action
{
    const char *name;
    // Words of the program that name what was not done, when the holder says them itself.
    QString names;
    // An empty result means there is no failure message to judge, and the test then moves on to
    // the next action.
    std::function<std::optional<QString>()> run;
};

} // namespace

// Runs each of the six actions under each of the four failures, 24 runs in all, and judges the
// message by two rules: it must not be raw, and where the action lists words of its own, it must
// contain them.
TEST_F(OnlineFailureWalkTest, AFailedSaveOrReadSaysWhatWasNotDoneInTheProgramsWords)
{
    open(QStringLiteral("/"));
    ASSERT_TRUE(drive([this] { return !sync->isRunning(); }));
    await(sync->syncAll());

    // Each action builds its own bloc or cubit inside run(), so no error or status is carried from
    // one run to the next.
    const QList<Action> actions {
        { "students: delete a student", QString(),
            [this]() -> std::optional<QString> {
                StudentsBloc bloc(scope->studentsRepository());
                std::optional<StudentChangeOutcome> outcome;
                // Connected before the event is added, so an outcome that comes at once is not
                // missed.
                QObject::connect(&bloc, &StudentsBloc::changeFinished,
                    [&outcome](const StudentChangeOutcome &done) { outcome = done; });
                // Deletes st-2 and not st-1, because the next action reads the codes of st-1.
                bloc.add(DeleteStudent { QStringLiteral("st-2") });
                if (!drive([&outcome] { return outcome.has_value(); }))
                    return QStringLiteral("(the delete never ended)");
                return outcome->error;
            } },
        { "students: read the invitation codes", QStringLiteral("خطأ في جلب أكواد الدعوة"),
            [this]() -> std::optional<QString> {
                StudentsBloc bloc(scope->studentsRepository());
                std::optional<InvitationCodesOutcome> outcome;
                QObject::connect(&bloc, &StudentsBloc::invitationCodesRead,
                    [&outcome](const InvitationCodesOutcome &read) { outcome = read; });
                bloc.add(ShowInvitationCodes { QStringLiteral("st-1") });
                if (!drive([&outcome] { return outcome.has_value(); }))
                    return QStringLiteral("(the read never ended)");
                // The flag decides, not the message: a text that comes with a successful read is
                // not taken for a failure.
                return outcome->isFailure ? outcome->message : std::nullopt;
            } },
        { "payments: record an expense", QStringLiteral("فشل تسجيل المصروف"),
            [this]() -> std::optional<QString> {
                PaymentsBloc bloc(
                    scope->expensesRepository(), scope->paymentRepository(), scope->studentsRepository());
                bloc.add(RecordExpense { .title = QStringLiteral("كهرباء"), .amount = 120, .ticket = 7 });
                // The state has no signal of its own here, so the wait polls until lastRecord is
                // filled. Its stored flag then tells whether the error message counts.
                if (!drive([&bloc] { return bloc.state().lastRecord.has_value(); }))
                    return QStringLiteral("(the expense never ended)");
                return bloc.state().lastRecord->stored ? std::nullopt : bloc.state().errorMessage;
            } },
        { "subjects: add a subject", QString(),
            [this]() -> std::optional<QString> {
                SubjectsBloc bloc(scope->subjectsRepository(), scope->settingsRepository());
                bloc.add(AddSubject { Subject { .name = QStringLiteral("كيمياء"), .fee = 200 } });
                // Waits for either final status, so a state in between, such as saving, does not
                // end the wait early.
                if (!drive([&bloc] {
                        return bloc.state().status == SubjectsStatus::success
                            || bloc.state().status == SubjectsStatus::failure;
                    }))
                    return QStringLiteral("(the save never ended)");
                return bloc.state().errorMessage;
            } },
        { "support: open a ticket", QStringLiteral("التذكرة"),
            [this]() -> std::optional<QString> {
                CreateTicketCubit cubit(scope->supportRepository());
                std::optional<QString> failure;
                bool opened = false;
                QObject::connect(&cubit, &CreateTicketCubit::opened, [&opened] { opened = true; });
                QObject::connect(&cubit, &CreateTicketCubit::failed,
                    [&failure](const QString &error) { failure = error; });
                cubit.submit(QStringLiteral("لا تظهر الفواتير"), QStringLiteral("منذ الصباح"));
                // Exactly one of the two signals is needed to end the wait. If the ticket was
                // opened, failure is still empty and that is what is returned.
                if (!drive([&] { return opened || failure.has_value(); }))
                    return QStringLiteral("(the ticket never ended)");
                return failure;
            } },
        { "groups: delete a group", QString(),
            [this]() -> std::optional<QString> {
                GroupsManagementBloc bloc(
                    scope->groupsRepository(), scope->subjectsRepository(), scope->centerProvider());
                std::optional<QString> told;
                bool failed = false;
                // One signal carries good and bad news alike. The text is kept in both cases so
                // that the wait ends, and the kind decides whether it is returned as a failure.
                QObject::connect(&bloc, &GroupsManagementBloc::notice,
                    [&](GroupsManagementNotice kind, const QString &message) {
                        told = message;
                        failed = kind == GroupsManagementNotice::deleteFailed;
                    });
                Group group;
                // Only the id is filled in; the group's other fields keep their defaults.
                group.id = QStringLiteral("g-arabic-a");
                bloc.add(DeleteManagedGroup { group });
                if (!drive([&told] { return told.has_value(); }))
                    return QStringLiteral("(the delete never ended)");
                return failed ? told : std::nullopt;
            } },
    };

    QStringList problems;
    for (const WayOfFailing &way : waysOfFailing()) {
        for (const Action &action : actions) {
            SCOPED_TRACE(std::string(way.name) + " / " + action.name);
            // The reset is done for each action and not just for each failure, so every run starts
            // from the same backend state.
            fake.clearRouteRules();
            if (fake.isAway())
                fake.comeBack();
            setOnline(true);
            way.apply(fake);
            const std::optional<QString> told = action.run();
            // Requests the action left behind end here, under the failure they were started with,
            // and do not run into the rules of the next round.
            finishRunningRequests();
            if (!told)
                continue;
            const QString where = QStringLiteral("[") + QLatin1String(way.name) + QStringLiteral("] ")
                + QLatin1String(action.name);
            // The raw check comes first, so a message is listed under one fault only. A ticket
            // error that reads well but lacks the word for ticket ends up in the second branch.
            if (UserFacingError::isRaw(*told) || told->contains(serverWords)
                || told->contains(u"proxy-page-7c1"))
                problems << where + QStringLiteral(": raw: ") + *told;
            else if (!action.names.isEmpty() && !told->contains(action.names))
                problems << where + QStringLiteral(": does not say what was not done: ") + *told;
        }
    }
    // The last run leaves its fault in place, so the backend is restored once more after the
    // loops.
    fake.clearRouteRules();
    if (fake.isAway())
        fake.comeBack();
    EXPECT_EQ(problems, QStringList()) << qPrintable(problems.join(u'\n'));
}
