/*
 * Shows the students as a heading and one row each, or an empty page when there are none.
 * setStudents matches the new list to the rows by student id and reuses them; `m_rows` finds a row
 * by id and `m_order` keeps the same rows in display order, so both must change together. A resize
 * works out the column widths, kept in `m_widths` for the heading, the present rows and those made
 * later. Row signals are passed on with the student the row then holds.
 */
#include "features/students/presentation/roster_table.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "features/students/presentation/student_row.h"
#include "features/students/presentation/widgets/roster_columns.h"
#include "shared/widgets/empty_state.h"

namespace {

constexpr int headingHeight = 48;

// Made without text; render fills it in, so the same label serves after a language change.
QLabel *heading(Qt::Alignment alignment)
{
    auto *label = new QLabel;
    label->setFont(AppTypography::bodyMediumStyle().withWeight(700).font());
    // A narrowed column's heading takes two lines.
    label->setWordWrap(true);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

} // namespace

RosterTable::RosterTable(QWidget *parent)
    : QFrame(parent)
    , m_pages(new QStackedLayout)
    , m_strip(new QScrollArea)
    , m_stripContent(new QWidget)
    , m_rowsLayout(new QVBoxLayout)
    , m_emptyPage(new QWidget)
{
    setObjectName(QStringLiteral("studentsTable"));
    StyleRole::set(this, StyleRole::card);

    m_strip->setObjectName(QStringLiteral("studentsStrip"));
    m_strip->setFrameShape(QFrame::NoFrame);
    m_strip->setWidgetResizable(true);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Neither the viewport nor the content paints a background, so the card's own shows through.
    m_strip->viewport()->setAutoFillBackground(false);
    m_stripContent->setObjectName(QStringLiteral("studentsStripContent"));
    // The strip stretches its content to the card but not below this width; a narrower card gets
    // the sideways scroll bar instead.
    m_stripContent->setMinimumWidth(RosterColumns::minimumTableWidth);
    m_stripContent->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(m_stripContent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeading());
    m_rowsLayout->setSpacing(0);
    column->addLayout(m_rowsLayout);
    m_strip->setWidget(m_stripContent);

    auto *emptyColumn = new QVBoxLayout(m_emptyPage);
    emptyColumn->setContentsMargins(16, 32, 16, 32);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages->addWidget(m_strip);
    m_pages->addWidget(m_emptyPage);
    outer->addLayout(m_pages);
    // render comes first because it makes the empty state; setStudents only chooses the page that
    // holds it and sets the strip's height.
    render();
    setStudents({});
}

QWidget *RosterTable::buildHeading()
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("studentsHeading"));
    row->setFixedHeight(headingHeight);
    // The student column's heading stands at the start of the row, the others over their cells.
    m_headings.append(heading(Qt::AlignLeading));
    // The headings are appended in column order. The texts in render follow the same order, so a
    // column added or moved must change in both places.
    for (int i = 1; i < 6; ++i)
        m_headings.append(heading(Qt::AlignHCenter));
    m_headingLayout = new QHBoxLayout(row);
    RosterColumns::place(m_headingLayout, m_headings[0], m_headings[1], m_headings[2], m_headings[3],
        m_headings[4], m_headings[5], m_widths);
    return row;
}

void RosterTable::render()
{
    const AppStrings strings = AppStrings::of();
    const QString texts[]
        = { strings.studentName(), strings.stage(), AppStrings::of().pick(u"رقم الهاتف", u"Phone"),
              strings.lastAttendance(), strings.status(), strings.actions() };
    for (int i = 0; i < m_headings.size(); ++i)
        m_headings[i]->setText(texts[i]);

    // The empty state takes its texts when it is made: a new language makes it anew.
    if (!m_empty || m_emptyIsArabic != strings.isArabic()) {
        // On the first pass this deletes a null pointer, which does nothing. Later, destroying the
        // widget also takes it out of the page's layout, so only the new one remains.
        delete m_empty;
        m_empty = new EmptyState(AppStrings::of().pick(u"لا يوجد طلاب", u"No students"),
            AppStrings::of().pick(
                u"ابدأ بإضافة طلاب جدد لمجموعاتك", u"Start by adding new students to your groups"),
            m_addOffered ? strings.addStudent() : QString());
        m_empty->setObjectName(QStringLiteral("studentsEmptyState"));
        connect(m_empty, &EmptyState::actionTriggered, this, &RosterTable::addRequested);
        m_emptyPage->layout()->addWidget(m_empty);
        m_emptyIsArabic = strings.isArabic();
    }
    for (StudentRow *row : std::as_const(m_order))
        row->render();
}

