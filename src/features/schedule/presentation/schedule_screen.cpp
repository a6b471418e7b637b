#include "features/schedule/presentation/schedule_screen.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/providers/center_provider.h"
#include "core/theme/app_icons.h"
#include "core/theme/tone_colors.h"
#include "features/schedule/bloc/schedule_bloc.h"
#include "features/schedule/presentation/schedule_view.h"

ScheduleScreen::ScheduleScreen(Repositories repositories, CenterProvider &center, QWidget *parent)
    : QWidget(parent)
    , m_repositories(repositories)
    , m_center(center)
    , m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("scheduleScreen"));
    connect(&m_center, &CenterProvider::changed, this, &ScheduleScreen::follow);
    follow();
}

void ScheduleScreen::follow()
{
    const std::optional<QString> centerId = m_center.centerId();
    const bool known = centerId && !centerId->isEmpty();
    if (known && !m_bloc) {
        m_bloc = new ScheduleBloc(m_repositories.groups, m_repositories.rooms, m_repositories.schedule,
                                  m_repositories.subjects, m_repositories.teachers, this);
        m_view = new ScheduleView(*m_bloc, m_center);
        m_stack->addWidget(m_view);
        // Sent once the screen has been placed in its window, so that a load failing at once
        // still has a window for its notice.
        QMetaObject::invokeMethod(
            m_bloc, [bloc = m_bloc] { bloc->add(LoadSchedule{false}); }, Qt::QueuedConnection);
    }
    if (known) {
        m_stack->setCurrentWidget(m_view);
        return;
    }
    if (!m_noCentre) {
        m_noCentre = noCentreView();
        m_stack->addWidget(m_noCentre);
    }
    m_stack->setCurrentWidget(m_noCentre);
}

QWidget *ScheduleScreen::noCentreView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("noCentreView"));
    auto *column = new QVBoxLayout(view);
    column->addStretch(1);
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(AppIcon::school, 64, ToneColors::of(Tone::grey).strong, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *text = new QLabel(QStringLiteral("لم يتم العثور على بيانات الحساب"));
    text->setObjectName(QStringLiteral("noCentreText"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addStretch(1);
    return view;
}
