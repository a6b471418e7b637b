#include "core/providers/center_provider.h"

#include <QJsonObject>
#include <QPointer>

#include "core/error/app_exceptions.h"
#include "core/offline/local_cache_service.h"
#include "core/offline/network_monitor.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/utils/wire_formats.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace {

QString currentError()
{
    return errorText(std::current_exception());
}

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
    return QJsonObject{
        {QStringLiteral("name"), name},
        {QStringLiteral("address"), address},
        {QStringLiteral("phone"), phone},
        {QStringLiteral("email"), email},
        {QStringLiteral("license_number"), licenseNumber},
        {QStringLiteral("updated_at"), nowText()},
    };
}

QJsonObject billingParameters(const QString &centerId, const BillingConfig &config)
{
    return QJsonObject{
        {QStringLiteral("p_center_id"), centerId},
        {QStringLiteral("p_billing_type"), BillingConfig::billingTypeWireName(config.billingType)},
        {QStringLiteral("p_monthly_payment_mode"), BillingConfig::monthlyPaymentModeWireName(config.monthlyPaymentMode)},
        {QStringLiteral("p_sessions_per_cycle"), config.sessionsPerCycle},
        {QStringLiteral("p_grace_sessions"), config.graceSessions},
        {QStringLiteral("p_max_debt_sessions"), config.maxDebtSessions},
    };
}

QJsonObject billingChanges(const BillingConfig &config)
{
    return QJsonObject{
        {QStringLiteral("billing_config"), config.toJson().toObject()},
        {QStringLiteral("updated_at"), nowText()},
    };
}

QJsonObject stageChanges(bool primary, bool preparatory, bool secondary)
{
    return QJsonObject{
        {QStringLiteral("primary_stage_enabled"), primary},
        {QStringLiteral("prep_stage_enabled"), preparatory},
        {QStringLiteral("secondary_stage_enabled"), secondary},
        {QStringLiteral("updated_at"), nowText()},
    };
}

} // namespace

QCoro::Task<> CenterProvider::refreshCounts()
{
    if (!hasCenter())
        co_return;
    const QString centerId = *m_centerId;
    const int generation = m_initGeneration;
    QPointer<CenterProvider> alive(this);
    try {
        SupabaseClient &client = SupabaseClientManager::client();
        // All four requests go out before the first answer is awaited.
        auto students = client.from(QStringLiteral("student_enrollments"))
                            .eq(QStringLiteral("center_id"), centerId)
                            .count();
        auto teachers = client.from(QStringLiteral("teacher_enrollments"))
                            .eq(QStringLiteral("center_id"), centerId)
                            .eq(QStringLiteral("employment_status"), QStringLiteral("active"))
                            .count();
        auto courses = client.from(QStringLiteral("courses")).eq(QStringLiteral("center_id"), centerId).count();
        auto groups = client.from(QStringLiteral("groups"))
                          .eq(QStringLiteral("center_id"), centerId)
                          .eq(QStringLiteral("is_active"), true)
                          .count();
        const qint64 studentCount = co_await std::move(students);
        const qint64 teacherCount = co_await std::move(teachers);
        const qint64 courseCount = co_await std::move(courses);
        const qint64 groupCount = co_await std::move(groups);
        if (!alive || generation != m_initGeneration)
            co_return;
        QJsonObject row = m_centerData.value_or(QJsonObject());
        row.insert(QStringLiteral("student_count"), studentCount);
        row.insert(QStringLiteral("teacher_count"), teacherCount);
        row.insert(QStringLiteral("course_count"), courseCount);
        row.insert(QStringLiteral("group_count"), groupCount);
        m_centerData = row;
        Console::print(QStringLiteral("✅ [CenterProvider] Counts refreshed: S=") + QString::number(studentCount)
                       + QStringLiteral(", T=") + QString::number(teacherCount) + QStringLiteral(", C=")
                       + QString::number(courseCount) + QStringLiteral(", G=") + QString::number(groupCount));
        notifyListeners();
    } catch (...) {
        if (!alive)
            co_return;
        Console::print(QStringLiteral("⚠️ [CenterProvider] Failed to refresh counts: ") + currentError());
    }
}

