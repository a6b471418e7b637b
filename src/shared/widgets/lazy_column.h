#pragma once

#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

// A column of rows inside a scroll area (alone or below other content) that builds its rows a
// batch at a time, while the end of what is built is less than a page below the view, so that a
// long list opens as quickly as a short one.
class LazyColumn final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LazyColumn)
public:
    static constexpr int batchSize = 30;

    using RowFactory = std::function<QWidget *(int index)>;
    // `scroller` shows the column and must outlive it.
    explicit LazyColumn(QScrollArea &scroller, QWidget *parent = nullptr);

    // Replaces the rows: the first batch at once, so that what a test or a user sees first is
    // there, and the others as the view comes near them.
    void setRows(int count, RowFactory makeRow);
    int builtRows() const { return m_built; }
    // The gap between two rows (none by default).
    void setSpacing(int spacing);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build(int until);
    void fill();

    QScrollArea &m_scroller;
    QVBoxLayout *m_column;
    RowFactory m_makeRow;
    int m_count = 0;
    int m_built = 0;
};
