#include "core/sync/sync_operation.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace {

SyncOperation sample()
{
    SyncOperation operation;
    operation.id = "op-1";
    operation.type = SyncOperationType::Update;
    operation.tableName = "students";
    operation.recordId = "s1";
    operation.data = QJsonObject { { "id", "s1" } };
    operation.createdAt = QDateTime(QDate(2026, 1, 15), QTime(10, 0));
    return operation;
}

} // namespace

TEST(SyncOperation, StartsPendingWithAFreshIdAndTheCurrentTime)
{
    ScopedTestClock clock;
    const SyncOperation first
        = SyncOperation::pending(SyncOperationType::Create, "students", "s1", QJsonObject { { "id", "s1" } });
    clock->advance(5);
    const SyncOperation second
        = SyncOperation::pending(SyncOperationType::Create, "students", "s1", QJsonObject { { "id", "s1" } });

    const QRegularExpression uuidV4(QRegularExpression::anchoredPattern(
        "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
    EXPECT_TRUE(uuidV4.match(first.id).hasMatch()) << first.id.toStdString();
    EXPECT_EQ(first.type, SyncOperationType::Create);
    EXPECT_EQ(first.tableName, "students");
    EXPECT_EQ(first.recordId, "s1");
    EXPECT_EQ(first.data, (QJsonObject { { "id", "s1" } }));
    EXPECT_EQ(first.priority, SyncPriority::Normal);
    EXPECT_EQ(first.status, SyncOperationStatus::Pending);
    EXPECT_EQ(first.retryCount, 0);
    EXPECT_EQ(first.createdAt, QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
    EXPECT_EQ(first.lastAttemptedAt, std::nullopt);
    EXPECT_EQ(first.completedAt, std::nullopt);
    EXPECT_EQ(first.errorMessage, std::nullopt);

    EXPECT_NE(first, second) << "two changes of one record are two operations";
    EXPECT_NE(first.id, second.id);
    EXPECT_LT(first.createdAt, second.createdAt);
}

TEST(SyncOperation, IsEqualOnlyWhenEveryFieldIs)
{
    const SyncOperation base = sample();
    EXPECT_EQ(base, sample());
    const struct
    {
        const char *name;
        void (*change)(SyncOperation &);
    } cases[] = {
        { "id", [](SyncOperation &o) { o.id = "op-2"; } },
        { "type", [](SyncOperation &o) { o.type = SyncOperationType::Delete; } },
        { "table", [](SyncOperation &o) { o.tableName = "groups"; } },
        { "record", [](SyncOperation &o) { o.recordId = "s2"; } },
        { "data content",
            [](SyncOperation &o) {
                o.data = QJsonObject { { "id", "s2" } };
            } },
        { "status", [](SyncOperation &o) { o.status = SyncOperationStatus::Failed; } },
        { "retries", [](SyncOperation &o) { o.retryCount = 1; } },
        { "creation time", [](SyncOperation &o) { o.createdAt = o.createdAt.addMSecs(1); } },
        { "attempt time", [](SyncOperation &o) { o.lastAttemptedAt = o.createdAt; } },
        { "completion time", [](SyncOperation &o) { o.completedAt = o.createdAt; } },
        { "error", [](SyncOperation &o) { o.errorMessage = "boom"; } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SyncOperation changed = sample();
        c.change(changed);
        EXPECT_NE(changed, base);
    }
}

TEST(SyncOperation, CopyTakesTheNewStatusAndOnlyTheValuesGiven)
{
    const QDateTime started(QDate(2026, 1, 15), QTime(10, 5));
    const QDateTime ended(QDate(2026, 1, 15), QTime(10, 6));
    const SyncOperation failed = sample().copyWith(SyncOperationStatus::Failed,
        { .errorMessage = "timeout", .lastAttemptedAt = started, .retryCount = 1 });
    EXPECT_EQ(failed.status, SyncOperationStatus::Failed);
    EXPECT_EQ(failed.errorMessage, "timeout");
    EXPECT_EQ(failed.lastAttemptedAt, started);
    EXPECT_EQ(failed.retryCount, 1);
    EXPECT_EQ(failed.completedAt, std::nullopt);

    const SyncOperation completed = failed.copyWith(SyncOperationStatus::Completed, { .completedAt = ended });
    EXPECT_EQ(completed.errorMessage, "timeout") << "an error not given keeps the previous one";
    EXPECT_EQ(completed.lastAttemptedAt, started);
    EXPECT_EQ(completed.retryCount, 1);
    EXPECT_EQ(completed.completedAt, ended);
    EXPECT_EQ(completed.id, "op-1");
    EXPECT_EQ(completed.type, SyncOperationType::Update);
    EXPECT_EQ(completed.tableName, "students");
    EXPECT_EQ(completed.recordId, "s1");
    EXPECT_EQ(completed.data, sample().data);
    EXPECT_EQ(completed.createdAt, sample().createdAt);
    EXPECT_EQ(completed.priority, SyncPriority::Normal);
}

TEST(SyncOperation, NamesItsValuesAsConsoleLinesPrintThem)
{
    EXPECT_EQ(textOf(SyncOperationType::Create), "SyncOperationType.create");
    EXPECT_EQ(textOf(SyncOperationType::Delete), "SyncOperationType.delete");
    EXPECT_EQ(nameOf(SyncOperationType::Update), "update");
    EXPECT_EQ(textOf(SyncOperationStatus::InProgress), "SyncOperationStatus.inProgress");
    EXPECT_EQ(textOf(SyncPriority::Normal), "SyncPriority.normal");
    EXPECT_EQ(textOf(SyncStatus::Syncing), "SyncStatus.syncing");
    EXPECT_EQ(nameOf(SyncStatus::Failed), "failed");
}

TEST(SyncOperation, ComesBackFromJsonUnchanged)
{
    SyncOperation attempted = sample().copyWith(SyncOperationStatus::Failed,
        { .errorMessage = "Unsupported table type: invoices",
            .lastAttemptedAt = QDateTime(QDate(2026, 1, 15), QTime(10, 5, 7, 123)),
            .retryCount = 2 });
    attempted.data
        = QJsonObject { { "quantityInStock", 7 }, { "updatedAt", "2026-01-15T10:05:07.123+02:00" } };
    for (const SyncOperation &operation : { sample(), attempted }) {
        const auto back = SyncOperation::fromJson(operation.toJson());
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, operation);
    }
    const QRegularExpression isoWithZone(
        QRegularExpression::anchoredPattern(R"(2026-01-15T10:00:00\.000(Z|[+-]\d\d:\d\d))"));
    EXPECT_TRUE(isoWithZone.match(sample().toJson().value("createdAt").toString()).hasMatch());
    EXPECT_EQ(sample().toJson().value("type"), "update");
}
