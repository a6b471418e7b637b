#include "features/students/presentation/students_screen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/providers/center_provider.h"
#include "core/theme/app_typography.h"
#include "features/students/bloc/students_bloc.h"
#include "features/students/presentation/students_view.h"
#include "platform/async.h"

StudentsScreen::StudentsScreen(StudentsRepository &repository, CenterProvider &center, QWidget *parent)
    : QWidget(parent)
    , m_repository(repository)
    , m_center(center)
    , m_noCenter(new QLabel(QStringLiteral("لم يتم العثور على بيانات الحساب")))
{
    setObjectName(QStringLiteral("studentsScreen"));
    m_noCenter->setObjectName(QStringLiteral("noCenterText"));
    m_noCenter->setAlignment(Qt::AlignCenter);
    m_noCenter->setFont(AppTypography::bodyLargeStyle().font());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_noCenter);
    connect(&m_center, &CenterProvider::changed, this, &StudentsScreen::render);
    render();
}

StudentsScreen::~StudentsScreen()
{
    // The view listens to the state holder: it goes first.
    delete m_view;
    if (m_bloc)
        m_bloc->close();
}

void StudentsScreen::render()
{
    const bool hasCenter = !m_center.centerId().value_or(QString()).isEmpty();
    if (hasCenter && !m_bloc) {
        CenterProvider *center = &m_center;
        m_bloc = std::make_unique<StudentsBloc>(m_repository, [center] { Async::start(center->refreshCounts()); });
        m_view = new StudentsView(*m_bloc, m_repository);
        layout()->addWidget(m_view);
        m_bloc->add(LoadStudents{});
    }
    m_noCenter->setVisible(!hasCenter);
    if (m_view)
        m_view->setVisible(hasCenter);
}
