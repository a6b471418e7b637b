#include "features/schedule/presentation/schedule_screen.h"

#include <QVBoxLayout>

#include "core/providers/center_provider.h"
#include "features/schedule/bloc/schedule_bloc.h"
#include "features/schedule/presentation/schedule_view.h"
#include "shared/widgets/centre_gate.h"

ScheduleScreen::ScheduleScreen(Repositories repositories, CenterProvider &center, QWidget *parent)
    : QWidget(parent)
    , m_repositories(repositories)
    , m_center(center)
{
    setObjectName(QStringLiteral("scheduleScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new CentreGate(m_center, [this](const QString &) { return makePage(); }));
}

QWidget *ScheduleScreen::makePage()
{
    m_bloc = new ScheduleBloc(m_repositories.groups, m_repositories.rooms, m_repositories.schedule,
        m_repositories.subjects, m_repositories.teachers, this);
    m_view = new ScheduleView(*m_bloc, m_center);
    // Sent once the screen has been placed in its window, so that a load failing at once
    // still has a window for its notice.
    QMetaObject::invokeMethod(
        m_bloc, [bloc = m_bloc] { bloc->add(LoadSchedule { false }); }, Qt::QueuedConnection);
    return m_view;
}
