#pragma once

#include <QMargins>
#include <QString>

#include <optional>
#include <type_traits>

class QWidget;

// The class of the window by its width: below 600 mobile, below 1024 tablet, below 1440 desktop,
// else large desktop.
enum class DeviceType {
    mobile,
    tablet,
    desktop,
    largeDesktop,
};

// "DeviceType.mobile", ...
QString toString(DeviceType type);

// Values that follow the window's device class. Each takes the width itself or a widget, whose
// window's logical width counts; callers ask again when the window is resized.
class ResponsiveUtils final
{
public:
    ResponsiveUtils() = delete;

    static double windowWidth(const QWidget *context);

    static DeviceType getDeviceType(double width);
    static DeviceType getDeviceType(const QWidget *context) { return getDeviceType(windowWidth(context)); }
    static bool isMobile(double width) { return width < 600; }
    static bool isMobile(const QWidget *context) { return isMobile(windowWidth(context)); }
    static bool isTablet(double width) { return width >= 600 && width < 1024; }
    static bool isTablet(const QWidget *context) { return isTablet(windowWidth(context)); }

    // The value of the width's class; a large desktop takes `largeDesktop` when given, else
    // `desktop`.
    template<typename T>
    static T responsiveValue(double width, T desktop, T mobile, T tablet,
        std::type_identity_t<std::optional<T>> largeDesktop = std::nullopt)
    {
        switch (getDeviceType(width)) {
        case DeviceType::mobile:
            return mobile;
        case DeviceType::tablet:
            return tablet;
        case DeviceType::largeDesktop:
            if (largeDesktop)
                return *largeDesktop;
            break;
        case DeviceType::desktop:
            break;
        }
        return desktop;
    }

    template<typename T>
    static T responsiveValue(const QWidget *context, T desktop, T mobile, T tablet,
        std::type_identity_t<std::optional<T>> largeDesktop = std::nullopt)
    {
        return responsiveValue(windowWidth(context), std::move(desktop), std::move(mobile), std::move(tablet),
            std::move(largeDesktop));
    }

    // The same padding on all four sides of a page.
    static QMargins getPagePadding(double width);
    static QMargins getPagePadding(const QWidget *context) { return getPagePadding(windowWidth(context)); }
    static int getGridColumns(double width);
    static int getGridColumns(const QWidget *context) { return getGridColumns(windowWidth(context)); }
    static int getGridSpacing(double width);
    static int getGridSpacing(const QWidget *context) { return getGridSpacing(windowWidth(context)); }
    // A grid cell's width divided by its height.
    static double getGridAspectRatio(double width);
    static double getGridAspectRatio(const QWidget *context)
    {
        return getGridAspectRatio(windowWidth(context));
    }
};
