/*
 * Sends a centre's edits to the backend and brings the provider's own state back in line with it.
 * The three update methods each describe their edit as a CenterRowChange and end in
 * changeCenterRow(), which writes the row, reloads the centre and settles m_isLoading and m_error.
 * Billing differs in trying a stored procedure first. The counts take a separate path:
 * refreshCounts() gets four numbers from readCounts(), and storeCounts() merges them into
 * m_centerData. Coroutines that touch members after a wait test a QPointer first, because the
 * provider may be destroyed while a request is running.
 */
#include "core/providers/center_provider.h"

#include <QJsonObject>
#include <QPointer>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "core/offline/network_monitor.h"
#include "core/supabase/backend_requests.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/utils/wire_formats.h"
#include "platform/clock.h"
#include "platform/console.h"

using BackendRequests::currentError;

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The backend keeps instants: the time of a change goes out with its zone.
QString nowText()
{
    return WireFormats::isoDateTime(Clock::instance().now());
}

// Built outside the coroutines: g++ 12 rejects string literals in braced lists inside a coroutine.
QJsonObject centerInfoChanges(const QString &address, const QString &email, const QString &licenseNumber,
    const QString &name, const QString &phone)
{
    // All five arguments are QString, so the compiler cannot catch two swapped ones; they come in
    // alphabetical order, not in the order of the keys. Every field is sent, and an empty text
    // goes out as a value instead of being skipped.
    return QJsonObject {
        { QStringLiteral("name"), name },
        { QStringLiteral("address"), address },
        { QStringLiteral("phone"), phone },
        { QStringLiteral("email"), email },
        { QStringLiteral("license_number"), licenseNumber },
        { QStringLiteral("updated_at"), nowText() },
    };
}

// The backend matches these keys to the procedure's parameters by name, so renaming one here
// breaks the call.
QJsonObject billingParameters(const QString &centerId, const BillingConfig &config)
{
    return QJsonObject {
        { QStringLiteral("p_center_id"), centerId },
        { QStringLiteral("p_billing_type"), BillingConfig::billingTypeWireName(config.billingType) },
        { QStringLiteral("p_monthly_payment_mode"),
            BillingConfig::monthlyPaymentModeWireName(config.monthlyPaymentMode) },
        { QStringLiteral("p_sessions_per_cycle"), config.sessionsPerCycle },
        { QStringLiteral("p_grace_sessions"), config.graceSessions },
        { QStringLiteral("p_max_debt_sessions"), config.maxDebtSessions },
    };
}

// The fallback for the procedure: the whole configuration goes into one JSON column, where it
// replaces the earlier object instead of merging with it.
QJsonObject billingChanges(const BillingConfig &config)
{
    return QJsonObject {
        { QStringLiteral("billing_config"), config.toJson().toObject() },
        { QStringLiteral("updated_at"), nowText() },
    };
}

QJsonObject stageChanges(bool primary, bool preparatory, bool secondary)
{
    return QJsonObject {
        { QStringLiteral("primary_stage_enabled"), primary },
        { QStringLiteral("prep_stage_enabled"), preparatory },
        { QStringLiteral("secondary_stage_enabled"), secondary },
        { QStringLiteral("updated_at"), nowText() },
    };
}

} // namespace

QCoro::Task<> CenterProvider::refreshCounts()
{
    if (!hasCenter())
        co_return;
    const QString centerId = *m_centerId;
    // The number is compared again after the wait: taken as 4 and found as 5, the counts belong to
    // an earlier state and are dropped without a notification.
    const int generation = m_initGeneration;
    QPointer<CenterProvider> alive(this);
    try {
        const CenterCounts counts = co_await readCounts(centerId, 0);
        // The order matters: a null pointer ends the test before m_initGeneration is read from a
        // destroyed object.
        if (!alive || generation != m_initGeneration)
            co_return;
        storeCounts(counts);
        Console::print(QStringLiteral("✅ [CenterProvider] Counts refreshed: S=")
            + QString::number(counts.students) + QStringLiteral(", T=") + QString::number(counts.teachers)
            + QStringLiteral(", C=") + QString::number(counts.courses) + QStringLiteral(", G=")
            + QString::number(counts.groups));
        notifyListeners();
    } catch (...) {
        if (!alive)
            co_return;
        Console::print(QStringLiteral("⚠️ [CenterProvider] Failed to refresh counts: ") + currentError());
    }
}

// Touches no member, so only the caller has to check that the provider still exists. If one of the
// four requests fails, the error goes to the caller and no partial counts come back.
QCoro::Task<CenterProvider::CenterCounts> CenterProvider::readCounts(QString centerId, qint64 timeLimitMs)
{
    const std::shared_ptr<SupabaseClient> client = SupabaseClientManager::sharedClient();
    // All four requests go out before the first answer is awaited.
    auto students = client->from(QStringLiteral("student_enrollments"))
                        .eq(QStringLiteral("center_id"), centerId)
                        .timeout(timeLimitMs)
                        .count();
    auto teachers = client->from(QStringLiteral("teacher_enrollments"))
                        .eq(QStringLiteral("center_id"), centerId)
                        .eq(QStringLiteral("employment_status"), QStringLiteral("active"))
                        .timeout(timeLimitMs)
                        .count();
    auto courses = client->from(QStringLiteral("courses"))
                       .eq(QStringLiteral("center_id"), centerId)
                       .timeout(timeLimitMs)
                       .count();
    auto groups = client->from(QStringLiteral("groups"))
                      .eq(QStringLiteral("center_id"), centerId)
                      .eq(QStringLiteral("is_active"), true)
                      .timeout(timeLimitMs)
                      .count();
    CenterCounts counts;
    counts.students = co_await std::move(students);
    counts.teachers = co_await std::move(teachers);
    counts.courses = co_await std::move(courses);
    counts.groups = co_await std::move(groups);
    co_return counts;
}

