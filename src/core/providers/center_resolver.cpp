/*
 * Finds a user's centre by asking the backend up to three questions in turn, then the user's
 * metadata. resolve() walks the lookups table; each entry builds one request, and readFound()
 * turns the returned row into a ResolvedCenter or rejects it. A later request is sent only when
 * the earlier ones gave no centre. The first error is kept and thrown only if the end is reached
 * without one.
 */
#include "core/providers/center_resolver.h"

#include <QJsonValue>

#include <array>

#include "core/providers/center_scope.h"
#include "core/supabase/postgrest_builder.h"
#include "core/supabase/supabase_client.h"

namespace {

// An id as rows and metadata carry it: non-empty text, or a number.
std::optional<QString> idText(const QJsonValue &value)
{
    // The number 42 becomes "42"; null, a missing key and empty text give none.
    if (value.isString() && !value.toString().isEmpty())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toInteger());
    return std::nullopt;
}

PostgrestBuilder administeredCenter(const SupabaseClient &client, const QString &userId)
{
    return client.from(QStringLiteral("centers"))
        .select(QStringLiteral("id,name,is_active,approval_status"))
        .eq(QStringLiteral("admin_user_id"), userId)
        .isNull(QStringLiteral("deleted_at"))
        .limit(1);
}

PostgrestBuilder teacherEnrollment(const SupabaseClient &client, const QString &userId)
{
    return client.from(QStringLiteral("teacher_enrollments"))
        .select(QStringLiteral("center_id"))
        .eq(QStringLiteral("teacher_user_id"), userId)
        .eq(QStringLiteral("employment_status"), QStringLiteral("active"))
        .limit(1);
}

PostgrestBuilder studentEnrollment(const SupabaseClient &client, const QString &userId)
{
    // The embedded part follows center_id to the centre's row and returns it under the key
    // "centers", which saves a second request.
    return client.from(QStringLiteral("student_enrollments"))
        .select(QStringLiteral("center_id,status,centers:center_id(id,name,is_active)"))
        .eq(QStringLiteral("student_user_id"), userId)
        .eq(QStringLiteral("status"), QStringLiteral("accepted"))
        .isNull(QStringLiteral("deleted_at"))
        .limit(1);
}

struct Lookup
{
    CenterSource source;
    PostgrestBuilder (*query)(const SupabaseClient &, const QString &);
};

// The order is the priority, since resolve() stops at the first entry that yields a centre.
// Metadata has no entry because it needs no request.
constexpr std::array<Lookup, 3> lookups { {
    { CenterSource::Administrator, &administeredCenter },
    { CenterSource::Teacher, &teacherEnrollment },
    { CenterSource::Student, &studentEnrollment },
} };

// A row without a usable id gives none, and resolve() then treats it like no row and moves on.
std::optional<ResolvedCenter> readFound(CenterSource source, const QJsonObject &row)
{
    ResolvedCenter resolved;
    resolved.source = source;
    resolved.row = row;
    std::optional<QString> centerId;
    switch (source) {
    case CenterSource::Administrator:
        centerId = idText(row.value(QStringLiteral("id")));
        resolved.center = row;
        break;
    case CenterSource::Student:
        centerId = idText(row.value(QStringLiteral("center_id")));
        // The embedded centre can be null; center then stays empty while center_id alone still
        // settles the answer.
        if (const QJsonValue embedded = row.value(QStringLiteral("centers")); embedded.isObject())
            resolved.center = embedded.toObject();
        break;
    case CenterSource::Teacher:
    case CenterSource::Metadata:
        centerId = idText(row.value(QStringLiteral("center_id")));
        break;
    }
    if (!centerId)
        return std::nullopt;
    resolved.centerId = *centerId;
    return resolved;
}

} // namespace

QCoro::Task<std::optional<ResolvedCenter>> CenterResolver::resolve(std::shared_ptr<SupabaseClient> client,
    QString userId, std::optional<QJsonObject> userMetadata, std::shared_ptr<CenterLookupObserver> observer,
    std::function<bool()> stillWanted)
{
    if (!observer)
        observer = std::make_shared<CenterLookupObserver>();
    // An empty function counts as still wanted. The captured reference stays valid because the
    // parameter lives in the coroutine's frame as long as the lambda does.
    const auto wanted = [&stillWanted] { return !stillWanted || stillWanted(); };

    std::exception_ptr firstFailure;
    for (const Lookup &lookup : lookups) {
        observer->lookingUp(lookup.source);
        std::optional<ResolvedCenter> resolved;
        try {
            const std::optional<QJsonObject> row
                = co_await lookup.query(*client, userId).timeout(requestTimeLimitMs).maybeSingle();
            if (!wanted())
                co_return std::nullopt;
            if (row)
                resolved = readFound(lookup.source, *row);
        } catch (...) {
            // A caller that has lost interest gets none even after an error, and the observer is
            // not told of it.
            if (!wanted())
                co_return std::nullopt;
            observer->failed(lookup.source, std::current_exception());
            // Example: the administrator request fails and the teacher request finds a centre, so
            // that centre is returned and the error goes unthrown. Had nothing been found, this
            // first error would be thrown, not a later one.
            if (!firstFailure)
                firstFailure = std::current_exception();
            continue;
        }
        if (resolved) {
            observer->found(*resolved);
            co_return resolved;
        }
        observer->notFound(lookup.source);
    }

    if (userMetadata) {
        observer->lookingUp(CenterSource::Metadata);
        if (const std::optional<QString> centerId = CenterScope::metadataCenterId(*userMetadata)) {
            ResolvedCenter resolved;
            resolved.source = CenterSource::Metadata;
            resolved.centerId = *centerId;
            observer->found(resolved);
            co_return resolved;
        }
        observer->notFound(CenterSource::Metadata);
    }
    // A look-up that could not answer may have held the centre: "none" is not known.
    if (firstFailure)
        std::rethrow_exception(firstFailure);
    co_return std::nullopt;
}
