#pragma once

#include <QColor>
#include <QHash>
#include <QMap>
#include <QWidget>

#include <optional>

#include "features/reports/bloc/reports_bloc.h"
#include "features/reports/domain/report_period_preset.h"
#include "platform/clock.h"

class AppButton;
class CenterProvider;
class MaxExtentGrid;
class PeriodChip;
class QFrame;
class QLabel;
class QScrollArea;
class ReportPreview;

// The reports screen's page: the centre's totals, a link to the financial insights, three quick
// reports, the kinds of report to choose from, the period of the chosen kind, the generate button
// and the last report's summary. It owns its state holder, which loads the analytics at once.
class ReportsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportsView)
public:
    // How long a quick report waits before it is asked for, so the choice shows first.
    static constexpr qint64 quickReportDelayMs = 300;

    // The repositories and the centre context are the root's and outlive the view.
    ReportsView(ReportsBloc::Repositories repositories, CenterProvider &center, QWidget *parent = nullptr);
    ~ReportsView() override;

    ReportsBloc &bloc() { return m_bloc; }
    const std::optional<QString> &selectedReportType() const { return m_selectedReportType; }
    PresetPeriod selectedPeriod() const { return m_selectedPeriod; }
    const std::optional<ReportDateRange> &dateRange() const { return m_dateRange; }

    // The accent colour of each kind of report.
    static const QHash<QString, QColor> &reportColors();
    // The badge of a kind's card from the analytics: the count of students, teachers or subjects
    // from 1, the revenue above 0 as "1235 EGP"; none otherwise.
    static std::optional<QString> _getLastValue(const QString &reportType, const ReportsState &state);

private:
    void buildUi();
    void onStateChanged();
    void showMessages(const ReportsState &state);
    void render();
    void renderCards();
    void renderPeriod();

    void _onCardTapped(const QString &reportType);
    void _selectPresetPeriod(PresetPeriod preset);
    void _selectCustomPeriod();
    void _updateDateRangeFromPreset();
    void _generateReport();
    void _quickGenerate(PresetPeriod preset);

    ReportsBloc m_bloc;
    CenterProvider &m_center;
    std::optional<QString> m_selectedReportType;
    std::optional<ReportDateRange> m_dateRange;
    PresetPeriod m_selectedPeriod = PresetPeriod::today;
    // A generation was seen starting and its report has not been announced yet.
    bool m_awaitsReport = false;
    std::optional<Clock::TimerId> m_quickReport;
    std::uint64_t m_quickReportEpoch = 0;

    QScrollArea *m_page = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_totals = nullptr;
    MaxExtentGrid *m_cards = nullptr;
    QFrame *m_periodBox = nullptr;
    QMap<PresetPeriod, PeriodChip *> m_chips;
    QLabel *m_periodText = nullptr;
    AppButton *m_generate = nullptr;
    ReportPreview *m_preview = nullptr;
};
