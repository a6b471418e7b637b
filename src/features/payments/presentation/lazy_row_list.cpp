#include "features/payments/presentation/lazy_row_list.h"

LazyRowList::LazyRowList(int count, RowFactory makeRow, QWidget *parent)
    : QScrollArea(parent)
    , m_column(new LazyColumn(*this))
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always there, so that the rows' columns line up with the header row above the list.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_column->setRows(count, std::move(makeRow));
    setWidget(m_column);
}
