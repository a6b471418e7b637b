#pragma once

#include <QList>
#include <QString>
#include <QTime>

#include <map>
#include <optional>

#include "shared/models/models.h"

// One day's own timing and room when each chosen day is timed separately.
struct DaySettings
{
    QTime startTime;
    double durationMinutes = 90;
    std::optional<QString> roomId;
    std::optional<QString> roomName;
};

// Where and when one day of a batch goes.
struct DayPlan
{
    QTime startTime;
    double durationMinutes = 90;
    QString roomId;
    QString roomName;
};

// What the batch builder holds between batches: the chosen days in the order they were chosen,
// one timing for all of them or a timing and room per day, and the room for all of them.
class SlotBatchSettings final
{
public:
    static const QString noRoomName;
    static const QString independentRoomName;

    QList<int> selectedDays { 0, 3 };
    QTime startTime { 16, 0 };
    double durationMinutes = 90;
    std::optional<QString> selectedRoomId;
    QString selectedRoomName;
    bool usePerDayConfig = false;

    // The day's settings, made on first use from the uniform values of that moment and kept from
    // then on, so later changes of the uniform values do not reach it.
    DaySettings &perDay(int day);
    // Adds the day at the end of the order, or takes it out.
    void toggleDay(int day);

    // The timing and room of `day` in the coming batch; an independent teacher has no rooms.
    DayPlan planFor(int day, const QList<Room> &rooms, bool independent);

private:
    std::map<int, DaySettings> m_perDay;
};
