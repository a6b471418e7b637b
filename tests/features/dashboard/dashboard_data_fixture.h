/*
 * Gives the dashboard data tests a shared world: a fake server answering one procedure, a database
 * file, a key-value cache and a clock moved by hand. A test fills `summaries` or sets `failing`,
 * seeds rows or a cache, then reads through the code under test, and `summaryCalls` shows what
 * reached the server. The chosen centre and the cache live in the process-wide KeyValueStore,
 * while rows go to the fixture's own database.
 */
#pragma once

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

#include "core/database/app_database.h"
#include "core/offline/network_monitor.h"
#include "core/providers/saved_identity_keys.h"
#include "features/dashboard/data/dashboard_repository.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/key_value_store.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/qt_printers.h"
#include "support/test_environment.h"

// The real backend client against the fake backend, whose "get_dashboard_summary" answers the
// summary the test set for the centre asked for (an empty object for any other), or fails while
// `failing`; a real database file for the local overlay; the test clock; offline until told.
class DashboardDataTest : public ::testing::Test
{
public:
    static inline const QString centerA = QStringLiteral("c1");
    static inline const QString centerB = QStringLiteral("c2");

    DashboardDataTest()
    {
        // The handler captures `this` and looks at `failing` and `summaries` when a call arrives,
        // so a test may change either between two reads without registering again.
        fake.registerProcedure(
            QStringLiteral("get_dashboard_summary"), [this](const FakeCall &call) -> FakeReply {
                if (failing)
                    return FakeReply::error(500, QStringLiteral("XX000"), QStringLiteral("summary failed"));
                return summaries.value(call.params.value(QStringLiteral("p_center_id")).toString());
            });
    }

    static void setOnline(bool online) { TestEnvironment::setOnline(online); }

    // Makes `centerId` the centre chosen on this machine, the one the repository reads; the empty
    // id chooses none (and no user is signed in).
    static void chooseCentre(const QString &centerId)
    {
        // Removing the key clears a choice left by an earlier case, so the signed-in user's centre
        // can take over; see the test where nothing is chosen.
        if (centerId.isEmpty())
            KeyValueStore::instance().remove(SavedIdentityKeys::selectedCenterId);
        else
            KeyValueStore::instance().setString(SavedIdentityKeys::selectedCenterId, centerId);
    }

    QList<FakeRequest> summaryCalls() const
    {
        // Filtering by path keeps other traffic, such as a sign-in, out of the counts the tests
        // check.
        return fake.requestsTo(QStringLiteral("POST"), QStringLiteral("/rest/v1/rpc/get_dashboard_summary"));
    }

    // A cache of `centerId` stored `ageMs` ago, as the repository writes it.
    void cacheSummary(const QJsonObject &summary, const QString &centerId, qint64 ageMs)
    {
        KeyValueStore &store = KeyValueStore::instance();
        store.setString(DashboardRepository::cacheDataKey,
            QString::fromUtf8(QJsonDocument(summary).toJson(QJsonDocument::Compact)));
        // The stamp is taken back from the test clock, not the system's: an age of 119'000 puts it
        // 119 s before the test's now.
        store.setInt(DashboardRepository::cacheTimeKey, clock->now().toMSecsSinceEpoch() - ageMs);
        store.setString(DashboardRepository::cacheCenterKey, centerId);
    }

    static QJsonObject cachedSummary()
    {
        // A missing key becomes empty text, which parses to a null document whose object() is {};
        // no cache and an unreadable one look the same here.
        const QString text
            = KeyValueStore::instance().getString(DashboardRepository::cacheDataKey).value_or(QString());
        return QJsonDocument::fromJson(text.toUtf8()).object();
    }

    void addStudents(const QString &centerId, int count)
    {
        for (int i = 0; i < count; ++i) {
            StudentData row;
            // One counter serves all the row builders, so seeding a centre twice cannot repeat an
            // id: 12 students and then 1 more end at c1-student-13.
            row.id = centerId + QStringLiteral("-student-") + QString::number(++m_rows);
            row.centerId = centerId;
            row.name = QStringLiteral("طالب");
            row.status = QStringLiteral("active");
            row.createdAt = clock->now();
            row.updatedAt = clock->now();
            database->students().insert(row);
        }
    }

    void addSubject(const QString &centerId)
    {
        SubjectData row;
        row.id = centerId + QStringLiteral("-subject-") + QString::number(++m_rows);
        row.centerId = centerId;
        row.name = QStringLiteral("رياضيات");
        row.updatedAt = clock->now();
        database->subjects().insert(row);
    }

    void addGroup(const QString &centerId)
    {
        GroupData row;
        row.id = centerId + QStringLiteral("-group-") + QString::number(++m_rows);
        row.centerId = centerId;
        // This id matches no row made by addSubject, whose ids look like c1-subject-1; the group
        // stands on its own.
        row.courseId = QStringLiteral("s1");
        row.groupName = QStringLiteral("مجموعة");
        row.status = QStringLiteral("active");
        row.groupType = QStringLiteral("group");
        row.paymentMethod = QStringLiteral("monthly");
        row.updatedAt = clock->now();
        database->groups().insert(row);
    }

    // The caller picks `date` because revenue depends on the day, while updatedAt stays at the
    // clock's now.
    void addPayment(const QString &centerId, double amount, const QDateTime &date)
    {
        PaymentData row;
        row.id = centerId + QStringLiteral("-payment-") + QString::number(++m_rows);
        row.centerId = centerId;
        row.studentId = QStringLiteral("s1");
        row.amount = amount;
        row.type = QStringLiteral("cash");
        row.date = date;
        row.updatedAt = clock->now();
        database->payments().insert(row);
    }

    // Members are built in this order and destroyed in reverse; `backend` takes `fake`, so it has
    // to stay below it.
    ScopedTestClock clock;
    FakeBackend fake;
    FakeBackendClient backend { fake };
    // Shared ownership lets a repository or the service locator hold the same database as the
    // fixture.
    std::shared_ptr<AppDatabase> database
        = std::make_shared<AppDatabase>(TestEnvironment::tempPath() + QStringLiteral("/dashboard.sqlite"));
    ConsoleCapture console;
    QHash<QString, QJsonObject> summaries;
    bool failing = false;

private:
    int m_rows = 0;
};
