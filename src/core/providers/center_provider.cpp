/*
 * Answers questions about the current centre from m_centerData, and resets or overlays that state
 * when the session or the freeze changes. Accessors for text, counts and stages read the JSON row
 * on each call, through small helpers that replace a missing row or a value of the wrong type with
 * a default. Rows enter through setCenterRow, which remembers the stored approval status before
 * setFrozen can write over it. Both clear and reinitialize drop the centre, but clear raises the
 * generation itself and forgets the user, while reinitialize leaves the generation to the
 * resolution it awaits.
 */
#include "core/providers/center_provider.h"

#include <QJsonValue>

#include "core/constants/educational_consts.h"
#include "core/offline/center_status.h"
#include "core/providers/role_access.h"
#include "core/supabase/auth_types.h"
#include "core/supabase/supabase_client_manager.h"
#include "platform/console.h"

namespace {

// A missing row, an absent key, null and a value of another type all end in the fallback. An empty
// string is still a string and is returned as it is, so centerName can be empty.
QString rowText(const std::optional<QJsonObject> &row, const char *key, const QString &fallback = {})
{
    if (!row)
        return fallback;
    const QJsonValue value = row->value(QLatin1String(key));
    return value.isString() ? value.toString() : fallback;
}

int rowCount(const std::optional<QJsonObject> &row, const char *key)
{
    if (!row)
        return 0;
    const QJsonValue value = row->value(QLatin1String(key));
    // toInt gives 0 for a number with a fraction: 12 reads as 12, 12.5 as 0.
    return value.isDouble() ? value.toInt() : 0;
}

// The key on the row itself wins over the same key inside settings, and a stage that neither gives
// as a boolean counts as enabled. With prep_stage_enabled null on the row and false in settings
// the result is false.
bool stageEnabled(const std::optional<QJsonObject> &row, const char *key)
{
    if (!row)
        return true;
    const QJsonValue value = row->value(QLatin1String(key));
    if (value.isBool())
        return value.toBool();
    const QJsonValue nested = row->value(QStringLiteral("settings")).toObject().value(QLatin1String(key));
    return nested.isBool() ? nested.toBool() : true;
}

} // namespace

QString CenterProvider::billingTypeLabel(BillingType type)
{
    return BillingConfig::billingTypeArabic(type);
}

const QString CenterProvider::leastRole = RoleAccess::leastRole;
const QString CenterProvider::offlineCenterName = QStringLiteral("المعلم (وضع الأوفلاين)");

CenterProvider::CenterProvider(QObject *parent)
    : ChangeNotifier(parent)
{
}

CenterProvider::~CenterProvider() = default;

QString CenterProvider::centerName() const
{
    return rowText(m_centerData, "name", QStringLiteral("المعلم"));
}

QString CenterProvider::centerEmail() const
{
    return rowText(m_centerData, "email");
}

QString CenterProvider::centerPhone() const
{
    return rowText(m_centerData, "phone");
}

QString CenterProvider::centerAddress() const
{
    return rowText(m_centerData, "address");
}

QString CenterProvider::licenseNumber() const
{
    return rowText(m_centerData, "license_number");
}

QString CenterProvider::freezeReason() const
{
    return rowText(m_centerData, "freeze_reason");
}

QString CenterProvider::frozenAt() const
{
    const QJsonValue value = m_centerData.value_or(QJsonObject()).value(QStringLiteral("frozen_at"));
    if (value.isString())
        return value.toString();
    if (!value.isNull() && !value.isUndefined())
        return value.toVariant().toString();
    return {};
}

QString CenterProvider::rejectionReason() const
{
    return rowText(m_centerData, "rejection_reason");
}

// With no row held the answer is "approved", so a caller that must tell a loading centre from an
// approved one has to look at centerData or isLoading as well.
QString CenterProvider::approvalStatus() const
{
    return m_centerData ? CenterStatus::approvalStatusOf(*m_centerData) : QStringLiteral("approved");
}

QString CenterProvider::centerType() const
{
    return rowText(m_centerData, "center_type", QStringLiteral("independent_teacher"));
}

bool CenterProvider::isIndependentTeacher() const
{
    // centerType falls back to "independent_teacher", so a centre whose row is missing or names no
    // type counts as an independent teacher.
    const QString type = centerType();
    return type == QLatin1String("independent_teacher") || type == QLatin1String("individual");
}

bool CenterProvider::isManager() const
{
    return RoleAccess::isManager(m_role);
}

// An id that is set but empty counts as no centre. The loading code tests this before it
// dereferences m_centerId.
bool CenterProvider::hasCenter() const
{
    return m_centerId && !m_centerId->isEmpty();
}

int CenterProvider::studentCount() const
{
    return rowCount(m_centerData, "student_count");
}

int CenterProvider::teacherCount() const
{
    return rowCount(m_centerData, "teacher_count");
}

