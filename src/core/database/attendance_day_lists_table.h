#pragma once

#include <QString>

#include "core/database/table.h"

// One day's attendance list of one centre: the JSON list of its records under the key it had in
// the preferences ("cache_attendance_2026-01-15_c1"). Kept beside the marks' rows, so a save
// writes both in one transaction and never rewrites the preferences file.
struct AttendanceDayLists
{
    static constexpr const char *sqlName = "attendance_day_lists";
    static constexpr Column<QString> key { .name = "key" };
    static constexpr Column<QString> entries { .name = "entries" };
};

struct AttendanceDayList
{
    QString key;
    QString entries;
};

class AttendanceDayListsTable final : public AttendanceDayLists,
                                      public Table<AttendanceDayListsTable, AttendanceDayList>
{
public:
    using Table::Table;

    static QStringList primaryKey() { return { QStringLiteral("key") }; }

    static constexpr auto bindings()
    {
        using R = AttendanceDayList;
        return std::tuple {
            bindColumn<AttendanceDayLists::key>(&R::key),
            bindColumn<AttendanceDayLists::entries>(&R::entries),
        };
    }
};
