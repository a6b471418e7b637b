#include "core/l10n/clock_text.h"

#include <QLocale>

#include "core/l10n/app_strings.h"

QString ClockText::of(const QDateTime &at, const QString &pattern)
{
    const QDateTime local = at.toLocalTime();
    // The English locale keeps the digits Latin; only the marker is the language's own.
    const QString text
        = QLocale(QLocale::English, QLocale::UnitedStates).toString(local, pattern + QStringLiteral(" AP"));
    if (!AppStrings::of().isArabic())
        return text;
    return text.chopped(2) + (local.time().hour() < 12 ? QStringLiteral("ص") : QStringLiteral("م"));
}
