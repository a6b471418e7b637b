/*
 * Maps a student's status to its colour and text, and renders the named line icons in a given
 * colour. icon() builds on iconPixmap(), which loads the SVG from the resources by name.
 */
#include "features/students/presentation/widgets/roster_style.h"

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"

QColor RosterStyle::statusColor(StudentStatus status)
{
    switch (status) {
    case StudentStatus::active:
        return green;
    case StudentStatus::suspended:
        return amber;
    case StudentStatus::overdue:
        return red;
    // Inactive leaves the switch for the grey below. With no default case, compilers can warn when
    // a new status is not handled.
    case StudentStatus::inactive:
        break;
    }
    return grey;
}

QString RosterStyle::statusText(StudentStatus status)
{
    const AppStrings strings = AppStrings::of();
    switch (status) {
    case StudentStatus::active:
        return strings.active();
    case StudentStatus::suspended:
        return strings.suspended();
    case StudentStatus::overdue:
        return strings.overdue();
    case StudentStatus::inactive:
        break;
    }
    return strings.inactive();
}

QPixmap RosterStyle::iconPixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio)
{
    return AppIcons::tinted(
        QIcon(QStringLiteral(":/icons/students/%1.svg").arg(name)), size, color, devicePixelRatio);
}

QIcon RosterStyle::icon(const QString &name, const QColor &color)
{
    QIcon icon;
    // Several sizes are rendered ahead so that QIcon has one at or near the size asked for.
    for (const int size : { 16, 18, 20, 24, 32 })
        icon.addPixmap(iconPixmap(name, size, color));
    return icon;
}

QColor RosterStyle::tint(QColor color, qreal opacity)
{
    color.setAlphaF(opacity);
    return color;
}
