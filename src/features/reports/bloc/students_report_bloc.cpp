/*
 * Holds the students list together with its search, grade and status filters, and reloads it when
 * one of them changes. A filter handler stores its value in the state first and then runs the
 * shared load, which reads the filters back from there. The first load is triggered by the centre
 * provider, either at construction or on a later change. Export works on the rows already held and
 * reports its outcome by a signal.
 */
#include "features/reports/bloc/students_report_bloc.h"

#include <QPointer>

#include <exception>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "core/l10n/app_strings.h"
#include "core/providers/center_provider.h"
#include "features/reports/data/report_export_service.h"
#include "features/reports/data/reports_repository.h"
#include "platform/clock.h"
#include "platform/share_service.h"

namespace {

// An empty id counts as no centre, just like an absent one.
std::optional<QString> usableCentre(const CenterProvider &center)
{
    const std::optional<QString> id = center.centerId();
    return id && !id->isEmpty() ? id : std::nullopt;
}

} // namespace

StudentsReportBloc::StudentsReportBloc(ReportsRepository &repository, CenterProvider &center, QObject *parent)
    : Bloc(StudentsReportState {}, parent)
    , m_repository(repository)
    , m_center(center)
{
    on<LoadStudentsReport>([this](LoadStudentsReport) { return _loadReport(); });
    on<StudentsReportSearchChanged>(
        [this](StudentsReportSearchChanged event) { return onSearchChanged(event); });
    on<StudentsReportGradeChosen>([this](StudentsReportGradeChosen event) { return onGradeChosen(event); });
    on<StudentsReportStatusChosen>(
        [this](StudentsReportStatusChosen event) { return onStatusChosen(event); });
    on<ExportStudentsReport>([this](ExportStudentsReport event) { return onExport(event); });
    connect(&m_center, &CenterProvider::changed, this, &StudentsReportBloc::onCentreChanged);
    // Called directly as well, because a centre that is already known may send no further change
    // signal.
    onCentreChanged();
}

void StudentsReportBloc::onCentreChanged()
{
    if (!m_isFirstLoadPending || !usableCentre(m_center))
        return;
    // Cleared before the load is queued, so the first load is requested once. After the
    // disconnect, later centre changes start no load from here.
    m_isFirstLoadPending = false;
    disconnect(&m_center, &CenterProvider::changed, this, &StudentsReportBloc::onCentreChanged);
    add(LoadStudentsReport {});
}

QCoro::Task<> StudentsReportBloc::_loadReport()
{
    // Returns before the counter is raised, so this call does not invalidate a load already
    // running.
    if (!usableCentre(m_center))
        co_return;
    QPointer<StudentsReportBloc> alive(this);
    const quint64 thisLoad = ++m_newestLoad;
    StudentsReportState loading = state();
    loading.isLoading = true;
    loading.errorText.reset();
    emitState(loading);

    std::exception_ptr failure;
    QList<Student> students;
    try {
        // The filters are read when the request is made. Changing one later starts another load
        // instead of altering this one.
        students = co_await m_repository.getStudentsReport(state().filters());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive || thisLoad != m_newestLoad)
        co_return;
    // On failure the rows listed earlier stay beside the error text; on success they are replaced,
    // even by an empty list.
    StudentsReportState done = state();
    done.isLoading = false;
    if (failure)
        done.errorText = UserFacingError::text(failure);
    else
        done.students = std::move(students);
    emitState(done);
}

QCoro::Task<> StudentsReportBloc::onSearchChanged(StudentsReportSearchChanged event)
{
    // The search field also reports moves of its cursor; only a new text is a new search.
    if (event.text == state().searchText)
        co_return;
    StudentsReportState next = state();
    // Stored even without a centre, so the first load later picks it up.
    next.searchText = event.text;
    emitState(next);
    co_await _loadReport();
}

QCoro::Task<> StudentsReportBloc::onGradeChosen(StudentsReportGradeChosen event)
{
    StudentsReportState next = state();
    // Unlike the search, choosing the same grade again is not filtered out and reloads the list.
    next.selectedGrade = event.gradeLevel;
    emitState(next);
    co_await _loadReport();
}

QCoro::Task<> StudentsReportBloc::onStatusChosen(StudentsReportStatusChosen event)
{
    StudentsReportState next = state();
    next.selectedStatus = event.status;
    emitState(next);
    co_await _loadReport();
}

QCoro::Task<> StudentsReportBloc::onExport(ExportStudentsReport)
{
    // Takes the rows currently held, which during a reload are still those of the previous answer.
    // The handler never suspends, so it needs no pointer check.
    const QList<Student> students = state().students;
    if (students.isEmpty()) {
        emit exportNotice(nothingToExport, ExportOutcome::nothingToExport);
        co_return;
    }
    try {
        const QByteArray pdf = ReportExportService::generateStudentListPdf(students);
        // The current time in milliseconds is passed so that exports made at different moments can
        // be told apart.
        const QString path = ShareService::instance().sharePdf(
            pdf, filePrefix, QString::number(Clock::instance().now().toMSecsSinceEpoch()));
        emit exportNotice(AppStrings::of().pick(u"تم حفظ التقرير في: ", u"The report was saved to: ") + path,
            ExportOutcome::saved);
    } catch (...) {
        emit exportNotice(exportFailedPrefix + UserFacingError::current(), ExportOutcome::failed);
    }
}
