/*
 * Builds the settings area's PostgREST requests and turns their answers into models or plain
 * values. Course prices are read from a view and, if that fails, from the table behind the same
 * filters; saving looks a row up first and then inserts or updates it, and deleting just switches
 * a flag that the reads filter on. Price reads, saves and simulations work on the centre they are
 * handed, while deleting and the staff calls ask CenterScope for the current one. Failures are
 * printed here, then either replaced by a neutral result or thrown on, depending on the method.
 */
#include "features/settings/data/settings_remote_source.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVariantMap>

#include <exception>

#include "core/error/app_exceptions.h"
#include "core/error/message_exception.h"
#include "core/error/user_facing_error.h"
#include "core/monitoring/app_logger.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/supabase/postgrest_builder.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/utils/json_read.h"
#include "core/utils/wire_formats.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/ids.h"

using BackendRequests::currentError;

namespace {

// The same words as SettingsRepository::missingCentre, so a missing centre reads alike whichever
// layer notices it.
const QString noCenterMessage = QStringLiteral("السنتر غير معرف");

// The centre's active prices in `source` (a view or a table).
PostgrestBuilder activePrices(const QString &source, const QString &columns, const QString &centerId)
{
    PostgrestBuilder request = SupabaseClientManager::client().from(source);
    // The is_active condition is what makes a deactivated price disappear from both reads, since
    // deleteCoursePrice leaves its row in place.
    request.select(columns)
        .eq(QStringLiteral("center_id"), centerId)
        .eq(QStringLiteral("is_active"), true)
        .order(QStringLiteral("subject_name"), Qt::DescendingOrder, false);
    // The chain above changes `request` in place, so the builder itself is handed back, still
    // unsent; the caller sends it with rows().
    return request;
}

QList<CoursePrice> pricesOf(const QJsonArray &rows)
{
    QList<CoursePrice> prices;
    prices.reserve(rows.size());
    // Keeps the backend's order. An element that is not an object reaches fromJson as an empty
    // object, because toObject() does not fail.
    for (const QJsonValue &row : rows)
        prices.append(CoursePrice::fromJson(row.toObject()));
    return prices;
}

// The simulation's answer read strictly: a value of another kind throws.
QJsonObject impactOf(const QJsonValue &answer)
{
    using namespace JsonRead;
    // No answer means no impact and is not an error, unlike an answer of the wrong shape, which
    // throws below and is printed by simulatePriceImpact before it too becomes the default.
    if (answer.isNull() || answer.isUndefined())
        return SettingsRemoteSource::defaultImpact();
    if (!answer.isObject())
        throw JsonReadError(QStringLiteral("the simulation's answer is not an object"));
    const QJsonObject object = answer.toObject();
    const Field invoices = field(object, QStringLiteral("impacted_invoices"));
    // A missing count is accepted and becomes 0 further down; a count sent as text, such as "3",
    // is refused rather than read as 0.
    if (invoices.isPresent() && !invoices.value.isDouble())
        throw JsonReadError(QStringLiteral("\"impacted_invoices\" must be a number"));
    QJsonArray students;
    const std::optional<QJsonArray> names = strictArray(field(object, QStringLiteral("sample_students")));
    // A missing list is walked as an empty one. One element that is not text rejects the whole
    // answer, so a partly read list is not returned.
    for (const QJsonValue &name : names.value_or(QJsonArray())) {
        if (!name.isString())
            throw JsonReadError(QStringLiteral("\"sample_students\" must hold texts"));
        students.append(name);
    }
    // The result has the same three keys as defaultImpact(), whatever the backend left out:
    // {"impacted_invoices": 3} comes back as 3, 0.0 and [].
    return QJsonObject {
        { QStringLiteral("impacted_invoices"), invoices.isPresent() ? invoices.value : QJsonValue(0) },
        { QStringLiteral("revenue_difference"),
            strictReal(field(object, QStringLiteral("revenue_difference"))).value_or(0.0) },
        { QStringLiteral("sample_students"), students },
    };
}

} // namespace

// Must keep the keys and value kinds that impactOf() produces, because callers cannot tell which
// of the two built the object.
QJsonObject SettingsRemoteSource::defaultImpact()
{
    return QJsonObject {
        { QStringLiteral("impacted_invoices"), 0 },
        { QStringLiteral("revenue_difference"), 0.0 },
        { QStringLiteral("sample_students"), QJsonArray() },
    };
}

QCoro::Task<QList<CoursePrice>> SettingsRemoteSource::getCoursePrices(QString centerId)
{
    try {
        // Awaiting inside the try is what brings the failure to this catch. Nothing is printed
        // here because fetchCoursePrices has already printed both failures.
        co_return co_await fetchCoursePrices(std::move(centerId));
    } catch (...) {
    }
    co_return QList<CoursePrice> {};
}