int CenterProvider::courseCount() const
{
    return rowCount(m_centerData, "course_count");
}

int CenterProvider::groupCount() const
{
    return rowCount(m_centerData, "group_count");
}

bool CenterProvider::primaryStageEnabled() const
{
    return stageEnabled(m_centerData, "primary_stage_enabled");
}

bool CenterProvider::prepStageEnabled() const
{
    return stageEnabled(m_centerData, "prep_stage_enabled");
}

bool CenterProvider::secondaryStageEnabled() const
{
    return stageEnabled(m_centerData, "secondary_stage_enabled");
}

QStringList CenterProvider::availableGrades() const
{
    QStringList grades;
    if (primaryStageEnabled())
        grades << EducationalStages::primaryGrades();
    if (prepStageEnabled())
        grades << EducationalStages::preparatoryGrades();
    if (secondaryStageEnabled())
        grades << EducationalStages::secondaryGrades();
    // Without a row all three stages count as on and their lists are joined above; the fallback
    // serves a row that switches each stage off.
    return grades.isEmpty() ? EducationalStages::allGrades() : grades;
}

QCoro::Task<> CenterProvider::refresh()
{
    co_await loadCenterData();
}

QCoro::Task<> CenterProvider::reinitialize()
{
    // initialize returns at once while this flag is set and a centre id is held, so both are
    // dropped before it is awaited.
    m_isInitialized = false;
    m_centerId.reset();
    m_centerData.reset();
    m_rowApprovalStatus.reset();
    m_error.reset();
    m_unresolvedReason.reset();
    m_permissions.clear();
    m_billingConfig = BillingConfig();
    // The role answered for the centre forgotten here holds only until this resolution answers.
    m_roleAnswered = false;
    m_roleRefused = false;
    co_await initialize();
}

void CenterProvider::clear()
{
    // Whatever is still loading belongs to the session that ended: a late answer must not refill
    // the context after a sign-out.
    ++m_initGeneration;
    m_centerId.reset();
    m_centerData.reset();
    m_rowApprovalStatus.reset();
    m_permissions.clear();
    m_billingConfig = BillingConfig();
    m_error.reset();
    m_unresolvedReason.reset();
    m_isLoading = false;
    m_isInitialized = false;
    // Emptying m_lastUserId lets the same user sign in again, as onAuthEvent ignores a sign-in
    // whose id equals it.
    forgetUser();
    notifyListeners();
}

void CenterProvider::forgetUser()
{
    m_lastUserId.reset();
    m_role = leastRole;
    m_roleAnswered = false;
    m_roleRefused = false;
    m_permissions.clear();
    m_unreadNotificationsCount = 0;
}

// Lays the freeze over the row in memory. For a "pending" row, true gives "frozen" with is_active
// false, and false then gives "pending" again with is_active true.
void CenterProvider::setFrozen(bool frozen)
{
    // Without a row this starts from an empty one, so a freeze that arrives before the centre has
    // loaded is still held. A later setCenterRow replaces the whole object, which is why the
    // loading code calls setFrozen after it.
    QJsonObject row = m_centerData.value_or(QJsonObject());
    row.insert(QStringLiteral("is_active"), !frozen);
    // Lifting a freeze gives the centre back the status its row holds: a pending, rejected or
    // terminated centre must not pass as approved.
    if (frozen)
        row.insert(QStringLiteral("approval_status"), QStringLiteral("frozen"));
    else if (m_rowApprovalStatus)
        row.insert(QStringLiteral("approval_status"), *m_rowApprovalStatus);
    else
        row.remove(QStringLiteral("approval_status"));
    m_centerData = row;
    Console::print(QStringLiteral("❄️ [CenterProvider] Center frozen state updated: ")
        + (frozen ? QStringLiteral("true") : QStringLiteral("false")));
    notifyListeners();
}

// Returns both subscription guards to their unattached state, so a later initialize would
// subscribe again.
void CenterProvider::dispose()
{
    m_authSubscription.reset();
    if (m_hasFreezeSubscription)
        disconnect(m_freezeSubscription);
    m_hasFreezeSubscription = false;
}

void CenterProvider::updateUnreadCount(int count)
{
    m_unreadNotificationsCount = count;
    notifyListeners();
}

void CenterProvider::setCenterRow(QJsonObject row)
{
    // Read before the move below takes the row away. A status that is not text is kept as none,
    // and lifting a freeze then removes the key.
    const QJsonValue status = row.value(QStringLiteral("approval_status"));
    m_rowApprovalStatus = status.isString() ? std::optional<QString>(status.toString()) : std::nullopt;
    m_centerData = std::move(row);
}

std::optional<QString> CenterProvider::signedInUserId() const
{
    if (const auto user = SupabaseClientManager::currentUser())
        return user->id;
    return std::nullopt;
}
