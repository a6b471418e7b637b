#pragma once

#include "core/theme/app_theme.h"

// The default look: white surfaces on a pale page, blue accent.
class LightTheme final
{
public:
    // A complete theme, built anew at every call.
    static AppTheme theme();
};