QCoro::Task<QList<CoursePrice>> SettingsRemoteSource::fetchCoursePrices(QString centerId)
{
    try {
        const QJsonArray rows
            = co_await activePrices(QStringLiteral("course_prices_view"), QStringLiteral("*"), centerId)
                  .rows();
        // The conversion sits inside the try as well, so a view row that makes it throw leads to
        // the table just as a failed request does.
        co_return pricesOf(rows);
    } catch (...) {
        Console::print(QStringLiteral("❌ [getCoursePrices] Error: ") + currentError());
    }
    // The second attempt stands after the handler and not inside it, because C++ does not allow
    // co_await in a catch block. `centerId` was passed by reference above and is still intact for
    // it.
    try {
        // The embedded teacher is asked for as the table's readers ask for it, and not kept.
        const QJsonArray rows = co_await activePrices(QStringLiteral("course_prices"),
            QStringLiteral("*,teachers!left(id,user_id,users!left(full_name))"), centerId)
                                    .rows();
        co_return pricesOf(rows);
    } catch (...) {
        Console::print(QStringLiteral("❌ [getCoursePrices] Fallback Error: ") + currentError());
        // The table's failure goes to the caller, so that [] from this method means the backend
        // answered with no rows.
        throw;
    }
}

QCoro::Task<QString> SettingsRemoteSource::upsertCoursePrice(QString centerId, QString subjectName,
    double sessionPrice, std::optional<QString> gradeLevel, std::optional<double> monthlyPrice,
    qint64 sessionsPerMonth)
{
    AppLogger::database(QStringLiteral("💰 [upsertCoursePrice] Request"),
        QVariantMap { { QStringLiteral("subjectName"), subjectName },
            { QStringLiteral("sessionPrice"), sessionPrice }, { QStringLiteral("teacherId"), QVariant() } });
    using JsonWrite::orNull;
    // One row serves both the insert and the update. Absent values are written as explicit nulls,
    // not left out, so saving without a monthly price clears the one stored before. The null
    // teacher_id matches the lookup's condition; without it a saved row would not be found the
    // next time.
    JsonFields row {
        { "center_id", centerId },
        { "subject_name", subjectName },
        { "session_price", sessionPrice },
        { "teacher_id", QJsonValue::Null },
        { "grade_level", orNull(gradeLevel) },
        { "monthly_price", orNull(monthlyPrice) },
        { "sessions_per_month", sessionsPerMonth },
        { "notes", QJsonValue::Null },
        { "is_active", true },
        { "updated_at", WireFormats::isoDateTime(Clock::instance().now().toLocalTime()) },
    };
    try {
        // Deactivated rows are looked up too: saving the price again brings its row back.
        PostgrestBuilder lookup = SupabaseClientManager::client().from(QStringLiteral("course_prices"));
        lookup.select(QStringLiteral("id"))
            .eq(QStringLiteral("center_id"), centerId)
            .eq(QStringLiteral("subject_name"), subjectName)
            .isNull(QStringLiteral("teacher_id"));
        // In SQL an equality with null matches no row, so a missing grade level needs its own IS
        // NULL condition. With a grade given, the price for all grades is not matched, and without
        // one the graded rows are not: a subject can hold a general price beside its graded ones.
        if (gradeLevel) {
            lookup.eq(QStringLiteral("grade_level"), *gradeLevel);
            Console::print(QStringLiteral("🔍 [upsertCoursePrice] Filter: teacher_id IS NULL, grade_level = ")
                + *gradeLevel);
        } else {
            lookup.isNull(QStringLiteral("grade_level"));
            Console::print(
                QStringLiteral("🔍 [upsertCoursePrice] Filter: teacher_id IS NULL, grade_level IS NULL"));
        }
        const std::optional<QJsonObject> existing = co_await lookup.maybeSingle();
        Console::print(QStringLiteral("🔍 [upsertCoursePrice] Checked existence: ")
            + (existing ? QString::fromUtf8(QJsonDocument(*existing).toJson(QJsonDocument::Compact))
                        : QStringLiteral("null")));

        // Lookup and write are two separate requests; the row found here decides which write
        // follows.
        if (!existing) {
            Console::print(QStringLiteral("🆕 [upsertCoursePrice] INSERT new price"));
            // Asking for the id in the same request gives the new row's id without a second
            // lookup.
            const QJsonObject inserted = co_await SupabaseClientManager::client()
                                             .from(QStringLiteral("course_prices"))
                                             .insert(row.toObject())
                                             .select(QStringLiteral("id"))
                                             .single();
            co_return JsonRead::textOf(inserted.value(QStringLiteral("id")));
        }

        const QString id = JsonRead::textOf(existing->value(QStringLiteral("id")));
        Console::print(QStringLiteral("🔄 [upsertCoursePrice] UPDATE existing id: ") + id);
        // The notes are kept: the price form has no field for them.
        QJsonObject changes = row.toObject();
        changes.remove(QStringLiteral("notes"));
        // The id came from a lookup limited to this centre, so it is enough to pick the row. The
        // changes carry is_active = true, which is how a deleted price returns under its old id.
        co_await SupabaseClientManager::client()
            .from(QStringLiteral("course_prices"))
            .update(changes)
            .eq(QStringLiteral("id"), id)
            .execute();
        co_return id;
    } catch (...) {
        // The printed line gets the technical cause and the thrown message the user-facing one.
        // Both calls take no argument and describe the failure being handled, so they belong
        // inside the handler.
        const QString cause = currentError();
        Console::print(QStringLiteral("❌ [upsertCoursePrice] Error: ") + cause);
        throw MessageException(QStringLiteral("فشل في حفظ السعر: ") + UserFacingError::current());
    }
}

