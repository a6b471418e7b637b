/*
 * Turns a finished report into a bordered card: a title, a time and either a row of figures or a
 * single text line. The constructor builds the fixed frame once, and showReport refills it as
 * often as it is called. The report's type string decides which fields are read and which chips
 * are made. Colours come in with each call, so the owner has to call again after a change of
 * theme.
 */
#include "features/reports/presentation/report_preview.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/utils/form_utils.h"
#include "features/reports/bloc/report_data.h"
#include "features/reports/presentation/info_chip.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/layout_clearing.h"

namespace {

const QColor green(0x10, 0xB9, 0x81);
const QColor red(0xEF, 0x44, 0x44);
const QColor amber(0xF5, 0x9E, 0x0B);

// What is needed to build one InfoChip, kept apart from the widget so the figures can be chosen
// before anything is created. An entry that names no colour gets the chip's default blue.
struct Chip
{
    QString label;
    QString value;
    QColor color = InfoChip::defaultColor;
};

QString count(const ReportFields &fields, const QString &key)
{
    return QString::number(fields.value(key).toLongLong());
}

// The field must already be a percentage and not a fraction, since nothing multiplies it by 100:
// 87.5 reads "87.5%".
QString percent(const ReportFields &fields, const QString &key)
{
    return FormUtils::fixedHalfUp(fields.value(key).toDouble(), 1) + QStringLiteral("%");
}

// Picks the figures by report type. The general report keeps its numbers one level down, under
// "summary", while attendance and payments have them at the top level. Any other type gives an
// empty list, which is how showReport knows to show the text line in place of chips. A new kind
// with figures needs a branch here.
QList<Chip> chipsOf(const ReportData &report, const AppStrings &strings)
{
    const ReportFields &data = report.data;
    if (report.type == QStringLiteral("general")) {
        const ReportFields summary = data.fields(QStringLiteral("summary"));
        return { { strings.pick(u"الطلاب", u"Students"), count(summary, QStringLiteral("totalStudents")) },
            { strings.pick(u"المعلمين", u"Teachers"), count(summary, QStringLiteral("totalTeachers")) },
            { strings.pick(u"المواد", u"Subjects"), count(summary, QStringLiteral("totalSubjects")) },
            { strings.pick(u"نسبة الحضور", u"Attendance Rate"),
                percent(summary, QStringLiteral("attendanceRate")) } };
    }
    if (report.type == QStringLiteral("attendance")) {
        return { { strings.pick(u"حاضر", u"Present"), count(data, QStringLiteral("present")), green },
            { strings.pick(u"غائب", u"Absent"), count(data, QStringLiteral("absent")), red },
            { strings.pick(u"متأخر", u"Late"), count(data, QStringLiteral("late")), amber },
            { strings.pick(u"نسبة الحضور", u"Attendance Rate"), percent(data, QStringLiteral("rate")) } };
    }
    if (report.type == QStringLiteral("payments")) {
        return { { QStringLiteral("عدد المدفوعات"), count(data, QStringLiteral("totalPayments")) },
            { QStringLiteral("إجمالي المبالغ"),
                FormUtils::fixedHalfUp(data.value(QStringLiteral("totalAmount")).toDouble(), 0)
                    + strings.pick(u" ج", u" EGP"),
                green } };
    }
    return {};
}

} // namespace

// The labels start without a parent and get this card as theirs when the column takes them in. The
// chip layout starts as null because it needs its host widget, which is made in the body.
ReportPreview::ReportPreview(QWidget *parent)
    : QFrame(parent)
    , m_title(new QLabel)
    , m_time(new QLabel)
    , m_noChips(new QLabel)
    , m_chips(nullptr)
{
    setObjectName(QStringLiteral("reportPreview"));
    m_title->setObjectName(QStringLiteral("previewTitle"));
    m_time->setObjectName(QStringLiteral("previewTime"));
    m_noChips->setObjectName(QStringLiteral("previewNoData"));
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setObjectName(QStringLiteral("previewDivider"));
    auto *top = new QHBoxLayout;
    top->addWidget(m_title, 1);
    top->addWidget(m_time);
    auto *chipRow = new QWidget;
    chipRow->setObjectName(QStringLiteral("previewChips"));
    m_chips = new FlowLayout(8, 8, chipRow);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(10);
    column->addLayout(top);
    column->addWidget(divider);
    column->addWidget(chipRow);
    column->addWidget(m_noChips);
}

QString ReportPreview::timeText(const QDateTime &generatedAt)
{
    const QTime time = generatedAt.time();
    // Only the minute is padded, to two digits with a zero: 9 hours and 5 minutes give "9:05", 14
    // and 30 give "14:30".
    return QStringLiteral("%1:%2").arg(time.hour()).arg(time.minute(), 2, 10, QLatin1Char('0'));
}

void ReportPreview::showReport(const ReportData &report, const QColor &accent, bool isDark)
{
    const AppStrings strings = AppStrings::of();
    const QColor surface = isDark ? QColor(0x1E, 0x29, 0x3B) : QColor(Qt::white);
    const QColor text = isDark ? QColor(0xF1, 0xF5, 0xF9) : QColor(0x1F, 0x29, 0x37);
    const QColor muted = isDark ? QColor(0x9C, 0xA3, 0xAF) : QColor(0x64, 0x74, 0x8B);
    // The sheet is rewritten on each call because the accent follows the report's kind and the
    // other three colours follow the theme. The rules go by object name, so the names set in the
    // constructor must stay as they are.
    setStyleSheet(
        QStringLiteral("QFrame#reportPreview { background: %1; border: 2px solid %2; border-radius: 14px; }"
                       " QLabel { background: transparent; }"
                       " QLabel#previewTitle { color: %3; font-weight: bold; font-size: 16px; }"
                       " QLabel#previewTime, QLabel#previewNoData { color: %4; }"
                       " QFrame#previewDivider { color: %4; }")
            .arg(surface.name(), accent.name(), text.name(), muted.name()));
    m_title->setText(report.title);
    m_time->setText(timeText(report.generatedAt));
    // The chips of the previous report must go first, or the new ones would be added behind them.
    // Fresh chips are also what brings in the current theme, as a chip sets its colours only when
    // it is built.
    LayoutClearing::clearNow(m_chips);
    const QList<Chip> chips = chipsOf(report, strings);
    for (const Chip &chip : chips)
        m_chips->addWidget(new InfoChip(chip.label, chip.value, isDark, chip.color));
    // The text line and the chips exclude each other: it shows just when the type yielded no
    // chips.
    m_noChips->setVisible(chips.isEmpty());
    m_noChips->setText(count(report.data, QStringLiteral("total")) + QStringLiteral(" ") + strings.noData());
}
