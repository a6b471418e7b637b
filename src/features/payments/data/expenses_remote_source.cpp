#include "features/payments/data/expenses_remote_source.h"

#include <QJsonArray>

#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/supabase/postgrest_builder.h"
#include "platform/console.h"
#include "shared/data/mappers.h"

using BackendRequests::currentError;
using BackendRequests::from;

namespace {

} // namespace

QCoro::Task<QList<Expense>> ExpensesRemoteSource::getExpenses()
{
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
    try {
        const PostgrestBuilder insert = from(QStringLiteral("expenses"))
                                            .insert(ExpenseMapper::toSupabase(expense, centerId).toObject())
                                            .select();
        const QJsonObject stored = co_await insert.single();
        co_return ExpenseMapper::fromSupabase(stored);
    } catch (...) {
        Console::print(QStringLiteral("❌ [ExpensesRemote] Add Error: ") + currentError());
        throw;
    }
}
