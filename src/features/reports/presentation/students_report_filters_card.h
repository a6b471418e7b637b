#pragma once

#include <QFrame>

#include <optional>

#include "shared/models/models.h"

class AppSearchBar;
class QComboBox;
struct StudentsReportState;

// The students report's filters ("الفلاتر"): a search by name or phone, and the grade and status
// drop-downs side by side. It reports every change of the search text and every choice; its texts
// are Arabic in both languages.
class StudentsReportFiltersCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudentsReportFiltersCard)
public:
    explicit StudentsReportFiltersCard(QWidget *parent = nullptr);

    // Shows the grade and status the state holds (the search text is the bar's own).
    void showFilters(const StudentsReportState &state);

signals:
    void searchChanged(const QString &text);
    // None is "الكل".
    void gradeChosen(const std::optional<QString> &gradeLevel);
    void statusChosen(const std::optional<StudentStatus> &status);

private:
    AppSearchBar *m_search;
    QComboBox *m_grade;
    QComboBox *m_status;
};
