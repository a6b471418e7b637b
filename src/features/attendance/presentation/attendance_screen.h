#pragma once

#include <QWidget>

#include "features/attendance/bloc/attendance_bloc.h"

class CenterProvider;

// The route's attendance log: without a centre in the centre context only the notice that the
// account's data was not found (and no state holder); once a centre is known, the log of today.
class AttendanceScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttendanceScreen)
public:
    using Repositories = AttendanceBloc::Repositories;

    // The repositories and the centre context are the root's and outlive the screen.
    AttendanceScreen(Repositories repositories, CenterProvider &center, QWidget *parent = nullptr);

    // None until a centre was known.
    AttendanceBloc *bloc() const { return m_bloc; }

private:
    QWidget *makePage();

    Repositories m_repositories;
    AttendanceBloc *m_bloc = nullptr;
};
