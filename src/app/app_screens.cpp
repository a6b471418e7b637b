/*
 * Maps each route path to a function that builds its page from the scope's services and the route
 * request. AppScreens::registerAll walks the table and gives the router one closure per path; no
 * page is built until the router calls that closure. Short builders stand in the table itself,
 * while those that read optional extras or wire several hooks are the named functions before it.
 * Pages receive references to the scope's services and callbacks that capture the scope, so the
 * scope must outlive them. A builder returns a plain pointer to a new widget without a parent,
 * leaving its placement and lifetime to the caller.
 */
#include "app/app_screens.h"

#include "app/app_scope.h"
#include "app/shell/guarded_sign_out.h"
#include "app/shell/held_payments_feed.h"
#include "app/shell/search_screen.h"
#include "app/shell/sign_out_dialog.h"
#include "core/providers/center_provider.h"
#include "core/routing/app_router.h"
#include "core/routing/route_table.h"
#include "core/theme/theme_manager.h"
#include "core/widgets/startup_loading_screen.h"
#include "features/attendance/presentation/attendance_screen.h"
#include "features/attendance/presentation/fast_barcode_attendance_screen.h"
#include "features/attendance/presentation/qr_attendance_screen.h"
#include "features/attendance/presentation/take_attendance_screen.h"
#include "features/attendance/presentation/universal_qr_screen.h"
#include "features/auth/presentation/auth_screens.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/groups/presentation/groups_management/groups_management_screen.h"
#include "features/inventory/domain/inventory_repository.h"
#include "features/inventory/inventory_di.h"
#include "features/inventory/presentation/material_inventory_screen.h"
#include "features/library/presentation/center_library_screen.h"
#include "features/messages/presentation/messages_screen.h"
#include "features/notifications/presentation/notifications_screen.h"
#include "features/payments/presentation/payments_screen.h"
#include "features/payments/presentation/quick_collection/quick_fee_collection_screen.h"
#include "features/payments/presentation/record_payment_screen.h"
#include "features/profile/presentation/profile_screen.h"
#include "features/reports/presentation/audit_log_screen.h"
#include "features/reports/presentation/reports_screen.h"
#include "features/reports/presentation/smart_financial_dashboard_screen.h"
#include "features/reports/presentation/student_profitability_screen.h"
#include "features/reports/presentation/students_report_screen.h"
#include "features/reports/presentation/system_log_screen.h"
#include "features/schedule/presentation/schedule_screen.h"
#include "features/settings/presentation/course_prices_screen.h"
#include "features/settings/presentation/security_section.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/settings/presentation/team_management_widget.h"
#include "features/settings/presentation/users_page.h"
#include "features/students/presentation/add_student/add_student_screen.h"
#include "features/students/presentation/details/student_details_screen.h"
#include "features/students/presentation/invoice/smart_invoice_screen.h"
#include "features/students/presentation/statement/student_account_statement_screen.h"
#include "features/students/presentation/students_screen.h"
#include "features/subjects/presentation/subjects_screen.h"
#include "features/support/presentation/support_tickets_screen.h"
#include "features/support/presentation/ticket_chat_screen.h"
#include "features/updater/presentation/update_section.h"
#include "platform/service_locator.h"

