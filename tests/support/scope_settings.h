#pragma once

#include "app/app_scope.h"
#include "core/providers/settings_provider.h"

// The root scope's appearance settings, for screen tests that change them as the user would.
inline SettingsProvider &settingsOf(AppScope &scope)
{
    return scope.settings();
}
