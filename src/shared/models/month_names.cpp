#include "shared/models/month_names.h"

namespace MonthNames {

const QStringList &arabicNames()
{
    static const QStringList names{
        QStringLiteral("يناير"),  QStringLiteral("فبراير"), QStringLiteral("مارس"),   QStringLiteral("أبريل"),
        QStringLiteral("مايو"),   QStringLiteral("يونيو"),  QStringLiteral("يوليو"),  QStringLiteral("أغسطس"),
        QStringLiteral("سبتمبر"), QStringLiteral("أكتوبر"), QStringLiteral("نوفمبر"), QStringLiteral("ديسمبر"),
    };
    return names;
}

QString arabicName(int month)
{
    return month >= 1 && month <= 12 ? arabicNames().at(month - 1) : QString();
}

} // namespace MonthNames
