#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "shared/widgets/vertical_scroll_area.h"
#include "widget_test_support.h"

namespace {

// Content two thousand high that counts how often it is measured.
class MeasuredContent final : public QWidget
{
public:
    QSize sizeHint() const override
    {
        ++measures;
        return { 200, 2000 };
    }
    QSize minimumSizeHint() const override { return { 100, 2000 }; }

    mutable int measures = 0;
};

class VerticalScrollAreaTest : public WidgetTest
{
};

} // namespace

TEST_F(VerticalScrollAreaTest, OutOfSightItMeasuresItsContentOnceWhenShownNotAtEveryStyleChange)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    QScrollArea *area = VerticalScrollArea::make(QStringLiteral("area"));
    auto *content = new MeasuredContent;
    area->setWidget(content);
    const int measuresWhenSet = content->measures;

    // A page meets a change of style at each step on its way into the window.
    auto *holder = new QWidget;
    new QVBoxLayout(holder);
    holder->layout()->addWidget(area);
    column->addWidget(holder);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    EXPECT_EQ(content->measures, measuresWhenSet);

    showAt(window, { 300, 400 });
    EXPECT_GT(content->measures, measuresWhenSet);
    EXPECT_GT(area->verticalScrollBar()->maximum(), 1000) << "the scroll bar covers the content shown";

    // In sight, a change of style measures again at once.
    const int shownMeasures = content->measures;
    area->setStyleSheet(QStringLiteral("QScrollArea { background: white; }"));
    EXPECT_GT(content->measures, shownMeasures);
}
