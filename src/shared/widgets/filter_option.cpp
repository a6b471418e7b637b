/*
 * Tells which filter values count as set, counts them, and formats dates for display.
 */
#include "shared/widgets/filter_option.h"

bool FilterValuesUtil::isActive(const FilterValue &value)
{
    if (const auto *text = std::get_if<QString>(&value))
        return !text->isEmpty();
    if (const auto *list = std::get_if<QStringList>(&value))
        return !list->isEmpty();
    // A DateRange with both ends open and a slider's 0 count too: { "", ["a"], 0.0 } gives an
    // activeCount() of 2.
    return true;
}

int FilterValuesUtil::activeCount(const FilterValues &values)
{
    int count = 0;
    for (const FilterValue &value : values)
        count += isActive(value) ? 1 : 0;
    return count;
}

QString FilterValuesUtil::dateText(const QDate &date)
{
    return QStringLiteral("%1/%2/%3").arg(date.year()).arg(date.month()).arg(date.day());
}
