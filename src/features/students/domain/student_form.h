#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "shared/models/models.h"

// What the add-student form holds when it is saved: each field's text as typed (untrimmed), the
// chosen grade and the permanent discount's type ("none", "percentage" or "fixed").
struct StudentForm
{
    QString name;
    QString phone;
    QString parentPhone;
    QString stage;
    QString email;
    QString address;
    QString schoolName;
    QString academicYear;
    QString discountType = QStringLiteral("none");
    QString discountValue;
    QString discountReason;

    // The discount value as a number; 0 when the text is none.
    double discountAmount() const { return amountOf(discountValue); }
    // A typed amount as a number; 0 when the text (outer blanks aside) is none.
    static double amountOf(const QString &text);

    // The first rule the form breaks, as the message the user sees, or none when it may be saved.
    // `others` are the centre's students; a name equal to one of theirs, letter case and outer
    // blanks aside, is taken, except by the student `ownId` itself.
    std::optional<QString> firstRefusal(const QList<Student> &others, const QString &ownId = {}) const;

    bool operator==(const StudentForm &other) const = default;
};
