#pragma once

#include <QLabel>
#include <QLayout>

#include <memory>

#include "core/database/app_database.h"
#include "core/providers/center_provider.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/sync/sync_service.h"
#include "features/dashboard/data/dashboard_summary_mapper.h"
#include "platform/async.h"
#include "platform/service_locator.h"
#include "shared/models/models.h"
#include "support/await.h"
#include "support/qt_printers.h"
#include "support/screen_test.h"
#include "support/test_environment.h"

// The dashboard's views alone in the window: the administrator of a centre ("سنتر النور") signed
// in with the role a test chooses, a centre context that holds it, and a sync engine on a
// temporary database registered as start-up registers it.
class DashboardViewsTest : public ScreenWindowTest
{
protected:
    static inline const QString centreId = QStringLiteral("c1");

    DashboardViewsTest()
    {
        database
            = std::make_shared<AppDatabase>(TestEnvironment::tempPath() + QStringLiteral("/views.sqlite"));
        ServiceLocator::instance().registerSingleton<AppDatabase>(database);
        sync = std::make_shared<SyncService>(*database);
        ServiceLocator::instance().registerSingleton<SyncService>(sync);
    }

    ~DashboardViewsTest() override
    {
        // The views go before the centre context and the engine they follow.
        qDeleteAll(window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    }

    // Signs in the administrator of `centerId` (a new one for each centre) whom the server gives `role`.
    void signIn(const QString &role = QStringLiteral("owner"), const QString &centerId = centreId)
    {
        fake.registerProcedure(
            QStringLiteral("get_my_role"), [role](const FakeCall &) { return FakeReply(role); });
        const QString email = QStringLiteral("owner@") + centerId + QStringLiteral(".test");
        const QString userId = addCentreAdmin(email, centerId);
        fake.setUserMetadata(userId, QJsonObject { { "center_id", centerId } });
        await(SupabaseClientManager::auth().signInWithPassword(email, kPassword));
        center = std::make_unique<CenterProvider>();
        Async::start(center->initialize());
        drive([&] {
            return center->isInitialized() && !center->isLoading() && center->centerId() == centerId;
        });
        // An answer still on its way would turn the connectivity verdict online again.
        finishRunningRequests();
    }

    // The pulse and the forecast the dashboard summary gives with these maps.
    static CenterPulse pulseOf(const QVariantMap &pulse)
    {
        return DashboardSummaryMapper::centerPulseOf(QJsonObject::fromVariantMap(pulse));
    }
    static FinancialForecast forecastOf(const QVariantMap &forecast)
    {
        return DashboardSummaryMapper::financialForecastOf(QJsonObject::fromVariantMap(forecast));
    }

    // Puts the view alone in a window `width` wide.
    template<typename View> View *place(View *view, int width = 1280)
    {
        window.layout()->addWidget(view);
        window.layout()->setAlignment(view, Qt::AlignTop);
        resize(width);
        window.show();
        settle(50);
        return view;
    }

    // A manager's day: every figure set, a next session with a long name.
    static DashboardStats dayFigures()
    {
        DashboardStats stats;
        stats.studentCount = 42;
        stats.courseCount = 4;
        stats.todayRevenue = 1250;
        stats.todaySessionsCount = 6;
        stats.completedSessions = 2;
        stats.attendanceRate = 87.5;
        stats.groupCount = 9;
        stats.fullGroups = 1;
        stats.nextSessionTime = QStringLiteral("16:00");
        stats.nextSessionName = QStringLiteral("فيزياء - مجموعة الاثنين (الصف الثالث الثانوي)");
        return stats;
    }

    // The family a state colour belongs to, whatever shade makes it readable: "red", "orange",
    // "green", "blue" or "grey".
    static QString familyOf(const QColor &color)
    {
        const int hue = color.hslHue();
        if (hue < 0 || color.hslSaturation() < 40)
            return QStringLiteral("grey");
        if (hue < 15 || hue >= 345)
            return QStringLiteral("red");
        if (hue < 50)
            return QStringLiteral("orange");
        if (hue < 170)
            return QStringLiteral("green");
        return QStringLiteral("blue");
    }

    // The colour family of a label's text, or empty when there is no such label.
    QString familyOfText(const QString &label) const
    {
        const QLabel *shownLabel = find<QLabel>(label);
        return shownLabel ? familyOf(shownLabel->palette().color(QPalette::WindowText)) : QString();
    }

    QString textOf(const QString &label) const
    {
        const QLabel *shownLabel = find<QLabel>(label);
        return shownLabel ? shownLabel->text() : QString();
    }

    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<SyncService> sync;
    std::unique_ptr<CenterProvider> center;
};
