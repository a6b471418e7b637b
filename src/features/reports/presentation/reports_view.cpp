/*
 * Runs the reports page: the user picks a kind and a period, the view sends a request to its state
 * holder, and the answer comes back as a state change that redraws the page. Widgets are built
 * once; render and its helpers then copy the state holder's state and the view's own selection
 * (kind, period, date range) into them. Taps only change the selection and call render. A quick
 * report fills in the same selection and then generates after a short delay, through a timer that
 * the view must cancel when it is pressed again or destroyed.
 */
#include "features/reports/presentation/reports_view.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/l10n/app_strings.h"
#include "core/providers/center_provider.h"
#include "core/routing/app_router.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/utils/form_utils.h"
#include "features/reports/presentation/enhanced_report_card.h"
#include "features/reports/presentation/period_chip.h"
#include "features/reports/presentation/quick_action_button.h"
#include "features/reports/presentation/report_page_parts.h"
#include "features/reports/presentation/report_preview.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/max_extent_grid.h"
#include "shared/widgets/snack_bar.h"

namespace {

// The id ties the parts together: it names the card, finds its colour and its badge, and is the
// report type sent with GenerateReport. Changing one means changing it in all these places.
struct ReportKind
{
    QString id;
    QString title;
    QString description;
    AppIcon icon;
};

// The kinds in the order shown; the teachers report is left out for an independent teacher.
QList<ReportKind> reportKinds(const AppStrings &strings, bool independentTeacher)
{
    QList<ReportKind> kinds {
        { QStringLiteral("general"), strings.generalReport(), strings.generalReportDesc(),
            AppIcon::analytics },
        { QStringLiteral("students"), strings.studentsReport(), strings.studentsReportDesc(),
            AppIcon::groups },
        { QStringLiteral("payments"), strings.financialReport(), strings.financialReportDesc(),
            AppIcon::money },
        { QStringLiteral("attendance"), strings.attendanceReport(), strings.attendanceReportDesc(),
            AppIcon::checkCircle },
        { QStringLiteral("teachers"), strings.teachersReport(), strings.teachersReportDesc(),
            AppIcon::school },
        { QStringLiteral("subjects"), strings.subjectsReport(), strings.subjectsReportDesc(), AppIcon::book },
    };
    if (independentTeacher)
        kinds.removeIf([](const ReportKind &kind) { return kind.id == QStringLiteral("teachers"); });
    return kinds;
}

// Day, month and year without padding: the fifth of March 2024 reads "5/3/2024".
QString dayText(const QDateTime &moment)
{
    const QDate day = moment.date();
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

QLabel *heading(const QString &text, const QString &objectName)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setFont(AppTypography::titleMediumStyle().withWeight(700).font());
    return label;
}

} // namespace

ReportsView::ReportsView(ReportsBloc::Repositories repositories, CenterProvider &center, QWidget *parent)
    : QWidget(parent)
    , m_bloc(repositories)
    , m_center(center)
{
    setObjectName(QStringLiteral("reportsView"));
    // The widgets must exist before the first render, which writes to them without checking. The
    // signals are connected before the first load is requested, so no state change of that load
    // can be missed.
    buildUi();
    connect(&m_bloc, &StateHolderBase::stateChanged, this, &ReportsView::onStateChanged);
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &ReportsView::render);
    // Whether the teacher is independent affects only which kinds are listed, so a change of
    // centre redraws the cards and leaves the rest.
    connect(&m_center, &CenterProvider::changed, this, &ReportsView::renderCards);
    auto *refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, this, [this] { m_bloc.add(LoadReportData {}); });
    render();
    m_bloc.add(LoadReportData {});
}

ReportsView::~ReportsView()
{
    // A timer id counts only within the clock epoch it was issued in. One from an earlier epoch is
    // not handed to the present clock, where it would not belong to this view.
    if (m_quickReport && m_quickReportEpoch == Clock::epoch())
        Clock::instance().cancel(*m_quickReport);
    m_bloc.close();
}

