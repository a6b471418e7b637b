#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// The grade names of the school system that students, groups, timetable slots and prices refer
// to. In grade filters "الكل" stands for every grade.
class EducationalStages final
{
public:
    EducationalStages() = delete;

    static const QStringList &primaryGrades();
    static const QStringList &preparatoryGrades();
    static const QStringList &secondaryGrades();
    // Primary, then preparatory, then secondary: twelve names.
    static const QStringList &allGrades();

    // "الصف الثالث الإعدادي" → "3إ": the year digit and the stage letter (ب, إ, ث). Any other
    // text comes back unchanged.
    static QString getShortName(const QString &gradeName);
};

// The twelve colours the timetable gives subjects.
class SubjectColors final
{
public:
    SubjectColors() = delete;

    static const QList<QColor> &colors();
    // The same key gets the same colour on every run and every machine (FNV-1a of its UTF-8
    // bytes, never the process-seeded qHash).
    static QColor getColor(const QString &key);
};
