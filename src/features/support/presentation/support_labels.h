#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include "core/theme/app_icons.h"
#include "core/theme/tone_colors.h"

// How the support pages name and colour a ticket's values: the list's status chip and priority
// label, the dialog's choices, and the dates in the zone of this machine.
namespace SupportLabels {

struct Label
{
    QString text;
    Tone tone;
};

struct PriorityLabel
{
    QString text;
    Tone tone;
    AppIcon icon;
};

// An unknown status or priority shows its own text in grey.
Label status(const QString &status);
PriorityLabel priority(const QString &priority);

// The dialog's choices in the order offered: the value and its label.
const QList<QPair<QString, QString>> &categoryChoices();
const QList<QPair<QString, QString>> &priorityChoices();

// "2024/03/05 02:00 PM" in local time.
QString dateTime(const QDateTime &at);
// "02:00 PM" in local time.
QString time(const QDateTime &at);

} // namespace SupportLabels