// Shared by the cards and the preview. The cards look up their colour without a fallback, so a
// kind added to reportKinds needs an entry here too, while the preview falls back to blue for an
// unknown type.
const QHash<QString, QColor> &ReportsView::reportColors()
{
    static const QHash<QString, QColor> colors {
        { QStringLiteral("general"), QColor(0x21, 0x96, 0xF3) },
        { QStringLiteral("students"), QColor(0x4C, 0xAF, 0x50) },
        { QStringLiteral("payments"), QColor(0xFF, 0xB3, 0x00) },
        { QStringLiteral("attendance"), QColor(0x9C, 0x27, 0xB0) },
        { QStringLiteral("teachers"), QColor(0xFF, 0x98, 0x00) },
        { QStringLiteral("subjects"), QColor(0xF4, 0x43, 0x36) },
    };
    return colors;
}

// The badge of a card, or none when there is nothing to show: 12 students give "12", 0 give no
// badge, and a revenue of 0 gives none either. Revenue is shown without decimals and followed by
// the currency. General and attendance match no branch and so have no badge.
std::optional<QString> ReportsView::_getLastValue(const QString &reportType, const ReportsState &state)
{
    const auto countBadge = [](int count) -> std::optional<QString> {
        return count >= 1 ? std::optional(QString::number(count)) : std::nullopt;
    };
    if (reportType == QStringLiteral("students"))
        return countBadge(state.totalStudents);
    if (reportType == QStringLiteral("teachers"))
        return countBadge(state.totalTeachers);
    if (reportType == QStringLiteral("subjects"))
        return countBadge(state.totalSubjects);
    if (reportType == QStringLiteral("payments") && state.totalRevenue > 0)
        return FormUtils::fixedHalfUp(state.totalRevenue, 0) + AppStrings::of().pick(u" ج", u" EGP");
    return std::nullopt;
}

