/*
 * Offers a search bar and two drop-downs and turns what the user does with them into signals. A
 * drop-down entry carries its filter value as item data, except the first, which has none and
 * means no filter. A choice reads that data and emits it as an optional; in the other direction
 * showFilters() looks the state's value up among the same data to select the entry.
 */
#include "features/reports/presentation/students_report_filters_card.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/constants/educational_consts.h"
#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "features/reports/bloc/students_report_state.h"
#include "features/reports/data/report_export_service.h"
#include "shared/widgets/app_search_bar.h"

namespace {

const QString all = QStringLiteral("الكل");

// A drop-down under its label.
QVBoxLayout *labelled(const QString &label, QComboBox *box)
{
    auto *title = new QLabel(label);
    StyleRole::set(title, StyleRole::fieldLabel);
    // Has no parent yet: the caller must add the column to a layout, which takes it over along
    // with the label and the box.
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    column->addWidget(title);
    column->addWidget(box);
    return column;
}

} // namespace

StudentsReportFiltersCard::StudentsReportFiltersCard(QWidget *parent)
    : QFrame(parent)
    , m_search(new AppSearchBar(QStringLiteral("بحث بالاسم أو الهاتف...")))
    , m_grade(new QComboBox)
    , m_status(new QComboBox)
{
    setObjectName(QStringLiteral("reportFiltersCard"));
    StyleRole::set(this, StyleRole::card);

    auto *title = new QLabel(QStringLiteral("الفلاتر"));
    title->setObjectName(QStringLiteral("reportFiltersTitle"));
    QFont titleFont = AppTypography::titleMediumStyle().withWeight(700).font();
    titleFont.setPixelSize(16);
    title->setFont(titleFont);

    m_search->setObjectName(QStringLiteral("reportSearchBar"));
    m_search->setFilterButtonsShown(false);

    m_grade->setObjectName(QStringLiteral("reportGradeFilter"));
    // Added without data, so itemData(0) is an invalid QVariant, which the handler below emits as
    // no filter. showFilters() counts on this entry being at index 0.
    m_grade->addItem(all);
    for (const QString &grade : EducationalStages::allGrades())
        m_grade->addItem(EducationalStages::getShortName(grade), grade);
    m_status->setObjectName(QStringLiteral("reportStatusFilter"));
    m_status->addItem(all);
    // The status is stored as an int. The handler and showFilters() convert the same way, which
    // findData() needs to find a match.
    for (const StudentStatus status :
        { StudentStatus::active, StudentStatus::inactive, StudentStatus::suspended, StudentStatus::overdue })
        m_status->addItem(ReportExportService::statusLabel(status), int(status));

    auto *drops = new QHBoxLayout;
    drops->setSpacing(12);
    drops->addLayout(labelled(QStringLiteral("المرحلة"), m_grade), 1);
    drops->addLayout(labelled(QStringLiteral("الحالة"), m_status), 1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(m_search);
    column->addLayout(drops);

    connect(m_search, &AppSearchBar::changed, this, &StudentsReportFiltersCard::searchChanged);
    // activated comes from the user's choice alone. currentIndexChanged would also fire on the
    // setCurrentIndex() in showFilters() and send the state's own filter back as if it had been
    // chosen.
    connect(m_grade, &QComboBox::activated, this, [this](int index) {
        const QVariant grade = m_grade->itemData(index);
        emit gradeChosen(grade.isValid() ? std::optional(grade.toString()) : std::nullopt);
    });
    connect(m_status, &QComboBox::activated, this, [this](int index) {
        const QVariant status = m_status->itemData(index);
        emit statusChosen(status.isValid() ? std::optional(StudentStatus(status.toInt())) : std::nullopt);
    });
}

void StudentsReportFiltersCard::showFilters(const StudentsReportState &state)
{
    const int grade = state.selectedGrade ? m_grade->findData(*state.selectedGrade) : 0;
    // findData() returns -1 for a value the box does not hold, such as a grade absent from
    // allGrades(); max(-1, 0) then selects the first entry instead of leaving the box blank.
    m_grade->setCurrentIndex(std::max(grade, 0));
    const int status = state.selectedStatus ? m_status->findData(int(*state.selectedStatus)) : 0;
    m_status->setCurrentIndex(std::max(status, 0));
}
