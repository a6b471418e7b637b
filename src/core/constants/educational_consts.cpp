/*
 * Holds fixed lists of grade names and colours and derives short labels and subject colours from
 * them. Each list is a function-local static, built on first use and returned by reference, so one
 * list can use another without depending on start-up order. Positions carry meaning: a grade's
 * index gives its year and a hash selects a colour by index, so reordering changes results.
 */
#include "core/constants/educational_consts.h"

#include "core/utils/stable_hash.h"

const QStringList &EducationalStages::primaryGrades()
{
    static const QStringList grades = {
        QStringLiteral("الصف الأول الابتدائي"),
        QStringLiteral("الصف الثاني الابتدائي"),
        QStringLiteral("الصف الثالث الابتدائي"),
        QStringLiteral("الصف الرابع الابتدائي"),
        QStringLiteral("الصف الخامس الابتدائي"),
        QStringLiteral("الصف السادس الابتدائي"),
    };
    return grades;
}

const QStringList &EducationalStages::preparatoryGrades()
{
    static const QStringList grades = {
        QStringLiteral("الصف الأول الإعدادي"),
        QStringLiteral("الصف الثاني الإعدادي"),
        QStringLiteral("الصف الثالث الإعدادي"),
    };
    return grades;
}

const QStringList &EducationalStages::secondaryGrades()
{
    static const QStringList grades = {
        QStringLiteral("الصف الأول الثانوي"),
        QStringLiteral("الصف الثاني الثانوي"),
        QStringLiteral("الصف الثالث الثانوي"),
    };
    return grades;
}

const QStringList &EducationalStages::allGrades()
{
    static const QStringList grades = primaryGrades() + preparatoryGrades() + secondaryGrades();
    return grades;
}

QString EducationalStages::getShortName(const QString &gradeName)
{
    const struct
    {
        // Refers to the static list, so no list is copied per call.
        const QStringList &grades;
        QString letter;
    } stages[] = {
        { primaryGrades(), QStringLiteral("ب") },
        { preparatoryGrades(), QStringLiteral("إ") },
        { secondaryGrades(), QStringLiteral("ث") },
    };
    for (const auto &stage : stages) {
        // Only an exact match counts; indexOf gives -1 otherwise. The sixth primary grade sits at
        // index 5, so it becomes 6 followed by that stage's letter.
        const qsizetype year = stage.grades.indexOf(gradeName);
        if (year >= 0)
            return QString::number(year + 1) + stage.letter;
    }
    return gradeName;
}

const QList<QColor> &SubjectColors::colors()
{
    static const QList<QColor> palette = {
        QColor(0x63, 0x66, 0xF1),
        QColor(0xEC, 0x48, 0x99),
        QColor(0x14, 0xB8, 0xA6),
        QColor(0xF5, 0x9E, 0x0B),
        QColor(0x8B, 0x5C, 0xF6),
        QColor(0x06, 0xB6, 0xD4),
        QColor(0xEF, 0x44, 0x44),
        QColor(0x10, 0xB9, 0x81),
        QColor(0xF9, 0x73, 0x16),
        QColor(0x3B, 0x82, 0xF6),
        QColor(0xA8, 0x55, 0xF7),
        QColor(0x84, 0xCC, 0x16),
    };
    return palette;
}

QColor SubjectColors::getColor(const QString &key)
{
    // The divisor must equal the palette's length. A hash of 25 gives index 1, the second colour;
    // two keys can share a colour.
    return colors().at(int(StableHash::fnv1a(key) % 12));
}
