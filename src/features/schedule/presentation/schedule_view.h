#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "features/schedule/bloc/schedule_event.h"
#include "features/schedule/bloc/schedule_state.h"
#include "shared/widgets/snack_bar.h"

class CenterProvider;
class QScrollArea;
class QStackedLayout;
class ScheduleBloc;
struct NewSessionRequest;

// The week's timetable over its state holder: the header with the slot count, the week selector
// and the add button, the grade chips, the grid of days by hours and the subjects' legend. Slots
// are cancelled, restored and deleted from their details; their green notices follow the state
// holder's report that the change was stored, a failure shows only the red one.
class ScheduleView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScheduleView)
public:
    // The state holder and the centre context outlive the view.
    ScheduleView(ScheduleBloc &bloc, CenterProvider &center, QWidget *parent = nullptr);

    int weekOffset() const { return m_weekOffset; }
    std::optional<QString> selectedGrade() const { return m_selectedGrade; }

private:
    // The notice to show once the change just sent has been stored.
    struct PendingChange
    {
        QString notice;
        SnackBarKind kind;
        // The state holder has begun storing it.
        bool started = false;
    };

    void onState();
    void render(const ScheduleState &state);
    QWidget *buildPage(const ScheduleState &state);
    QWidget *_buildModernHeader(const ScheduleState &state);
    QWidget *_buildAddButton();
    QWidget *buildGradeChips(const QStringList &grades);
    QWidget *_buildModernScheduleGrid(const ScheduleState &state);
    QWidget *_buildSessionCell(const ScheduleSession &session);
    QWidget *_buildSubjectLegend(const ScheduleState &state);

    void refresh();
    void changeWeek(int by);
    void toggleGrade(const std::optional<QString> &grade);
    void _showSessionDetails(const ScheduleSession &session);
    void confirmStatusChange(const ScheduleSession &session);
    void _showAddSessionDialog(std::optional<int> dayIndex, std::optional<QString> startTime);
    void addRequested(NewSessionRequest request);
    void send(ScheduleEvent event, QString notice, SnackBarKind kind);

    ScheduleBloc &m_bloc;
    CenterProvider &m_center;
    std::optional<PendingChange> m_pending;
    int m_weekOffset = 0;
    std::optional<QString> m_selectedGrade;
    QStackedLayout *m_stack;
    QScrollArea *m_scroll;
    QWidget *m_loading;
};
