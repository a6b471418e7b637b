/*
 * Builds the roster page on demand: a CentreGate fills the screen and calls makePage(), which
 * creates the state holder, then the view bound to it, then queues the first load. Destruction
 * runs the other way round, since the view keeps a reference to the holder.
 */
#include "features/students/presentation/students_screen.h"

#include <QVBoxLayout>

#include "core/providers/center_provider.h"
#include "core/providers/role_access.h"
#include "features/students/bloc/students_bloc.h"
#include "features/students/presentation/students_view.h"
#include "platform/async.h"
#include "shared/widgets/centre_gate.h"

StudentsScreen::StudentsScreen(StudentsRepository &repository, CenterProvider &center, QWidget *parent)
    : QWidget(parent)
    , m_repository(repository)
    , m_center(center)
{
    setObjectName(QStringLiteral("studentsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new CentreGate(m_center, [this](const QString &) { return makePage(); }));
}

StudentsScreen::~StudentsScreen()
{
    // The view listens to the state holder: it goes first.
    delete m_view;
    // Still null when the gate never asked for the page.
    if (m_bloc)
        m_bloc->close();
}

QWidget *StudentsScreen::makePage()
{
    CenterProvider *center = &m_center;
    m_bloc
        = std::make_unique<StudentsBloc>(m_repository, [center] { Async::start(center->refreshCounts()); });
    const QString role = m_center.role();
    m_view = new StudentsView(*m_bloc,
        RosterOffers { .add = RoleAccess::mayOpen(role, QStringLiteral("/students/add")),
            .edit = RoleAccess::holds(role, QStringLiteral("students.edit")),
            .remove = RoleAccess::holds(role, QStringLiteral("students.delete")) });
    // Queued after the view has connected its slots, so the view hears the states this load
    // brings.
    m_bloc->add(LoadStudents {});
    return m_view;
}
