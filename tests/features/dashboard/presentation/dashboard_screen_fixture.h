/*
 * Supplies the dashboard screen tests with a summary to answer and a fixture that serves it.
 * dashboardSummary builds the JSON; the fixture registers a procedure on the fake backend that
 * returns it, and openDashboard sizes the window, signs in and waits until the figures are on
 * screen. A test changes the fields summary or unreadable before the load they are meant for,
 * since the procedure reads them at each call. The remaining helpers look up visible widgets and
 * count log lines.
 */
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>

#include "core/routing/app_router.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "platform/console.h"
#include "support/qt_printers.h"
#include "support/screen_test.h"

// A centre's day as the backend sums it up: `sessions` sessions today (the first without a
// group), `overdue` overdue invoices (the first without a student, the second of student
// "s1"), `notifications` notifications, and the pulse and forecast of a centre doing well.
inline QJsonObject dashboardSummary(int sessions, int overdue, int notifications)
{
    QJsonArray sessionRows;
    for (int i = 0; i < sessions; ++i) {
        // Ids count from 0 and visible names from 1. The hours start at nine and are padded to two
        // digits: row 0 runs from "09:00" to "10:00" and row 1 from "10:00" to "11:00".
        QJsonObject row { { "id", QStringLiteral("t%1").arg(i) },
            { "subjectName", QStringLiteral("مادة %1").arg(i + 1) },
            { "roomName", QStringLiteral("قاعة %1").arg(i + 1) },
            { "startTime", QStringLiteral("%1:00").arg(9 + i, 2, 10, QLatin1Char('0')) },
            { "endTime", QStringLiteral("%1:00").arg(10 + i, 2, 10, QLatin1Char('0')) } };
        // The first row has no groupName key at all, which makes the screen fall back to another
        // text for it.
        if (i > 0)
            row.insert("groupName", QStringLiteral("مجموعة %1").arg(i + 1));
        sessionRows.append(row);
    }
    QJsonArray overdueRows;
    for (int i = 0; i < overdue; ++i) {
        // Amounts differ by one, 150, 151 and so on, so a row can be recognised by its figure. Row
        // 0 has an empty studentId and therefore nothing to open, while row 1 belongs to "s1".
        overdueRows.append(QJsonObject { { "id", QStringLiteral("i%1").arg(i) },
            { "studentId", i == 0 ? QString() : QStringLiteral("s%1").arg(i) },
            { "studentName", QStringLiteral("طالب %1").arg(i + 1) }, { "amount", 150 + i } });
    }
    QJsonArray notificationRows;
    for (int i = 0; i < notifications; ++i) {
        notificationRows.append(QJsonObject { { "id", QStringLiteral("n%1").arg(i) },
            { "title", QStringLiteral("تنبيه %1").arg(i + 1) },
            { "body", QStringLiteral("تفاصيل التنبيه %1").arg(i + 1) } });
    }
    // Seven days in a row: those present climb from 8 to 14 and those absent repeat 0, 1, 2, so
    // the days differ and some have no absence.
    QJsonArray week;
    for (int day = 0; day < 7; ++day)
        week.append(QJsonObject { { "date", QDate(2026, 1, 9 + day).toString(Qt::ISODate) },
            { "present", 8 + day }, { "absent", day % 3 } });
    // Only the session count and the three lists follow the arguments. The other figures are fixed
    // whatever the size of the day, so a test must not derive them from its arguments.
    return QJsonObject {
        { "student_count", 42 },
        { "course_count", 4 },
        { "today_revenue", 1250 },
        { "monthly_revenue_total", 18400 },
        { "today_sessions_count", sessions },
        { "completed_sessions", 2 },
        { "attendance_rate", 87.5 },
        { "group_count", 9 },
        { "full_groups", 1 },
        { "next_session_time", "16:00" },
        { "next_session_name", "فيزياء - الصف الثالث الثانوي" },
        { "today_sessions_list", sessionRows },
        { "overdue_invoices_list", overdueRows },
        { "recent_notifications", notificationRows },
        { "weekly_attendance_chart", week },
        { "student_distribution",
            QJsonArray { QJsonObject { { "stage", "الإعدادية" }, { "count", 18 } },
                QJsonObject { { "stage", "الثانوية" }, { "count", 24 } } } },
        { "center_pulse",
            QJsonObject {
                { "score", 78 }, { "status", "healthy" }, { "message", "التحصيل منتظم هذا الشهر" } } },
        { "financial_forecast",
            QJsonObject { { "has_data", true }, { "status", "growing" },
                { "message", "الإيراد أعلى من الشهر الماضي" }, { "current_revenue", 18400 },
                { "projected_revenue", 29500 }, { "last_month_revenue", 26100 }, { "pending_invoices", 2300 },
                { "growth_percent", 12.4 }, { "days_passed", 16 }, { "days_total", 31 } } },
    };
}

// The home screen in the program's router over the fake backend, whose "get_dashboard_summary"
// answers `summary` for any centre, or a summary the dashboard cannot read while `unreadable`.
class DashboardScreenTest : public ScreenTest
{
protected:
    DashboardScreenTest()
    {
        // Registered in the constructor, so the answer is in place before any test signs in and
        // causes the first load.
        fake.registerProcedure(
            QStringLiteral("get_dashboard_summary"), [this](const FakeCall &) -> FakeReply {
                // The text "many" stands where a number belongs, so the request itself succeeds
                // and the failure arises only when the answer is read.
                if (unreadable)
                    return QJsonObject { { "student_count", "many" } };
                return summary;
            });
    }

    // Signs in the administrator of centre "c1" and waits for the dashboard's figures.
    void openDashboard(int width = 1280)
    {
        // The window gets its size before the sign-in, so the page is laid out for this width from
        // the start.
        resize(width, 900);
        signInToCentre();
        waitForFigures();
    }

    void waitForFigures()
    {
        // The page is visible only with figures, not while loading or after a failure. A timeout
        // is recorded as a failure but does not stop the calling test.
        EXPECT_TRUE(drive([this] { return shown(QStringLiteral("dashboardPage")) != nullptr; }));
    }

    DashboardScreen *screen() const { return find<DashboardScreen>(QStringLiteral("dashboardScreen")); }

    QString textOf(const QString &label) const
    {
        // A label that is not shown gives an empty string, so a comparison with some text fails
        // instead of crashing. It also means that an absent label and an empty one read alike.
        const QLabel *shownLabel = find<QLabel>(label);
        return shownLabel ? shownLabel->text() : QString();
    }

    static QLabel *label(QWidget *in, const char *name)
    {
        // Rows of a list repeat the same object names, so the search is confined to the given row.
        return required(in->findChild<QLabel *>(name), QStringLiteral("QLabel \"%1\"").arg(name), in);
    }

    // The visible widgets of that name, in the order they were made.
    template<typename T = QWidget> QList<T *> shownAll(const QString &name) const
    {
        QList<T *> found;
        for (T *widget : window.findChildren<T *>(name)) {
            // findChildren also returns hidden widgets; isVisible is false too for a widget whose
            // parent is hidden.
            if (widget->isVisible())
                found.append(widget);
        }
        return found;
    }

    int countsRefreshed() const
    {
        // Recounts are observed through the log, so this depends on the exact start of that line.
        // The number covers everything captured so far, which is why tests compare running totals.
        return int(console.linesStartingWith(QStringLiteral("✅ [CenterProvider] Counts refreshed")).size());
    }

    ConsoleCapture console;
    QJsonObject summary = dashboardSummary(2, 2, 2);
    bool unreadable = false;
};
