/*
 * Follows an expense between the cached list in the key-value store, the queue of sync operations
 * and the fake backend's expenses table. Offline, an add goes to the cache and the queue; online
 * it goes to the backend first, and a refusal reaches the caller with cache and queue untouched,
 * while a lost connection is handled like being offline. An online read joins the backend's rows
 * with the expenses added here that it does not list. The tests look into the cache through a
 * local source of their own, which shares the store with the repository.
 */
#include "features/payments/data/expenses_repository.h"

#include <QUuid>

#include "core/error/app_exceptions.h"
#include "core/sync/sync_operation.h"
#include "features/payments/data/expense_local_mapper.h"
#include "features/payments/payments_fixture.h"
#include "platform/key_value_store.h"

namespace {

class ExpensesRepositoryTest : public PaymentsDataTest
{
protected:
    // An empty id leaves it to the repository to make one; a given id is kept.
    static Expense expense(const QString &id, const QString &title, double amount)
    {
        Expense e;
        e.id = id;
        e.title = title;
        e.amount = amount;
        e.category = ExpenseCategory::rent;
        e.date = at(2026, 1, 14);
        e.description = "يناير";
        e.createdAt = at(2026, 1, 14);
        return e;
    }

    ExpensesLocalSource local;
    ExpensesRepository repository { NetworkMonitor::instance() };
};

} // namespace

TEST_F(ExpensesRepositoryTest, AnOfflineExpenseGetsAnIdAndIsQueuedWithItsRecord)
{
    const Expense stored = await(repository.addExpense(expense("", "إيجار", 1500)));
    // fromString gives a null QUuid for text it cannot parse, so this checks the form of the id
    // and not just that there is one.
    EXPECT_FALSE(QUuid::fromString(stored.id).isNull());
    EXPECT_EQ(idsOf(local.getExpenses()), (QStringList { stored.id }));
    ASSERT_EQ(queued().size(), 1);
    EXPECT_EQ(queued()[0].type, SyncOperationType::Create);
    EXPECT_EQ(queued()[0].tableName, "expenses");
    EXPECT_EQ(queued()[0].recordId, stored.id);
    const QJsonObject record = queued()[0].data.value("record").toObject();
    EXPECT_EQ(ExpenseLocalMapper::fromMap(record), stored) << "the record is the whole expense";
    EXPECT_TRUE(console.contains(
        "🔄 [ExpensesRepo] Queued SyncOperationType.create for expenses (" + stored.id + ")"));
}

TEST_F(ExpensesRepositoryTest, AnOnlineExpenseIsStoredUnderItsOwnIdAndReplacedByTheBackendsRow)
{
    TestEnvironment::setOnline(true);
    // e0 is in the cache only, which shows that a successful add joins the cached list and does
    // not replace it.
    local.saveExpenses({ expense("e0", "كهرباء", 300) });
    const Expense stored = await(repository.addExpense(expense("", "إيجار", 1500)));

    ASSERT_EQ(fake.table("expenses").count(), 1);
    const QJsonObject row = fake.table("expenses").rowList().first();
    EXPECT_FALSE(QUuid::fromString(stored.id).isNull());
    EXPECT_EQ(row.value("id").toString(), stored.id) << "the backend keeps the id made here";
    EXPECT_EQ(row.value("center_id").toString(), centerId);
    EXPECT_EQ(row.value("date").toString(), "2026-01-14");
    EXPECT_EQ(stored.title, "إيجار");
    EXPECT_EQ(idsOf(local.getExpenses()), (QStringList { "e0", stored.id }));
    EXPECT_TRUE(queued().isEmpty());
}

TEST_F(ExpensesRepositoryTest, ARefusedExpenseLeavesTheCacheAsItWas)
{
    TestEnvironment::setOnline(true);
    local.saveExpenses({ expense("e0", "كهرباء", 300) });
    // A 403 is an answer: the backend has decided, and sending the expense again later would not
    // help, so nothing is queued.
    fake.failRoute("POST", "/rest/v1/expenses", 403);
    EXPECT_TRUE(failureOf(repository.addExpense(expense("e1", "إيجار", 1500))));
    EXPECT_EQ(idsOf(local.getExpenses()), (QStringList { "e0" }));
    EXPECT_TRUE(queued().isEmpty());

    // Status 0 takes the place of the 403 and fails the request without an answer. The same e1 is
    // now kept, cached and queued.
    fake.failRoute("POST", "/rest/v1/expenses", 0);
    EXPECT_EQ(await(repository.addExpense(expense("e1", "إيجار", 1500))).id, "e1");
    EXPECT_EQ(idsOf(local.getExpenses()), (QStringList { "e0", "e1" }));
    EXPECT_EQ(queued().size(), 1) << "a failure on the way is queued";
}

TEST_F(ExpensesRepositoryTest, AnOnlineReadKeepsTheExpensesTheBackendDoesNotListYet)
{
    fake.table("expenses")
        .insert(QJsonObject { { "id", "b1" }, { "center_id", centerId }, { "amount", 200 },
            { "category", "utilities" }, { "date", "2026-01-10" }, { "expense_type", "fixed" },
            { "description", "مياه" } });
    fake.table("expenses")
        .insert(QJsonObject {
            { "id", "b2" }, { "center_id", "c2" }, { "amount", 999 }, { "date", "2026-01-10" } });
    // Known only to the cache and the queue, so the online read below has to add it to what the
    // backend lists.
    const Expense offline = await(repository.addExpense(expense("", "إيجار", 1500)));

    TestEnvironment::setOnline(true);
    // The add has just written the cache, and the read has to go past it to the backend.
    clock->advance(300'000);
    const QList<Expense> expenses = await(repository.getExpenses());
    EXPECT_EQ(idsOf(expenses), (QStringList { "b1", offline.id }));
    // The backend's row has no title, so its description is shown as one. b2 is absent because it
    // belongs to centre c2.
    EXPECT_EQ(expenses[0].title, "مياه");
    EXPECT_EQ(expenses[0].category, ExpenseCategory::utilities);
}

TEST_F(ExpensesRepositoryTest, SkipsAnUnreadableCachedExpenseAndKeepsTheRest)
{
    local.saveExpenses({ expense("e1", "إيجار", 1500), expense("e2", "كهرباء", 300) });
    QJsonArray elements
        = QJsonDocument::fromJson(KeyValueStore::instance().getString("cached_expenses")->toUtf8()).array();
    // toObject() gives a copy, so the changed object has to be put back into the array. The array
    // itself stays valid JSON, and only this element fails to parse.
    QJsonObject broken = elements[1].toObject();
    broken.insert("date", "yesterday");
    elements[1] = broken;
    KeyValueStore::instance().setString("cached_expenses", QJsonDocument(elements).toJson());

    EXPECT_EQ(idsOf(await(repository.getExpenses())), (QStringList { "e1" }));
    EXPECT_EQ(console.linesStartingWith("❌ [ExpensesLocal] Parse Error: ").size(), 1);
}