// Called once, from the constructor. It keeps pointers just to the widgets that later redraws or
// handlers need; the others are left to their parents.
void ReportsView::buildUi()
{
    const AppStrings strings = AppStrings::of();
    QVBoxLayout *column = nullptr;
    QScrollArea *page = ReportPageParts::scrollingPage(QStringLiteral("reportsPage"), column);
    // Kept so that render can make the scroll area measure its content again.
    m_page = page;

    // Header: the title, the totals and a refresh button.
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("reportsTitle"));
    m_title->setFont(AppTypography::headlineSmallStyle().withWeight(700).font());
    m_totals = new QLabel;
    m_totals->setObjectName(QStringLiteral("reportsTotals"));
    m_totals->setWordWrap(true);
    titles->addWidget(m_title);
    titles->addWidget(m_totals);
    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("refreshReports"));
    refresh->setAutoRaise(true);
    refresh->setToolTip(strings.pick(u"تحديث", u"Refresh"));
    refresh->setAccessibleName(refresh->toolTip());
    refresh->setIcon(AppIcons::icon(AppIcon::refresh, QColor(0x64, 0x74, 0x8B)));
    connect(refresh, &QToolButton::clicked, this, [this] { m_bloc.add(LoadReportData {}); });
    auto *header = new QHBoxLayout;
    header->addLayout(titles, 1);
    header->addWidget(refresh, 0, Qt::AlignTop);
    column->addLayout(header);

    // The way to the financial insights.
    auto *banner = new QPushButton(QStringLiteral(
        "🧠 لوحة الذكاء المالي\nتحليل الإيرادات، كفاءة التحصيل، ودوري المعلمين"));
    banner->setObjectName(QStringLiteral("analyticsBanner"));
    banner->setCursor(Qt::PointingHandCursor);
    banner->setStyleSheet(QStringLiteral("QPushButton { color: white; text-align: left; font-weight: 600;"
                                         " padding: 16px 20px; border: none; border-radius: 14px;"
                                         " background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
                                         " stop:0 #6366F1, stop:1 #8B5CF6); }"));
    // The router is looked up at the click and not here, because the reports screen creates this
    // view without a parent and there is nothing above it to search yet. If none is found the
    // click does nothing.
    connect(banner, &QPushButton::clicked, this, [this] {
        if (AppRouter *router = AppRouter::of(this))
            router->go(QStringLiteral("/financial-insights"));
    });
    column->addWidget(banner);

    // Quick reports: a general report of today, this week or this month.
    FlowLayout *quickFlow = nullptr;
    QFrame *quick = ReportPageParts::headedBox(QStringLiteral("quickReportsBox"),
        QStringLiteral("تقارير سريعة"), QStringLiteral("quickReportsHeading"), 10, quickFlow);
    const struct
    {
        const char *name;
        QString label;
        QColor color;
        PresetPeriod preset;
    } quickReports[] = {
        { "quickReportToday", QStringLiteral("تقرير اليوم"), QColor(0x10, 0xB9, 0x81), PresetPeriod::today },
        { "quickReportWeek", QStringLiteral("تقرير الأسبوع"), QColor(0x3B, 0x82, 0xF6),
            PresetPeriod::thisWeek },
        { "quickReportMonth", QStringLiteral("تقرير الشهر"), QColor(0x8B, 0x5C, 0xF6),
            PresetPeriod::thisMonth },
    };
    for (const auto &report : quickReports) {
        auto *button
            = new QuickActionButton(report.label, AppIcons::icon(AppIcon::bolt, Qt::white), report.color);
        button->setObjectName(QString::fromLatin1(report.name));
        // Copied out of the table, which is local to this method: the handler runs long after the
        // table is gone and may not refer to it. The period chips below do the same.
        const PresetPeriod preset = report.preset;
        connect(button, &QPushButton::clicked, this, [this, preset] { _quickGenerate(preset); });
        quickFlow->addWidget(button);
    }
    column->addWidget(quick);

    // The kinds of report.
    column->addWidget(heading(QStringLiteral("اختر نوع التقرير"), QStringLiteral("reportKindsHeading")));
    m_cards = new MaxExtentGrid(260, 12, 1.05);
    m_cards->setObjectName(QStringLiteral("reportCards"));
    column->addWidget(m_cards);

    // The period of the chosen kind.
    FlowLayout *chipFlow = nullptr;
    m_periodBox = ReportPageParts::headedBox(QStringLiteral("periodBox"),
        QStringLiteral("اختر الفترة الزمنية:"), QStringLiteral("periodHeading"), 8, chipFlow);
    const struct
    {
        const char *name;
        QString label;
        PresetPeriod preset;
    } presets[] = {
        { "periodToday", QStringLiteral("اليوم"), PresetPeriod::today },
        { "periodWeek", QStringLiteral("الأسبوع"), PresetPeriod::thisWeek },
        { "periodThisMonth", QStringLiteral("الشهر الحالي"), PresetPeriod::thisMonth },
        { "periodLastMonth", QStringLiteral("الشهر الماضي"), PresetPeriod::lastMonth },
        { "periodCustom", QStringLiteral("مخصص"), PresetPeriod::custom },
    };
    for (const auto &preset : presets) {
        // The black is only a placeholder shape colour, as the chip tints the icon again to suit
        // the theme.
        const QIcon icon
            = preset.preset == PresetPeriod::custom ? AppIcons::icon(AppIcon::calendar, Qt::black) : QIcon();
        auto *chip = new PeriodChip(preset.label, icon);
        chip->setObjectName(QString::fromLatin1(preset.name));
        const PresetPeriod value = preset.preset;
        // The custom choice must first ask for two dates, so it changes nothing yet; the other
        // presets take effect at once.
        connect(chip, &QPushButton::clicked, this, [this, value] {
            if (value == PresetPeriod::custom)
                _selectCustomPeriod();
            else
                _selectPresetPeriod(value);
        });
        chipFlow->addWidget(chip);
        // Keyed by preset, so that renderPeriod can tell which chip to mark by comparing keys.
        m_chips.insert(value, chip);
    }
    m_periodText = new QLabel;
    m_periodText->setObjectName(QStringLiteral("periodText"));
    // Goes into the box's own column and not among the wrapping chips, so it always stands on a
    // line below them.
    m_periodBox->layout()->addWidget(m_periodText);
    column->addWidget(m_periodBox);

    m_generate = new AppButton(strings.generateReport(), AppButtonType::primary, AppButtonSize::medium);
    m_generate->setObjectName(QStringLiteral("generateReportButton"));
    m_generate->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    connect(m_generate, &AppButton::clicked, this, &ReportsView::_generateReport);
    column->addWidget(m_generate, 0, Qt::AlignHCenter);

    m_preview = new ReportPreview;
    column->addWidget(m_preview);
    column->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

