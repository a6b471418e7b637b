#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

#include "features/students/domain/placement_entry.h"
#include "shared/models/models.h"

class QWidget;

// The two dialogs that follow saving a student. Neither closes by a click outside it or by Escape;
// each task ends when its dialog has closed (or its parent has gone).
namespace StudentSaveDialogs {

// Where the placement put the student, one entry per course of the report.
QCoro::Task<> placementReport(QWidget *parent, PlacementReport rows);

// The new student's codes in two boxes with copy buttons; when either code is missing (an add
// queued offline), a QR code of the student's id instead. A student `savedOffline` is said to be
// kept on this machine until the backend takes it.
QCoro::Task<> invitationCodes(QWidget *parent, Student student, std::optional<QString> parentCode,
    std::optional<QString> studentCode, bool savedOffline = false);

// The text a placement report shows for a failed row's reason.
QString failureReason(const QString &reason);

} // namespace StudentSaveDialogs
