#pragma once

#include <QColor>
#include <QString>

#include "core/theme/app_icons.h"
#include "shared/models/models.h"

// How the attendance log shows a status: its colour, icon and name in the chosen language.
struct AttendanceStatusLook
{
    QColor color;
    AppIcon icon;
    QString text;

    static AttendanceStatusLook of(AttendanceStatus status);
};
