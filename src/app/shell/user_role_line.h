#pragma once

#include <QString>

class AppStrings;

// The user menu's role line: the name of the role the server resolved, in the language shown. An
// independent teacher's own roles ("center_admin", "teacher", none) read as such; a role this
// program does not know is shown as the server wrote it.
QString userRoleLine(const QString &role, const AppStrings &strings);
