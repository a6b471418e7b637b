#include "features/subjects/presentation/subjects_screen.h"

#include <QVBoxLayout>

#include "core/providers/center_provider.h"
#include "features/subjects/bloc/subjects_bloc.h"
#include "features/subjects/presentation/subjects_view.h"
#include "shared/widgets/centre_gate.h"

SubjectsScreen::SubjectsScreen(
    SubjectsRepository &repository, SettingsRepository &prices, CenterProvider &center, QWidget *parent)
    : QWidget(parent)
    , m_repository(repository)
    , m_prices(prices)
    , m_center(center)
{
    setObjectName(QStringLiteral("subjectsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new CentreGate(m_center, [this](const QString &) { return makePage(); }));
}

QWidget *SubjectsScreen::makePage()
{
    m_bloc = new SubjectsBloc(m_repository, m_prices, this);
    m_view = new SubjectsView(*m_bloc, m_center);
    // Sent once the screen has been placed in its window, so that a load failing at once
    // still has a window for its notice.
    QMetaObject::invokeMethod(
        m_bloc, [bloc = m_bloc] { bloc->add(LoadSubjects {}); }, Qt::QueuedConnection);
    return m_view;
}
