#pragma once

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

#include "core/sync/sync_service.h"

class AppDatabase;
class AttendanceRepository;
class AuthBloc;
class CenterProvider;
class DashboardRepository;
class ExpensesRepository;
class GroupsRepository;
class NetworkMonitor;
class NotificationsRepository;
class PaymentRepository;
class PermissionService;
class ReportsRepository;
class RoomsRepository;
class ScheduleRepository;
class SettingsProvider;
class SettingsRepository;
class TeamRepository;
class StudentsRepository;
class SubjectsRepository;
class SupportRepository;
class SyncService;
class TeachersRepository;
class UpdateCubit;

// The root of the program's views: the shared services every screen reads, handed to each screen
// by reference. The settings and the centre context exist from the root's first build (the centre
// starts resolving at once); the sign-in state holder is made at its first read and checks the
// current user at once. Everything here lives until the process ends.
class AppScope final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppScope)
public:
    // Takes the local database and the sync engine that start-up registered in the service
    // locator; throws std::logic_error when either is missing.
    explicit AppScope(QObject *parent = nullptr);
    ~AppScope() override;

    SettingsProvider &settings();
    CenterProvider &centerProvider();
    PermissionService &permissionService();
    NetworkMonitor &networkMonitor();
    AppDatabase &database() { return *m_database; }
    SyncService &syncService() { return *m_syncService; }
    AuthBloc &authBloc();
    // Made at its first use; shared by every screen.
    StudentsRepository &studentsRepository();
    GroupsRepository &groupsRepository();
    SubjectsRepository &subjectsRepository();
    PaymentRepository &paymentRepository();
    ExpensesRepository &expensesRepository();
    ScheduleRepository &scheduleRepository();
    RoomsRepository &roomsRepository();
    TeachersRepository &teachersRepository();
    SettingsRepository &settingsRepository();
    TeamRepository &teamRepository();
    AttendanceRepository &attendanceRepository();
    DashboardRepository &dashboardRepository();
    ReportsRepository &reportsRepository();
    NotificationsRepository &notificationsRepository();
    SupportRepository &supportRepository();
    // Made at its first use, which starts the check for a failed earlier installation and then
    // the check for a newer release, neither awaited.
    UpdateCubit &updateCubit();

    // The user confirmed signing out in a dialog that showed `unsyncedChangesShown` (a count, or
    // that the count is unknown) as what would be lost. Only such a sign-out may wipe changes the
    // server has not taken; any other (a session the server ended, for one) keeps them for the
    // next sign-in. The consent ends with the wipe's question or the next sign-in.
    void consentToSignOut(UnsyncedChanges unsyncedChangesShown);

    // Asks the user whether changes on this device that the account now signing in cannot send
    // (another account's, or an owner that cannot be told) may be deleted; true lets the sign-in
    // go on. Without a question set they are kept and that sign-in is refused.
    using DiscardQuestion = std::function<QCoro::Task<bool>(UnsyncedChanges changes)>;
    void setDiscardQuestion(DiscardQuestion question);

private:
    // The root's repositories are made on first use, each with the one network monitor (and
    // `more`, when a repository takes more).
    template<typename Repository, typename... More>
    Repository &madeOnFirstUse(std::unique_ptr<Repository> &slot, More &&...more);

    QCoro::Task<bool> answerWipe(WipeCause cause, UnsyncedChanges remaining);

    std::unique_ptr<SettingsProvider> m_settings;
    std::unique_ptr<CenterProvider> m_centerProvider;
    std::shared_ptr<NetworkMonitor> m_networkMonitor;
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<SyncService> m_syncService;
    std::unique_ptr<AuthBloc> m_authBloc;
    std::unique_ptr<StudentsRepository> m_studentsRepository;
    std::unique_ptr<GroupsRepository> m_groupsRepository;
    std::unique_ptr<SubjectsRepository> m_subjectsRepository;
    std::unique_ptr<PaymentRepository> m_paymentRepository;
    std::unique_ptr<ExpensesRepository> m_expensesRepository;
    std::unique_ptr<ScheduleRepository> m_scheduleRepository;
    std::unique_ptr<RoomsRepository> m_roomsRepository;
    std::unique_ptr<TeachersRepository> m_teachersRepository;
    std::unique_ptr<SettingsRepository> m_settingsRepository;
    std::unique_ptr<TeamRepository> m_teamRepository;
    std::unique_ptr<AttendanceRepository> m_attendanceRepository;
    std::unique_ptr<DashboardRepository> m_dashboardRepository;
    std::unique_ptr<ReportsRepository> m_reportsRepository;
    std::unique_ptr<NotificationsRepository> m_notificationsRepository;
    std::unique_ptr<SupportRepository> m_supportRepository;
    std::unique_ptr<UpdateCubit> m_updateCubit;
    std::optional<UnsyncedChanges> m_signOutConsent;
    DiscardQuestion m_discardQuestion;
};
