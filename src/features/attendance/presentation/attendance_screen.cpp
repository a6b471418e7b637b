/*
 * Puts the attendance log behind a centre gate. The constructor hands the gate a callback, and
 * makePage runs when the gate calls it, building the bloc as the screen's child and the view on
 * top of it.
 */
#include "features/attendance/presentation/attendance_screen.h"

#include <QVBoxLayout>

#include "features/attendance/bloc/attendance_bloc.h"
#include "features/attendance/presentation/attendance_log_view.h"
#include "shared/widgets/centre_gate.h"

AttendanceScreen::AttendanceScreen(Repositories repositories, CenterProvider &center, QWidget *parent)
    : QWidget(parent)
    , m_repositories(repositories)
{
    setObjectName(QStringLiteral("attendanceScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new CentreGate(center, [this](const QString &) { return makePage(); }));
}

QWidget *AttendanceScreen::makePage()
{
    m_bloc = new AttendanceBloc(m_repositories.attendance, m_repositories.groups, m_repositories.schedule,
        m_repositories.students, this);
    auto *view = new AttendanceLogView(*m_bloc);
    // The load is queued last, when the view already exists.
    m_bloc->add(LoadAttendance {});
    return view;
}