namespace {

QWidget *startupLoading(AppScope &scope)
{
    // Reading the centre context here starts its resolving if nothing has read it before. The page
    // then gets two closures over it: one tells whether it is initialized, the other ends the wait
    // from the local cache, with the reason passed along.
    CenterProvider &center = scope.centerProvider();
    return new StartupLoadingScreen({ [&center] { return center.isInitialized(); },
        [&center](QString reason) { return center.finishFromLocalCache(std::move(reason)); } });
}

// The price list; the extra map {"preselectedSubject": name, "autoOpenAddDialog": true} opens the
// add dialog for that subject once the list has loaded.
QWidget *coursePrices(AppScope &scope, const RouteRequest &request)
{
    const QString subject = request.extraText(QStringLiteral("preselectedSubject"));
    const QString autoOpenKey = QStringLiteral("autoOpenAddDialog");
    // The extra may be either kind of string-keyed map. A missing key, or an extra that is no map
    // at all, gives an invalid variant, which the type check below turns into false.
    const QVariant autoOpen = request.extra.typeId() == QMetaType::QVariantHash
        ? request.extra.toHash().value(autoOpenKey)
        : request.extra.toMap().value(autoOpenKey);
    // An absent subject and an empty one both become nullopt. The flag must be a real bool: toBool
    // alone would also accept the text "true" or the number 1, while here {"autoOpenAddDialog":
    // "true"} leaves the dialog closed.
    return new CoursePricesScreen(scope.settingsRepository(), scope.subjectsRepository(),
        scope.centerProvider(), subject.isEmpty() ? std::nullopt : std::optional(subject),
        autoOpen.typeId() == QMetaType::Bool && autoOpen.toBool());
}

// The settings' team section, shown to managers only.
SettingsScreen::SectionSlot teamSection(AppScope &scope)
{
    return [&scope](SettingsCubit &) -> QWidget * {
        // The theme is read when the section is built, not when the slot is made, so the widget
        // starts with the theme in force at that moment.
        return new TeamManagementWidget(
            scope.teamRepository(), scope.centerProvider(), ThemeManager::instance().isDark());
    };
}

// The fee desk; an extra map may name "teacherId", "subjectName" and "studentId".
QWidget *quickFeeCollection(AppScope &scope, const RouteRequest &request)
{
    // Turns a missing or empty text into nullopt, so the screen can tell "not given" from a value.
    // With the extra {"teacherId": "t1"} the three calls below give "t1", nullopt and nullopt. The
    // lambda holds the request by reference and is used only within this call.
    const auto optionalText = [&request](const char *key) -> std::optional<QString> {
        const QString text = request.extraText(QString::fromLatin1(key));
        return text.isEmpty() ? std::nullopt : std::optional(text);
    };
    return new QuickFeeCollectionScreen(scope.paymentRepository(), scope.settingsRepository(),
        scope.studentsRepository(), scope.centerProvider(), optionalText("teacherId"),
        optionalText("subjectName"), optionalText("studentId"));
}

// The payment form; a Student as the extra value is chosen at once (the attendance screen's
// blocked-student dialog sends one).
QWidget *recordPayment(AppScope &scope, const RouteRequest &request)
{
    std::optional<Student> initial;
    // The type must match exactly. Without this test, value<Student>() on an empty or different
    // extra would yield a default-made Student, and the form would open with a blank student
    // already chosen.
    if (request.extra.metaType() == QMetaType::fromType<Student>())
        initial = request.extra.value<Student>();
    return new RecordPaymentScreen(
        scope.paymentRepository(), scope.studentsRepository(), scope.centerProvider(), std::move(initial));
}

// The student form; a Student as the extra value is edited, none adds a new one.
QWidget *addStudent(AppScope &scope, const RouteRequest &request)
{
    std::optional<Student> edited;
    // The same exact match decides the form's mode: a default-made Student taken from an unrelated
    // extra would open the form for editing instead of adding.
    if (request.extra.metaType() == QMetaType::fromType<Student>())
        edited = request.extra.value<Student>();
    return new AddStudentScreen(
        scope.studentsRepository(), scope.subjectsRepository(), scope.centerProvider(), std::move(edited));
}

// The groups screen, which opens the attendance area's live session and centre QR pages.
QWidget *groupsManagement(AppScope &scope, const RouteRequest &)
{
    // The page closures capture the repository rather than the scope. They are called later, when
    // the user opens a page, and each call makes a new widget.
    AttendanceRepository &attendance = scope.attendanceRepository();
    GroupsScreenPages pages {
        [&attendance](const Group &group) -> QWidget * {
            return new QRAttendanceScreen(attendance, group.id, group.groupName);
        },
        [&attendance]() -> QWidget * { return new UniversalQrScreen(attendance); },
    };
    return new GroupsManagementScreen({ scope.groupsRepository(), scope.subjectsRepository(),
                                          scope.scheduleRepository(), scope.centerProvider() },
        std::move(pages));
}

// Marking; the group pages push it with the extra map {"groupId": id}, which also gives it a way
// back.
QWidget *takeAttendance(AppScope &scope, const RouteRequest &request)
{
    const QString groupId = request.extraText(QStringLiteral("groupId"));
    // The four repositories are passed as one braced group, filled by position. An empty group id
    // becomes nullopt, so the screen opens with no group preset, as it does when reached without
    // an extra.
    return new TakeAttendanceScreen({ scope.attendanceRepository(), scope.groupsRepository(),
                                        scope.scheduleRepository(), scope.studentsRepository() },
        scope.centerProvider(), groupId.isEmpty() ? std::nullopt : std::optional(groupId));
}

// The program's one sign-out, asked over `from`'s window.
void signOutFrom(AppScope &scope, QWidget *from)
{
    // The router is looked up from the widget at the moment of the request. For a widget that
    // belongs to no router nothing is asked and nobody is signed out.
    if (AppRouter *router = AppRouter::of(from))
        GuardedSignOut::ask(from, scope, *router);
}

// The settings, with the sections that need the shell's services.
QWidget *settingsScreen(AppScope &scope)
{
    // Each slot is a factory stored under its section's name, called with the settings cubit when
    // that section is to be built. The keys must match the names the settings screen looks up.
    SettingsScreen::SectionSlots sections;
    sections.insert(QStringLiteral("security"), [&scope](SettingsCubit &screen) -> QWidget * {
        // The last service links the security section to the wipe: it stores the unsynced changes
        // the user was shown as consent in the scope, and AppScope::answerWipe compares them with
        // what remains when the sync engine asks. Without that call a confirmed sign-out could not
        // delete unsynced changes.
        SecurityServices services { scope.syncService(), scope.centerProvider(),
            [&scope](UnsyncedChanges shown) { scope.consentToSignOut(shown); } };
        // The first hook runs the same guarded sign-out as the home screen; the second lends the
        // section the sign-out dialog's warning about unsynced changes, so both places word it
        // alike.
        SecuritySectionHooks hooks { [&scope](QWidget *from) { signOutFrom(scope, from); },
            &SignOutDialog::unsyncedWarning };
        return new SecuritySection(std::move(services), std::move(hooks), screen);
    });
    sections.insert(QStringLiteral("team"), teamSection(scope));
    sections.insert(QStringLiteral("update"), [&scope](SettingsCubit &) -> QWidget * {
        // The update cubit is fetched inside the slot because its first use starts the update
        // checks; opening the settings without building this section does not set them off.
        return new UpdateSection(scope.updateCubit(), ThemeManager::instance().isDark());
    });
    return new SettingsScreen(scope.centerProvider(), scope.settings(), std::move(sections));
}

// The home screen; its advanced reports open their pages over it.
QWidget *dashboard(AppScope &scope)
{
    // Factories rather than finished pages, so the home screen opens without building the three
    // reports, and the reports repository is not made on their account until one of them is
    // opened.
    CommandHubPages pages {
        [&scope] { return new StudentProfitabilityScreen(scope.reportsRepository()); },
        [&scope] {
            return new FinancialSecurityLogsScreen(scope.reportsRepository(), scope.centerProvider());
        },
        [] { return new SystemDebugLogsScreen; },
    };
    const auto signOut = [&scope](QWidget *from) { signOutFrom(scope, from); };
    const auto heldPayments = [&scope]() -> QWidget * {
        HeldPaymentsNotice *notice = heldPaymentsNotice(scope, HeldPaymentsNotice::Look::card);
        // The notice is both sender and context, so the connection ends with it and the captured
        // pointer cannot outlive the widget. The router is looked up when the request comes, since
        // at this point the new notice has not yet been placed in a window.
        QObject::connect(notice, &HeldPaymentsNotice::openRequested, notice, [notice] {
            if (AppRouter *router = AppRouter::of(notice))
                router->go(feeDeskPath);
        });
        return notice;
    };
    return new DashboardScreen(scope.dashboardRepository(), scope.centerProvider(), scope.networkMonitor(),
        { std::move(pages), signOut, heldPayments });
}

// What the reports and financial insights screens read, the root's.
ReportsBloc::Repositories reportsRepositories(AppScope &scope)
{
    // The members are filled by position, so this order must follow the one in
    // ReportsBloc::Repositories. Fetching them also makes any of the seven repositories that do
    // not exist yet.
    return { scope.studentsRepository(), scope.teachersRepository(), scope.subjectsRepository(),
        scope.paymentRepository(), scope.attendanceRepository(), scope.groupsRepository(),
        scope.roomsRepository() };
}

// Registered under two paths, /financial-insights and /reports/analytics, which therefore show the
// same page. The unnamed request is there to fit the signature the table's builders share.
QWidget *financialInsights(AppScope &scope, const RouteRequest &)
{
    return new SmartFinancialDashboardScreen(reportsRepositories(scope), scope.centerProvider());
}

} // namespace

