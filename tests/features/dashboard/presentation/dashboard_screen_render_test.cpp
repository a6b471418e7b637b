#include <QScrollArea>

#include "dashboard_screen_fixture.h"
#include "features/dashboard/presentation/center_pulse_widget.h"

namespace {

using DashboardScreenRender = DashboardScreenTest;

} // namespace

// Written into the test-output folder "dashboard": the home screen of a manager on a full day, at
// 1440 and at 390 wide, in Arabic and English, light and dark: the window as it opens, and the
// whole scrolling page.
TEST_F(DashboardScreenRender, AManagersWholeDashboardAtTwoWidths)
{
    summary = dashboardSummary(4, 3, 3);
    openDashboard(1440);
    for (const int width : { 1440, 390 }) {
        SCOPED_TRACE(width);
        resize(width, 900);
        settle();
        const QStringList files
            = renderAll("dashboard", QStringLiteral("dashboard_manager_%1").arg(width), [&]() -> QWidget * {
                  // The pulse has counted up before the picture is taken.
                  clock->advance(CenterPulseWidgetState::durationMs);
                  return &window;
              });
        EXPECT_EQ(files.size(), 4);
        // The whole page, not only what the window shows of it.
        const QStringList pages = renderAll(
            "dashboard", QStringLiteral("dashboard_manager_page_%1").arg(width), [&]() -> QWidget * {
                clock->advance(CenterPulseWidgetState::durationMs);
                return find<QScrollArea>("dashboardScroll")->widget();
            });
        EXPECT_EQ(pages.size(), 4);
    }
}
