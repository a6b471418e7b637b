#include "features/students/presentation/widgets/roster_columns.h"

#include <QHBoxLayout>
#include <QWidget>

void RosterColumns::place(QHBoxLayout *row, QWidget *student, QWidget *stage, QWidget *phone,
                          QWidget *lastAttendance, QWidget *status, QWidget *actions)
{
    row->setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    row->setSpacing(0);
    // The shares ignore what the cells would like, so every row splits the width alike.
    for (QWidget *shared : {student, stage})
        shared->setSizePolicy(QSizePolicy::Ignored, shared->sizePolicy().verticalPolicy());
    row->addWidget(student, 3);
    row->addWidget(stage, 2);
    const struct
    {
        QWidget *cell;
        int width;
    } fixed[] = {{phone, phoneWidth}, {lastAttendance, lastAttendanceWidth}, {status, statusWidth}, {actions, actionsWidth}};
    for (const auto &column : fixed) {
        column.cell->setFixedWidth(column.width);
        row->addWidget(column.cell);
    }
}
