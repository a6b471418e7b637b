#pragma once

#include <QString>

// Qt's own texts (the file dialog's buttons and columns, the standard context menus) in the
// language the program is shown in, from the translations installed with Qt.
namespace QtTranslations {

// Installs Qt's translation for the language code ("ar", "en"), replacing the one installed before.
// Answers whether one was found; English needs none, and a missing file leaves Qt's English texts.
bool use(const QString &languageCode);

// The language of the translation now installed, empty when none is.
QString current();

} // namespace QtTranslations
