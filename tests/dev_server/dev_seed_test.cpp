/*
 * Runs the program's own client, repositories and state holders against the seeded fake backend,
 * so that a seed the screens cannot use fails here first. Each test makes and seeds its own
 * FakeBackend. The tests that use the program's client then put the backend's address and key into
 * the environment before SupabaseClientManager::initialize(); the last test posts plain HTTP
 * instead. Sign-in and the chosen centre are shared state outside the repositories, so a test sets
 * them before it loads. The expected counts, names and orders are the seed's own: a row added to
 * the seed may need its number changed here.
 */
#include "dev_server/dev_seed.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "core/constants/app_config.h"
#include "core/database/app_database.h"
#include "core/offline/network_monitor.h"
#include "core/providers/center_provider.h"
#include "core/providers/role_access.h"
#include "core/providers/saved_identity_keys.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/utils/form_validators.h"
#include "features/auth/data/auth_service.h"
#include "features/dashboard/bloc/dashboard_bloc.h"
#include "features/dashboard/data/dashboard_repository.h"
#include "features/notifications/data/notifications_repository.h"
#include "features/reports/data/reports_repository.h"
#include "features/settings/data/settings_repository.h"
#include "platform/key_value_store.h"
#include "platform/service_locator.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/real_time_limit.h"
#include "support/scripted_host_lookup.h"
#include "support/test_environment.h"

// The seed is what people start the program against by hand: every account it prints must get
// through the program's own sign-in and centre resolution to the screen it is meant for.
TEST(DevSeed, EveryAccountSignsInToItsCentreWithItsRole)
{
    FakeBackend fake;
    const QList<DevAccount> accounts = seedDevBackend(fake);
    // The address and key are known once the fake exists, and they must be in the environment
    // before initialize() builds the client from them.
    qputenv("KESTROVA_SUPABASE_URL", fake.url().toUtf8());
    qputenv("KESTROVA_SUPABASE_ANON_KEY", fake.anonKey().toUtf8());
    await(SupabaseClientManager::initialize());
    // The database goes into the locator before the first sign-in, under a file name that the
    // other tests here do not use, so their rows do not mix.
    ServiceLocator::instance().registerSingleton<AppDatabase>(
        std::make_shared<AppDatabase>(TestEnvironment::tempPath() + QStringLiteral("/dev.sqlite")));
    // The lookup gets its scripted answer first, because checkConnection() asks at once; waiting
    // for it settles the monitor's state before the sign-ins begin.
    TestEnvironment::hostLookup().answerOnline();
    await(NetworkMonitor::instance().checkConnection());

    // One row per seeded account, matched by position, so the order must be that of the list
    // seedDevBackend() returns. The two role columns are kept apart because they can differ: the
    // administrator signs in as "center_admin" but is "owner" within the centre.
    const struct
    {
        QString who;
        bool pending;
        QString signInRole;
        QString centreRole;
        QString approval;
        qint64 students;
    } expected[] = {
        { "administrator (approved centre)", false, "center_admin", "owner", "approved", 5 },
        { "reception staff (phone sign-in)", false, "reception", "reception", "approved", 5 },
        { "teacher", false, "teacher", "teacher", "approved", 5 },
        { "accountant", false, "accountant", "accountant", "approved", 5 },
        { "coordinator", false, "coordinator", "coordinator", "approved", 5 },
        { "centre assistant (phone sign-in)", false, "center_staff", "center_staff", "approved", 5 },
        { "owner of a centre awaiting approval", true, "center_admin", "owner", "pending", 0 },
    };
    // Stops the test on a mismatch, since the loop runs over accounts and uses the same index in
    // the fixed array: an eighth account would read past its seven rows.
    ASSERT_EQ(accounts.size(), std::size(expected));
    for (int i = 0; i < accounts.size(); ++i) {
        const DevAccount &account = accounts.at(i);
        const auto &want = expected[i];
        SCOPED_TRACE(account.who.toStdString());
        EXPECT_EQ(account.who, want.who);

        // Signs in with the e-mail and not with `login`, which for staff is a phone number that
        // the authentication service does not know as an address.
        const AuthResult result = await(AuthService::signInWithEmail(account.email, account.password));
        // Success and pending exclude each other here: the owner of the waiting centre gets
        // isSuccess false and isPending true, and still has user data, so the role check below
        // holds for that account too.
        EXPECT_EQ(result.isSuccess, !want.pending) << result.errorMessage.value_or(QString()).toStdString();
        EXPECT_EQ(result.isPending, want.pending);
        // The optional is dereferenced on the next line, so a missing value has to end the test.
        ASSERT_TRUE(result.userData.has_value());
        EXPECT_EQ(result.userData->value("role").toString(), want.signInRole);

        // A new provider for each account, initialized after the sign-in, so that no role or
        // centre of the previous account can satisfy the checks.
        CenterProvider center;
        await(center.initialize());
        EXPECT_TRUE(center.hasCenter());
        EXPECT_EQ(center.role(), want.centreRole);
        EXPECT_EQ(center.approvalStatus(), want.approval);
        // The server's permissions for a team role are the ones its card shows and the program opens.
        if (!RoleAccess::isManager(want.centreRole)) {
            // Compares the two sources with each other, so changing a role's permissions in the
            // seed alone, or in RoleAccess alone, fails here.
            EXPECT_EQ(center.permissions(), RoleAccess::permissionsOf(want.centreRole));
        }
        // Missing centre data counts as 0 students. That fails against the 5 of the approved
        // centre; for the pending centre, where 0 is expected, hasCenter() above is what shows
        // that a centre was found.
        EXPECT_EQ(
            center.centerData().value_or(QJsonObject()).value("student_count").toInteger(), want.students);

        // Ends the session before the next account signs in, so each pass starts from the
        // signed-out state.
        await(AuthService::signOut());
    }
    qunsetenv("KESTROVA_SUPABASE_URL");
    qunsetenv("KESTROVA_SUPABASE_ANON_KEY");
}

