/*
 * Keeps at most one Qt translator installed for the process and swaps it when the language
 * changes. The translator and its code sit together in one function-local static, which use()
 * writes and current() reads.
 */
#include "core/l10n/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

struct Installed
{
    std::unique_ptr<QTranslator> translator;
    QString languageCode;
};

Installed &installed()
{
    static Installed held;
    return held;
}

} // namespace

bool QtTranslations::use(const QString &languageCode)
{
    Installed &held = installed();
    if (held.languageCode == languageCode && held.translator)
        return true;
    // The old translator goes before the new file is tried, so a failed load leaves Qt's English
    // texts and an empty current(), not the previous language.
    if (held.translator) {
        QCoreApplication::removeTranslator(held.translator.get());
        held.translator.reset();
        held.languageCode.clear();
    }
    if (languageCode.isEmpty() || languageCode == QLatin1String("en"))
        return false;
    auto translator = std::make_unique<QTranslator>();
    // qtbase_<code>.qm holds the widgets' texts; the file dialog's are among them.
    if (!translator->load(
            QStringLiteral("qtbase_") + languageCode, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    held.translator = std::move(translator);
    held.languageCode = languageCode;
    return true;
}

QString QtTranslations::current()
{
    return installed().languageCode;
}
