/*
 * Builds the attendance, grades and payments tabs of a student's details. With an empty list, the
 * attendance and payments constructors centre a single note; otherwise they turn each entry into
 * an outlined card and hand the cards to fillWithList, which puts them in a scroll area. Rows keep
 * the order of the list passed in, since nothing here sorts. Data and texts are read once during
 * construction, so a change in either needs a new tab. Helper widgets are created without a parent
 * and get one from the layout or scroll area that takes them in.
 */
#include "features/students/presentation/details/student_record_tabs.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/utils/form_utils.h"
#include "core/utils/wire_formats.h"
#include "features/students/presentation/widgets/roster_style.h"
#include "features/students/presentation/widgets/tinted_pill.h"
#include "shared/models/attendance_status_text.h"

namespace {

// Marks pending payments; the other payment statuses take their colours from RosterStyle.
const QColor skyBlue { 0x0E, 0xA5, 0xE9 };

QString pick(QStringView arabic, QStringView english)
{
    return AppStrings::of().pick(arabic, english);
}

QLabel *centredNote(const QString &objectName, const QString &text)
{
    auto *note = new QLabel(text);
    note->setObjectName(objectName);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    StyleRole::set(note, StyleRole::mutedText);
    return note;
}

// Puts `rows` into a scrolling list filling `tab`.
void fillWithList(QWidget *tab, const QString &listName, const QList<QWidget *> &rows)
{
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    for (QWidget *row : rows)
        column->addWidget(row);
    // Takes up the spare height, so a short list stays at the top instead of spreading its rows
    // over the tab.
    column->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(listName);
    scroll->setWidget(list);
    // Lets the list follow the viewport's width; otherwise it would stay at its own preferred size
    // and the rows would not reach the edges.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A widget accepts only one layout, so `tab` must not have one yet. This is why the
    // constructors return right after laying out their empty note.
    auto *outer = new QVBoxLayout(tab);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

// `size` is in logical pixels and `ratio` is the device pixel ratio to draw for. The pixmap is
// made once, at the ratio passed in.
QLabel *iconLabel(AppIcon icon, const QColor &color, qreal ratio, int size = 20)
{
    auto *label = new QLabel;
    label->setPixmap(AppIcons::pixmap(icon, size, color, ratio));
    return label;
}

// Lays out one mark as icon, date over notes, and status text. The child object names repeat from
// row to row, so a child has to be looked up inside its own row, which carries the unique
// `objectName`.
QWidget *attendanceRow(const QString &objectName, const AttendanceRecord &record, qreal ratio)
{
    auto *row = new QFrame;
    row->setObjectName(objectName);
    StyleRole::set(row, StyleRole::outlinedCard);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(12);
    // The icon knows two cases only: present gives a green check and any other status a red cross.
    // The text at the end of the row tells those other statuses apart.
    const bool present = record.status == AttendanceStatus::present;
    layout->addWidget(iconLabel(
        present ? AppIcon::check : AppIcon::close, present ? RosterStyle::green : RosterStyle::red, ratio));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *date = new QLabel(WireFormats::calendarDate(record.date));
    date->setObjectName(QStringLiteral("attendanceDate"));
    date->setFont(AppTypography::titleSmallStyle().withWeight(600).font());
    // A record without notes still gets this label, with empty text, so the row's structure does
    // not depend on the data.
    auto *notes = new QLabel(record.notes.value_or(QString()));
    notes->setObjectName(QStringLiteral("attendanceNotes"));
    StyleRole::set(notes, StyleRole::mutedText);
    texts->addWidget(date, 0, Qt::AlignLeading);
    texts->addWidget(notes, 0, Qt::AlignLeading);
    layout->addLayout(texts, 1);
    auto *status = new QLabel(attendanceStatusText(record.status));
    status->setObjectName(QStringLiteral("attendanceStatus"));
    layout->addWidget(status);
    return row;
}

// Lays out one payment as a badge, month over due date, amounts and a status pill. Badge and pill
// both draw on the single styleOf result, so icon, colour and wording cannot disagree.
QWidget *paymentRow(const QString &objectName, const Payment &payment, qreal ratio)
{
    const StudentPaymentsTab::StatusStyle style = StudentPaymentsTab::styleOf(payment.status);
    auto *row = new QFrame;
    row->setObjectName(objectName);
    StyleRole::set(row, StyleRole::outlinedCard);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(12);
    auto *badge = iconLabel(style.icon, style.color, ratio, 22);
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    // HexArgb writes the colour as #AARRGGBB, which keeps the tint's alpha; the default name
    // format would drop it and give a solid square.
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;")
                             .arg(RosterStyle::tint(style.color, 0.14).name(QColor::HexArgb)));
    layout->addWidget(badge);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *month = new QLabel(payment.month);
    month->setObjectName(QStringLiteral("paymentMonth"));
    month->setFont(AppTypography::titleSmallStyle().withWeight(700).font());
    // The mark keeps the date's digits and dashes in one left-to-right run after an Arabic label.
    const QChar leftToRightMark(0x200E);
    // A payment without a due date shows a dash after the label, and the optional is dereferenced
    // only when it holds a date.
    auto *due = new QLabel(pick(u"استحقاق: ", u"Due: ")
        + (payment.dueDate ? leftToRightMark + WireFormats::calendarDate(*payment.dueDate)
                           : QStringLiteral("-")));
    due->setObjectName(QStringLiteral("paymentDue"));
    StyleRole::set(due, StyleRole::mutedText);
    texts->addWidget(month, 0, Qt::AlignLeading);
    texts->addWidget(due, 0, Qt::AlignLeading);
    layout->addLayout(texts, 1);

    auto *amounts = new QVBoxLayout;
    amounts->setSpacing(2);
    auto *amount = new QLabel(FormUtils::fixedHalfUp(payment.amount, 0) + pick(u" ج", u" EGP"));
    amount->setObjectName(QStringLiteral("paymentAmount"));
    amount->setFont(AppTypography::titleSmallStyle().withWeight(700).font());
    amounts->addWidget(amount, 0, Qt::AlignTrailing);
    // Depends on the amount alone, not on the status: with 300 of 500 paid the pill appears under
    // the amount, with 0 paid it is left out.
    if (payment.paidAmount > 0) {
        auto *paid = new TintedPill(QStringLiteral("paymentPaid"));
        paid->setContent(pick(u"مدفوع: ", u"Paid: ") + FormUtils::fixedHalfUp(payment.paidAmount, 0)
                + pick(u" ج", u" EGP"),
            RosterStyle::green);
        amounts->addWidget(paid, 0, Qt::AlignTrailing);
    }
    layout->addLayout(amounts);
    auto *status = new TintedPill(QStringLiteral("paymentStatus"));
    status->setContent(style.text, style.color);
    layout->addWidget(status);
    return row;
}

} // namespace

