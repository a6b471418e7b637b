#pragma once

#include <QString>

#include <optional>

// The four setup steps of a new centre; a step is done only when the summary says true.
struct CenterSetupChecklist
{
    bool hasCourses = false;
    bool hasGroups = false;
    bool hasStudents = false;
    bool hasInvoices = false;

    bool operator==(const CenterSetupChecklist &) const = default;
};

// The centre's health as the dashboard summary gives it: the backend's score (normally 0 to 100),
// its message and, for a centre still being set up, its status and checklist.
struct CenterPulse
{
    int score = 0;
    QString message;
    QString status = QStringLiteral("healthy");
    bool isNewCenter = false;
    // None when the summary has no checklist.
    std::optional<CenterSetupChecklist> checklist;

    bool operator==(const CenterPulse &) const = default;
};