// Works on a copy and puts it back, so the other keys of the row survive; with no row loaded yet,
// it creates one that holds just the four counts.
void CenterProvider::storeCounts(const CenterCounts &counts)
{
    QJsonObject row = m_centerData.value_or(QJsonObject());
    row.insert(QStringLiteral("student_count"), counts.students);
    row.insert(QStringLiteral("teacher_count"), counts.teachers);
    row.insert(QStringLiteral("course_count"), counts.courses);
    row.insert(QStringLiteral("group_count"), counts.groups);
    m_centerData = row;
}

QCoro::Task<bool> CenterProvider::updateCenterInfo(
    QString address, QString email, QString licenseNumber, QString name, QString phone)
{
    CenterRowChange change;
    change.values = centerInfoChanges(address, email, licenseNumber, name, phone);
    change.offlineRefusal = QStringLiteral("يجب توفر اتصال بالإنترنت لتعديل البيانات");
    change.doneLine = QStringLiteral("✅ Center info updated successfully");
    change.failurePrefix = QStringLiteral("❌ Error updating center: ");
    co_return co_await changeCenterRow(std::move(change));
}

QCoro::Task<bool> CenterProvider::updateBillingConfig(BillingConfig config)
{
    // Checked here as well as in changeCenterRow(), because the id is dereferenced for the
    // procedure call before that method runs.
    if (!hasCenter()) {
        m_error = QStringLiteral("No center ID");
        co_return false;
    }
    const QString centerId = *m_centerId;
    QPointer<CenterProvider> alive(this);
    m_isLoading = true;
    notifyListeners();

    // The procedure first, offline too; when it fails, the row is written directly.
    CenterRowChange change;
    try {
        co_await SupabaseClientManager::sharedClient()
            ->rpc(QStringLiteral("update_center_billing_config"), billingParameters(centerId, config))
            .execute();
    } catch (...) {
        Console::print(QStringLiteral("⚠️ RPC failed, using direct update: ") + currentError());
        // A co_await is not allowed inside a catch block, so the handler just prepares the direct
        // write and changeCenterRow() sends it. After a successful call values stays empty, and
        // changeCenterRow() skips the write but still stores the configuration and reloads.
        change.values = billingChanges(config);
    }
    if (!alive)
        co_return false;
    // No offlineRefusal is set, so changeCenterRow() does not stop this edit when the network
    // monitor reports no connection.
    change.billingConfig = config;
    change.doneLine = QStringLiteral("✅ Billing config updated: ") + billingTypeLabel(config.billingType);
    change.failurePrefix = QStringLiteral("❌ Error updating billing config: ");
    co_return co_await changeCenterRow(std::move(change));
}

QCoro::Task<bool> CenterProvider::updateEnabledStages(bool primary, bool preparatory, bool secondary)
{
    // At least one stage has to stay on: false, true, false passes, while three times false
    // returns here before any loading state or request.
    if (!primary && !preparatory && !secondary) {
        Console::print(
            QStringLiteral("⚠️ [CenterProvider] Cannot disable all stages — at least one required."));
        co_return false;
    }
    CenterRowChange change;
    change.values = stageChanges(primary, preparatory, secondary);
    change.offlineRefusal = QStringLiteral("يجب توفر اتصال بالإنترنت لتعديل المراحل التعليمية");
    change.doneLine = QStringLiteral("✅ [CenterProvider] Stages updated — primary:") + boolText(primary)
        + QStringLiteral(", prep:") + boolText(preparatory) + QStringLiteral(", sec:") + boolText(secondary);
    change.failurePrefix = QStringLiteral("❌ [CenterProvider] Error updating enabled stages: ");
    co_return co_await changeCenterRow(std::move(change));
}

// The shared end of the edits, steered by optional parts: offlineRefusal makes it stop when
// offline, values makes it write the row, billingConfig makes it replace the local configuration.
// Once the loading flag is up, each return on a living provider lowers it and notifies, so a new
// early return has to do the same.
QCoro::Task<bool> CenterProvider::changeCenterRow(CenterRowChange change)
{
    if (!hasCenter()) {
        m_error = QStringLiteral("No center ID");
        co_return false;
    }
    const QString centerId = *m_centerId;
    QPointer<CenterProvider> alive(this);
    m_isLoading = true;
    notifyListeners();
    if (change.offlineRefusal && !NetworkMonitor::instance().isOnline()) {
        m_error = *change.offlineRefusal;
        m_isLoading = false;
        notifyListeners();
        co_return false;
    }
    try {
        if (change.values) {
            co_await SupabaseClientManager::sharedClient()
                ->from(QStringLiteral("centers"))
                .update(*change.values)
                .eq(QStringLiteral("id"), centerId)
                .execute();
            if (!alive)
                co_return false;
        }
        // Set only after the write has gone through, so a rejected write leaves the old
        // configuration in place.
        if (change.billingConfig)
            m_billingConfig = *change.billingConfig;
        // What the backend now holds is what the screens show (and what the cache keeps).
        co_await loadCenterData();
        if (!alive)
            co_return false;
        Console::print(change.doneLine);
        m_isLoading = false;
        notifyListeners();
        co_return true;
    } catch (...) {
        if (!alive)
            co_return false;
        const QString text = currentError();
        Console::print(change.failurePrefix + text);
        m_error = UserFacingError::current();
        m_isLoading = false;
        notifyListeners();
        co_return false;
    }
}