// The administrator adds a staff account as the users page does, and the new member signs in with
// the phone and the password shown once; nobody else of the centre may add one.
TEST(DevSeed, TheAdministratorAddsAStaffAccountThatCanSignIn)
{
    FakeBackend fake;
    seedDevBackend(fake);
    qputenv("KESTROVA_SUPABASE_URL", fake.url().toUtf8());
    qputenv("KESTROVA_SUPABASE_ANON_KEY", fake.anonKey().toUtf8());
    await(SupabaseClientManager::initialize());
    ServiceLocator::instance().registerSingleton<AppDatabase>(
        std::make_shared<AppDatabase>(TestEnvironment::tempPath() + QStringLiteral("/dev-staff.sqlite")));
    TestEnvironment::hostLookup().answerOnline();
    await(NetworkMonitor::instance().checkConnection());
    SettingsRepository settings(NetworkMonitor::instance());

    // The sign-in has to succeed for the next check to mean anything: without a session the call
    // could throw for that reason and not because of the teacher's role.
    ASSERT_TRUE(await(AuthService::signInWithEmail("teacher@nour.test", "kestrova123")).isSuccess);
    // Uses another number than the one added below, so this attempt has no bearing on the later
    // check for a taken phone.
    EXPECT_ANY_THROW(await(settings.addCenterUser("سمر", "01000000077", "center_staff")));
    await(AuthService::signOut());

    ASSERT_TRUE(await(AuthService::signInWithEmail("owner@nour.test", "kestrova123")).isSuccess);
    // The name and phone carry outer spaces on purpose; the list read back below must show both
    // without them. The returned password is needed again for the new member's own sign-in.
    const QString password = await(settings.addCenterUser(" سمر علي ", " 01000000009 ", "center_staff"));
    EXPECT_EQ(password.size(), 6);
    const QList<CenterUser> users = await(settings.getCenterUsers());
    // Guards the first() calls that follow, which may not be made on an empty list.
    ASSERT_FALSE(users.isEmpty());
    EXPECT_EQ(users.first().fullName, "سمر علي") << "newest first";
    EXPECT_EQ(users.first().phone, "01000000009");
    EXPECT_EQ(users.first().role, "center_staff");
    // Repeats the phone without the spaces and under another name, so the number itself, in its
    // trimmed form, is what has to be refused.
    EXPECT_ANY_THROW(await(settings.addCenterUser("سمر", "01000000009", "center_staff")))
        << "the phone is taken";
    await(AuthService::signOut());

    // Staff have no e-mail of their own to type, so the phone is turned into an address at the
    // staff login domain. The sign-in works only if the account was created under that same
    // address.
    const QString login = FormValidators::staffLoginEmail("01000000009", AppConfig::staffLoginDomain());
    const AuthResult result = await(AuthService::signInWithEmail(login, password));
    EXPECT_TRUE(result.isSuccess) << result.errorMessage.value_or(QString()).toStdString();
    // Signing in proves the account; the provider then proves the membership, by finding the role
    // given when the account was added.
    CenterProvider center;
    await(center.initialize());
    EXPECT_EQ(center.role(), "center_staff");
    await(AuthService::signOut());
    // The client is shut down while the fake backend still exists; the backend is a local and goes
    // away when the test returns.
    SupabaseClientManager::shutdown();
    qunsetenv("KESTROVA_SUPABASE_URL");
    qunsetenv("KESTROVA_SUPABASE_ANON_KEY");
}

