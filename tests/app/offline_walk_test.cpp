/*
 * Walks the sidebar twice with the fake backend gone, first with the network reported up and then
 * reported down. The fixture signs in and prepares the sync; the test runs it, lists the sidebar
 * entries and only then takes the backend away, because the pages have nothing but that sync's
 * data to show. After each click problemsShown() waits for the spinners, then scans the visible
 * texts and the new snack bars. Faults are gathered in one list that is checked at the end, so one
 * bad page does not hide the next.
 */
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "app/shell/app_shell.h"
#include "core/error/user_facing_error.h"
#include "core/offline/network_monitor.h"
#include "core/routing/app_router.h"
#include "core/sync/sync_pull.h"
#include "core/sync/sync_service.h"
#include "dev_server/dev_seed.h"
#include "features/sync/data/synced_tables.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/sidebar/app_sidebar.h"
#include "shared/widgets/sidebar/sidebar_item.h"
#include "support/await.h"
#include "support/qt_printers.h"
#include "support/screen_test.h"
#include "support/shown_texts.h"

// The program with its own shell over the development seed, signed in as the centre's
// administrator, after one online sync: then the backend cannot be reached. Every page of the
// sidebar, and a student's pages, must open from what this machine keeps and say nothing raw.

namespace {

class OfflineWalkTest : public ScreenTest
{
protected:
    OfflineWalkTest()
    {
        const QList<DevAccount> accounts = seedDevBackend(fake);
        router->setShell([this](QWidget *content) { return new AppShell(*scope, *router, content); });
        signInAs(accounts.first().email, accounts.first().password);
        // The tables and the pull stage are in place before the test opens a page, so syncAll()
        // has something to run.
        SyncedTables::registerAll(sync->tables());
        sync->addStage(std::make_shared<SyncPull>());
    }

    AppShell *shell() const { return find<AppShell>(QStringLiteral("appShell")); }

    bool isLoading() const
    {
        // Only visible spinners count, since a page may keep a hidden one among its children.
        for (const LoadingIndicator *spinner : window.findChildren<LoadingIndicator *>()) {
            if (spinner->isVisible())
                return true;
        }
        return false;
    }

    // The entries the sidebar offers, in order.
    QList<SidebarMenuItem> sidebarEntries() const
    {
        AppSidebar *sidebar = required(shell()->sidebar(), QStringLiteral("the sidebar"), &window);
        QList<SidebarMenuItem> entries;
        for (SidebarItem *item : sidebar->findChildren<SidebarItem *>()) {
            // isVisibleTo() asks whether the entry would show if the sidebar did. Entries hidden
            // on purpose are left out, whatever the state of the sidebar itself. The list holds
            // copies, not widgets, so it outlives a rebuilt sidebar.
            if (item->isVisibleTo(sidebar))
                entries << item->item();
        }
        return entries;
    }

    // Finds the widget anew for each click, by key, because a page change may have replaced the
    // one seen earlier.
    SidebarItem *sidebarItem(const QString &key) const
    {
        AppSidebar *sidebar = required(shell()->sidebar(), QStringLiteral("the sidebar"), &window);
        for (SidebarItem *item : sidebar->findChildren<SidebarItem *>()) {
            if (item->item().key == key && item->isVisibleTo(sidebar))
                return item;
        }
        // Passing null lets required() report the missing entry by its key.
        return required<SidebarItem>(nullptr, QStringLiteral("the sidebar entry ") + key, &window);
    }

    // What is wrong with the page shown: still loading, or a raw text shown or told.
    QString problemsShown(const QString &page)
    {
        const bool loaded = drive([this] { return !isLoading(); });
        // A message may appear just after the last spinner has gone, so the page gets a little
        // longer before it is read.
        settle(300);
        QStringList raw = rawTextsShown(&window);
        // Skips messages already judged on earlier pages: with 3 seen and 5 now listed, mid(3)
        // gives the last two, and the mark then moves to 5.
        for (const QString &message : snackBarsShown().mid(m_snackBarsSeen)) {
            if (UserFacingError::isRaw(message))
                raw << message;
        }
        m_snackBarsSeen = snackBarsShown().size();
        // An empty result means no problem. Otherwise the text reads like "key: (still loading)
        // first | second".
        if (loaded && raw.isEmpty())
            return {};
        return page + QStringLiteral(": ") + (loaded ? QString() : QStringLiteral("(still loading) "))
            + raw.join(QStringLiteral(" | "));
    }

    qsizetype m_snackBarsSeen = 0;
};

} // namespace

TEST_F(OfflineWalkTest, EveryPageOpensFromTheLocalCopyAfterOneSyncAndNoneShowsARawError)
{
    open(QStringLiteral("/"));
    // The sign-in's own run ends first; this one pulls every kind.
    ASSERT_TRUE(drive([this] { return !sync->isRunning(); }));
    await(sync->syncAll());
    ASSERT_GT(database->students().count(), 0) << "the sync kept the students";
    const QList<SidebarMenuItem> entries = sidebarEntries();
    // Without this lower bound a walk over an empty sidebar would pass.
    ASSERT_GE(entries.size(), 10) << "the administrator's sidebar";

    // The backend stays away for both passes. Only what the machine reports about its network
    // changes between them.
    fake.goAway();
    QStringList problems;
    const struct
    {
        const char *name;
        bool machineSeesItsNetwork;
    } ways[] = { { "the network is up but the backend does not answer", true },
        { "the machine is offline", false } };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        setOnline(way.machineSeesItsNetwork);
        const QString prefix
            = way.machineSeesItsNetwork ? QStringLiteral("[backend away] ") : QStringLiteral("[offline] ");
        for (const SidebarMenuItem &entry : entries) {
            SCOPED_TRACE(entry.key.toStdString());
            click(sidebarItem(entry.key));
            // A page that does not open is noted and the walk goes on, still scanning whatever is
            // shown.
            if (!drive([&] { return router->location() == entry.route; }))
                problems << prefix + entry.key + QStringLiteral(": did not open (") + router->location()
                        + QStringLiteral(")");
            if (const QString problem = problemsShown(entry.key); !problem.isEmpty())
                problems << prefix + problem;
        }
        // A student's pages, as the roster opens them.
        for (const QString &location :
            { QStringLiteral("/students/st-1"), QStringLiteral("/students/account-statement/st-1") }) {
            SCOPED_TRACE(location.toStdString());
            router->go(location);
            if (const QString problem = problemsShown(location); !problem.isEmpty())
                problems << prefix + problem;
            // An error view may hold a well-worded text that the raw scan accepts, so the details
            // page is also checked for the student's header.
            if (location == u"/students/st-1") {
                EXPECT_FALSE(shown(QStringLiteral("studentDetailsErrorView")));
                EXPECT_TRUE(shown(QStringLiteral("headerName"))) << "the student is shown";
            }
        }
    }
    EXPECT_EQ(problems, QStringList()) << qPrintable(problems.join(u'\n'));
}
