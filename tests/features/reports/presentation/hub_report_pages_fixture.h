#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QTextDocumentFragment>

#include "core/monitoring/app_logger.h"
#include "core/providers/center_provider.h"
#include "core/routing/app_router.h"
#include "features/reports/data/reports_repository.h"
#include "features/reports/presentation/audit_log_screen.h"
#include "features/reports/presentation/student_profitability_screen.h"
#include "features/reports/presentation/system_log_screen.h"
#include "platform/async.h"
#include "support/qt_printers.h"
#include "support/screen_test.h"

// The pages the dashboard's advanced reports push, over the fake backend, signed in to centre
// "c1" with the role the server gives (an owner unless a test says otherwise). The audit trail's
// rows embed their user.
class HubReportPagesTest : public ScreenTest
{
protected:
    HubReportPagesTest()
    {
        fake.table(QStringLiteral("audit_logs"));
        fake.addForeignKey(QStringLiteral("audit_logs"), QStringLiteral("user_id"), QStringLiteral("users"));
    }

    void signInWithRole(const QString &role)
    {
        fake.registerProcedure(
            QStringLiteral("get_my_role"), [role](const FakeCall &) { return FakeReply(role); });
        signInToCentre();
        drive([this, &role] { return centerProvider().role() == role; });
        fake.clearRequests();
    }

    // Pushes `page` over what the router shows and waits until it is shown. The page is watched,
    // not held: a session that ends takes the pages with it.
    template<typename Page> QPointer<Page> push(Page *created)
    {
        resize(1280, 860);
        const QPointer<Page> page(created);
        Async::start(router->pushPage(created));
        drive([this, page] { return page && router->currentPage() == page.data() && page->isVisible(); });
        return page;
    }

    // Pushes `created` and waits until its first load has ended (or the page has gone).
    template<typename Page> QPointer<Page> openLoaded(Page *created)
    {
        const QPointer<Page> page = push(created);
        drive([page] { return !page || !page->bloc().state().isLoading; });
        settle(50);
        return page;
    }

    QPointer<FinancialSecurityLogsScreen> openAuditLog()
    {
        return openLoaded(new FinancialSecurityLogsScreen(reports, centerProvider()));
    }

    QPointer<StudentProfitabilityScreen> openProfitability()
    {
        return openLoaded(new StudentProfitabilityScreen(reports));
    }

    QPointer<SystemDebugLogsScreen> openSystemLog() { return push(new SystemDebugLogsScreen); }

    // An audit row of "c1", `minutesAgo` before the test clock, by user `userId` (none: no user).
    void addAuditRow(const QString &id, const QString &action, const QString &table, int minutesAgo,
        const QJsonValue &userId = QJsonValue::Null, const QJsonObject &more = {})
    {
        QJsonObject row { { "id", id }, { "center_id", "c1" }, { "action_type", action },
            { "table_name", table }, { "user_id", userId },
            { "created_at", clock->now().addSecs(-60 * minutesAgo).toUTC().toString(Qt::ISODateWithMs) } };
        for (auto it = more.begin(); it != more.end(); ++it)
            row.insert(it.key(), it.value());
        fake.table("audit_logs").insert(row);
    }

    // What a label shows, rich text read as plain text.
    QString plainTextOf(QWidget *parent, const QString &name) const
    {
        auto *label = parent ? parent->findChild<QLabel *>(name) : nullptr;
        return label ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : QString();
    }

    // The messages of the log entries whose message starts with `tag`, oldest first.
    static QList<LogEntry> loggedWith(const QString &tag)
    {
        QList<LogEntry> entries;
        for (const LogEntry &entry : AppLogger::getAllLogs()) {
            if (entry.message.contains(tag))
                entries.append(entry);
        }
        return entries;
    }

    // Holds no state: the program's own is one like it.
    ReportsRepository reports;
};
