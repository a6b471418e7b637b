#pragma once

#include <QDialog>

#include "shared/models/schedule_models.h"

// The details of one slot: what, when, who and where, with its delete button and, depending on its
// status, cancel or restore. Each button closes the dialog first; the timetable acts on the signal.
class SessionDetailsDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SessionDetailsDialog)
public:
    explicit SessionDetailsDialog(const ScheduleSession &session, QWidget *parent = nullptr);

signals:
    void deleteRequested();
    // Cancel for a slot that is not cancelled, restore for one that is.
    void statusChangeRequested();

private:
    QWidget *tile(const QString &caption, const QString &value, const QString &name, const QColor &colour);
};