// Every embedding the screens ask of the seeded tables resolves to one relation (a relation
// declared twice makes the backend refuse the read as ambiguous).
TEST(DevSeed, TheScreensEmbeddedReadsResolve)
{
    FakeBackend fake;
    seedDevBackend(fake);
    qputenv("KESTROVA_SUPABASE_URL", fake.url().toUtf8());
    qputenv("KESTROVA_SUPABASE_ANON_KEY", fake.anonKey().toUtf8());
    await(SupabaseClientManager::initialize());
    // The column lists use PostgREST's select syntax, in which name(columns) embeds a related
    // table. The groups entry goes two steps deep: from the group to its teacher, and from there
    // to the user who holds the name.
    const struct
    {
        const char *table;
        const char *columns;
    } reads[] = {
        { "attendance", "*,students(full_name)" },
        { "groups", "*, courses(name), teachers(users(full_name))" },
        { "schedules", "*, courses(name), classrooms(name), groups(group_name)" },
        { "student_group_enrollments", "*, students(full_name)" },
    };
    for (const auto &read : reads) {
        // Names the table in a failure message, since one statement in the loop makes all four
        // reads.
        SCOPED_TRACE(read.table);
        // What is checked is that the read is accepted, not what it returns: an embedding without
        // a single matching relation is refused and surfaces as an exception.
        EXPECT_NO_THROW(await(SupabaseClientManager::client()
                                  .from(QString::fromLatin1(read.table))
                                  .select(QString::fromLatin1(read.columns))
                                  .rows()));
    }
    SupabaseClientManager::shutdown();
    qunsetenv("KESTROVA_SUPABASE_URL");
    qunsetenv("KESTROVA_SUPABASE_ANON_KEY");
}

// The dashboard's summary of the approved centre goes through the program's repository and state
// holder without a value of a kind the dashboard refuses; the tables' own rows are counted.
TEST(DevSeed, TheDashboardSummaryOfTheApprovedCentreLoads)
{
    FakeBackend fake;
    seedDevBackend(fake);
    qputenv("KESTROVA_SUPABASE_URL", fake.url().toUtf8());
    qputenv("KESTROVA_SUPABASE_ANON_KEY", fake.anonKey().toUtf8());
    await(SupabaseClientManager::initialize());
    TestEnvironment::hostLookup().answerOnline();
    await(NetworkMonitor::instance().checkConnection());

    ServiceLocator::instance().registerSingleton<AppDatabase>(
        std::make_shared<AppDatabase>(TestEnvironment::tempPath() + QStringLiteral("/dev-dashboard.sqlite")));
    // The summary's recent notifications are the caller's own.
    ASSERT_TRUE(await(AuthService::signInWithEmail("owner@nour.test", "kestrova123")).isSuccess);

    DashboardRepository repository(NetworkMonitor::instance(), nullptr);
    const QString centre = QStringLiteral("c0000000-0000-4000-8000-000000000001");
    // The repository is given no centre as an argument; it follows this saved key, so the key must
    // be written before LoadDashboard is added.
    KeyValueStore::instance().setString(SavedIdentityKeys::selectedCenterId, centre);
    DashboardBloc bloc(repository);
    bloc.add(LoadDashboard {});
    // The event is handled asynchronously, so the test runs the event loop until the state reports
    // success. On a timeout it prints the state's error and stops, because `stats` is dereferenced
    // below.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return bloc.state().status == DashboardStatus::success; }, RealTimeLimit::of(5000)))
        << bloc.state().errorMessage.value_or(QString()).toStdString();
    const DashboardState &state = bloc.state();
    EXPECT_EQ(state.stats->studentCount, 5);
    EXPECT_EQ(state.stats->courseCount, 3);
    EXPECT_EQ(state.stats->groupCount, 3);
    EXPECT_EQ(state.overduePayments.size(), 1);
    // The two series are checked by length alone, so the seed may change their values but not the
    // number of entries.
    EXPECT_EQ(state.weeklyAttendance.size(), 7);
    EXPECT_EQ(state.monthlyRevenue.size(), 6);
    EXPECT_EQ(state.recentNotifications.size(), 5);
    EXPECT_EQ(state.centerPulse.score, 78);
    // A default-built forecast is what the state would hold if the summary's forecast had not been
    // taken over, so any difference from it is enough.
    EXPECT_NE(state.financialForecast, FinancialForecast {});

    const QString pending = QStringLiteral("c0000000-0000-4000-8000-000000000002");
    KeyValueStore::instance().setString(SavedIdentityKeys::selectedCenterId, pending);
    // The same repository object must follow the changed key: an answer kept from the approved
    // centre would not be empty.
    EXPECT_TRUE(await(repository.getDashboardSummary()).isEmpty);
    await(AuthService::signOut());
    SupabaseClientManager::shutdown();
    qunsetenv("KESTROVA_SUPABASE_URL");
    qunsetenv("KESTROVA_SUPABASE_ANON_KEY");
}

