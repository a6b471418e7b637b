#pragma once

#include <QColor>
#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

#include "features/schedule/bloc/schedule_state.h"

class QComboBox;
class QLabel;
class QPushButton;

// What the add-session dialog asks the timetable to store: a slot, with a new group when `group`
// is set. `warning` is the grade clash the slot was added despite.
struct NewSessionRequest
{
    ScheduleSession session;
    std::optional<Group> group;
    std::optional<QString> warning;
};

// Adds one weekly slot, alone, into an existing group or with a new group. The lists it offers are
// those of the state it was opened with; the clash check reads the slots current when Add is
// pressed. It only asks: the answer goes to `submit` as the dialog closes, and nothing is stored
// here.
class AddSessionDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddSessionDialog)
public:
    struct Opening
    {
        ScheduleState state;
        // The grade the timetable shows.
        std::optional<QString> grade;
        // The empty cell it was opened from.
        std::optional<int> dayIndex;
        std::optional<QString> startTime;
        bool independentTeacher = true;
    };
    using CurrentSessions = std::function<QList<ScheduleSession>()>;
    using Submit = std::function<void(NewSessionRequest)>;

    static const QString newGroupValue;
    // Hours offered for a slot.
    static const QList<double> &durations();

    AddSessionDialog(
        Opening opening, CurrentSessions currentSessions, Submit submit, QWidget *parent = nullptr);

    // The end of a slot from its start ("HH:MM") and length in hours: "24:00" when it ends at
    // midnight, none when it would run past it.
    static std::optional<QString> _getEndTime(const QString &start, double hours);

    QColor accent() const;

private:
    void buildUi();
    QWidget *buildHead();
    QWidget *field(const QString &label, QWidget *input, const QString &name);
    void pickTime();
    void onAddClicked();

    // The lists offered for the current choices, and the dialog drawn again from them.
    QList<Teacher> offeredTeachers() const;
    QList<Subject> offeredSubjects() const;
    QList<Group> offeredGroups() const;
    void redraw();
    const Teacher *chosenTeacher() const;
    const Subject *chosenSubject() const;
    const Room *chosenRoom() const;
    const Group *chosenGroup() const;

    const Opening m_opening;
    CurrentSessions m_currentSessions;
    Submit m_submit;

    std::optional<QString> m_subjectId;
    std::optional<QString> m_teacherId;
    std::optional<QString> m_roomId;
    std::optional<QString> m_groupId;
    bool m_newGroup = false;
    QString m_newGroupName;
    int m_day = 0;
    QString m_startTime;
    double m_duration = 2.0;
    std::optional<QString> m_grade;

    QWidget *m_head = nullptr;
    QLabel *m_subtitle = nullptr;
    QComboBox *m_dayField = nullptr;
    QPushButton *m_timeField = nullptr;
    QComboBox *m_gradeField = nullptr;
    QComboBox *m_subjectField = nullptr;
    QComboBox *m_teacherField = nullptr;
    QLabel *m_teacherFilterNote = nullptr;
    QComboBox *m_groupField = nullptr;
    QComboBox *m_roomField = nullptr;
    QComboBox *m_durationField = nullptr;
};
