/*
 * Sorts a window width into a device class and picks layout values by that class, through
 * responsiveValue() with its arguments in the order desktop, mobile, tablet, large desktop.
 */
#include "core/widgets/responsive_utils.h"

#include <QWidget>

QString toString(DeviceType type)
{
    switch (type) {
    case DeviceType::mobile:
        return QStringLiteral("DeviceType.mobile");
    case DeviceType::tablet:
        return QStringLiteral("DeviceType.tablet");
    case DeviceType::desktop:
        return QStringLiteral("DeviceType.desktop");
    case DeviceType::largeDesktop:
        return QStringLiteral("DeviceType.largeDesktop");
    }
    return {};
}

double ResponsiveUtils::windowWidth(const QWidget *context)
{
    return context->window()->width();
}

DeviceType ResponsiveUtils::getDeviceType(double width)
{
    // The limits belong to the upper class: 600 is tablet, 1024 is desktop. isMobile() and
    // isTablet() repeat both numbers, so a new limit has to be set there too.
    if (width < 600)
        return DeviceType::mobile;
    if (width < 1024)
        return DeviceType::tablet;
    if (width >= 1440)
        return DeviceType::largeDesktop;
    return DeviceType::desktop;
}

QMargins ResponsiveUtils::getPagePadding(double width)
{
    // Without a fourth value, 1440 and wider takes the desktop's 32.
    const int padding = responsiveValue(width, 32, 16, 24);
    return { padding, padding, padding, padding };
}

int ResponsiveUtils::getGridColumns(double width)
{
    return responsiveValue(width, 3, 1, 2, 4);
}

int ResponsiveUtils::getGridSpacing(double width)
{
    return responsiveValue(width, 20, 12, 16);
}

double ResponsiveUtils::getGridAspectRatio(double width)
{
    return responsiveValue(width, 1.1, 2.5, 1.3, 1.25);
}
