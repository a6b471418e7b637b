#pragma once

#include <QScrollArea>

#include "shared/widgets/lazy_column.h"

// A scrolling column of rows that builds its rows as they are about to come into view, a batch at
// a time, so that a long list opens as quickly as a short one.
class LazyRowList final : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LazyRowList)
public:
    static constexpr int batchSize = LazyColumn::batchSize;

    using RowFactory = LazyColumn::RowFactory;
    LazyRowList(int count, RowFactory makeRow, QWidget *parent = nullptr);

    int builtRows() const { return m_column->builtRows(); }

private:
    LazyColumn *m_column;
};
