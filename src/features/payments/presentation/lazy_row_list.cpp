#include "features/payments/presentation/lazy_row_list.h"

#include <QScrollBar>
#include <QVBoxLayout>


LazyRowList::LazyRowList(int count, RowFactory makeRow, QWidget *parent)
    : QScrollArea(parent)
    , m_count(count)
    , m_makeRow(std::move(makeRow))
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always there, so that the rows' columns line up with the header row above the list.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addStretch(1);
    setWidget(content);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyRowList::fill);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &LazyRowList::fill);
    // The first batch at once, so that what a test or a user sees first is there.
    const int first = std::min(m_count, batchSize);
    for (; m_built < first; ++m_built) {
        QWidget *row = m_makeRow(m_built);
        m_column->insertWidget(m_built, row);
    }
}

void LazyRowList::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    fill();
}

void LazyRowList::fill()
{
    if (m_built >= m_count)
        return;
    const QScrollBar *bar = verticalScrollBar();
    if (bar->maximum() - bar->value() > viewport()->height())
        return;
    const int until = std::min(m_count, m_built + batchSize);
    for (; m_built < until; ++m_built)
        m_column->insertWidget(m_built, m_makeRow(m_built));
}
