/*
 * Builds rows in batches as scrolling brings the end of the built part near. setRows() makes the
 * first batch; scroll bar changes and resizes then call fill(), which adds at most one batch per
 * call.
 */
#include "shared/widgets/lazy_column.h"

#include <QEvent>
#include <QLayoutItem>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

LazyColumn::LazyColumn(QScrollArea &scroller, QWidget *parent)
    : QWidget(parent)
    , m_scroller(scroller)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addStretch(1);
    const QScrollBar *bar = scroller.verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &LazyColumn::fill);
    connect(bar, &QScrollBar::rangeChanged, this, &LazyColumn::fill);
    scroller.viewport()->installEventFilter(this);
}

void LazyColumn::setRows(int count, RowFactory makeRow)
{
    // The last item is the constructor's stretch, which stays so that a few rows keep to the top.
    while (m_column->count() > 1) {
        QLayoutItem *item = m_column->takeAt(0);
        delete item->widget();
        delete item;
    }
    m_count = count;
    m_makeRow = std::move(makeRow);
    m_built = 0;
    build(std::min(m_count, batchSize));
}

void LazyColumn::setSpacing(int spacing)
{
    m_column->setSpacing(spacing);
}

bool LazyColumn::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize)
        fill();
    return QWidget::eventFilter(watched, event);
}

void LazyColumn::build(int until)
{
    for (; m_built < until; ++m_built)
        m_column->insertWidget(m_built, m_makeRow(m_built));
}

void LazyColumn::fill()
{
    if (m_built >= m_count)
        return;
    const QWidget *view = m_scroller.viewport();
    if (!view->isAncestorOf(this))
        return;
    // How far the column reaches below the view. In a view 600 high, a column ending at 1500 gives
    // 900, over a page, so nothing is built; ending at 1100 gives 500 and adds a batch.
    const int belowView = mapTo(view, QPoint(0, height())).y() - view->height();
    if (belowView > view->height())
        return;
    build(std::min(m_count, m_built + batchSize));
}
