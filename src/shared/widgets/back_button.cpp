#include "shared/widgets/back_button.h"

#include <QEvent>

#include "core/l10n/app_strings.h"
#include "core/routing/app_router.h"
#include "core/theme/app_icons.h"

BackButton::BackButton(QWidget *page, const QColor &color, const QString &toolTip, QWidget *parent)
    : QToolButton(parent)
    , m_color(color)
{
    setObjectName(QStringLiteral("backButton"));
    setAutoRaise(true);
    if (!toolTip.isEmpty())
        setToolTip(toolTip);
    // An arrow alone: a reader says where it goes.
    setAccessibleName(AppStrings::of().pick(u"رجوع", u"Back"));
    // Until it is placed the button has the program's direction; placing it gives it its
    // parent's, which turns the arrow when they differ.
    drawArrow();
    connect(this, &QToolButton::clicked, page, [page] {
        if (AppRouter *router = AppRouter::of(page))
            router->pop();
    });
}

void BackButton::setColor(const QColor &color)
{
    m_color = color;
    drawArrow();
}

bool BackButton::event(QEvent *event)
{
    const bool followsPalette = !m_color.isValid() && event->type() == QEvent::PaletteChange;
    if (event->type() == QEvent::LayoutDirectionChange || followsPalette)
        drawArrow();
    return QToolButton::event(event);
}

void BackButton::drawArrow()
{
    const QColor color = m_color.isValid() ? m_color : palette().color(QPalette::WindowText);
    setIcon(AppIcons::icon(
        layoutDirection() == Qt::RightToLeft ? AppIcon::arrowForward : AppIcon::arrowBack, color));
}
