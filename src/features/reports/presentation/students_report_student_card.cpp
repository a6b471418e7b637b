/*
 * Lays out one student as a row: initials in a circle, the name over the grade, and a status
 * badge. The content is read from the Student at construction, and the report screen makes new
 * cards when its students change. statusTone() turns the status into the tone kept in m_tone, from
 * which applyTheme() colours the circle and the badge, once at the start and again at each theme
 * change.
 */
#include "features/reports/presentation/students_report_student_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "features/reports/data/report_export_service.h"
#include "shared/widgets/elided_label.h"

namespace {

// Side of the avatar in pixels. applyTheme() uses half of it, 22, as the corner radius, which
// makes the square a circle.
constexpr int avatarSize = 44;

// The first character of a word, a letter beyond U+FFFF kept whole.
QString firstCharacter(const QString &word)
{
    // Such a letter takes two UTF-16 units, a high surrogate and a low one, and left(1) would cut
    // it in half. The size check comes first so that at(0) is not reached for an empty word, which
    // gives an empty string.
    return word.left(word.size() > 1 && word.at(0).isHighSurrogate() ? 2 : 1);
}

QLabel *namedLabel(const QString &objectName, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    return label;
}

} // namespace

StudentsReportStudentCard::StudentsReportStudentCard(const Student &student, QWidget *parent)
    : QFrame(parent)
    , m_tone(statusTone(student.status))
    , m_initials(namedLabel(QStringLiteral("studentInitials"), _getInitials(student.name)))
    , m_badge(
          namedLabel(QStringLiteral("studentStatusBadge"), ReportExportService::statusLabel(student.status)))
{
    setObjectName(QStringLiteral("reportStudentCard"));
    StyleRole::set(this, StyleRole::card);

    m_initials->setFixedSize(avatarSize, avatarSize);
    m_initials->setAlignment(Qt::AlignCenter);
    // Names and grades in either script start at the reading edge of the card.
    auto *name = new ElidedLabel(QStringLiteral("studentName"));
    name->setFullText(student.name);
    name->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 15px;"));
    auto *gradeLine = new ElidedLabel(QStringLiteral("studentGrade"));
    gradeLine->setFullText(student.gradeLevel.value_or(QStringLiteral("غير محدد")));
    StyleRole::set(gradeLine, StyleRole::mutedText);
    m_badge->setAlignment(Qt::AlignCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(name);
    texts->addWidget(gradeLine);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    row->addWidget(m_initials);
    row->addLayout(texts, 1);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);

    connect(
        &ThemeManager::instance(), &ThemeManager::themeChanged, this, &StudentsReportStudentCard::applyTheme);
    // Called by hand because themeChanged reports later changes only.
    applyTheme();
}

QString StudentsReportStudentCard::_getInitials(const QString &name)
{
    // split() keeps the empty parts between doubled inner spaces: "Aa  Bb" gives "Aa", "" and
    // "Bb". Only the first and last parts are read, and after trimming these are empty only if the
    // whole name is.
    const QStringList parts = name.trimmed().split(QLatin1Char(' '));
    // Splitting an empty string still yields one empty part, so first() is valid here, and an
    // empty or blank name ends up as the question mark.
    if (parts.first().isEmpty())
        return QStringLiteral("؟");
    // Without this case the first and last part would be the same word and its character would
    // appear twice.
    if (parts.size() == 1)
        return firstCharacter(parts.first());
    // Middle words are passed over: "Aa Bb Cc" gives "AC".
    return firstCharacter(parts.first()) + firstCharacter(parts.last());
}

Tone StudentsReportStudentCard::statusTone(StudentStatus status)
{
    switch (status) {
    case StudentStatus::active:
        return Tone::green;
    case StudentStatus::suspended:
        return Tone::red;
    case StudentStatus::overdue:
        return Tone::orange;
    // Named instead of left to a default label, so that a compiler can warn about a status added
    // without a case; until it gets one, such a status is grey too.
    case StudentStatus::inactive:
        break;
    }
    return Tone::grey;
}

void StudentsReportStudentCard::applyTheme()
{
    // Circle and badge share these three colours. In the first sheet the arg() with three strings
    // fills %1 to %3 in one go, and the arg() after it then finds %4 as the lowest marker left.
    const ToneColors colors = ToneColors::of(m_tone);
    // The outline keeps the grey tint apart from a dark card of the same shade.
    m_initials->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid %3;"
                                             " border-radius: %4px; font-weight: bold; font-size: 15px; }")
                                  .arg(colors.tint.name(), colors.strong.name(), colors.border.name())
                                  .arg(avatarSize / 2));
    m_badge->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid %3; border-radius: 10px;"
                       " padding: 4px 12px; font-weight: 600; font-size: 12px; }")
            .arg(colors.tint.name(), colors.strong.name(), colors.border.name()));
}