void ReportsView::onStateChanged()
{
    const ReportsState &state = m_bloc.state();
    showMessages(state);
    render();
}

// Compares the new state with the m_awaitsReport flag, since a success alone does not say what
// succeeded. Generating followed by success with a report gives one message and clears the flag; a
// later reload that also ends in success finds it cleared and stays silent.
void ReportsView::showMessages(const ReportsState &state)
{
    const AppStrings strings = AppStrings::of();
    if (state.status == ReportsStatus::generating) {
        m_awaitsReport = true;
    } else if (state.status == ReportsStatus::success && m_awaitsReport && state.currentReport) {
        // Only a generation is announced; a reload while a report is held is not.
        m_awaitsReport = false;
        SnackBar::show(this, strings.reportGenerated() + QStringLiteral(": ") + state.currentReport->title,
            SnackBarKind::success);
    } else if (state.status == ReportsStatus::failure) {
        // Without this, the success of a later reload would announce the report still held from
        // before as if it were new.
        m_awaitsReport = false;
        SnackBar::show(this,
            strings.pick(u"خطأ", u"Error") + QStringLiteral(": ") + state.errorMessage.value_or(QString()),
            SnackBarKind::failure);
    }
}

// Brings the whole page in line with the state and the selection. It changes neither of them, so
// it can be called after any change and as often as needed.
void ReportsView::render()
{
    const AppStrings strings = AppStrings::of();
    const ReportsState &state = m_bloc.state();
    m_title->setText(strings.reportsAndStatistics());
    m_totals->setText(QStringList {
        QStringLiteral("%1 %2").arg(state.totalStudents).arg(strings.pick(u"الطلاب", u"Students")),
        QStringLiteral("%1 %2").arg(state.totalTeachers).arg(strings.pick(u"المعلمين", u"Teachers")),
        QStringLiteral("%1 %2").arg(state.totalSubjects).arg(strings.pick(u"المواد", u"Subjects")) }
                          .join(QStringLiteral(" • ")));
    renderCards();
    renderPeriod();

    const bool generating = state.status == ReportsStatus::generating;
    // The same two conditions guard _generateReport, so the button is shown only when a press can
    // lead to a request.
    m_generate->setVisible(m_selectedReportType && m_dateRange);
    m_generate->setLoading(generating);
    m_generate->setText(generating ? strings.loading() : strings.generateReport());

    m_preview->setVisible(state.currentReport.has_value());
    if (state.currentReport) {
        const ReportData &report = *state.currentReport;
        m_preview->showReport(report, reportColors().value(report.type, QColor(0x21, 0x96, 0xF3)),
            ThemeManager::instance().isDark());
    }
    // Showing or hiding the period, the button or the preview lays the page out at once at its old
    // height, every part squeezed (the banner to one line, the cards higher up); the scroll area
    // would give it its new height only at its next turn, after a frame drawn squeezed. It does so
    // now, before anything is drawn.
    QEvent measure(QEvent::LayoutRequest);
    // sendEvent delivers before it returns and does not take over the event, which is why it can
    // live on the stack; a posted event would have to be allocated and would come too late.
    QCoreApplication::sendEvent(m_page, &measure);
}

