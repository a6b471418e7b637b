/*
 * Owns the program's shared services and makes most of them on demand: a getter fills its empty
 * pointer once and returns a reference to that same object from then on. Most repositories go
 * through madeOnFirstUse, which brings the network monitor into being first, and a few getters
 * also start asynchronous work. In the other direction, the sync engine calls back into
 * answerWipe, which decides from a stored consent or a question to the user whether local changes
 * may be deleted. The getters take no lock, so they belong to one thread.
 */
#include "app/app_scope.h"

#include "core/database/app_database.h"
#include "core/offline/network_monitor.h"
#include "core/providers/center_provider.h"
#include "core/providers/settings_provider.h"
#include "core/services/permission_service.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/sync/sync_service.h"
#include "features/attendance/data/attendance_repository.h"
#include "features/attendance/presentation/smart_attendance_screen.h"
#include "features/auth/bloc/auth_bloc.h"
#include "features/dashboard/data/dashboard_repository.h"
#include "features/groups/data/groups_repository.h"
#include "features/groups/presentation/group_details/group_details_services.h"
#include "features/notifications/data/notifications_repository.h"
#include "features/payments/data/expenses_repository.h"
#include "features/payments/data/payment_repository.h"
#include "features/reports/data/reports_repository.h"
#include "features/rooms/data/rooms_repository.h"
#include "features/schedule/data/schedule_repository.h"
#include "features/settings/data/settings_repository.h"
#include "features/settings/data/team_repository.h"
#include "features/students/data/students_repository.h"
#include "features/subjects/data/subjects_repository.h"
#include "features/support/data/support_repository.h"
#include "features/teachers/data/teachers_repository.h"
#include "features/updater/bloc/update_cubit.h"
#include "features/updater/data/data_sources/update_local_data_source_impl.h"
#include "features/updater/data/data_sources/update_remote_data_source_impl.h"
#include "features/updater/data/repositories/update_repository_impl.h"
#include "platform/async.h"
#include "platform/service_locator.h"

AppScope::AppScope(QObject *parent)
    : QObject(parent)
    , m_database(ServiceLocator::instance().get<AppDatabase>())
    , m_syncService(ServiceLocator::instance().get<SyncService>())
{
    m_syncService->setWipeConfirmation(
        [this](WipeCause cause, UnsyncedChanges remaining) { return answerWipe(cause, remaining); });
    if (SupabaseClientManager::isInitialized()) {
        // A consent whose wipe never came to ask must not carry over and cover changes made in the
        // next session.
        SupabaseClientManager::auth().onAuthStateChange(this, [this](const AuthStateChange &change) {
            if (change.event == AuthChangeEvent::SignedIn)
                m_signOutConsent.reset();
        });
    }
    // The group page is opened by other screens with the group alone.
    ServiceLocator::instance().registerLazySingleton<GroupDetailsServices>([this] {
        // This runs when the group services are first asked for, so registering them makes no
        // repository. The page closure captures the attendance repository itself, which lives as
        // long as the scope.
        AttendanceRepository &attendance = attendanceRepository();
        return std::make_shared<GroupDetailsServices>(GroupDetailsServices { groupsRepository(),
            roomsRepository(), scheduleRepository(), subjectsRepository(), attendance, centerProvider(),
            [&attendance](const QString &groupName, const QString &sessionId) -> QWidget * {
                return new SmartAttendanceScreen(attendance, groupName, sessionId);
            } });
    });
}

// The service locator and the sync engine are shared and can outlive this object, yet both hold
// closures over `this`, so these are withdrawn before any member goes. Members are then destroyed
// in reverse order of declaration: the update cubit and the repositories go before the network
// monitor they were given.
AppScope::~AppScope()
{
    ServiceLocator::instance().unregister<GroupDetailsServices>();
    m_syncService->setWipeConfirmation(nullptr);
}

SettingsProvider &AppScope::settings()
{
    if (!m_settings)
        m_settings = std::make_unique<SettingsProvider>();
    return *m_settings;
}

CenterProvider &AppScope::centerProvider()
{
    if (!m_centerProvider) {
        m_centerProvider = std::make_unique<CenterProvider>();
        // Started once the pointer is set, so a nested call to this getter finds the provider
        // instead of making a second one. It is not awaited: the caller may receive a provider
        // that is not initialized yet.
        Async::start(m_centerProvider->initialize());
    }
    return *m_centerProvider;
}

PermissionService &AppScope::permissionService()
{
    return PermissionService::instance();
}

NetworkMonitor &AppScope::networkMonitor()
{
    if (!m_networkMonitor)
        m_networkMonitor = NetworkMonitor::sharedInstance();
    return *m_networkMonitor;
}

