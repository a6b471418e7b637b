#include "features/students/presentation/widgets/roster_columns.h"

#include <QHBoxLayout>
#include <QWidget>

#include <algorithm>

namespace {

// Where place() puts the fixed cells in a row's layout.
constexpr int firstFixedIndex = 2;

} // namespace

RosterColumns::Widths RosterColumns::widthsFor(int tableWidth)
{
    const Widths full;
    const Widths least { leastPhoneWidth, leastLastAttendanceWidth, leastStatusWidth, leastActionsWidth };
    const int spare = (full.phone - least.phone) + (full.lastAttendance - least.lastAttendance)
        + (full.status - least.status) + (full.actions - least.actions);
    const int shortfall = std::clamp(comfortableTableWidth - tableWidth, 0, spare);
    // Each column gives up its part of the shortfall in proportion to what it can give.
    const auto narrowed = [&](int wide, int narrow) { return wide - shortfall * (wide - narrow) / spare; };
    return { narrowed(full.phone, least.phone), narrowed(full.lastAttendance, least.lastAttendance),
        narrowed(full.status, least.status), narrowed(full.actions, least.actions) };
}

void RosterColumns::place(QHBoxLayout *row, QWidget *student, QWidget *stage, QWidget *phone,
    QWidget *lastAttendance, QWidget *status, QWidget *actions, const Widths &widths)
{
    row->setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    row->setSpacing(0);
    // The shares ignore what the cells would like, so every row splits the width alike.
    for (QWidget *shared : { student, stage })
        shared->setSizePolicy(QSizePolicy::Ignored, shared->sizePolicy().verticalPolicy());
    row->addWidget(student, 3);
    row->addWidget(stage, 2);
    for (QWidget *fixed : { phone, lastAttendance, status, actions })
        row->addWidget(fixed);
    resize(row, widths);
}

void RosterColumns::resize(QHBoxLayout *row, const Widths &widths)
{
    const int sizes[] = { widths.phone, widths.lastAttendance, widths.status, widths.actions };
    for (int i = 0; i < 4; ++i) {
        if (QWidget *cell = row->itemAt(firstFixedIndex + i)->widget())
            cell->setFixedWidth(sizes[i]);
    }
}
