#pragma once

#include <QString>

#include <optional>

// Whether two grade texts name the same school grade. A grade is read as its stage and its year
// from one of the full names of EducationalStages ("الصف الثاني الابتدائي": the stage word and the
// ordinal) or from a short code ("2ب": the year digit, Western or Arabic-Indic, and the stage
// letter ب, إ or ث). Two texts that both read compare as (stage, year); otherwise their trimmed
// texts must be equal. Callers keep their own rule for a missing or empty grade.
class GradeComparison final
{
public:
    GradeComparison() = delete;

    enum class Stage {
        primary,
        preparatory,
        secondary,
    };

    struct Grade
    {
        Stage stage = Stage::primary;
        int year = 0;

        bool operator==(const Grade &) const = default;
    };

    // None for a text that is neither a full grade name nor a short code.
    static std::optional<Grade> read(const QString &text);
    // The year within the grade's stage (1 to 6 in primary, 1 to 3 after it); 0 when unread.
    static int _normalizeStage(const QString &text);
    // A missing grade on either side never matches.
    static bool _stagesMatch(const std::optional<QString> &a, const std::optional<QString> &b);
};
