/*
 * Turns the support feature's four operations into table queries and procedure calls, and hands
 * back raw JSON or an id. Each operation resolves the current centre or user itself where it needs
 * one, so callers don't pass them. Each runs inside its own try block, which logs the failure to
 * the console before passing it on.
 */
#include "features/support/data/support_remote_source.h"

#include "core/error/message_exception.h"
#include "core/error/user_facing_error.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/supabase/supabase_client_manager.h"
#include "platform/console.h"

using BackendRequests::currentError;

namespace {

// Writes the console line of `operation` and raises the failure being handled again as the
// message `prefix` followed by what failed in the program's words.
[[noreturn]] void rethrowAs(const char *operation, const QString &prefix)
{
    // Must be called from within a catch block, as it reads the exception being handled. The
    // console gets the cause from currentError, the thrown message the wording from
    // UserFacingError.
    const QString cause = currentError();
    Console::print(QStringLiteral("❌ [") + QLatin1String(operation) + QStringLiteral("] Error: ") + cause);
    throw MessageException(prefix + UserFacingError::current());
}

} // namespace

QCoro::Task<QJsonArray> SupportRemoteSource::getCenterTickets()
{
    try {
        const std::optional<QString> centerId = CenterScope::currentCenterId();
        if (!centerId)
            co_return QJsonArray {};
        PostgrestBuilder read = BackendRequests::from(QStringLiteral("support_tickets"));
        read.select()
            .eq(QStringLiteral("center_id"), *centerId)
            .order(QStringLiteral("created_at"), Qt::DescendingOrder);
        co_return co_await read.rows();
    } catch (...) {
        Console::print(QStringLiteral("❌ [getCenterTickets] Error: ") + currentError());
        // Rethrows the original exception unchanged, so the caller still sees its type; the other
        // operations replace it with a message.
        throw;
    }
}

QCoro::Task<QJsonObject> SupportRemoteSource::getTicketDetails(QString ticketId)
{
    try {
        const QJsonObject params { { QStringLiteral("p_ticket_id"), ticketId } };
        const PostgrestBuilder call = BackendRequests::rpc(QStringLiteral("get_ticket_details"), params);
        const QJsonValue answer = co_await call.execute();
        // Accepts a list of rows or a bare object. A single object becomes a list of one and is
        // taken as the first row. An empty list gives a null value and a null answer becomes a
        // list holding null; neither is an object, so both end as "Ticket not found".
        const QJsonArray rows = answer.isArray() ? answer.toArray() : QJsonArray { answer };
        const QJsonValue first = rows.isEmpty() ? QJsonValue() : rows.first();
        // Thrown inside the try block, so it too is logged and gets the operation's prefix.
        if (!first.isObject())
            throw MessageException(QStringLiteral("Ticket not found"));
        co_return first.toObject();
    } catch (...) {
        rethrowAs("getTicketDetails", QStringLiteral("فشل في جلب تفاصيل التذكرة: "));
    }
}

QCoro::Task<> SupportRemoteSource::addTicketReply(QString message, QString ticketId)
{
    try {
        const std::optional<AuthUser> user = SupabaseClientManager::currentUser();
        if (!user)
            throw MessageException(QStringLiteral("User not logged in"));
        // The sender is the signed-in user, and the row is marked as not coming from an admin.
        const QJsonObject row { { QStringLiteral("ticket_id"), ticketId },
            { QStringLiteral("sender_id"), user->id }, { QStringLiteral("message"), message },
            { QStringLiteral("is_admin_reply"), false } };
        PostgrestBuilder insert = BackendRequests::from(QStringLiteral("support_messages"));
        insert.insert(row);
        co_await insert.execute();
        Console::print(QStringLiteral("✅ [addTicketReply] Reply added"));
    } catch (...) {
        rethrowAs("addTicketReply", QStringLiteral("فشل في إرسال الرد: "));
    }
}

// All four parameters are strings, so a swapped pair compiles without complaint; keep the order
// category, description, priority, subject.
QCoro::Task<QString> SupportRemoteSource::openSupportTicket(
    QString category, QString description, QString priority, QString subject)
{
    try {
        const std::optional<QString> centerId = CenterScope::currentCenterId();
        // A missing centre is an error here, whereas getCenterTickets answers it with an empty
        // list.
        if (!centerId)
            throw MessageException(QStringLiteral("Center not found"));
        const QJsonObject params { { QStringLiteral("p_center_id"), *centerId },
            { QStringLiteral("p_subject"), subject }, { QStringLiteral("p_description"), description },
            { QStringLiteral("p_priority"), priority }, { QStringLiteral("p_category"), category } };
        const PostgrestBuilder call = BackendRequests::rpc(QStringLiteral("open_support_ticket"), params);
        const QJsonValue answer = co_await call.execute();
        // Going through QVariant accepts an id sent as text or as a number: 42 becomes "42".
        const QString id = answer.toVariant().toString();
        Console::print(QStringLiteral("✅ [openSupportTicket] Created ticket: ") + id);
        co_return id;
    } catch (...) {
        rethrowAs("openSupportTicket", QStringLiteral("فشل في إنشاء التذكرة: "));
    }
}
