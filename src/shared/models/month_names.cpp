/*
 * Turns a month number into a display name, from a fixed Arabic table or from Qt's English locale,
 * choosing by the interface's language at each call.
 */
#include "shared/models/month_names.h"

#include <QLocale>

#include "core/l10n/app_strings.h"

namespace MonthNames {

const QStringList &arabicNames()
{
    static const QStringList names {
        QStringLiteral("يناير"),
        QStringLiteral("فبراير"),
        QStringLiteral("مارس"),
        QStringLiteral("أبريل"),
        QStringLiteral("مايو"),
        QStringLiteral("يونيو"),
        QStringLiteral("يوليو"),
        QStringLiteral("أغسطس"),
        QStringLiteral("سبتمبر"),
        QStringLiteral("أكتوبر"),
        QStringLiteral("نوفمبر"),
        QStringLiteral("ديسمبر"),
    };
    return names;
}

QString arabicName(int month)
{
    // The table counts from 0, so month 3 reads index 2. The range test must come first, since
    // at() requires an index inside the list.
    return month >= 1 && month <= 12 ? arabicNames().at(month - 1) : QString();
}

QString localName(int month)
{
    if (month < 1 || month > 12)
        return {};
    return AppStrings::of().isArabic() ? arabicName(month) : QLocale(QLocale::English).monthName(month);
}

} // namespace MonthNames
