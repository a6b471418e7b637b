#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/monitoring/log_entry.h"

// One step of a user's way through the program.
struct JourneyEvent
{
    QString step;
    bool success = true;
    std::optional<ErrorSource> errorSource; // for a failed step
};

// The user's journey through the program, as far as steps are recorded, and its summary.
class JourneyTracker final
{
public:
    JourneyTracker() = delete;

    static void track(JourneyEvent event);
    static void printJourneySummary();
    // The failed steps, in recording order.
    static QList<JourneyEvent> getFailedSteps();

    // Forgets every step (tests).
    static void reset();
};