// Updates the cards in place when the list of kinds is unchanged and otherwise builds a new set.
// The set differs on the first call, when there are no cards, and when the centre's
// independent-teacher setting changes: six kinds become five, or the reverse.
void ReportsView::renderCards()
{
    const AppStrings strings = AppStrings::of();
    const ReportsState &state = m_bloc.state();
    const bool dark = ThemeManager::instance().isDark();
    const QList<ReportKind> kinds = reportKinds(strings, m_center.isIndependentTeacher());
    // Captures by reference and so may only be used within this call. With no kind selected the
    // comparison is false for each card, as an empty optional equals no id.
    auto lookOf = [&](const ReportKind &kind) {
        return EnhancedReportCard::Look { kind.title, kind.description, AppIcons::icon(kind.icon, Qt::black),
            reportColors().value(kind.id), m_selectedReportType == kind.id, dark,
            _getLastValue(kind.id, state) };
    };
    // The same kinds keep their cards, so that a change of selection fades rather than jumps.
    const QList<QWidget *> shown = m_cards->cards();
    // The sizes must be compared first: std::equal is given no end for the shown cards and would
    // read past them if there were more kinds than cards. Order counts as well, since names are
    // compared pair by pair.
    const bool sameKinds = shown.size() == kinds.size()
        && std::equal(kinds.begin(), kinds.end(), shown.begin(), [](const ReportKind &kind, QWidget *card) {
               return card->objectName() == QStringLiteral("reportCard_") + kind.id;
           });
    if (sameKinds) {
        // The cast relies on the grid being filled only by this method, with EnhancedReportCard
        // objects.
        for (int i = 0; i < kinds.size(); ++i)
            static_cast<EnhancedReportCard *>(shown[i])->setLook(lookOf(kinds[i]));
        return;
    }
    // The old cards stay until deleted; hidden now, a click can no longer reach them.
    for (QWidget *old : shown)
        old->hide();
    QList<QWidget *> cards;
    for (const ReportKind &kind : kinds) {
        auto *card = new EnhancedReportCard(lookOf(kind));
        card->setObjectName(QStringLiteral("reportCard_") + kind.id);
        // The handler needs a copy of its own, because the list of kinds ends with this call.
        const QString id = kind.id;
        // Queued: a tap draws the cards anew, which hides and replaces the card whose mouse event
        // is still being delivered.
        connect(
            card, &EnhancedReportCard::tapped, this, [this, id] { _onCardTapped(id); }, Qt::QueuedConnection);
        cards.append(card);
    }
    m_cards->setCards(cards);
    // New cards join the end of the window's Tab order; the period's chips and the generate button
    // stand below them, so Tab meets those after the last card.
    if (cards.isEmpty())
        return;
    // Each step places one widget right after the one before it, so the chain runs from the last
    // card through the chips to the generate button.
    QWidget *previous = cards.last();
    for (PeriodChip *chip : std::as_const(m_chips)) {
        QWidget::setTabOrder(previous, chip);
        previous = chip;
    }
    QWidget::setTabOrder(previous, m_generate);
}

// The box appears once a kind is chosen. The marked chip and the date line come from two separate
// fields, so whoever changes the period must set the range with it before calling this.
void ReportsView::renderPeriod()
{
    m_periodBox->setVisible(m_selectedReportType.has_value());
    for (auto it = m_chips.cbegin(); it != m_chips.cend(); ++it)
        it.value()->setSelected(it.key() == m_selectedPeriod);
    m_periodText->setVisible(m_dateRange.has_value());
    if (m_dateRange)
        m_periodText->setText(QStringLiteral("الفترة: ") + dayText(m_dateRange->start) + QStringLiteral(" - ")
            + dayText(m_dateRange->end));
}

