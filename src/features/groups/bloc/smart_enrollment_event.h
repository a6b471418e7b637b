#pragma once

#include <QString>

#include <variant>

// The dialog opened: the first load, with every student for an independent teacher.
struct StartSmartEnrollment
{
    bool isIndependentTeacher = false;
};

// The search text changed: it narrows the loaded candidates at once, nothing is read.
struct SearchCandidates
{
    QString text;
};

// A candidate's card was tapped.
struct ToggleCandidate
{
    QString studentId;
};

// "تحديد الكل": every shown candidate without a conflict.
struct SelectAllCandidates
{
};

struct ClearCandidateSelection
{
};

// Widens the candidates to every student of the centre, or narrows them back to the subject's; the
// selection is emptied and the candidates read again.
struct ToggleAllCandidates
{
};

// Enrols the chosen students in the order they were chosen.
struct EnrollSelectedCandidates
{
};

using SmartEnrollmentEvent = std::variant<StartSmartEnrollment, SearchCandidates, ToggleCandidate,
    SelectAllCandidates, ClearCandidateSelection, ToggleAllCandidates, EnrollSelectedCandidates>;

// What a message of the smart enrolment dialog tells.
enum class SmartEnrollmentNotice {
    loadFailed,
    enrollFailed,
    allEnrolled,
    partlyEnrolled,
};
