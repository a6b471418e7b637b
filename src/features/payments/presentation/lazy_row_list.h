#pragma once

#include <QScrollArea>

#include <functional>

class QVBoxLayout;

// A scrolling column of rows that builds its rows as they are about to come into view, a batch at
// a time, so that a long list opens as quickly as a short one.
class LazyRowList final : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LazyRowList)
public:
    static constexpr int batchSize = 30;

    using RowFactory = std::function<QWidget *(int index)>;
    LazyRowList(int count, RowFactory makeRow, QWidget *parent = nullptr);

    int builtRows() const { return m_built; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Builds the next batch while the end of what is built is less than a page away.
    void fill();

    int m_count;
    RowFactory m_makeRow;
    QVBoxLayout *m_column;
    int m_built = 0;
};
