#pragma once

#include <QWidget>

#include "shared/models/models.h"

// One expense of the log: its title, the amount cut to whole pounds, the category pill, the
// method and the date (day/month/year without leading zeros).
class ExpenseRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpenseRow)
public:
    // Widths of the fixed columns; the title takes the rest. The log's header row uses them too.
    static constexpr int amountWidth = 100;
    static constexpr int categoryWidth = 150;
    static constexpr int methodWidth = 120;
    static constexpr int dateWidth = 100;

    explicit ExpenseRow(const Expense &expense, QWidget *parent = nullptr);
};
