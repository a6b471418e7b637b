/*
 * Places cards in rows of equal cells and reports a height that follows from the width. The height
 * report and the placement share one cell calculation, so they agree for the same width. New cards
 * are placed at once, and the parent layout is told whenever the needed height may have changed.
 */
#include "features/dashboard/presentation/dashboard_stats_grid.h"

#include <QResizeEvent>

DashboardStatsGrid::DashboardStatsGrid(int columns, int spacing, double aspectRatio, QWidget *parent)
    : QWidget(parent)
    , m_columns(qMax(1, columns))
    , m_spacing(qMax(0, spacing))
    , m_aspectRatio(aspectRatio > 0 ? aspectRatio : 1)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void DashboardStatsGrid::setCards(const QList<QWidget *> &cards)
{
    m_cards.clear();
    for (QWidget *card : cards) {
        card->setParent(this);
        card->show();
        m_cards.append(card);
    }
    place();
    updateGeometry();
}

int DashboardStatsGrid::cellHeight(int cellWidth) const
{
    int needed = 0;
    // A card deleted elsewhere leaves a null pointer: it no longer counts here, but its cell stays
    // empty.
    for (const QPointer<QWidget> &card : m_cards) {
        if (card)
            needed = qMax(needed, card->sizeHint().height());
    }
    return qMax(needed, int(cellWidth / m_aspectRatio));
}

QRect DashboardStatsGrid::cardRect(int index, int width) const
{
    // At width 400 with 2 columns and spacing 12, a cell is (400 - 12) / 2 = 194 wide.
    const int cellWidth = qMax(1, (width - m_spacing * (m_columns - 1)) / m_columns);
    const int height = cellHeight(cellWidth);
    const int row = index / m_columns;
    int column = index % m_columns;
    if (layoutDirection() == Qt::RightToLeft)
        column = m_columns - 1 - column;
    return QRect(column * (cellWidth + m_spacing), row * (height + m_spacing), cellWidth, height);
}

int DashboardStatsGrid::heightForWidth(int width) const
{
    // QRect::bottom() is top + height - 1, hence the 1 added back.
    return m_cards.isEmpty() ? 0 : cardRect(int(m_cards.size() - 1), width).bottom() + 1;
}

QSize DashboardStatsGrid::sizeHint() const
{
    return QSize(width(), heightForWidth(width()));
}

QSize DashboardStatsGrid::minimumSizeHint() const
{
    return QSize(0, heightForWidth(width()));
}

void DashboardStatsGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
    if (event->oldSize().width() != event->size().width())
        updateGeometry();
}

void DashboardStatsGrid::place()
{
    for (int i = 0; i < m_cards.size(); ++i) {
        if (m_cards[i])
            m_cards[i]->setGeometry(cardRect(i, width()));
    }
}
