#pragma once

#include <QDateTime>
#include <QWidget>

#include <optional>

#include "features/attendance/bloc/attendance_bloc.h"
#include "features/attendance/bloc/attendance_state.h"

class CenterProvider;
class MarkingPanel;
class MarkingStatsBar;
class QLabel;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;
class AppButton;

// Taking attendance by hand: a day, one of that weekday's timetable sessions, a mark for every
// student of it, saved in one step (students left waiting are saved absent). Opened for a group,
// the group's sessions of today come first and the bar starts with a back control.
class TakeAttendanceScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TakeAttendanceScreen)
public:
    using Repositories = AttendanceBloc::Repositories;

    // The repositories and the centre context are the root's and outlive the screen.
    TakeAttendanceScreen(Repositories repositories, CenterProvider &center, std::optional<QString> groupId,
        QWidget *parent = nullptr);
    ~TakeAttendanceScreen() override;

    AttendanceBloc &bloc() const { return *m_bloc; }

private:
    void buildUi();
    QWidget *buildTopBar();
    QWidget *buildDateBar();
    QWidget *buildSaveBar();
    void onState();
    void render(const AttendanceState &state);
    void renderSessions(const AttendanceState &state);
    void giveFeedback(const AttendanceState &state);
    void moveDay(int days);
    void pickDate();

    std::optional<QString> m_groupId;
    CenterProvider &m_center;
    AttendanceBloc *m_bloc;
    AttendanceStep m_lastStep = AttendanceStep::selectingContext;
    std::optional<QString> m_lastError;
    quint64 m_lastBulkMark = 0;

    QToolButton *m_dateButton = nullptr;
    QLabel *m_todayTag = nullptr;
    MarkingStatsBar *m_stats = nullptr;
    QStackedLayout *m_main = nullptr;
    QWidget *m_spinnerPage = nullptr;
    QWidget *m_noSessionsPage = nullptr;
    QWidget *m_sessionsPage = nullptr;
    QVBoxLayout *m_sessionsList = nullptr;
    QWidget *m_blankPage = nullptr;
    QWidget *m_noStudentsPage = nullptr;
    MarkingPanel *m_marking = nullptr;
    QWidget *m_saveBar = nullptr;
};
