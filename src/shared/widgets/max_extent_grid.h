#pragma once

#include <functional>

#include <QList>
#include <QPointer>
#include <QWidget>

// Lays its cards out in equal columns no wider than a largest width, with a fixed gap both ways
// and a fixed width-to-height ratio, as many columns as fit; its height follows from its width,
// so it grows with its content inside a scrolling page. Cards run from the start side (the right
// in a right-to-left layout).
class MaxExtentGrid final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MaxExtentGrid)
public:
    // What a grid may ask beyond the ratio; none of it by default.
    struct Sizing
    {
        // No cell lower than the tallest card's size hint.
        bool cellsFitCards = false;
        // Whole pixels throughout: the cell width is rounded down first and every position is a
        // sum of whole cells and gaps.
        bool wholePixels = false;
        // The minimum size hint holds the height for the current width (so the grid is never
        // squeezed below its cards), and a change of width tells the layout.
        bool heightIsMinimum = false;
    };

    MaxExtentGrid(qreal maxColumnWidth, qreal spacing, qreal aspectRatio, QWidget *parent = nullptr);

    // Takes the cards over (they become children) in the order given.
    void setCards(const QList<QWidget *> &cards);
    QList<QWidget *> cards() const;

    // Replaces the largest width by a rule giving the columns for a width (one at least).
    void setColumnRule(std::function<int(int width)> rule);
    // Always `columns` columns (one at least).
    void setColumnCount(int columns);
    void setSizing(Sizing sizing);
    // The number of columns at `width`: the fewest whose columns stay within the largest width,
    // or what the column rule gives.
    int columnCount(int width) const;
    QRect cardRect(int index, int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int cellHeight(qreal cellWidth) const;
    void place();

    qreal m_maxColumnWidth;
    qreal m_spacing;
    qreal m_aspectRatio;
    QList<QPointer<QWidget>> m_cards;
    std::function<int(int)> m_columnRule;
    Sizing m_sizing;
};
