/*
 * Styles a push button once, in its constructor, from the single colour it is given; nothing here
 * follows the theme.
 */
#include "features/reports/presentation/quick_action_button.h"

#include <QGraphicsDropShadowEffect>

#include "core/theme/app_icons.h"

QuickActionButton::QuickActionButton(
    const QString &label, const QIcon &icon, const QColor &color, QWidget *parent)
    : QPushButton(label, parent)
    , m_color(color)
{
    setIcon(QIcon(AppIcons::tinted(icon, 18, Qt::white, devicePixelRatioF())));
    setIconSize(QSize(18, 18));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(44);
    // darker(110) divides the colour's brightness by 1.1, so the hover shade is derived from
    // whichever fill was passed.
    setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                       " padding: 10px 16px; font-weight: 600; }"
                       " QPushButton:hover { background: %2; }")
            .arg(color.name(), color.darker(110).name()));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 50));
    // The button takes ownership of the effect, and a widget holds one graphics effect at a time:
    // setting another deletes this shadow.
    setGraphicsEffect(shadow);
}
