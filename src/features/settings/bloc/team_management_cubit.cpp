#include "features/settings/bloc/team_management_cubit.h"

#include <QJsonObject>
#include <QPointer>

#include <memory>

#include "core/constants/app_config.h"
#include "core/error/message_exception.h"
#include "core/providers/center_provider.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/backend_requests.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/supabase/supabase_config.h"
#include "core/supabase/supabase_exceptions.h"
#include "core/utils/form_validators.h"
#include "features/settings/bloc/staff_role_catalog.h"
#include "features/settings/data/team_remote_source.h"
#include "platform/console.h"
#include "platform/ids.h"

namespace {

bool isAlreadyRegistered(const AuthException &error)
{
    return error.statusCode() == 422 || error.message().contains(QStringLiteral("already registered"))
        || error.message().contains(QStringLiteral("already_exists"))
        || error.code() == u"user_already_exists";
}

// A client of its own for one sign-up, its session in memory only, so the signed-in user's session
// in the process's client is never touched.
std::unique_ptr<SupabaseClient> signUpClient()
{
    SupabaseClientOptions options;
    options.autoRefreshToken = false;
    options.usePkce = false;
    return std::make_unique<SupabaseClient>(
        SupabaseConfig::supabaseUrl(), SupabaseConfig::supabaseAnonKey(), std::move(options));
}

} // namespace

TeamManagementCubit::TeamManagementCubit(CenterProvider &center, QObject *parent)
    : Cubit(TeamManagementState {}, parent)
    , m_center(center)
{
}

bool TeamManagementCubit::isEditable(const TeamMember &member)
{
    return !member.role || StaffRoles::find(*member.role) != nullptr;
}

QString TeamManagementCubit::newInitialPassword()
{
    return Ids::initialPassword();
}

bool TeamManagementCubit::managerMayWrite() const
{
    if (m_center.isManager())
        return true;
    Console::print(QStringLiteral("🔴 [Team] Only a manager changes the team"));
    return false;
}

const TeamMember *TeamManagementCubit::member(const QString &memberId) const
{
    for (const TeamMember &row : state().members) {
        if (row.id == memberId)
            return &row;
    }
    return nullptr;
}

QCoro::Task<> TeamManagementCubit::_loadTeamMembers()
{
    QPointer<TeamManagementCubit> alive(this);
    TeamManagementState loading = state();
    loading.isLoading = true;
    emitState(loading);
    m_centerId = m_center.centerId();
    Console::print(
        QStringLiteral("👥 [Team] Loading team for center: ") + m_centerId.value_or(QStringLiteral("null")));
    if (!m_centerId) {
        // Nothing to list without a centre: the empty state, not a spinner that never stops.
        Console::print(QStringLiteral("🔴 [Team] Center ID is null"));
        TeamManagementState empty = state();
        empty.isLoading = false;
        empty.members.clear();
        emitState(empty);
        co_return;
    }
    try {
        const std::optional<AuthUser> user = SupabaseClientManager::currentUser();
        QCoro::Task<QList<TeamMember>> reading
            = TeamRemoteSource::loadMembers(*m_centerId, user ? user->id : QString());
        QList<TeamMember> members = co_await std::move(reading);
        Console::print(QStringLiteral("👥 [Team] Loaded %1 members").arg(members.size()));
        if (!alive)
            co_return;
        TeamManagementState loaded = state();
        loaded.members = std::move(members);
        loaded.isLoading = false;
        emitState(loaded);
    } catch (const std::exception &) {
        Console::print(QStringLiteral("🔴 [Team] Error: ") + BackendRequests::currentError());
        if (!alive)
            co_return;
        TeamManagementState failed = state();
        failed.isLoading = false;
        emitState(failed);
    }
}

QCoro::Task<> TeamManagementCubit::_updateMemberRole(QString memberId, QString role)
{
    const TeamMember *row = member(memberId);
    if (!row || row->role.value_or(StaffRoles::receptionKey) == role || !isEditable(*row)
        || !StaffRoles::find(role) || !managerMayWrite())
        co_return;
    QPointer<TeamManagementCubit> alive(this);
    Console::print(QStringLiteral("👥 [Team] Updating role for %1 to %2").arg(memberId, role));
    try {
        QCoro::Task<> writing = TeamRemoteSource::updateRole(memberId, role);
        co_await std::move(writing);
        if (!alive)
            co_return;
        TeamManagementState changed = state();
        for (TeamMember &shown : changed.members) {
            if (shown.id == memberId) {
                shown.role = role;
                break;
            }
        }
        emitState(changed);
        emit notice(QStringLiteral("تم تغيير الدور بنجاح"), TeamNoticeKind::success);
    } catch (const std::exception &) {
        const QString error = BackendRequests::currentError();
        Console::print(QStringLiteral("🔴 [Team] Error updating role: ") + error);
        if (alive)
            emit notice(QStringLiteral("فشل تغيير الدور: ") + error, TeamNoticeKind::failure);
    }
}

QCoro::Task<> TeamManagementCubit::_deleteMember(QString memberId)
{
    const TeamMember *row = member(memberId);
    if (!row || !isEditable(*row) || !managerMayWrite())
        co_return;
    QPointer<TeamManagementCubit> alive(this);
    try {
        QCoro::Task<> writing = TeamRemoteSource::deactivate(memberId);
        co_await std::move(writing);
    } catch (const std::exception &) {
        Console::print(QStringLiteral("🔴 [Team] Error deleting: ") + BackendRequests::currentError());
        co_return;
    }
    if (!alive)
        co_return;
    QCoro::Task<> reloading = _loadTeamMembers();
    co_await std::move(reloading);
    if (alive)
        emit notice(QStringLiteral("تم حذف العضو"), TeamNoticeKind::info);
}

