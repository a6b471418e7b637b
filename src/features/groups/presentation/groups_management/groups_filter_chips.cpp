/*
 * Builds two rows of checkable chips and turns a tap into a complete new set of filters.
 * showChoices empties both rows and fills them again from the grades, subjects and filters it is
 * given; for each chip it works out in advance, with the toggled helpers, the filters that a tap
 * would produce. A tap emits filtersChosen with that ready value and changes nothing here. The
 * chips therefore look different only once the owner calls showChoices again with the new filters.
 */
#include "features/groups/presentation/groups_management/groups_filter_chips.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/constants/educational_consts.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "features/groups/presentation/groups_management/groups_screen_style.h"
#include "shared/widgets/layout_clearing.h"

using GroupsScreenStyle::rgba;

namespace {

// A lighter shade on dark backgrounds and a deeper one on light, so that the subject chips keep
// their contrast.
QColor indigo(bool dark)
{
    return dark ? QColor(0xA5B4FC) : QColor(0x4F46E5);
}

} // namespace

GroupsFilterChips::GroupsFilterChips(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("groupsFilterChips"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_mainRow = row(QStringLiteral("mainChipRow"), &m_mainChips);
    m_subjectRow = row(QStringLiteral("subjectChipRow"), &m_subjectChips);
    column->addWidget(m_mainRow);
    column->addWidget(m_subjectRow);
}

// Returns the scroll area and hands its inner layout back through `chips`, because later rebuilds
// fill the layout while the area stays. Neither has an owner until the caller adds the area to a
// layout.
QScrollArea *GroupsFilterChips::row(const QString &name, QHBoxLayout **chips)
{
    auto *area = new QScrollArea;
    area->setObjectName(name);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *content = new QWidget;
    content->setObjectName(name + QStringLiteral("Content"));
    // Both selectors take the same name: for "mainChipRow" they become QScrollArea#mainChipRow and
    // QWidget#mainChipRowContent. The content's object name must keep the "Content" suffix to
    // match.
    area->setStyleSheet(
        QStringLiteral("QScrollArea#%1, QWidget#%1Content { background: transparent; }").arg(name));
    area->viewport()->setAutoFillBackground(false);
    *chips = new QHBoxLayout(content);
    (*chips)->setContentsMargins(0, 2, 0, 2);
    (*chips)->setSpacing(8);
    area->setWidget(content);
    return area;
}

void GroupsFilterChips::clear(QHBoxLayout *chips)
{
    LayoutClearing::clearLater(chips);
}

// Works on its own copy, so the grade and subject pass through untouched. An unset status equals
// no value: unset with active gives active, active with active gives unset, and full with active
// gives active.
GroupFilters GroupsFilterChips::toggledStatus(GroupFilters filters, GroupStatus status)
{
    filters.status = filters.status == status ? std::nullopt : std::optional(status);
    return filters;
}

GroupFilters GroupsFilterChips::toggledGrade(GroupFilters filters, const QString &grade)
{
    filters.gradeLevel = filters.gradeLevel == grade ? std::nullopt : std::optional(grade);
    return filters;
}

GroupFilters GroupsFilterChips::toggledSubject(GroupFilters filters, const QString &subjectId)
{
    filters.courseId = filters.courseId == subjectId ? std::nullopt : std::optional(subjectId);
    return filters;
}

// Must be called once before any chip exists, and again whenever the choices, the filters or the
// theme change, since colours and tap results are fixed when a chip is built.
void GroupsFilterChips::showChoices(
    const QStringList &grades, const QList<SubjectChoice> &subjects, const GroupFilters &filters)
{
    const bool dark = ThemeManager::instance().isDark();
    // Read before the row is emptied, so that a tap on a chip far along the row does not throw the
    // user back to its start.
    const int scrolled = m_mainRow->horizontalScrollBar()->value();
    clear(m_mainChips);
    clear(m_subjectChips);

    // Wraps filters in a callback that holds them by value. A tap thus reports what was computed
    // during this rebuild, not something read at tap time.
    const auto choose
        = [this](GroupFilters chosen) { return [this, chosen] { emit filtersChosen(chosen); }; };
    QPushButton *all = _buildFilterChip(filters.isEmpty(), QStringLiteral("الكل"), choose(GroupFilters {}),
        dark ? QColor(Qt::white) : ToneColors::of(Tone::blue).strong);
    all->setObjectName(QStringLiteral("allChip"));
    m_mainChips->addWidget(all);
    QPushButton *active = _buildFilterChip(filters.status == GroupStatus::active, QStringLiteral("✅ نشطة"),
        choose(toggledStatus(filters, GroupStatus::active)), ToneColors::of(Tone::green).strong);
    active->setObjectName(QStringLiteral("activeChip"));
    m_mainChips->addWidget(active);
    QPushButton *full = _buildFilterChip(filters.status == GroupStatus::full, QStringLiteral("🔴 ممتلئة"),
        choose(toggledStatus(filters, GroupStatus::full)), ToneColors::of(Tone::orange).strong);
    full->setObjectName(QStringLiteral("fullChip"));
    m_mainChips->addWidget(full);
    // The label is the short name, but the comparison and the reported filter use the grade string
    // itself.
    for (const QString &grade : grades) {
        QPushButton *chip = _buildFilterChip(filters.gradeLevel == grade,
            QStringLiteral("🎓 ") + EducationalStages::getShortName(grade),
            choose(toggledGrade(filters, grade)), ToneColors::of(Tone::blue).strong);
        chip->setObjectName(QStringLiteral("gradeChip"));
        m_mainChips->addWidget(chip);
    }
    // The stretch takes the spare width, which keeps the chips at their own size at the leading
    // edge.
    m_mainChips->addStretch(1);

    for (const SubjectChoice &subject : subjects) {
        QPushButton *chip = _buildFilterChip(filters.courseId == subject.id,
            QStringLiteral("📚 ") + subject.name, choose(toggledSubject(filters, subject.id)), indigo(dark));
        chip->setObjectName(QStringLiteral("subjectChip"));
        m_subjectChips->addWidget(chip);
    }
    m_subjectChips->addStretch(1);
    // The 4 in the height below is the 2 px margin above plus the 2 px below that row() sets: 34 +
    // 4 = 38, plus the scroll bar.
    m_subjectRow->setVisible(!subjects.isEmpty());

    // Room for one line of chips and, below it, the sideways scroll bar when they overflow.
    for (QScrollArea *area : { m_mainRow, m_subjectRow })
        area->setFixedHeight(chipHeight + 4 + area->horizontalScrollBar()->sizeHint().height());
    m_mainRow->horizontalScrollBar()->setValue(scrolled);
}

// The chip has no parent until the caller adds it to a row. Selection shows as a tinted fill, a
// thicker border and bold text; an unselected chip ignores the accent and uses the grey border.
QPushButton *GroupsFilterChips::_buildFilterChip(
    bool selected, const QString &label, std::function<void()> onTap, std::optional<QColor> accent)
{
    const QColor colour = accent.value_or(ToneColors::of(Tone::blue).strong);
    const ToneColors grey = ToneColors::of(Tone::grey);
    const QString text = QApplication::palette().color(QPalette::WindowText).name();
    auto *chip = new QPushButton(label);
    chip->setFixedHeight(chipHeight);
    chip->setCheckable(true);
    chip->setChecked(selected);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setProperty("selected", selected);
    chip->setStyleSheet(selected
            ? QStringLiteral(
                "QPushButton { color: %3; background: %1; border: 2px solid %2; border-radius: 16px;"
                " padding: 0 14px; font-weight: bold; }")
                  .arg(rgba(colour, 0.15), colour.name(), text)
            : QStringLiteral("QPushButton { color: %2; background: transparent; border: 1px solid %1;"
                             " border-radius: 16px; padding: 0 14px; font-weight: normal; }")
                  .arg(grey.border.name(), text));
    // The check state follows the filters alone: the screen shows the chips again after each tap.
    connect(chip, &QPushButton::clicked, chip, [chip, selected, onTap = std::move(onTap)] {
        // Qt has already flipped a checkable button when clicked arrives, so this puts it back. It
        // comes before onTap, which can lead to the rows being rebuilt.
        chip->setChecked(selected);
        onTap();
    });
    return chip;
}
