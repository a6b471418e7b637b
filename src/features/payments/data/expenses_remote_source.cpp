/*
 * Reads and inserts the expense rows of one centre, with ExpenseMapper converting between rows and
 * values. Request failures are printed and passed on to the caller. An insert refused as a
 * duplicate is first followed by a lookup of the same id, and a row found there is returned as if
 * the insert had just succeeded.
 */
#include "features/payments/data/expenses_remote_source.h"

#include <QJsonArray>

#include "core/error/app_exceptions.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/supabase/postgrest_builder.h"
#include "core/supabase/transient_failure.h"
#include "platform/console.h"
#include "shared/data/mappers.h"

using BackendRequests::currentError;
using BackendRequests::from;

namespace {

// An insert that gets no answer in this time ends with an unknown outcome; it is sent again with
// the same id, which the backend refuses as a duplicate once it has the row.
constexpr qint64 insertTimeLimitMs = 30'000;

} // namespace

QCoro::Task<QList<Expense>> ExpensesRemoteSource::getExpenses()
{
    // Taken outside the try, so a missing centre reaches the caller without the console line
    // below.
    const QString centerId = CenterScope::require();
    try {
        const PostgrestBuilder read = from(QStringLiteral("expenses"))
                                          .select()
                                          .eq(QStringLiteral("center_id"), centerId)
                                          .order(QStringLiteral("date"), Qt::DescendingOrder);
        const QJsonArray rows = co_await read.rows();
        QList<Expense> expenses;
        expenses.reserve(rows.size());
        for (const QJsonValue &row : rows)
            expenses.append(ExpenseMapper::fromSupabase(row.toObject()));
        co_return expenses;
    } catch (...) {
        Console::print(QStringLiteral("❌ [ExpensesRemote] Error: ") + currentError());
        throw;
    }
}

QCoro::Task<Expense> ExpensesRemoteSource::addExpense(Expense expense)
{
    const QString centerId = CenterScope::require();
    // C++ does not allow co_await inside a catch handler, so the failure is kept here and the
    // lookup runs after the handler has ended.
    std::exception_ptr failure;
    try {
        const PostgrestBuilder insert = from(QStringLiteral("expenses"))
                                            .insert(ExpenseMapper::toSupabase(expense, centerId).toObject())
                                            .select()
                                            .timeout(insertTimeLimitMs);
        const QJsonObject stored = co_await insert.single();
        co_return ExpenseMapper::fromSupabase(stored);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        // A send again of an expense whose earlier reply was lost: the backend has it already.
        if (isDuplicateKeyFailure(failure)) {
            // With the centre in the filter, an id that belongs to another centre is not found,
            // and the duplicate failure is thrown as it was.
            const PostgrestBuilder read = from(QStringLiteral("expenses"))
                                              .select()
                                              .eq(QStringLiteral("id"), expense.id)
                                              .eq(QStringLiteral("center_id"), centerId);
            // Say the first send of "e1" is stored but its reply is lost: the second send is
            // refused as a duplicate, and this read finds "e1" and returns it.
            if (const std::optional<QJsonObject> stored = co_await read.maybeSingle()) {
                Console::print(QStringLiteral("🔎 [ExpensesRemote] Expense ") + expense.id
                    + QStringLiteral(" was already booked"));
                co_return ExpenseMapper::fromSupabase(*stored);
            }
        }
    } catch (...) {
        // A failed lookup takes the place of the duplicate failure, because it leaves open whether
        // the row is there; a caller that tells refusals from connection failures then sees the
        // latter.
        failure = std::current_exception();
    }
    Console::print(QStringLiteral("❌ [ExpensesRemote] Add Error: ") + errorText(failure));
    // Reached when the insert failed for another reason, when the lookup found no row or when the
    // lookup itself failed.
    std::rethrow_exception(failure);
}