QCoro::Task<QString> TeamManagementCubit::accountFor(QString centerId, QString loginEmail, QString password,
    QString name, QString phone, QString role, std::shared_ptr<bool> isNew)
{
    std::unique_ptr<SupabaseClient> client = signUpClient();
    const QJsonObject metadata { { "full_name", name }, { "role", role }, { "center_id", centerId },
        { "phone", phone } };
    std::optional<AuthResponse> signedUp;
    bool alreadyRegistered = false;
    try {
        QCoro::Task<AuthResponse> signingUp = client->auth().signUp(loginEmail, password, metadata);
        signedUp = co_await std::move(signingUp);
    } catch (const AuthException &error) {
        if (!isAlreadyRegistered(error)) {
            client->close();
            throw;
        }
        alreadyRegistered = true;
    }
    if (!alreadyRegistered) {
        client->close();
        if (!signedUp->user)
            throw MessageException(QStringLiteral("فشل إنشاء الحساب"));
        Console::print(QStringLiteral("👥 [Team] Auth user created: ") + signedUp->user->id);
        *isNew = true;
        co_return signedUp->user->id;
    }

    Console::print(QStringLiteral("👥 [Team] User already in auth, recovering..."));
    QCoro::Task<std::optional<QString>> lookingUp
        = TeamRemoteSource::findMemberId(centerId, phone, FormValidators::asciiDigits(phone));
    const std::optional<QString> existing = co_await std::move(lookingUp);
    if (existing) {
        client->close();
        Console::print(QStringLiteral("👥 [Team] Found existing user in DB: ") + *existing);
        *isNew = false;
        co_return *existing;
    }
    try {
        // An earlier press of this dialog made the account before a later step failed.
        QCoro::Task<AuthResponse> signingIn = client->auth().signInWithPassword(loginEmail, password);
        const AuthResponse signedIn = co_await std::move(signingIn);
        client->close();
        const QString id = signedIn.user ? signedIn.user->id : QString();
        Console::print(QStringLiteral("👥 [Team] Got user ID via sign-in: ") + id);
        *isNew = true;
        co_return id;
    } catch (const AuthException &) {
        client->close();
        Console::print(QStringLiteral("👥 [Team] Cannot sign in — different password"));
        throw MessageException(
            QStringLiteral("هذا الرقم مسجل مسبقاً بكلمة مرور مختلفة. جرب رقماً آخر أو تواصل مع الدعم."));
    }
}

QCoro::Task<> TeamManagementCubit::_createMember(QString name, QString phone, QString role, QString password)
{
    if (state().isCreating)
        co_return;
    name = name.trimmed();
    phone = phone.trimmed();
    if (name.isEmpty() || phone.isEmpty()) {
        emit notice(QStringLiteral("يرجى إدخال الاسم ورقم الهاتف"), TeamNoticeKind::info);
        co_return;
    }
    if (FormValidators::asciiDigits(phone).size() < 4) {
        emit notice(QStringLiteral("رقم الهاتف غير صالح"), TeamNoticeKind::info);
        co_return;
    }
    if (!m_centerId) {
        // An account bound to no centre would reach nobody's team.
        Console::print(QStringLiteral("🔴 [Team] Error creating member: Exception: السنتر غير معرف"));
        emit notice(QStringLiteral("فشل إنشاء العضو: Exception: السنتر غير معرف"), TeamNoticeKind::failure);
        co_return;
    }
    if (!StaffRoles::find(role) || !managerMayWrite())
        co_return;

    QPointer<TeamManagementCubit> alive(this);
    TeamManagementState creating = state();
    creating.isCreating = true;
    emitState(creating);
    bool created = false;
    const auto isNew = std::make_shared<bool>(false);
    try {
        const QString centerId = *m_centerId;
        const QString loginEmail = FormValidators::staffLoginEmail(phone, AppConfig::staffLoginDomain());
        Console::print(QStringLiteral("👥 [Team] Creating member: %1 with role: %2").arg(loginEmail, role));
        QCoro::Task<QString> finding = accountFor(centerId, loginEmail, password, name, phone, role, isNew);
        const QString memberId = co_await std::move(finding);
        if (memberId.isEmpty())
            throw MessageException(QStringLiteral("فشل الحصول على معرف المستخدم"));
        QCoro::Task<> writing = TeamRemoteSource::upsertUserRecord({ memberId, name, phone, role, centerId });
        co_await std::move(writing);
        Console::print(QStringLiteral("👥 [Team] Member created successfully"));
        created = true;
    } catch (const std::exception &) {
        const QString error = BackendRequests::currentError();
        Console::print(QStringLiteral("🔴 [Team] Error creating member: ") + error);
        if (alive)
            emit notice(QStringLiteral("فشل إنشاء العضو: ") + error, TeamNoticeKind::failure);
    }
    if (!alive)
        co_return;
    TeamManagementState done = state();
    done.isCreating = false;
    emitState(done);
    if (!created)
        co_return;
    emit creationSucceeded();
    QCoro::Task<> reloading = _loadTeamMembers();
    co_await std::move(reloading);
    if (!alive)
        co_return;
    if (*isNew)
        emit accessReady({ name, phone, password, role });
    else
        emit notice(QStringLiteral("تم إضافة %1 إلى الفريق بنجاح").arg(name), TeamNoticeKind::success);
}
