/*
 * Puts the report page together and ties it to its bloc. The header stands above a scroll area
 * that holds the filters, the counts and then a spinner, an error card, an empty notice or the
 * list. What the user does in the header, the filters and the error card becomes a bloc event;
 * stateChanged comes back to render(), which sets the parts from the state. Export results take a
 * separate path and appear as snack bars.
 */
#include "features/reports/presentation/students_report_screen.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/widgets/screen_util.h"
#include "features/reports/presentation/students_report_error_card.h"
#include "features/reports/presentation/students_report_filters_card.h"
#include "features/reports/presentation/students_report_header.h"
#include "features/reports/presentation/students_report_stats_card.h"
#include "features/reports/presentation/students_report_student_card.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/lazy_column.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/vertical_scroll_area.h"

// m_repository is declared ahead of m_bloc in the class, so it is constructed before the bloc
// receives it and destroyed after the bloc. Keep that order.
StudentsReportScreen::StudentsReportScreen(CenterProvider &center, QWidget *parent)
    : QWidget(parent)
    , m_bloc(m_repository, center)
{
    setObjectName(QStringLiteral("studentsReportScreen"));
    // Must precede the connections and render(), which use child widgets that are null until this
    // call.
    buildUi();
    connect(&m_bloc, &StudentsReportBloc::stateChanged, this, [this] { render(m_bloc.state()); });
    connect(&m_bloc, &StudentsReportBloc::exportNotice, this,
        [this](const QString &message, StudentsReportBloc::ExportOutcome outcome) {
            using Outcome = StudentsReportBloc::ExportOutcome;
            // Any outcome besides saved and failed, including one added later, is shown as plain
            // information.
            SnackBar::show(this, message,
                outcome == Outcome::saved        ? SnackBarKind::success
                    : outcome == Outcome::failed ? SnackBarKind::failure
                                                 : SnackBarKind::info);
        });
    connect(m_header, &StudentsReportHeader::exportClicked, this,
        [this] { m_bloc.add(ExportStudentsReport {}); });
    connect(m_filters, &StudentsReportFiltersCard::searchChanged, this,
        [this](const QString &text) { m_bloc.add(StudentsReportSearchChanged { text }); });
    connect(m_filters, &StudentsReportFiltersCard::gradeChosen, this,
        [this](const std::optional<QString> &grade) { m_bloc.add(StudentsReportGradeChosen { grade }); });
    connect(m_filters, &StudentsReportFiltersCard::statusChosen, this,
        [this](const std::optional<StudentStatus> &status) {
            m_bloc.add(StudentsReportStatusChosen { status });
        });
    connect(
        m_error, &StudentsReportErrorCard::retryClicked, this, [this] { m_bloc.add(LoadStudentsReport {}); });
    // Reads the state directly, so whatever the bloc did before the connections above were made is
    // drawn too.
    render(m_bloc.state());
}

void StudentsReportScreen::buildUi()
{
    m_header = new StudentsReportHeader;
    m_filters = new StudentsReportFiltersCard;
    m_stats = new StudentsReportStatsCard;
    m_spinner = new LoadingIndicator;
    m_spinner->setObjectName(QStringLiteral("reportSpinner"));
    m_spinner->setMinimumHeight(240);
    m_error = new StudentsReportErrorCard;
    m_empty
        = new EmptyState(QStringLiteral("لا توجد بيانات"), QStringLiteral("جرّب تغيير الفلاتر"), QString());
    m_empty->setObjectName(QStringLiteral("reportEmptyState"));
    m_listHeading = new QLabel;
    m_listHeading->setObjectName(QStringLiteral("studentsListHeading"));
    m_listHeading->setFont(AppTypography::titleMediumStyle().withWeight(700).font());

    m_page = VerticalScrollArea::make(QStringLiteral("studentsReportPage"));
    m_list = new LazyColumn(*m_page);
    m_list->setObjectName(QStringLiteral("reportStudentsList"));
    m_list->setSpacing(8);

    auto *content = new QWidget;
    StyleRole::set(content, StyleRole::page);
    auto *column = new QVBoxLayout(content);
    // Worked out once while building; a later resize leaves the margin as it is.
    const int margin = qRound(ScreenUtil::w(16));
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(16);
    // The casts give the braces a single element type, without which the loop could not deduce its
    // list. The order here is the order on the page; hidden parts take neither room nor spacing,
    // so the visible one moves up under the counts.
    for (QWidget *part : { static_cast<QWidget *>(m_filters), static_cast<QWidget *>(m_stats),
             static_cast<QWidget *>(m_spinner), static_cast<QWidget *>(m_error),
             static_cast<QWidget *>(m_empty), static_cast<QWidget *>(m_listHeading),
             static_cast<QWidget *>(m_list) })
        column->addWidget(part);
    // Absorbs the height left over on a short page, so that the parts keep to the top instead of
    // spreading out.
    column->addStretch(1);
    // Handed over once its layout is in place, as QScrollArea expects; the scroll area then owns
    // the content and the parts in it.
    m_page->setWidget(content);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_page, 1);
    // The scroll value is the distance from the top of the page, so the header has its full height
    // at 0 and its smallest from 140 - 64 = 76 on. The height it gives up goes to the page below
    // it.
    connect(
        m_page->verticalScrollBar(), &QScrollBar::valueChanged, m_header, &StudentsReportHeader::setScrolled);
}

void StudentsReportScreen::render(const StudentsReportState &state)
{
    m_filters->showFilters(state);
    // Does not depend on the error: a state with both students and an error shows the counts above
    // the error card.
    m_stats->setVisible(!state.isLoading && !state.students.isEmpty());
    m_stats->showCounts(state);

    // Loading outranks an error, an error outranks emptiness, and the list is what remains, so
    // exactly one of the four parts is visible. With loading over, an error set and 5 students
    // held, showsError is true and the other two are false.
    const bool showsError = !state.isLoading && state.errorText.has_value();
    const bool showsEmpty = !state.isLoading && !showsError && state.students.isEmpty();
    const bool showsList = !state.isLoading && !showsError && !showsEmpty;
    m_spinner->setVisible(state.isLoading);
    m_error->setVisible(showsError);
    m_error->setErrorText(state.errorText.value_or(QString()));
    m_empty->setVisible(showsEmpty);
    m_listHeading->setVisible(showsList);
    m_list->setVisible(showsList);
    if (showsList)
        showStudents(state.students);
}

void StudentsReportScreen::showStudents(const QList<Student> &students)
{
    m_listHeading->setText(QStringLiteral("قائمة الطلاب (%1)").arg(students.size()));
    // Skips the rebuild when a state change leaves the students equal. render() calls this with a
    // non-empty list only and m_listed starts empty, so the first call always builds the cards.
    if (students == m_listed)
        return;
    m_listed = students;
    // The parameter is a reference, but this capture copies the list, so the factory stays valid
    // after the call returns and after the bloc's state moves on.
    m_list->setRows(int(students.size()),
        [students](int index) -> QWidget * { return new StudentsReportStudentCard(students.at(index)); });
}
