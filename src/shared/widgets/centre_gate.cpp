/*
 * Switches a stacked layout between a notice and one page as the centre provider reports changes.
 * The follow method runs once from the constructor and again on each changed signal; it makes
 * either view when first needed and afterwards just brings it to the front. The stacked layout
 * gives both views the gate as parent, so they are deleted with it.
 */
#include "shared/widgets/centre_gate.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/providers/center_provider.h"
#include "core/theme/app_icons.h"
#include "core/theme/tone_colors.h"

CentreGate::CentreGate(CenterProvider &center, PageFactory makePage, QWidget *parent, QString notice)
    : QWidget(parent)
    , m_center(center)
    , m_makePage(std::move(makePage))
    , m_notice(std::move(notice))
    , m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("centreGate"));
    connect(&m_center, &CenterProvider::changed, this, &CentreGate::follow);
    follow();
}

void CentreGate::follow()
{
    // A missing id and an empty one count the same: no centre.
    const QString centerId = m_center.centerId().value_or(QString());
    if (!centerId.isEmpty()) {
        // Losing the centre hides the page behind the notice without deleting it, so it comes back
        // with its state.
        if (!m_page) {
            m_page = m_makePage(centerId);
            m_stack->addWidget(m_page);
        }
        m_stack->setCurrentWidget(m_page);
        return;
    }
    if (!m_noCentre) {
        m_noCentre = noCentreView();
        m_stack->addWidget(m_noCentre);
    }
    m_stack->setCurrentWidget(m_noCentre);
}

QWidget *CentreGate::noCentreView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("noCentreView"));
    auto *column = new QVBoxLayout(view);
    column->addStretch(1);
    auto *icon = new QLabel;
    icon->setPixmap(
        AppIcons::pixmap(AppIcon::school, 64, ToneColors::of(Tone::grey).strong, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *text = new QLabel(m_notice);
    text->setObjectName(QStringLiteral("noCentreText"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addStretch(1);
    return view;
}
