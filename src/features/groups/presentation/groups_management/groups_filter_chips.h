#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include "features/groups/data/groups_remote_source.h"
#include "features/groups/domain/subject_choice.h"

class QHBoxLayout;
class QPushButton;
class QScrollArea;

// The chip rows of the groups screen, each scrolling sideways: "الكل", active, full and one chip
// per grade; below, one chip per subject when there are any. A tap reports the filters it makes
// (see the toggles below); the screen loads with them and shows the chips again.
class GroupsFilterChips final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroupsFilterChips)
public:
    static constexpr int chipHeight = 34;

    explicit GroupsFilterChips(QWidget *parent = nullptr);

    void showChoices(
        const QStringList &grades, const QList<SubjectChoice> &subjects, const GroupFilters &filters);

    // A second tap on the chosen status, grade or subject unsets it; another replaces it.
    static GroupFilters toggledStatus(GroupFilters filters, GroupStatus status);
    static GroupFilters toggledGrade(GroupFilters filters, const QString &grade);
    static GroupFilters toggledSubject(GroupFilters filters, const QString &subjectId);

signals:
    void filtersChosen(const GroupFilters &filters);

private:
    QPushButton *_buildFilterChip(bool selected, const QString &label, std::function<void()> onTap,
        std::optional<QColor> accent = std::nullopt);
    QScrollArea *row(const QString &name, QHBoxLayout **chips);
    void clear(QHBoxLayout *chips);

    QScrollArea *m_mainRow;
    QScrollArea *m_subjectRow;
    QHBoxLayout *m_mainChips = nullptr;
    QHBoxLayout *m_subjectChips = nullptr;
};