// Students have a page of their own, so that card navigates and leaves the selection untouched.
// Any other card becomes the selected kind and puts the period back to today, even when it was
// selected already.
void ReportsView::_onCardTapped(const QString &reportType)
{
    if (reportType == QStringLiteral("students")) {
        if (AppRouter *router = AppRouter::of(this))
            router->go(QStringLiteral("/reports/students"));
        return;
    }
    m_selectedReportType = reportType;
    m_selectedPeriod = PresetPeriod::today;
    _updateDateRangeFromPreset();
    render();
}

void ReportsView::_selectPresetPeriod(PresetPeriod preset)
{
    m_selectedPeriod = preset;
    _updateDateRangeFromPreset();
    render();
}

// Works out the range from the clock's current time. When the preset yields no range, the previous
// one is kept and not cleared.
void ReportsView::_updateDateRangeFromPreset()
{
    if (const std::optional<ReportDateRange> range
        = ReportPeriodPresets::rangeOf(m_selectedPeriod, Clock::instance().now()))
        m_dateRange = range;
}

// Asks for the start and then, from its callback, for the end. Nothing is stored until both are
// given, so cancelling either dialog leaves the former period in place. The view may be destroyed
// while a dialog is open, hence the guarded pointer checked in each callback. Today is read once,
// so both dialogs share the same last day.
void ReportsView::_selectCustomPeriod()
{
    const QDate today = Clock::instance().now().date();
    const QDate first(2020, 1, 1);
    const QDate initialStart = m_dateRange ? m_dateRange->start.date() : today;
    QPointer<ReportsView> alive(this);
    DatePickerDialog::pick(this, initialStart, first, today, [alive, today](std::optional<QDate> start) {
        if (!alive || !start)
            return;
        // The end dialog opens on the old end, but never before the new start or after today. With
        // today the 20th and an old range from the 1st to the 10th, a start on the 15th opens it
        // on the 15th; an old end on the 31st would open it on the 20th.
        const QDate initialEnd
            = alive->m_dateRange ? std::max(*start, alive->m_dateRange->end.date()) : *start;
        DatePickerDialog::pick(
            alive, std::min(initialEnd, today), *start, today, [alive, start](std::optional<QDate> end) {
                if (!alive || !end)
                    return;
                // Period and range change together, so the marked chip and the dates shown agree.
                alive->m_selectedPeriod = PresetPeriod::custom;
                alive->m_dateRange
                    = ReportDateRange { QDateTime(*start, QTime(0, 0)), QDateTime(*end, QTime(0, 0)) };
                alive->render();
            });
    });
}

// Reads the selection at the moment it runs, whether from the button or from the quick report's
// timer. The check covers a call made before a kind and a range are both there.
void ReportsView::_generateReport()
{
    if (!m_selectedReportType || !m_dateRange)
        return;
    m_bloc.add(GenerateReport { *m_selectedReportType, m_dateRange->start, m_dateRange->end });
}

// Shows the choice on the page at once and requests the report only after quickReportDelayMs.
// Pressing again within the delay replaces the waiting request, so several quick presses produce
// one report, for the last period pressed.
void ReportsView::_quickGenerate(PresetPeriod preset)
{
    m_selectedReportType = QStringLiteral("general");
    m_selectedPeriod = preset;
    _updateDateRangeFromPreset();
    render();
    if (m_quickReport && m_quickReportEpoch == Clock::epoch())
        Clock::instance().cancel(*m_quickReport);
    QPointer<ReportsView> alive(this);
    // The epoch is stored along with the id, because every later cancel compares the two before
    // using the id.
    m_quickReportEpoch = Clock::epoch();
    m_quickReport = Clock::instance().schedule(quickReportDelayMs, [alive] {
        if (!alive)
            return;
        // The timer has fired, so its id is dropped first; otherwise the next press or the
        // destructor would try to cancel a timer that is over.
        alive->m_quickReport.reset();
        alive->_generateReport();
    });
}
