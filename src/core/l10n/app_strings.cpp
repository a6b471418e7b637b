/*
 * Holds the program's one current locale and builds text tables from it. of() copies that locale
 * into each new table, so setCurrentLocale() reaches tables made afterwards and not those already
 * held.
 */
#include "core/l10n/app_strings.h"

namespace {

QLocale &current()
{
    // Created on the first call, as Arabic; returning a reference lets setCurrentLocale() assign
    // to it.
    static QLocale locale(QLocale::Arabic);
    return locale;
}

} // namespace

AppStrings::AppStrings(QLocale locale)
    : m_locale(std::move(locale))
    , m_isArabic(m_locale.language() == QLocale::Arabic)
{
}

AppStrings AppStrings::of()
{
    return AppStrings(current());
}

QLocale AppStrings::currentLocale()
{
    return current();
}

void AppStrings::setCurrentLocale(const QLocale &locale)
{
    current() = locale;
}

QStringList AppStrings::daysList() const
{
    if (m_isArabic)
        return { QStringLiteral("السبت"), QStringLiteral("الأحد"), QStringLiteral("الإثنين"),
            QStringLiteral("الثلاثاء"), QStringLiteral("الأربعاء"), QStringLiteral("الخميس"),
            QStringLiteral("الجمعة") };
    return { QStringLiteral("Saturday"), QStringLiteral("Sunday"), QStringLiteral("Monday"),
        QStringLiteral("Tuesday"), QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
        QStringLiteral("Friday") };
}

bool AppStringsDelegate::isSupported(const QLocale &locale)
{
    return locale.language() == QLocale::Arabic || locale.language() == QLocale::English;
}

// Does not ask isSupported(): a French locale yields the English texts.
AppStrings AppStringsDelegate::load(const QLocale &locale)
{
    return AppStrings(locale);
}
