#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

enum class FilterType {
    text,
    dropdown,
    dateRange,
    checkbox,
    slider,
};

// One choice of a dropdown or checkbox filter: the value stored, the label shown.
struct FilterOptionItem
{
    QString value;
    QString label;

    bool operator==(const FilterOptionItem &) const = default;
};

// One filter of a list screen; `key` names its entry in the filter values.
struct FilterOption
{
    QString key;
    QString label;
    FilterType type = FilterType::text;
    QList<FilterOptionItem> options; // dropdown and checkbox only

    bool operator==(const FilterOption &) const = default;
};

// A span of calendar dates; either end may be open.
struct DateRange
{
    std::optional<QDate> start;
    std::optional<QDate> end;

    bool operator==(const DateRange &) const = default;
};

// The value under a filter's key: a text (text, dropdown), a date range, the chosen values of a
// checkbox filter in the order chosen, or a slider's number from 0 to 100.
using FilterValue = std::variant<QString, DateRange, QStringList, double>;
using FilterValues = QMap<QString, FilterValue>;

namespace FilterValuesUtil {

// Present, not the empty text and not an empty list: a date range and any number count.
bool isActive(const FilterValue &value);
int activeCount(const FilterValues &values);

// A date as the filter fields show it: year/month/day without leading zeros (2024/3/5).
QString dateText(const QDate &date);

} // namespace FilterValuesUtil
