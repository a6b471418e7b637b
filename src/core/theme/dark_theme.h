#pragma once

#include "core/theme/app_theme.h"

// The dark look: slate surfaces on a near-black page, a lighter blue accent.
class DarkTheme final
{
public:
    // A complete theme, built anew at every call.
    static AppTheme theme();
};