QCoro::Task<bool> CenterProvider::updateCenterInfo(QString address, QString email, QString licenseNumber,
                                                   QString name, QString phone)
{
    if (!hasCenter()) {
        m_error = QStringLiteral("No center ID");
        co_return false;
    }
    const QString centerId = *m_centerId;
    QPointer<CenterProvider> alive(this);
    m_isLoading = true;
    notifyListeners();
    if (!NetworkMonitor::instance().isOnline()) {
        m_error = QStringLiteral("يجب توفر اتصال بالإنترنت لتعديل البيانات");
        m_isLoading = false;
        notifyListeners();
        co_return false;
    }
    try {
        co_await SupabaseClientManager::client()
            .from(QStringLiteral("centers"))
            .update(centerInfoChanges(address, email, licenseNumber, name, phone))
            .eq(QStringLiteral("id"), centerId)
            .execute();
        if (!alive)
            co_return false;
        co_await loadCenterData();
        if (!alive)
            co_return false;
        Console::print(QStringLiteral("✅ Center info updated successfully"));
        m_isLoading = false;
        notifyListeners();
        co_return true;
    } catch (...) {
        if (!alive)
            co_return false;
        const QString text = currentError();
        Console::print(QStringLiteral("❌ Error updating center: ") + text);
        m_error = text;
        m_isLoading = false;
        notifyListeners();
        co_return false;
    }
}

QCoro::Task<bool> CenterProvider::updateBillingConfig(BillingConfig config)
{
    if (!hasCenter()) {
        m_error = QStringLiteral("No center ID");
        co_return false;
    }
    const QString centerId = *m_centerId;
    QPointer<CenterProvider> alive(this);
    m_isLoading = true;
    notifyListeners();

    bool procedureFailed = false;
    try {
        co_await SupabaseClientManager::client()
            .rpc(QStringLiteral("update_center_billing_config"), billingParameters(centerId, config))
            .execute();
    } catch (...) {
        procedureFailed = true;
        Console::print(QStringLiteral("⚠️ RPC failed, using direct update: ") + currentError());
    }
    if (!alive)
        co_return false;
    try {
        if (procedureFailed) {
            co_await SupabaseClientManager::client()
                .from(QStringLiteral("centers"))
                .update(billingChanges(config))
                .eq(QStringLiteral("id"), centerId)
                .execute();
            if (!alive)
                co_return false;
        }
        m_billingConfig = config;
        co_await loadCenterData();
        if (!alive)
            co_return false;
        Console::print(QStringLiteral("✅ Billing config updated: ") + billingTypeLabel(config.billingType));
        m_isLoading = false;
        notifyListeners();
        co_return true;
    } catch (...) {
        if (!alive)
            co_return false;
        const QString text = currentError();
        Console::print(QStringLiteral("❌ Error updating billing config: ") + text);
        m_error = text;
        m_isLoading = false;
        notifyListeners();
        co_return false;
    }
}

QCoro::Task<bool> CenterProvider::updateEnabledStages(bool primary, bool preparatory, bool secondary)
{
    if (!primary && !preparatory && !secondary) {
        Console::print(QStringLiteral("⚠️ [CenterProvider] Cannot disable all stages — at least one required."));
        co_return false;
    }
    if (!hasCenter())
        co_return false;
    const QString centerId = *m_centerId;
    QPointer<CenterProvider> alive(this);
    m_isLoading = true;
    notifyListeners();
    if (!NetworkMonitor::instance().isOnline()) {
        m_error = QStringLiteral("يجب توفر اتصال بالإنترنت لتعديل المراحل التعليمية");
        m_isLoading = false;
        notifyListeners();
        co_return false;
    }
    try {
        co_await SupabaseClientManager::client()
            .from(QStringLiteral("centers"))
            .update(stageChanges(primary, preparatory, secondary))
            .eq(QStringLiteral("id"), centerId)
            .execute();
        if (!alive)
            co_return false;
        QJsonObject row = m_centerData.value_or(QJsonObject());
        row.insert(QStringLiteral("primary_stage_enabled"), primary);
        row.insert(QStringLiteral("prep_stage_enabled"), preparatory);
        row.insert(QStringLiteral("secondary_stage_enabled"), secondary);
        m_centerData = row;
        LocalCacheService::instance().saveCenterData(row);
        Console::print(QStringLiteral("✅ [CenterProvider] Stages updated — primary:") + boolText(primary)
                       + QStringLiteral(", prep:") + boolText(preparatory) + QStringLiteral(", sec:")
                       + boolText(secondary));
        m_isLoading = false;
        notifyListeners();
        co_return true;
    } catch (...) {
        if (!alive)
            co_return false;
        const QString text = currentError();
        Console::print(QStringLiteral("❌ [CenterProvider] Error updating enabled stages: ") + text);
        m_error = text;
        m_isLoading = false;
        notifyListeners();
        co_return false;
    }
}
