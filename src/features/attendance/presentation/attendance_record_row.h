#pragma once

#include <QFrame>

#include "shared/models/models.h"

// One saved record of the attendance log: the student's avatar and name, the check-in time when
// there is one, a status pill and a menu to change the status or delete the record. It only asks;
// the log acts on its signals.
class AttendanceRecordRow final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttendanceRecordRow)
public:
    explicit AttendanceRecordRow(const AttendanceRecord &record, QWidget *parent = nullptr);

signals:
    void statusChosen(const QString &recordId, AttendanceStatus status);
    void deleteRequested(const AttendanceRecord &record);

private:
    void showMenu(QWidget *anchor);
    void _showEditDialog();

    AttendanceRecord m_record;
};