QCoro::Task<> SettingsRemoteSource::deleteCoursePrice(QString priceId)
{
    try {
        // Built before the co_await: GCC 12 cannot keep an initializer list across a suspension.
        PostgrestBuilder request = SupabaseClientManager::client().from(QStringLiteral("course_prices"));
        // The centre condition stands beside the id, so an id that belongs to another centre
        // matches no row. CenterScope::require runs while the request is being built: without a
        // centre it throws before anything is sent, and that failure is printed and passed on like
        // the others.
        request.update(QJsonObject { { QStringLiteral("is_active"), false } })
            .eq(QStringLiteral("id"), priceId)
            .eq(QStringLiteral("center_id"),
                CenterScope::require(noCenterMessage, NoCenterException::Form::Message));
        co_await request.execute();
    } catch (...) {
        Console::print(QStringLiteral("❌ [deleteCoursePrice] Error: ") + currentError());
        throw;
    }
}

QCoro::Task<QJsonObject> SettingsRemoteSource::simulatePriceImpact(
    QString centerId, QString subjectName, std::optional<QString> gradeLevel, double newPrice)
{
    try {
        // The null teacher mirrors upsertCoursePrice, which saves prices without a teacher, and a
        // missing grade level travels as null instead of being dropped from the arguments.
        const PostgrestBuilder request
            = SupabaseClientManager::client().rpc(QStringLiteral("simulate_price_impact"),
                QJsonObject { { QStringLiteral("p_center_id"), centerId },
                    { QStringLiteral("p_subject_name"), subjectName },
                    { QStringLiteral("p_teacher_id"), QJsonValue::Null },
                    { QStringLiteral("p_grade_level"), JsonWrite::orNull(gradeLevel) },
                    { QStringLiteral("p_new_price"), newPrice } });
        // Reading the answer inside the try makes a malformed one end like a failed request:
        // printed, then replaced by the default below. A caller therefore cannot tell a failure
        // from a real impact of zero.
        co_return impactOf(co_await request.execute());
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [simulatePriceImpact] Error: ") + currentError());
    }
    co_return defaultImpact();
}

QCoro::Task<QList<CenterUser>> SettingsRemoteSource::getCenterUsers()
{
    try {
        const QString centerId = CenterScope::require(noCenterMessage, NoCenterException::Form::Message);
        // In SQL a comparison with null is not true, so a row without a role fails the two role
        // conditions and is left out along with teachers and students. Deactivated accounts are
        // kept, as is_active is read but not filtered on.
        const QJsonArray rows = co_await SupabaseClientManager::client()
                                    .from(QStringLiteral("users"))
                                    .select(QStringLiteral("id,full_name,email,phone,role,is_active"))
                                    .eq(QStringLiteral("default_center_id"), centerId)
                                    .neq(QStringLiteral("role"), QStringLiteral("teacher"))
                                    .neq(QStringLiteral("role"), QStringLiteral("student"))
                                    .order(QStringLiteral("created_at"), Qt::DescendingOrder, false)
                                    .rows();
        QList<CenterUser> users;
        users.reserve(rows.size());
        for (const QJsonValue &row : rows)
            users.append(CenterUser::fromJson(row.toObject()));
        co_return users;
    } catch (...) {
        Console::print(QStringLiteral("❌ [getCenterUsers] Error: ") + currentError());
        // Passed on, not turned into [], so a caller that caches the result does not store an
        // empty staff list after a failure.
        throw;
    }
}

QCoro::Task<QString> SettingsRemoteSource::addCenterUser(QString fullName, QString phone, QString role)
{
    try {
        const QString centerId = CenterScope::require(noCenterMessage, NoCenterException::Form::Message);
        // Made here and sent with the request, so the caller can be given it afterwards; the
        // backend's answer is not consulted for it.
        const QString password = Ids::initialPassword();
        const PostgrestBuilder request
            = SupabaseClientManager::client().rpc(QStringLiteral("create_staff_user"),
                QJsonObject { { QStringLiteral("p_phone"), phone.trimmed() },
                    { QStringLiteral("p_password"), password },
                    { QStringLiteral("p_full_name"), fullName.trimmed() },
                    { QStringLiteral("p_center_id"), centerId }, { QStringLiteral("p_role"), role } });
        co_await request.execute();
        // Reached when the call has succeeded; after a failure the password is dropped with the
        // coroutine and the caller gets the exception instead.
        co_return password;
    } catch (...) {
        Console::print(QStringLiteral("❌ [addCenterUser] Error: ") + currentError());
        throw;
    }
}