AuthBloc &AppScope::authBloc()
{
    if (!m_authBloc) {
        m_authBloc = std::make_unique<AuthBloc>();
        m_authBloc->add(AuthCheckRequested {});
    }
    return *m_authBloc;
}

template<typename Repository, typename... More>
Repository &AppScope::madeOnFirstUse(std::unique_ptr<Repository> &slot, More &&...more)
{
    // The arguments count only while the slot is empty; later calls ignore them. For the dashboard
    // this makes DashboardRepository(networkMonitor(), m_database), for the students just
    // StudentsRepository(networkMonitor()).
    if (!slot)
        slot = std::make_unique<Repository>(networkMonitor(), std::forward<More>(more)...);
    return *slot;
}

StudentsRepository &AppScope::studentsRepository()
{
    return madeOnFirstUse(m_studentsRepository);
}

GroupsRepository &AppScope::groupsRepository()
{
    return madeOnFirstUse(m_groupsRepository);
}

SubjectsRepository &AppScope::subjectsRepository()
{
    return madeOnFirstUse(m_subjectsRepository);
}

PaymentRepository &AppScope::paymentRepository()
{
    return madeOnFirstUse(m_paymentRepository);
}

ExpensesRepository &AppScope::expensesRepository()
{
    return madeOnFirstUse(m_expensesRepository);
}

ScheduleRepository &AppScope::scheduleRepository()
{
    return madeOnFirstUse(m_scheduleRepository);
}

RoomsRepository &AppScope::roomsRepository()
{
    return madeOnFirstUse(m_roomsRepository);
}

TeachersRepository &AppScope::teachersRepository()
{
    if (!m_teachersRepository)
        m_teachersRepository = std::make_unique<TeachersRepository>();
    return *m_teachersRepository;
}

SettingsRepository &AppScope::settingsRepository()
{
    return madeOnFirstUse(m_settingsRepository);
}

TeamRepository &AppScope::teamRepository()
{
    // It keeps nothing on this machine, so it needs no network monitor.
    if (!m_teamRepository)
        m_teamRepository = std::make_unique<TeamRepository>();
    return *m_teamRepository;
}

AttendanceRepository &AppScope::attendanceRepository()
{
    return madeOnFirstUse(m_attendanceRepository);
}

DashboardRepository &AppScope::dashboardRepository()
{
    // Passed as an lvalue and forwarded as one, so the scope's own database pointer is not moved
    // from.
    return madeOnFirstUse(m_dashboardRepository, m_database);
}

ReportsRepository &AppScope::reportsRepository()
{
    if (!m_reportsRepository)
        m_reportsRepository = std::make_unique<ReportsRepository>();
    return *m_reportsRepository;
}

NotificationsRepository &AppScope::notificationsRepository()
{
    return madeOnFirstUse(m_notificationsRepository);
}

SupportRepository &AppScope::supportRepository()
{
    return madeOnFirstUse(m_supportRepository);
}

void AppScope::consentToSignOut(UnsyncedChanges unsyncedChangesShown)
{
    m_signOutConsent = unsyncedChangesShown;
}

void AppScope::setDiscardQuestion(DiscardQuestion question)
{
    m_discardQuestion = std::move(question);
}

// A new user or centre is settled by asking the user now; any other cause is settled by the
// consent given earlier in the sign-out dialog. Without a question or a consent the answer is
// false, which keeps the changes.
QCoro::Task<bool> AppScope::answerWipe(WipeCause cause, UnsyncedChanges remaining)
{
    if (cause == WipeCause::NewUserOrCenter) {
        // The changes cannot be sent by the account signing in; only the user can give them up.
        const DiscardQuestion question = m_discardQuestion;
        if (!question)
            co_return false;
        // The local copy of the question stays alive while this coroutine is suspended, even if
        // setDiscardQuestion replaces the member in the meantime.
        co_return co_await question(remaining);
    }
    if (!m_signOutConsent)
        co_return false;
    const UnsyncedChanges accepted = *m_signOutConsent;
    // Spent before the comparison, so one confirmation answers one wipe even when the result is
    // false. The comparison is needed because the remaining changes may differ from those the
    // dialog showed.
    m_signOutConsent.reset();
    co_return remaining.isCoveredBy(accepted);
}

UpdateCubit &AppScope::updateCubit()
{
    if (!m_updateCubit) {
        auto repository = std::make_unique<UpdateRepositoryImpl>(
            std::make_unique<UpdateRemoteDataSourceImpl>(), std::make_unique<UpdateLocalDataSourceImpl>());
        m_updateCubit = std::make_unique<UpdateCubit>(std::move(repository), networkMonitor());
        Async::start(m_updateCubit->checkAtStart());
    }
    return *m_updateCubit;
}
