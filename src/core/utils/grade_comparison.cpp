/*
 * Reads grade texts into a stage and a year and compares the results. read tries the short code
 * first, then searches for a stage word and an ordinal, and finally checks the year against the
 * length of the stage. Both _normalizeStage and _stagesMatch build on read, so a new spelling
 * accepted there counts in both.
 */
#include "core/utils/grade_comparison.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace {

using Stage = GradeComparison::Stage;

int yearsIn(Stage stage)
{
    return stage == Stage::primary ? 6 : 3;
}

// The stage word that appears in exactly one of the three full-name families.
std::optional<Stage> stageWordOf(const QString &text)
{
    // The words lack the article, so a name matches with or without it.
    const std::array<std::pair<const char16_t *, Stage>, 3> words { {
        { u"ابتدائي", Stage::primary },
        { u"إعدادي", Stage::preparatory },
        { u"ثانوي", Stage::secondary },
    } };
    std::optional<Stage> found;
    for (const auto &[word, stage] : words) {
        if (!text.contains(QString::fromUtf16(word)))
            continue;
        // A text naming two stages is ambiguous and counts as unread, rather than taking the first
        // one.
        if (found)
            return std::nullopt;
        found = stage;
    }
    return found;
}

int ordinalOf(const QString &text)
{
    static const std::array<const char16_t *, 6> ordinals {
        u"الأول",
        u"الثاني",
        u"الثالث",
        u"الرابع",
        u"الخامس",
        u"السادس",
    };
    int found = 0;
    for (int i = 0; i < int(ordinals.size()); ++i) {
        if (!text.contains(QString::fromUtf16(ordinals[i])))
            continue;
        // Two different ordinals are ambiguous as well; 0 serves as "none" because years start at
        // 1.
        if (found)
            return 0;
        found = i + 1;
    }
    return found;
}

std::optional<GradeComparison::Grade> readShortCode(const QString &text)
{
    static const QRegularExpression code(QRegularExpression::anchoredPattern(
        QStringLiteral("\\s*([1-6\u0661-\u0666])\\s*([\u0628\u0625\u062B])\\s*")));
    const QRegularExpressionMatch match = code.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QChar digit = match.captured(1).at(0);
    // Arabic-Indic digits start at U+0660, so U+0662 gives 2, just as "2" does.
    const int year = digit.unicode() >= 0x0661 ? digit.unicode() - 0x0660 : digit.unicode() - u'0';
    const QChar letter = match.captured(2).at(0);
    const Stage stage = letter == QChar(0x0628) ? Stage::primary
        : letter == QChar(0x0625)               ? Stage::preparatory
                                                : Stage::secondary;
    return GradeComparison::Grade { stage, year };
}

} // namespace

std::optional<GradeComparison::Grade> GradeComparison::read(const QString &text)
{
    std::optional<Grade> grade = readShortCode(text);
    if (!grade) {
        const std::optional<Stage> stage = stageWordOf(text);
        const int year = ordinalOf(text);
        if (stage && year > 0)
            grade = Grade { *stage, year };
    }
    // Both forms accept years up to 6 whatever the stage, so "4إ" gets this far and is refused
    // here: preparatory has 3 years.
    if (grade && grade->year > yearsIn(grade->stage))
        return std::nullopt;
    return grade;
}

int GradeComparison::_normalizeStage(const QString &text)
{
    const std::optional<Grade> grade = read(text);
    return grade ? grade->year : 0;
}

bool GradeComparison::_stagesMatch(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (!a || !b)
        return false;
    const std::optional<Grade> left = read(*a);
    const std::optional<Grade> right = read(*b);
    // This is where "2ب" equals "الصف الثاني الابتدائي": both read as primary, year 2.
    if (left && right)
        return *left == *right;
    // Reached when at least one text is unread. Two empty texts are equal here and so match,
    // unlike two missing ones.
    return a->trimmed() == b->trimmed();
}
