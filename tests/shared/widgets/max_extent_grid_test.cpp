/*
 * Checks how a grid sizes and places its cards, using five cards in three columns, so two rows
 * with the last cell empty. One test asks a grid outside any window for its rectangles and height
 * at a width of 101; the other puts a grid in a window and follows the window's minimum height as
 * the width changes. Both get their grid from one helper, which returns it without a parent, so
 * the caller must give it to a smart pointer or a layout.
 */
#include <QVBoxLayout>

#include "shared/widgets/max_extent_grid.h"
#include "support/real_time_limit.h"
#include "widget_test_support.h"

namespace {

// A card that asks for a given height.
class TallCard final : public QWidget
{
public:
    explicit TallCard(int height)
        : m_height(height)
    {
    }
    QSize sizeHint() const override { return QSize(10, m_height); }

private:
    int m_height;
};

// Five cards in a grid of three columns 5 pixels apart, twice as wide as high.
MaxExtentGrid *gridOfFive(MaxExtentGrid::Sizing sizing, int tallestCard = 0)
{
    auto *grid = new MaxExtentGrid(0, 5, 2);
    grid->setColumnCount(3);
    grid->setSizing(sizing);
    QList<QWidget *> cards;
    // The tall card is the fifth, in the second row, so a first-row cell of its height shows that
    // the tallest card sets the height of both rows.
    for (int i = 0; i < 5; ++i)
        cards.append(new TallCard(i == 4 ? tallestCard : 0));
    grid->setCards(cards);
    return grid;
}

} // namespace

using MaxExtentGridTest = WidgetTest;

TEST_F(MaxExtentGridTest, CellsFollowTheRatioOrTheTallestCardInWholeOrRoundedPixels)
{
    // The height is two rows and the gap between them: cells 30 wide are 15 high, so 2 * 15 + 5 =
    // 35, and with a card of 40 it is 2 * 40 + 5 = 85. From right to left the columns start at 70,
    // 35 and 0, which puts the third cell at 0.
    const struct
    {
        const char *name;
        MaxExtentGrid::Sizing sizing;
        int tallestCard;
        Qt::LayoutDirection direction;
        QRect third;
        QRect fourth;
        int height;
    } cases[] = {
        // (101 - 2 * 5) / 3 = 30.33 wide: the third cell starts at round(2 * 35.33).
        { "fractional cells", {}, 0, Qt::LeftToRight, QRect(71, 0, 30, 15), QRect(0, 20, 30, 15), 35 },
        { "whole pixels", { .wholePixels = true }, 0, Qt::LeftToRight, QRect(70, 0, 30, 15),
            QRect(0, 20, 30, 15), 35 },
        { "a card taller than the ratio", { .cellsFitCards = true, .wholePixels = true }, 40, Qt::LeftToRight,
            QRect(70, 0, 30, 40), QRect(0, 45, 30, 40), 85 },
        { "a card lower than the ratio", { .cellsFitCards = true, .wholePixels = true }, 9, Qt::LeftToRight,
            QRect(70, 0, 30, 15), QRect(0, 20, 30, 15), 35 },
        { "the tallest card is ignored unless asked", { .wholePixels = true }, 40, Qt::LeftToRight,
            QRect(70, 0, 30, 15), QRect(0, 20, 30, 15), 35 },
        { "right to left", { .wholePixels = true }, 0, Qt::RightToLeft, QRect(0, 0, 30, 15),
            QRect(70, 20, 30, 15), 35 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<MaxExtentGrid> grid(gridOfFive(c.sizing, c.tallestCard));
        grid->setLayoutDirection(c.direction);
        EXPECT_EQ(grid->cardRect(2, 101), c.third);
        EXPECT_EQ(grid->cardRect(3, 101), c.fourth);
        EXPECT_EQ(grid->heightForWidth(101), c.height);
    }
}

TEST_F(MaxExtentGridTest, AGridWhoseHeightIsItsMinimumIsNeverSqueezedAtAnyWidth)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    MaxExtentGrid *grid = gridOfFive({ .wholePixels = true, .heightIsMinimum = true });
    column->addWidget(grid);
    showAt(window, QSize(101, 200));
    EXPECT_EQ(grid->minimumSizeHint().height(), 35);

    // Narrower cells are lower, wider ones higher: the window's minimum follows the width.
    for (const auto &[width, height] : { std::pair { 401, 135 }, std::pair { 41, 15 } }) {
        SCOPED_TRACE(width);
        window.resize(width, 200);
        // At 401 the cells are (401 - 10) / 3 = 130 wide and 65 high, giving 135; at 41 they are
        // 10 by 5, giving 15. The new minimum reaches the window through queued events, hence the
        // wait.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return window.minimumSizeHint().height() == height; }, RealTimeLimit::of(5000)))
            << window.minimumSizeHint().height();
    }

    std::unique_ptr<MaxExtentGrid> plain(gridOfFive({ .wholePixels = true }));
    EXPECT_EQ(plain->minimumSizeHint(), QSize(0, 0));
}
