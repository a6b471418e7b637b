/*
 * Positions child cards itself, without a QLayout. cardRect() is the one source of geometry:
 * place() applies it to the cards, and heightForWidth() takes the last card's lower edge from it,
 * so the height reported matches what is laid out. Changes to cards, columns or sizing place the
 * cards again and call updateGeometry(), so that a parent layout asks for the new size.
 */
#include "shared/widgets/max_extent_grid.h"

#include <QResizeEvent>

#include <cmath>

MaxExtentGrid::MaxExtentGrid(qreal maxColumnWidth, qreal spacing, qreal aspectRatio, QWidget *parent)
    : QWidget(parent)
    , m_maxColumnWidth(maxColumnWidth)
    , m_spacing(spacing)
    , m_aspectRatio(aspectRatio)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void MaxExtentGrid::setCards(const QList<QWidget *> &cards)
{
    // Deletion is deferred, so a card's own signal may lead here. Every old card goes, so the new
    // list must not repeat one.
    for (const QPointer<QWidget> &old : std::as_const(m_cards)) {
        if (old)
            old->deleteLater();
    }
    m_cards.clear();
    for (QWidget *card : cards) {
        card->setParent(this);
        // setParent() hides the card, so it has to be shown again.
        card->show();
        m_cards.append(card);
    }
    place();
    updateGeometry();
}

QList<QWidget *> MaxExtentGrid::cards() const
{
    QList<QWidget *> all;
    for (const QPointer<QWidget> &card : m_cards) {
        if (card)
            all.append(card);
    }
    return all;
}

void MaxExtentGrid::setColumnRule(std::function<int(int width)> rule)
{
    m_columnRule = std::move(rule);
    updateGeometry();
    place();
}

void MaxExtentGrid::setColumnCount(int columns)
{
    setColumnRule([columns](int) { return columns; });
}

void MaxExtentGrid::setSizing(Sizing sizing)
{
    m_sizing = sizing;
    updateGeometry();
    place();
}

int MaxExtentGrid::columnCount(int width) const
{
    if (m_columnRule)
        return qMax(1, m_columnRule(width));
    // Columns of the largest width with their gaps: one more column whenever they would not fill
    // the width.
    const int columns = int(std::ceil((width + m_spacing) / (m_maxColumnWidth + m_spacing) - 1e-9));
    return qMax(1, columns);
}

int MaxExtentGrid::cellHeight(qreal cellWidth) const
{
    int needed = 0;
    if (m_sizing.cellsFitCards) {
        for (const QPointer<QWidget> &card : m_cards) {
            if (card)
                needed = qMax(needed, card->sizeHint().height());
        }
    }
    return qMax(needed, int(cellWidth / m_aspectRatio));
}

QRect MaxExtentGrid::cardRect(int index, int width) const
{
    const int columns = columnCount(width);
    const int row = index / columns;
    int column = index % columns;
    // With 3 columns, column 0 becomes 2 and column 1 stays.
    if (layoutDirection() == Qt::RightToLeft)
        column = columns - 1 - column;
    if (m_sizing.wholePixels) {
        const int spacing = int(m_spacing);
        // The remainder stays free at the row's end: 1000 wide with 3 columns and a gap of 10
        // gives cells of 326 and leaves 2 pixels.
        const int cellWidth = qMax(1, (width - spacing * (columns - 1)) / columns);
        const int height = cellHeight(cellWidth);
        return QRect(column * (cellWidth + spacing), row * (height + spacing), cellWidth, height);
    }
    const qreal cardWidth = qMax<qreal>(1, (width - m_spacing * (columns - 1)) / columns);
    const qreal cardHeight
        = m_sizing.cellsFitCards ? qreal(cellHeight(cardWidth)) : cardWidth / m_aspectRatio;
    // Each position is rounded from the exact product, so rounding errors do not add up along a
    // row.
    return QRect(int(std::round(column * (cardWidth + m_spacing))),
        int(std::round(row * (cardHeight + m_spacing))), int(cardWidth), int(cardHeight));
}

int MaxExtentGrid::heightForWidth(int width) const
{
    const qsizetype count = cards().size();
    if (count == 0)
        return 0;
    const QRect last = cardRect(int(count - 1), width);
    return last.bottom() + 1;
}

QSize MaxExtentGrid::sizeHint() const
{
    const int width = qMax(this->width(), int(m_maxColumnWidth));
    return QSize(width, heightForWidth(width));
}

QSize MaxExtentGrid::minimumSizeHint() const
{
    return QSize(0, m_sizing.heightIsMinimum ? heightForWidth(width()) : 0);
}

void MaxExtentGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
    // A change of height alone is left out, since the minimum height depends on the width.
    if (m_sizing.heightIsMinimum && event->oldSize().width() != event->size().width())
        updateGeometry();
}

void MaxExtentGrid::place()
{
    const QList<QWidget *> all = cards();
    for (int i = 0; i < all.size(); ++i)
        all[i]->setGeometry(cardRect(i, width()));
}