void RosterTable::setAddOffered(bool offered)
{
    if (offered == m_addOffered)
        return;
    m_addOffered = offered;
    // The empty state takes its action when it is made.
    delete m_empty;
    // Null makes render build a new empty state, and keeps it from deleting the old one a second
    // time.
    m_empty = nullptr;
    render();
}

void RosterTable::setChangesOffered(bool edit, bool remove)
{
    // Remembered for makeRow, so rows made later offer the same actions as those updated here.
    m_editOffered = edit;
    m_deleteOffered = remove;
    for (StudentRow *row : std::as_const(m_order))
        row->setChangesOffered(edit, remove);
}

StudentRow *RosterTable::makeRow(const Student &student)
{
    auto *row = new StudentRow(student);
    row->setColumnWidths(m_widths);
    row->setChangesOffered(m_editOffered, m_deleteOffered);
    // Each handler asks the row for its student when the signal comes. setStudents can give a
    // reused row newer data, and a student captured here would be out of date.
    connect(row, &StudentRow::invitationCodesRequested, this,
        [this, row] { emit invitationCodesRequested(row->student()); });
    connect(row, &StudentRow::viewRequested, this, [this, row] { emit viewRequested(row->student()); });
    connect(row, &StudentRow::editRequested, this, [this, row] { emit editRequested(row->student()); });
    connect(row, &StudentRow::deleteRequested, this, [this, row] { emit deleteRequested(row->student()); });
    return row;
}

// With rows A, B, C and a new list C, A, D, the rows of C and A are kept and put in the new order,
// D gets a new row, and B's is removed.
void RosterTable::setStudents(const QList<Student> &students)
{
    QHash<QString, StudentRow *> previous;
    previous.swap(m_rows);
    // Only takes the rows out of the layout; they stay alive as children and are added again below
    // in the new order.
    for (StudentRow *row : std::as_const(m_order))
        m_rowsLayout->removeWidget(row);
    m_order.clear();
    for (const Student &student : students) {
        // take removes the entry, so a second listing of the same id finds nothing here and is
        // caught by the `m_rows` test. The first listing decides the position and data.
        StudentRow *row = previous.take(student.id);
        if (row)
            row->setStudent(student);
        else if (m_rows.contains(student.id))
            continue; // a student listed twice shows once
        else
            row = makeRow(student);
        m_rows.insert(student.id, row);
        m_order.append(row);
        m_rowsLayout->addWidget(row);
    }
    // What is left belongs to students no longer listed. The row is hidden at once, but deleted
    // only back in the event loop, since one of its own signals may have led here.
    for (StudentRow *gone : std::as_const(previous)) {
        gone->hide();
        gone->deleteLater();
    }
    m_pages->setCurrentWidget(students.isEmpty() ? m_emptyPage : static_cast<QWidget *>(m_strip));
    // A change in the number of rows brings no resize of its own accord, so the height is set here
    // too.
    fitStripHeight();
}

void RosterTable::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Columns go first: a new width can wrap text and change the row heights that fitStripHeight
    // then measures.
    fitColumns();
    fitStripHeight();
}

void RosterTable::fitColumns()
{
    const RosterColumns::Widths widths = RosterColumns::widthsFor(width());
    // Many resizes leave the widths as they were, and then no row has to be laid out again.
    if (widths == m_widths)
        return;
    m_widths = widths;
    RosterColumns::resize(m_headingLayout, widths);
    for (StudentRow *row : std::as_const(m_order))
        row->setColumnWidths(widths);
}

void RosterTable::fitStripHeight()
{
    // The page scrolls up and down; the strip only sideways, so it is as tall as its rows (and
    // its scroll bar while the table is wider than the card).
    const bool sideways = width() < RosterColumns::minimumTableWidth;
    const int bar = sideways ? m_strip->horizontalScrollBar()->sizeHint().height() : 0;
    // With the 48 pixel heading, ten rows of 60 and a bar of 15, the strip is 663 high. If this
    // causes another resize at the same width, the same height results, so it settles.
    m_strip->setFixedHeight(m_stripContent->sizeHint().height() + bar);
}
