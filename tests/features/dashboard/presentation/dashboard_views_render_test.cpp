#include <QScrollArea>
#include <QVBoxLayout>

#include "core/offline/network_monitor.h"
#include "core/widgets/responsive_utils.h"
#include "dashboard_views_fixture.h"
#include "features/dashboard/presentation/dashboard_quick_actions_widget.h"
#include "features/dashboard/presentation/dashboard_stats_deck_widget.h"
#include "features/dashboard/presentation/dashboard_welcome_header_widget.h"

namespace {

using DashboardViewsRender = DashboardViewsTest;

} // namespace

// Written into the test-output folder "dashboard": the header, the quick actions and the deck of a
// manager's day, online with nothing left to send, at 1280 and at 390 wide, in Arabic and English,
// light and dark.
TEST_F(DashboardViewsRender, TheUpperHalfOfTheDashboardAtTwoWidths)
{
    signIn("owner");
    clock->setNow(QDateTime(QDate(2026, 1, 16), QTime(9, 30)));
    const DashboardStats stats = dayFigures();

    for (const int width : { 1280, 390 }) {
        SCOPED_TRACE(width);
        // As on the dashboard, the views stand in a page that scrolls; the page is what is saved.
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        window.layout()->addWidget(scroll);
        resize(width, 900);
        window.show();
        const QStringList files
            = renderAll("dashboard", QStringLiteral("dashboard_upper_%1").arg(width), [&]() -> QWidget * {
                  auto *page = new QWidget;
                  auto *column = new QVBoxLayout(page);
                  column->setSpacing(24);
                  column->addWidget(new DashboardWelcomeHeaderWidget(*center, NetworkMonitor::instance()));
                  column->addWidget(new DashboardQuickActionsWidget(*center));
                  auto *deck = new DashboardStatsDeckWidget(*center);
                  column->addWidget(deck);
                  deck->setStats(
                      stats, ResponsiveUtils::getGridColumns(width), ResponsiveUtils::getGridSpacing(width));
                  delete scroll->takeWidget();
                  scroll->setWidget(page);
                  settle();
                  return page;
              });
        EXPECT_EQ(files.size(), 4);
        delete scroll;
    }
}
