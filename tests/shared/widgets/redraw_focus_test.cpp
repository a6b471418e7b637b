#include "shared/widgets/redraw_focus.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "shared/widgets/layout_clearing.h"
#include "support/missing_widget.h"
#include "widget_test_support.h"

namespace {

// A window with a button above an area whose three "row" buttons are drawn anew at each redraw, as
// a section draws its cards anew after every change.
class RedrawFocusTest : public WidgetTest
{
protected:
    RedrawFocusTest()
    {
        auto *column = new QVBoxLayout(&window);
        outside->setObjectName(QStringLiteral("outside"));
        column->addWidget(outside);
        column->addWidget(area);
        new QVBoxLayout(area);
        redraw(true);
        showAt(window, { 300, 300 });
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            throw MissingWidget(QStringLiteral("an active window"), &window);
    }

    void redraw(bool enabled)
    {
        focus.beforeRedraw();
        LayoutClearing::clearLater(area->layout());
        for (int i = 0; i < 3; ++i) {
            auto *row = new QPushButton(QString::number(i));
            row->setObjectName(QStringLiteral("row"));
            row->setEnabled(enabled);
            area->layout()->addWidget(row);
        }
        focus.afterRedraw();
    }

    // The row button shown at `place`.
    QWidget *row(int place) const
    {
        QList<QWidget *> shown;
        for (QWidget *each : area->findChildren<QWidget *>(QStringLiteral("row"))) {
            if (each->isVisible())
                shown.append(each);
        }
        return required(shown.value(place), QStringLiteral("the row button at %1").arg(place), area);
    }

    // Lets the queued showing of the new buttons and the focus's return happen.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    QWidget window;
    QPushButton *outside = new QPushButton(QStringLiteral("outside"));
    QWidget *area = new QWidget;
    RedrawFocus focus { *area };
};

} // namespace

TEST_F(RedrawFocusTest, TheControlDrawnInTheFocusedOnesPlaceTakesTheFocus)
{
    row(1)->setFocus(Qt::TabFocusReason);
    QWidget *old = row(1);
    redraw(true);
    settle();
    EXPECT_NE(row(1), old);
    EXPECT_EQ(QApplication::focusWidget(), row(1));
}

// While a change is stored the controls are drawn disabled: the area holds the focus (it does not
// fall to the next control outside) until a redraw enables them again.
TEST_F(RedrawFocusTest, TheFocusWaitsInTheAreaWhileTheControlsAreDisabled)
{
    row(2)->setFocus(Qt::TabFocusReason);
    redraw(false);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), area);
    redraw(true);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), row(2));
}

TEST_F(RedrawFocusTest, AFocusMovedElsewhereMeanwhileOrNeverInTheAreaStaysThere)
{
    row(0)->setFocus(Qt::TabFocusReason);
    redraw(false);
    settle();
    outside->setFocus(Qt::MouseFocusReason);
    redraw(true);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), outside);

    redraw(true);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), outside);
}
