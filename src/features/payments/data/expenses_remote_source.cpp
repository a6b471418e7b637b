#include "features/payments/data/expenses_remote_source.h"

#include <QJsonArray>

#include <stdexcept>

#include "core/error/app_exceptions.h"
#include "core/providers/center_scope.h"
#include "core/supabase/postgrest_builder.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "platform/console.h"
#include "shared/data/mappers.h"

namespace {

QString requireCenter(const std::optional<QString> &centerId)
{
    if (!centerId)
        throw std::runtime_error("Center ID not found");
    return *centerId;
}

} // namespace

std::optional<QString> ExpensesRemoteSource::_getCenterId() const
{
    return CenterScope::currentCenterId();
}

QCoro::Task<QList<Expense>> ExpensesRemoteSource::getExpenses()
{
    const QString centerId = requireCenter(_getCenterId());
    try {
        const PostgrestBuilder read = SupabaseClientManager::client()
                                          .from(QStringLiteral("expenses"))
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
        Console::print(QStringLiteral("❌ [ExpensesRemote] Error: ") + errorText(std::current_exception()));
        throw;
    }
}

QCoro::Task<Expense> ExpensesRemoteSource::addExpense(Expense expense)
{
    const QString centerId = requireCenter(_getCenterId());
    try {
        const PostgrestBuilder insert = SupabaseClientManager::client()
                                            .from(QStringLiteral("expenses"))
                                            .insert(ExpenseMapper::toSupabase(expense, centerId).toObject())
                                            .select();
        const QJsonObject stored = co_await insert.single();
        co_return ExpenseMapper::fromSupabase(stored);
    } catch (...) {
        Console::print(QStringLiteral("❌ [ExpensesRemote] Add Error: ") + errorText(std::current_exception()));
        throw;
    }
}