// The reports' reads of the approved centre go through the program's repository: its students,
// its audit trail with the acting users' names, and the profitability of each student.
TEST(DevSeed, TheReportsOfTheApprovedCentreLoad)
{
    FakeBackend fake;
    seedDevBackend(fake);
    qputenv("KESTROVA_SUPABASE_URL", fake.url().toUtf8());
    qputenv("KESTROVA_SUPABASE_ANON_KEY", fake.anonKey().toUtf8());
    await(SupabaseClientManager::initialize());
    const QString centre = QStringLiteral("c0000000-0000-4000-8000-000000000001");
    KeyValueStore::instance().setString(QStringLiteral("selected_center_id"), centre);
    // Needs no sign-in, database or network check here; the centre comes from the saved key, as
    // the switch to another one at the end shows.
    ReportsRepository repository;

    const QList<Student> students = await(repository.getStudentsReport({}));
    ASSERT_EQ(students.size(), 5);
    // Pins the order of the report as well as its content, since the first row is the one named.
    EXPECT_EQ(students.first().name, "آدم طارق");

    const QList<AuditLogEntry> trail = await(repository.getRecentAuditLogs());
    ASSERT_EQ(trail.size(), 5);
    EXPECT_EQ(trail.first().tableName, "course_prices");
    EXPECT_EQ(trail.first().userFullName, "أحمد سامي");
    // An entry without an acting user stays in the trail, with no name at all and not with an
    // empty one.
    EXPECT_EQ(trail.last().userFullName, std::nullopt);
    // Comparing the two ends shows that the newest entry comes first.
    EXPECT_TRUE(trail.first().createdAt > trail.last().createdAt);

    const QList<StudentProfitability> rows = await(repository.getStudentProfitabilityReport());
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows.first().studentName, "يوسف إبراهيم");
    EXPECT_EQ(rows.first().totalPaid, 1200);
    EXPECT_EQ(rows.first().status, "star");
    // A row without a status adds an empty string, so it neither stops the loop nor counts as a
    // verdict. One "monitor" in any place is enough.
    QStringList verdicts;
    for (const StudentProfitability &row : rows)
        verdicts.append(row.status.value_or(QString()));
    EXPECT_TRUE(verdicts.contains("monitor"));
    // A centre the seed does not have must give an empty report and not an exception or the
    // previous centre's rows.
    KeyValueStore::instance().setString(QStringLiteral("selected_center_id"), QStringLiteral("another"));
    EXPECT_TRUE(await(repository.getStudentProfitabilityReport()).isEmpty());
    SupabaseClientManager::shutdown();
    qunsetenv("KESTROVA_SUPABASE_URL");
    qunsetenv("KESTROVA_SUPABASE_ANON_KEY");
}

