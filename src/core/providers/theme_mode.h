#pragma once

// Light or dark: chosen in the settings, applied by the theme manager.
enum class ThemeMode {
    light,
    dark,
};