const QList<AppScreens::Entry> &AppScreens::all()
{
    // Built once, on the first call, and kept for the whole process, so the returned reference
    // stays valid. Paths can overlap: /students/add also fits /students/:id with the id "add". The
    // literal path stands first, and registerAll keeps the list's order.
    // /students/account-statement/:id has one segment more and does not collide with either.
    static const QList<Entry> entries {
        { AppRoutes::loading, [](AppScope &scope, const RouteRequest &) { return startupLoading(scope); } },
        { AppRoutes::login,
            [](AppScope &scope, const RouteRequest &) {
                return AuthScreens::login(scope.authBloc(), scope.centerProvider());
            } },
        { AppRoutes::signup,
            [](AppScope &scope, const RouteRequest &) { return AuthScreens::signup(scope.authBloc()); } },
        { AppRoutes::pendingApproval,
            [](AppScope &scope, const RouteRequest &) {
                return AuthScreens::pendingApproval(scope.centerProvider());
            } },
        { AppRoutes::centerFrozen,
            [](AppScope &scope, const RouteRequest &) {
                return AuthScreens::centerFrozen(scope.authBloc(), scope.centerProvider());
            } },
        { AppRoutes::centerRejected,
            [](AppScope &scope, const RouteRequest &) {
                return AuthScreens::centerRejected(scope.authBloc(), scope.centerProvider());
            } },
        { AppRoutes::centerTerminated,
            [](AppScope &scope, const RouteRequest &) {
                // Takes the sign-in state holder alone, unlike the frozen and rejected pages,
                // which also read the centre context.
                return AuthScreens::centerTerminated(scope.authBloc());
            } },
        { AppRoutes::home, [](AppScope &scope, const RouteRequest &) { return dashboard(scope); } },
        { AppRoutes::coursePrices, coursePrices },
        { QStringLiteral("/settings"),
            [](AppScope &scope, const RouteRequest &) { return settingsScreen(scope); } },
        { AppRoutes::settingsUsers,
            [](AppScope &scope, const RouteRequest &) { return new UsersPage(scope.settingsRepository()); } },
        { AppRoutes::search,
            [](AppScope &scope, const RouteRequest &) {
                return new SearchScreen(
                    scope.studentsRepository(), scope.groupsRepository(), scope.centerProvider());
            } },
        { AppRoutes::students,
            [](AppScope &scope, const RouteRequest &) {
                return new StudentsScreen(scope.studentsRepository(), scope.centerProvider());
            } },
        { AppRoutes::subjects,
            [](AppScope &scope, const RouteRequest &) {
                return new SubjectsScreen(
                    scope.subjectsRepository(), scope.settingsRepository(), scope.centerProvider());
            } },
        // Others open it by name with the extra map {"studentName": name}.
        { AppRoutes::smartInvoice,
            [](AppScope &scope, const RouteRequest &request) {
                // The student's id is part of the path, but the name travels only in the extra
                // map. When the page is opened by its path alone, the name falls back to the
                // Arabic word for "the student".
                return new SmartInvoiceScreen(scope.paymentRepository(), scope.studentsRepository(),
                    request.pathParameter(QStringLiteral("studentId")),
                    request.extraText(QStringLiteral("studentName"), QStringLiteral("الطالب")));
            } },
        { QStringLiteral("/payments"),
            [](AppScope &scope, const RouteRequest &) {
                return new PaymentsScreen(scope.expensesRepository(), scope.paymentRepository(),
                    scope.studentsRepository(), scope.centerProvider());
            } },
        { QStringLiteral("/quick-collection"), quickFeeCollection },
        { QStringLiteral("/inventory"),
            [](AppScope &scope, const RouteRequest &) {
                // Must come before the lookup on the next line, which needs the inventory
                // repository to be registered. It runs each time the page is built, so it has to
                // bear being called repeatedly.
                setupInventoryDI();
                return new MaterialInventoryScreen(ServiceLocator::instance().get<InventoryRepository>(),
                    scope.paymentRepository(), scope.centerProvider());
            } },
        { AppRoutes::recordPayment, recordPayment },
        { QStringLiteral("/schedule"),
            [](AppScope &scope, const RouteRequest &) {
                // The first argument is a braced group of repositories filled by position; the
                // centre context stays a separate argument.
                return new ScheduleScreen(
                    { scope.groupsRepository(), scope.roomsRepository(), scope.scheduleRepository(),
                        scope.subjectsRepository(), scope.teachersRepository() },
                    scope.centerProvider());
            } },
        { QStringLiteral("/students/add"), addStudent },
        { QStringLiteral("/groups"), groupsManagement },
        { QStringLiteral("/students/:id"),
            [](AppScope &scope, const RouteRequest &request) {
                // The path supplies the id: /students/42 opens the page for the id "42". The page
                // gets the id alone and not a Student, so it has to load the record through the
                // repositories handed to it.
                return new StudentDetailsScreen(
                    { scope.studentsRepository(), scope.attendanceRepository(), scope.paymentRepository(),
                        scope.subjectsRepository(), scope.centerProvider() },
                    request.pathParameter(QStringLiteral("id")));
            } },
        // The details screen opens it by name with the extra map {"name": name}.
        { QStringLiteral("/students/account-statement/:id"),
            [](AppScope &scope, const RouteRequest &request) {
                // The key here is "name", while the invoice page reads "studentName"; a caller
                // using the wrong one gets the fallback word instead of the student's name.
                return new StudentAccountStatementScreen(scope.paymentRepository(),
                    request.pathParameter(QStringLiteral("id")),
                    request.extraText(QStringLiteral("name"), QStringLiteral("الطالب")));
            } },
        { QStringLiteral("/attendance/fast-barcode"),
            [](AppScope &scope, const RouteRequest &) {
                return new FastBarcodeAttendanceScreen(scope.attendanceRepository(), scope.groupsRepository(),
                    scope.paymentRepository(), scope.studentsRepository());
            } },
        { QStringLiteral("/attendance"),
            [](AppScope &scope, const RouteRequest &) {
                return new AttendanceScreen({ scope.attendanceRepository(), scope.groupsRepository(),
                                                scope.scheduleRepository(), scope.studentsRepository() },
                    scope.centerProvider());
            } },
        { QStringLiteral("/attendance/take"), takeAttendance },
        { QStringLiteral("/reports"),
            [](AppScope &scope, const RouteRequest &) {
                // Uses the same set of repositories as the financial insights page, so both read
                // through the same objects and not through separate copies.
                return new ReportsScreen(reportsRepositories(scope), scope.centerProvider());
            } },
        { QStringLiteral("/financial-insights"), financialInsights },
        { QStringLiteral("/reports/analytics"), financialInsights },
        { QStringLiteral("/reports/students"),
            [](AppScope &scope, const RouteRequest &) {
                return new StudentsReportScreen(scope.centerProvider());
            } },
        { QStringLiteral("/library"),
            [](AppScope &scope, const RouteRequest &) {
                return new CenterLibraryScreen(scope.centerProvider());
            } },
        { QStringLiteral("/notifications"),
            [](AppScope &scope, const RouteRequest &) {
                return new NotificationsScreen(scope.notificationsRepository(), scope.centerProvider());
            } },
        { QStringLiteral("/messages"), [](AppScope &, const RouteRequest &) { return new MessagesScreen; } },
        { QStringLiteral("/support"),
            [](AppScope &scope, const RouteRequest &) {
                return new SupportTicketsScreen(scope.supportRepository());
            } },
        { AppRoutes::profile, [](AppScope &, const RouteRequest &) { return new ProfileScreen; } },
        { QStringLiteral("/support/:id"),
            [](AppScope &scope, const RouteRequest &request) {
                // The ticket's id comes from the path, and the page shares its repository with the
                // ticket list at /support.
                return new TicketChatScreen(
                    scope.supportRepository(), request.pathParameter(QStringLiteral("id")));
            } },
    };
    return entries;
}

void AppScreens::registerAll(AppRouter &router, AppScope &scope)
{
    for (const Entry &entry : all()) {
        // The builder is copied into the closure, which so does not depend on the loop's entry,
        // while the scope is held by reference. For /support/7 the router calls this closure with
        // the request, the closure calls the entry's builder with the scope added, and a
        // TicketChatScreen for the id "7" comes back.
        router.setScreen(entry.path,
            [&scope, build = entry.build](const RouteRequest &request) { return build(scope, request); });
    }
}
