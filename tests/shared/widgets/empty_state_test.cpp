/*
 * Checks the two placeholder widgets, the empty state with its texts and optional action button,
 * and the loading indicator with its spinner. The tests show a widget at a fixed size, find its
 * parts by object name or accessor, and compare what a user would see.
 */
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "shared/widgets/circular_spinner.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/loading_indicator.h"
#include "support/missing_widget.h"
#include "widget_test_support.h"

namespace {

class PlaceholderTest : public WidgetTest
{
};

} // namespace

TEST_F(PlaceholderTest, EmptyStateShowsItsTextsAndReportsEachClickOfItsAction)
{
    EmptyState empty(QStringLiteral("لا يوجد طلاب"), QStringLiteral("ابدأ بإضافة طلاب جدد لمجموعاتك"),
        QStringLiteral("إضافة طالب"));
    showAt(empty, { 400, 500 });
    EXPECT_EQ(required(empty.findChild<QLabel *>(QStringLiteral("emptyStateTitle")),
                  "QLabel \"emptyStateTitle\"", &empty)
                  ->text(),
        QStringLiteral("لا يوجد طلاب"));
    EXPECT_EQ(required(empty.findChild<QLabel *>(QStringLiteral("emptyStateMessage")),
                  "QLabel \"emptyStateMessage\"", &empty)
                  ->text(),
        QStringLiteral("ابدأ بإضافة طلاب جدد لمجموعاتك"));

    QSignalSpy action(&empty, &EmptyState::actionTriggered);
    auto *button = empty.findChild<QPushButton *>(QStringLiteral("emptyStateAction"));
    QTest::mouseClick(button, Qt::LeftButton);
    // The second click shows that the button stays usable after the first, giving one signal per
    // click.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(action.count(), 2);
}

TEST_F(PlaceholderTest, EmptyStateWithoutAnActionLabelShowsNoButton)
{
    EmptyState empty(QStringLiteral("No students"),
        QStringLiteral("Start by adding new students to your groups"), QString());
    showAt(empty, { 400, 500 });
    // The button still exists without a label and is only hidden, so it can be looked up.
    // isVisible is false for any child of an unshown window, so the result means something only
    // because the widget was shown first.
    EXPECT_FALSE(required(empty.findChild<QPushButton *>(QStringLiteral("emptyStateAction")),
        "QPushButton \"emptyStateAction\"", &empty)
                     ->isVisible());
}

TEST_F(PlaceholderTest, LoadingIndicatorCentresABlueSpinner)
{
    LoadingIndicator loading;
    showAt(loading, { 300, 200 });
    CircularSpinner *spinner = loading.spinner();
    EXPECT_EQ(spinner->color(), QColor(0x3B82F6));
    // The spinner's geometry is in its parent's coordinates, so the comparison holds for a direct
    // child of the indicator. QRect centres are whole numbers: a 300 by 200 area has its centre at
    // (149, 99).
    EXPECT_EQ(spinner->geometry().center(), loading.rect().center());
}
