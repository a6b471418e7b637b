/*
 * Shows the students of the selected session in two lists, those waiting for a mark and those
 * already marked. render() takes the whole state each time, keeps one row widget per student id
 * and moves it between the lists as its mark comes or goes. A choice made on a row leaves the
 * panel as statusChosen; the panel records no mark itself, so the row changes lists only when a
 * later render() brings the new state. A change of session or day discards the rows and starts
 * afresh.
 */
#include "features/attendance/presentation/marking_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "features/attendance/bloc/attendance_state.h"
#include "features/attendance/presentation/attendance_student_row.h"
#include "shared/widgets/app_button.h"

namespace {

QWidget *divider()
{
    auto *line = new QWidget;
    line->setFixedHeight(1);
    StyleRole::set(line, StyleRole::divider);
    return line;
}

// The rows belong to one session of one day.
QString rowsKeyOf(const AttendanceState &state)
{
    return state.selectedSession
        ? state.selectedSession->id + u'|' + state.selectedDate.date().toString(Qt::ISODate)
        : QString();
}

} // namespace

// Lays out the fixed frame only. The scrolled column holds, from top to bottom, the waiting
// heading and rows, the all-marked message, and the marked heading and rows. render() fills the
// two row layouts and sets the texts and visibility of the rest.
MarkingPanel::MarkingPanel(CenterProvider &center, QWidget *parent)
    : QWidget(parent)
    , m_center(center)
{
    setObjectName(QStringLiteral("markingPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(buildToolbar());
    auto *hint = new QLabel(
        QStringLiteral("💡 تلميح: يمكنك السحب سريعاً يميناً أو يساراً على اسم الطالب لتسجيل الحضور أو الغياب"));
    hint->setObjectName(QStringLiteral("swipeHint"));
    hint->setWordWrap(true);
    StyleRole::set(hint, StyleRole::mutedText);
    column->addWidget(hint);
    column->addWidget(divider());

    auto *scroll = m_listScroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("waitingScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget;
    auto *listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    m_heading = new QLabel;
    m_heading->setObjectName(QStringLiteral("waitingHeading"));
    listColumn->addWidget(m_heading);
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(0);
    listColumn->addLayout(m_rowsLayout);
    m_allMarked = buildAllMarked();
    listColumn->addWidget(m_allMarked);
    m_markedHeading = new QLabel;
    m_markedHeading->setObjectName(QStringLiteral("markedHeading"));
    listColumn->addWidget(m_markedHeading);
    m_markedLayout = new QVBoxLayout;
    m_markedLayout->setSpacing(0);
    listColumn->addLayout(m_markedLayout);
    // Room to scroll the last row clear of the save bar.
    listColumn->addSpacing(100);
    listColumn->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
}

// Puts the buttons in a scroll area of their own, so that a narrow panel scrolls them sideways
// instead of squeezing them or forcing a greater width.
QWidget *MarkingPanel::buildToolbar()
{
    const AppStrings strings = AppStrings::of();
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("markingToolbar"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);

    auto *remaining
        = new AppButton(QStringLiteral("تسجيل الباقي حضور"), AppButtonType::primary, AppButtonSize::small);
    remaining->setObjectName(QStringLiteral("markRemainingButton"));
    remaining->setIcon(AppIcons::icon(AppIcon::bolt, Qt::white));
    connect(remaining, &AppButton::clicked, this, &MarkingPanel::markRemainingPresent);
    row->addWidget(remaining);

    auto *allPresent = new AppButton(strings.markAllPresent(), AppButtonType::outlined, AppButtonSize::small);
    allPresent->setObjectName(QStringLiteral("markAllPresentButton"));
    allPresent->setStyleSheet(QStringLiteral("color: %1;").arg(ToneColors::of(Tone::green).strong.name()));
    connect(allPresent, &AppButton::clicked, this, &MarkingPanel::markAllPresent);
    row->addWidget(allPresent);

    auto *allAbsent = new AppButton(strings.markAllAbsent(), AppButtonType::outlined, AppButtonSize::small);
    allAbsent->setObjectName(QStringLiteral("markAllAbsentButton"));
    connect(allAbsent, &AppButton::clicked, this, &MarkingPanel::markAllAbsent);
    row->addWidget(allAbsent);

    auto *clear = new QToolButton;
    clear->setObjectName(QStringLiteral("clearMarksButton"));
    clear->setAutoRaise(true);
    clear->setToolTip(QStringLiteral("تفريغ الاختيارات"));
    clear->setAccessibleName(clear->toolTip());
    clear->setIcon(AppIcons::icon(AppIcon::clearAll, ToneColors::of(Tone::grey).strong));
    connect(clear, &QToolButton::clicked, this, &MarkingPanel::clearMarks);
    row->addWidget(clear);
    // The bar is stretched to the width of the scroll area; this takes up the spare room and keeps
    // the buttons together at the start.
    row->addStretch(1);
    scroll->setWidget(bar);
    // Measured once the buttons are in, as the size hint depends on them. A bar 40 px high gives
    // an area of 44 px.
    scroll->setFixedHeight(bar->sizeHint().height() + 4);
    return scroll;
}

// Builds the message once; render() shows it while no listed student is waiting.
QWidget *MarkingPanel::buildAllMarked()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("allMarkedMessage"));
    auto *column = new QVBoxLayout(box);
    column->setAlignment(Qt::AlignCenter);
    auto *icon = new QLabel;
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(
        AppIcons::pixmap(AppIcon::check, 64, ToneColors::of(Tone::green).strong, devicePixelRatioF()));
    column->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("تم تحضير جميع الطلاب!"));
    title->setObjectName(QStringLiteral("allMarkedTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
    column->addWidget(title);
    auto *note = new QLabel(QStringLiteral("سيتم تغييب باقي الطلاب عند حفظ التحضير"));
    note->setObjectName(QStringLiteral("allMarkedNote"));
    note->setAlignment(Qt::AlignCenter);
    StyleRole::set(note, StyleRole::mutedText);
    column->addWidget(note);
    return box;
}

// Deletes the row widgets themselves; Qt takes a deleted widget out of its layout. The guarded
// pointers may already be null, and deleting null does nothing. The dividers stay behind until
// layOut() next empties the layouts.
void MarkingPanel::forgetRows()
{
    for (const QPointer<AttendanceStudentRow> &row : std::as_const(m_rows))
        delete row.data();
    m_rows.clear();
    m_rowsKey.clear();
}

// Brings the panel in line with the state: discards rows of another session or day, hides those no
// longer listed, creates or updates one row per student, then fills both lists in the order of
// state.students.
void MarkingPanel::render(const AttendanceState &state)
{
    const QString key = rowsKeyOf(state);
    if (key != m_rowsKey) {
        forgetRows();
        m_rowsKey = key;
    }

    // Rows of students no longer listed are hidden; the listed ones stay shown while they change,
    // so that a billing label they gain resizes them at once.
    QSet<QString> listed;
    for (const Student &student : state.students)
        listed.insert(student.id);
    // layOut() only takes a row out of its layout; left visible, it would still be painted at its
    // old place. Hidden rows stay in m_rows and are used again if the student returns.
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        if (it.value() && !listed.contains(it.key()))
            it.value()->hide();
    }
    QList<AttendanceStudentRow *> waiting;
    QList<AttendanceStudentRow *> marked;
    for (const Student &student : state.students) {
        // Tested with contains() because value() on a missing id returns a default status, which
        // would make an unmarked student look marked.
        const std::optional<AttendanceStatus> mark = state.attendanceMap.contains(student.id)
            ? std::optional(state.attendanceMap.value(student.id))
            : std::nullopt;
        // A session without a group has no billing: every student is clear.
        const std::optional<StudentBillingStatus> billing = state.billingLoading.contains(student.id)
            ? std::nullopt
            : std::optional(state.billing.value(student.id));
        // operator[] adds a null pointer for a new id, so one test covers both a new student and a
        // row deleted elsewhere.
        QPointer<AttendanceStudentRow> &row = m_rows[student.id];
        if (!row) {
            // The row outlives this call, so its callback captures a copy of the id rather than a
            // reference into the state.
            const QString id = student.id;
            row = new AttendanceStudentRow(student, mark, billing, m_center,
                [this, id](AttendanceStatus status) { emit statusChosen(id, status); });
        } else {
            row->setStudent(student);
            row->setCurrentStatus(mark);
            row->setBilling(billing);
        }
        (mark ? marked : waiting).append(row);
    }
    // A row that lost its mark is still in the marked layout here. Adding it to the waiting one
    // removes it from there, as Qt keeps a widget in one layout at a time.
    layOut(m_rowsLayout, waiting);
    layOut(m_markedLayout, marked);

    // With 10 students of whom 3 have a mark, the headings count 7 and 3. A heading whose list is
    // empty is hidden below.
    m_heading->setText(QStringLiteral("في الانتظار: %1 طالب").arg(waiting.size()));
    m_markedHeading->setText(QStringLiteral("تم التحضير: %1 طالب").arg(marked.size()));
    const QString headingStyle = QStringLiteral("color: %1; font-weight: bold; padding: 8px 16px;");
    m_heading->setStyleSheet(headingStyle.arg(ToneColors::of(Tone::blue).strong.name()));
    m_markedHeading->setStyleSheet(headingStyle.arg(ToneColors::of(Tone::green).strong.name()));
    m_heading->setVisible(!waiting.isEmpty());
    m_allMarked->setVisible(waiting.isEmpty());
    m_markedHeading->setVisible(!marked.isEmpty());
}

void MarkingPanel::layOut(QVBoxLayout *layout, const QList<AttendanceStudentRow *> &rows)
{
    // Empty the layout (the rows stay alive, in whichever list they are next) and fill it anew.
    while (QLayoutItem *item = layout->takeAt(0)) {
        // Dividers are told from rows by the object name given below. They are made anew on each
        // call, so the old ones must go or they would pile up.
        if (QWidget *widget = item->widget(); widget && widget->objectName() == u"rowDivider")
            widget->deleteLater();
        delete item;
    }
    for (int i = 0; i < rows.size(); ++i) {
        // A line goes before each row but the first: three rows get two lines.
        if (i > 0) {
            QWidget *line = divider();
            line->setObjectName(QStringLiteral("rowDivider"));
            layout->addWidget(line);
        }
        layout->addWidget(rows[i]);
        // Undoes an earlier hide() in render(). It comes after addWidget(), since a new row has no
        // parent until then and would open as a window of its own.
        rows[i]->show();
    }
}
