#pragma once

#include <QWidget>

#include "features/groups/bloc/group_details_bloc.h"
#include "shared/models/group_models.h"

class AppButton;
class QLabel;
class QToolButton;
class QVBoxLayout;

// The group page's second tab: the attendance card (start a smart session, or mark by hand) and
// the group's weekly slots, each with edit and delete buttons. Slots can be changed only while
// the page holds the backend's slots and no change is being saved.
class GroupScheduleTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroupScheduleTab)
public:
    explicit GroupScheduleTab(QWidget *parent = nullptr);

    // `slotsReadable`: the slots shown are the backend's, so a change keeps the others.
    void render(const Group &group, bool slotsReadable, bool isSaving);

    static QString notLoadedNotice() { return GroupDetailsBloc::slotsNotLoadedNotice(); }

signals:
    void smartAttendanceRequested();
    void manualAttendanceRequested();
    void addRequested();
    void editRequested(int position);
    void deleteRequested(int position);

private:
    QWidget *attendanceCard();
    QWidget *_buildSessionItem(const ScheduleSession &slot, int position, bool editable);
    QWidget *_buildScheduleRow(const QString &label, const QString &value, const QString &name);
    void clearSlots();

    QToolButton *m_add = nullptr;
    QLabel *m_notice = nullptr;
    QVBoxLayout *m_slots = nullptr;
};