StudentAttendanceTab::StudentAttendanceTab(const QList<AttendanceRecord> &records, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("attendanceTab"));
    if (records.isEmpty()) {
        auto *column = new QVBoxLayout(this);
        column->addWidget(centredNote(
            QStringLiteral("noAttendanceText"), pick(u"لا توجد سجلات حضور", u"No attendance records")));
        return;
    }
    QList<QWidget *> rows;
    // The index goes into the object name, so the first record becomes attendanceRow_0 and the
    // names follow list order.
    for (qsizetype i = 0; i < records.size(); ++i)
        rows.append(
            attendanceRow(QStringLiteral("attendanceRow_%1").arg(i), records.at(i), devicePixelRatioF()));
    fillWithList(this, QStringLiteral("attendanceList"), rows);
}

StudentGradesTab::StudentGradesTab(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("gradesTab"));
    auto *column = new QVBoxLayout(this);
    column->addWidget(centredNote(QStringLiteral("gradesPlaceholder"),
        pick(u"الدرجات والتقييمات (قريبا)", u"Grades and assessments (coming soon)")));
}

// Maps a status to its text, icon and colour. The text is picked on each call, so it follows the
// language current at that moment.
StudentPaymentsTab::StatusStyle StudentPaymentsTab::styleOf(PaymentStatus status)
{
    switch (status) {
    case PaymentStatus::paid:
        return { pick(u"مدفوع", u"Paid"), AppIcon::check, RosterStyle::green };
    case PaymentStatus::partial:
        return { pick(u"جزئي", u"Partial"), AppIcon::clock, RosterStyle::amber };
    case PaymentStatus::pending:
        // Leaves the switch for the return below it, which also serves a value outside the listed
        // enumerators. Without a default label, compilers that check switches can point out a
        // newly added status.
        break;
    case PaymentStatus::overdue:
        return { pick(u"متأخر", u"Overdue"), AppIcon::error, RosterStyle::red };
    }
    return { pick(u"منتظر", u"Pending"), AppIcon::clock, skyBlue };
}

StudentPaymentsTab::StudentPaymentsTab(const QList<Payment> &payments, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("paymentsTab"));
    if (payments.isEmpty()) {
        auto *column = new QVBoxLayout(this);
        column->addWidget(centredNote(
            QStringLiteral("noPaymentsText"), pick(u"لا توجد سجلات مدفوعات", u"No payment records")));
        return;
    }
    // Built as in the attendance tab: all cards first, then one call that gives them their scroll
    // area and this tab its layout.
    QList<QWidget *> rows;
    for (qsizetype i = 0; i < payments.size(); ++i)
        rows.append(paymentRow(QStringLiteral("paymentRow_%1").arg(i), payments.at(i), devicePixelRatioF()));
    fillWithList(this, QStringLiteral("paymentsList"), rows);
}