// The administrator's inbox lists its rows newest first, with the routes the screens open, and a
// mark reaches the row.
TEST(DevSeed, TheAdministratorsNotificationsLoadAndAreMarkedRead)
{
    FakeBackend fake;
    seedDevBackend(fake);
    qputenv("KESTROVA_SUPABASE_URL", fake.url().toUtf8());
    qputenv("KESTROVA_SUPABASE_ANON_KEY", fake.anonKey().toUtf8());
    await(SupabaseClientManager::initialize());
    TestEnvironment::hostLookup().answerOnline();
    await(NetworkMonitor::instance().checkConnection());
    // The inbox belongs to the signed-in user, so the sign-in comes before the repository reads
    // anything.
    await(AuthService::signInWithEmail(QStringLiteral("owner@nour.test"), QStringLiteral("kestrova123")));

    NotificationsRepository repository(NetworkMonitor::instance());
    const QList<NotificationItem> items = await(repository.getNotifications());
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items.first().route, "/payments");
    EXPECT_FALSE(items.first().timeAgo.isEmpty());
    // Four of the five rows are unread, so the seed holds one that is already read and both states
    // can be seen on the screen.
    EXPECT_EQ(std::count_if(
                  items.begin(), items.end(), [](const NotificationItem &item) { return item.isUnread(); }),
        4);
    await(repository.markNotificationRead(items.first().id));
    // Looks into the backend's own table, past the client, so a mark kept only on the program's
    // side would not pass.
    EXPECT_TRUE(fake.table("notifications").find("id", items.first().id)->value("is_read").toBool());

    await(AuthService::signOut());
    SupabaseClientManager::shutdown();
    qunsetenv("KESTROVA_SUPABASE_URL");
    qunsetenv("KESTROVA_SUPABASE_ANON_KEY");
}

// The server's mode for a backend whose add_payment_to_invoice takes only its five parameters:
// the call that names the payment's id finds no such procedure and books nothing; the five
// parameters book.
TEST(DevSeed, TheFiveParameterModeRefusesAPaymentIdAndBooksWithout)
{
    FakeBackend fake;
    seedDevBackend(fake);
    // Comes after the seed, because it changes the procedure that the seed registers.
    takeNoPaymentIds(fake);
    QNetworkAccessManager network;
    // Posts by hand, without the program's client, so that the status and error body are seen just
    // as the backend sends them. The wait runs the event loop, which the reply needs in order to
    // finish; a reply that never comes fails the expectation and yields status 0.
    const auto call = [&](const QJsonObject &params) {
        QNetworkRequest request(QUrl(fake.url() + QStringLiteral("/rest/v1/rpc/add_payment_to_invoice")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("apikey", fake.anonKey().toUtf8());
        request.setRawHeader("Authorization", "Bearer " + fake.anonKey().toUtf8());
        // The caller owns the reply that post() returns; the pointer frees it once its status and
        // body are copied into the result.
        std::unique_ptr<QNetworkReply> reply(network.post(request, QJsonDocument(params).toJson()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, RealTimeLimit::of(5000)));
        return std::pair { reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            QJsonDocument::fromJson(reply->readAll()).object() };
    };
    // p_notes is sent as an explicit null and not left out, because the procedure is found by its
    // parameter names and all five have to be present.
    QJsonObject params { { "p_invoice_id", "inv-1" }, { "p_amount", 70 }, { "p_method", "cash" },
        { "p_notes", QJsonValue() }, { "p_center_id", "c0000000-0000-4000-8000-000000000001" } };
    // Taken before the calls, since the seed has payments of its own: the checks are about the
    // difference, 0 after the refusal and 1 after the booking.
    const int paymentsBefore = fake.table("invoice_payments").count();

    // Works on a copy, so `params` keeps exactly five names for the second call.
    QJsonObject withId = params;
    withId.insert("p_payment_id", "pay-1");
    const auto [refusedStatus, refusal] = call(withId);
    EXPECT_EQ(refusedStatus, 404);
    // PGRST202 is PostgREST's code for a function it cannot find under the given name and
    // parameters, and it comes with status 404.
    EXPECT_EQ(refusal.value("code").toString(), "PGRST202");
    EXPECT_EQ(fake.table("invoice_payments").count(), paymentsBefore) << "nothing booked";

    const auto [bookedStatus, answer] = call(params);
    EXPECT_LT(bookedStatus, 300) << QJsonDocument(answer).toJson().toStdString();
    EXPECT_EQ(fake.table("invoice_payments").count(), paymentsBefore + 1);
}
