/*
 * Collects a new timetable slot from the user, checks it and hands it to the m_submit callback.
 * The choices live in members such as m_day, m_subjectId and m_groupId, not in the widgets: each
 * field's handler updates the members, and where other fields depend on the choice it calls
 * redraw, which rebuilds the filtered lists and shows the members again. Subject and teacher
 * narrow each other, and together with the grade they narrow the groups. onAddClicked turns the
 * members into a NewSessionRequest once the required choices, the end time and the room have
 * passed their checks.
 */
#include "features/schedule/presentation/add_session_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTime>
#include <QVBoxLayout>

#include <cmath>

#include "core/constants/educational_consts.h"
#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/tone_colors.h"
#include "core/utils/slot_times.h"
#include "features/schedule/domain/schedule_validator.h"
#include "features/schedule/presentation/schedule_calendar.h"
#include "platform/clock.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_fit.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/time_picker_dialog.h"

namespace {

const QColor noSubjectColour(0x7C, 0x3A, 0xED);
const QString independentTeacherName = QStringLiteral("مدرس مستقل");
const QString independentRoomName = QStringLiteral("مستقل");

// One entry of a combo box. fill compares text and value to see whether a list changed; the icon
// takes no part in that.
struct Item
{
    QString text;
    QVariant value;
    QIcon icon;
};

QIcon dot(const QColor &colour)
{
    QPixmap pixmap(12, 12);
    // A new pixmap's contents are undefined, so it is cleared before painting. The circle is 10
    // pixels wide inside 12, which leaves a pixel on each side for the smoothed edge.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(1, 1, 10, 10);
    return QIcon(pixmap);
}

// Puts `items` in the field (only when they changed, so a choice in progress keeps its place) and
// shows `value`, or nothing when no item carries it.
void fill(QComboBox *combo, const QList<Item> &items, const QVariant &value)
{
    // Clearing, adding and selecting would otherwise emit currentIndexChanged, and the handlers
    // would take it for a user's choice and call redraw again from within redraw.
    const QSignalBlocker quiet(combo);
    bool same = combo->count() == items.size();
    for (int i = 0; same && i < items.size(); ++i)
        same = combo->itemText(i) == items[i].text && combo->itemData(i) == items[i].value;
    if (!same) {
        combo->clear();
        for (const Item &item : items)
            combo->addItem(item.icon, item.text, item.value);
    }
    // Index -1 selects nothing, and the combo box then shows its placeholder text.
    int index = -1;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i) == value) {
            index = i;
            break;
        }
    }
    combo->setCurrentIndex(index);
}

QString durationText(double hours, bool arabic)
{
    // Whole hours lose their decimals: 2.0 becomes "2h", while 1.5 stays "1.5h".
    const QString number = hours == std::floor(hours) ? QString::number(int(hours)) : QString::number(hours);
    return arabic ? number + QStringLiteral(" ساعة") : number + QStringLiteral("h");
}

// No id becomes an invalid variant. The entries passed to fill carry strings, so it matches none
// of them and the field shows its placeholder.
QVariant valueOf(const std::optional<QString> &id)
{
    return id ? QVariant(*id) : QVariant();
}

} // namespace

// Marks the group field's last entry. The field's handler tells it from a real group by this
// value, so it must never equal a group's id.
const QString AddSessionDialog::newGroupValue = QStringLiteral("NEW_GROUP");

// The order matters: the duration field is filled from this list, and redraw uses a position in
// the list as the field's index. All values are multiples of one half, which a double holds
// exactly, so looking one up by equality works.
const QList<double> &AddSessionDialog::durations()
{
    static const QList<double> hours { 1, 1.5, 2, 2.5, 3, 4 };
    return hours;
}

AddSessionDialog::AddSessionDialog(
    Opening opening, CurrentSessions currentSessions, Submit submit, QWidget *parent)
    : QDialog(parent)
    , m_opening(std::move(opening))
    , m_currentSessions(std::move(currentSessions))
    , m_submit(std::move(submit))
{
    setObjectName(QStringLiteral("addSessionDialog"));
    setWindowTitle(AppStrings::of().addSession());
    m_day = m_opening.dayIndex.value_or(0);
    const QString start = m_opening.startTime.value_or(QStringLiteral("08:00"));
    // A start time that is not one of the calendar's hour rows is replaced by the first row.
    m_startTime = ScheduleCalendar::hourRows().contains(start) ? start : ScheduleCalendar::hourRows().first();
    m_grade = m_opening.grade;
    // The opening values have to be in the members before this point, because buildUi only creates
    // the widgets and their handlers, and redraw then shows what the members hold.
    buildUi();
    redraw();
}

// Adds the duration in minutes: "08:00" with 1.5 hours is 480 + 90 = 570, so "09:30". With "22:00"
// and 3 hours the end is 1320 + 180 = 1500, beyond the day's 1440 minutes, and there is no result.
// An unreadable start gives none either.
std::optional<QString> AddSessionDialog::_getEndTime(const QString &start, double hours)
{
    const std::optional<int> startMinutes = SlotTimes::minutesOf(start);
    if (!startMinutes)
        return std::nullopt;
    const int end = *startMinutes + int(std::lround(hours * 60));
    if (!SlotTimes::fitsInDay(*startMinutes, end))
        return std::nullopt;
    return SlotTimes::text(end);
}

QColor AddSessionDialog::accent() const
{
    return m_subjectId ? SubjectColors::getColor(*m_subjectId) : noSubjectColour;
}

// Creates the widgets, fills the lists that do not depend on other choices, and connects the
// handlers last. The subject, teacher and group lists stay empty until redraw fills them.
void AddSessionDialog::buildUi()
{
    const AppStrings strings = AppStrings::of();
    const bool arabic = strings.isArabic();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildHead());

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(14);

    m_dayField = new QComboBox;
    m_timeField = new QPushButton;
    m_timeField->setCursor(Qt::PointingHandCursor);
    m_timeField->setObjectName(QStringLiteral("timeField"));
    connect(m_timeField, &QPushButton::clicked, this, &AddSessionDialog::pickTime);
    auto *dayTime = new QHBoxLayout;
    dayTime->setSpacing(12);
    dayTime->addWidget(field(strings.day(), m_dayField, QStringLiteral("dayField")), 1);
    dayTime->addWidget(field(strings.time(), m_timeField, QStringLiteral("timeField")), 1);
    column->addLayout(dayTime);

    m_gradeField = new QComboBox;
    m_gradeField->setPlaceholderText(
        arabic ? QStringLiteral("اختر المرحلة") : QStringLiteral("Choose a grade"));
    column->addWidget(field(arabic ? QStringLiteral("المرحلة الدراسية *") : QStringLiteral("Grade Level *"),
        m_gradeField, QStringLiteral("gradeField")));

    m_subjectField = new QComboBox;
    m_subjectField->setPlaceholderText(
        arabic ? QStringLiteral("اختر المادة") : QStringLiteral("Choose a subject"));
    column->addWidget(
        field(strings.subject() + QStringLiteral(" *"), m_subjectField, QStringLiteral("subjectField")));

    // An independent teacher gets neither this field nor the room field below. Their pointers are
    // therefore tested before each later use.
    if (!m_opening.independentTeacher) {
        m_teacherField = new QComboBox;
        m_teacherField->setPlaceholderText(
            arabic ? QStringLiteral("اختر المعلم") : QStringLiteral("Choose a teacher"));
        column->addWidget(
            field(strings.teacher() + QStringLiteral(" *"), m_teacherField, QStringLiteral("teacherField")));
        m_teacherFilterNote = new QLabel(
            arabic ? QStringLiteral("فلترة حسب المادة المختارة") : QStringLiteral("Filtered by Subject"));
        m_teacherFilterNote->setObjectName(QStringLiteral("teacherFilterNote"));
        // Whether the note shows is decided in redraw, from the number of teachers the subject
        // filters out.
        column->addWidget(m_teacherFilterNote);
    }

    m_groupField = new QComboBox;
    m_groupField->setPlaceholderText(arabic ? QStringLiteral("بدون مجموعة") : QStringLiteral("No group"));
    column->addWidget(field(arabic ? QStringLiteral("المجموعة Study Group") : QStringLiteral("Group"),
        m_groupField, QStringLiteral("groupField")));

    m_durationField = new QComboBox;
    auto *roomDuration = new QHBoxLayout;
    roomDuration->setSpacing(12);
    if (!m_opening.independentTeacher) {
        m_roomField = new QComboBox;
        roomDuration->addWidget(
            field(arabic ? QStringLiteral("القاعة (اختياري)") : QStringLiteral("Room (Optional)"),
                m_roomField, QStringLiteral("roomField")),
            1);
    }
    roomDuration->addWidget(field(arabic ? QStringLiteral("المدة") : QStringLiteral("Duration"),
                                m_durationField, QStringLiteral("durationField")),
        1);
    column->addLayout(roomDuration);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // Fixed lists.
    for (const QString &name : strings.daysList())
        m_dayField->addItem(name, m_dayField->count());
    for (const QString &grade : EducationalStages::allGrades())
        m_gradeField->addItem(grade, grade);
    for (double hours : durations())
        m_durationField->addItem(durationText(hours, arabic), hours);
    if (m_roomField) {
        // This entry carries an invalid variant, which the room field's handler reads as no room.
        m_roomField->addItem(
            arabic ? QStringLiteral("بدون قاعة (افتراضي)") : QStringLiteral("No Room (Default)"), QVariant());
        for (const Room &room : m_opening.state.rooms) {
            // The capacity is shown only when it is known: a room A for 30 reads "A (30)", and one
            // with capacity 0 reads just "A".
            const QString text
                = room.capacity > 0 ? QStringLiteral("%1 (%2)").arg(room.name).arg(room.capacity) : room.name;
            m_roomField->addItem(text, room.id);
        }
    }

    // Connected only after the fixed lists are filled. The first item added to the day field
    // selects itself and emits this signal, which would overwrite the opening day with 0.
    connect(m_dayField, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_day = index;
        redraw();
    });
    // A group belongs to one grade, so a new grade drops the chosen group. The generated group
    // name contains the grade and is cleared too, so that it is built anew when a new group is
    // next asked for.
    connect(m_gradeField, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_grade = index >= 0 ? std::optional(m_gradeField->itemData(index).toString()) : std::nullopt;
        m_groupId.reset();
        m_newGroup = false;
        m_newGroupName.clear();
        redraw();
    });
    connect(m_subjectField, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_subjectId = index >= 0 ? std::optional(m_subjectField->itemData(index).toString()) : std::nullopt;
        const Teacher *teacher = chosenTeacher();
        // Keeps the pair consistent: a teacher who does not teach the new subject is dropped. The
        // teacher's handler does the same in the other direction and drops the subject.
        if (teacher && m_subjectId && !teacher->subjects.contains(*m_subjectId))
            m_teacherId.reset();
        m_groupId.reset();
        m_newGroup = false;
        m_newGroupName.clear();
        redraw();
    });
    if (m_teacherField) {
        connect(m_teacherField, &QComboBox::currentIndexChanged, this, [this](int index) {
            m_teacherId
                = index >= 0 ? std::optional(m_teacherField->itemData(index).toString()) : std::nullopt;
            const Teacher *teacher = chosenTeacher();
            if (teacher && m_subjectId && !teacher->subjects.contains(*m_subjectId))
                m_subjectId.reset();
            // The generated group name is kept here, unlike in the grade and subject handlers,
            // because it is made of subject and grade and not of the teacher.
            m_groupId.reset();
            m_newGroup = false;
            redraw();
        });
    }
    connect(m_groupField, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QString value = index >= 0 ? m_groupField->itemData(index).toString() : QString();
        // The entry stands for a new group, an existing one or none. m_newGroup and m_groupId are
        // set together so that they never both hold a choice.
        m_newGroup = value == newGroupValue;
        m_groupId = m_newGroup || value.isEmpty() ? std::nullopt : std::optional(value);
        // Also produces the suggested name when the new-group entry was chosen.
        redraw();
    });
    if (m_roomField) {
        // No redraw is needed, since no other field depends on the room; onAddClicked reads it.
        // The same holds for the duration below.
        connect(m_roomField, &QComboBox::currentIndexChanged, this, [this](int index) {
            const QVariant value = index >= 0 ? m_roomField->itemData(index) : QVariant();
            m_roomId = value.isValid() ? std::optional(value.toString()) : std::nullopt;
        });
    }
    connect(m_durationField, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_duration = m_durationField->itemData(index).toDouble();
    });

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(20, 8, 20, 16);
    auto *cancel = new AppButton(strings.cancel(), AppButtonType::outlined, AppButtonSize::medium);
    cancel->setObjectName(QStringLiteral("addSessionCancel"));
    connect(cancel, &AppButton::clicked, this, &QDialog::reject);
    auto *add = new AppButton(strings.add(), AppButtonType::primary, AppButtonSize::medium);
    add->setObjectName(QStringLiteral("addSessionSubmit"));
    add->setIcon(AppIcons::icon(AppIcon::add, Qt::white));
    connect(add, &AppButton::clicked, this, &AddSessionDialog::onAddClicked);
    footer->addStretch(1);
    footer->addWidget(cancel);
    footer->addWidget(add);
    outer->addLayout(footer);
    setMaximumWidth(450);
    DialogFit::resizeWithin(this, QSize(450, 760));
}

QWidget *AddSessionDialog::buildHead()
{
    // The head's background and the subtitle's text are left to redraw, so both widgets have to
    // exist before it first runs.
    m_head = new QWidget;
    m_head->setObjectName(QStringLiteral("addSessionHead"));
    m_head->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(m_head);
    row->setContentsMargins(20, 16, 12, 16);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new QLabel(AppStrings::of().addSession());
    title->setObjectName(QStringLiteral("addSessionTitle"));
    title->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 18px;"));
    m_subtitle = new QLabel;
    m_subtitle->setObjectName(QStringLiteral("addSessionWhen"));
    m_subtitle->setStyleSheet(QStringLiteral("color: white;"));
    titles->addWidget(title);
    titles->addWidget(m_subtitle);
    row->addLayout(titles, 1);
    auto *close = new QPushButton;
    close->setObjectName(QStringLiteral("addSessionClose"));
    close->setAccessibleName(AppStrings::of().pick(u"إغلاق", u"Close"));
    close->setIcon(AppIcons::icon(AppIcon::close, Qt::white));
    close->setFlat(true);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(close, 0, Qt::AlignTop);
    return m_head;
}

// Wraps an input and its caption in one box that the layout then owns. The caption's object name
// is derived from the input's: "dayField" gives "dayFieldLabel".
QWidget *AddSessionDialog::field(const QString &label, QWidget *input, const QString &name)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *caption = new QLabel(label);
    caption->setObjectName(name + QStringLiteral("Label"));
    caption->setStyleSheet(QStringLiteral("font-weight: bold;"));
    input->setObjectName(name);
    input->setMinimumHeight(42);
    // A screen reader names the field by the caption shown above it.
    caption->setBuddy(input);
    column->addWidget(caption);
    column->addWidget(input);
    return box;
}

// Without a chosen subject all teachers are offered, otherwise those who teach it. offeredSubjects
// applies the same rule from the teacher's side.
QList<Teacher> AddSessionDialog::offeredTeachers() const
{
    QList<Teacher> offered;
    for (const Teacher &teacher : m_opening.state.teachers) {
        if (!m_subjectId || teacher.subjects.contains(*m_subjectId))
            offered.append(teacher);
    }
    return offered;
}

QList<Subject> AddSessionDialog::offeredSubjects() const
{
    const Teacher *teacher = chosenTeacher();
    QList<Subject> offered;
    for (const Subject &subject : m_opening.state.subjects) {
        if (!teacher || teacher->subjects.contains(subject.id))
            offered.append(subject);
    }
    return offered;
}

// Only groups that are active or full are offered. Each choice already made narrows the list
// further, and one not made yet filters nothing.
QList<Group> AddSessionDialog::offeredGroups() const
{
    QList<Group> offered;
    for (const Group &group : m_opening.state.groups) {
        if (group.status != GroupStatus::active && group.status != GroupStatus::full)
            continue;
        if (m_subjectId && group.courseId != *m_subjectId)
            continue;
        // Both sides are optional, so once a teacher is chosen a group without a teacher does not
        // match.
        if (m_teacherId && group.teacherId != m_teacherId)
            continue;
        if (m_grade && group.gradeLevel != m_grade)
            continue;
        offered.append(group);
    }
    return offered;
}

// The pointer leads into m_opening.state and holds only while that list is unchanged. It is null
// both when nothing is chosen and when the chosen id is not in the list, so callers need one test
// for both. The subject, room and group lookups below work the same way.
const Teacher *AddSessionDialog::chosenTeacher() const
{
    if (!m_teacherId)
        return nullptr;
    for (const Teacher &teacher : m_opening.state.teachers) {
        if (teacher.id == *m_teacherId)
            return &teacher;
    }
    return nullptr;
}

const Subject *AddSessionDialog::chosenSubject() const
{
    if (!m_subjectId)
        return nullptr;
    for (const Subject &subject : m_opening.state.subjects) {
        if (subject.id == *m_subjectId)
            return &subject;
    }
    return nullptr;
}

const Room *AddSessionDialog::chosenRoom() const
{
    if (!m_roomId)
        return nullptr;
    for (const Room &room : m_opening.state.rooms) {
        if (room.id == *m_roomId)
            return &room;
    }
    return nullptr;
}

const Group *AddSessionDialog::chosenGroup() const
{
    if (!m_groupId)
        return nullptr;
    for (const Group &group : m_opening.state.groups) {
        if (group.id == *m_groupId)
            return &group;
    }
    return nullptr;
}

// Brings every field in line with the members. It must be able to run at any time, so it changes
// the selections with signals blocked and alters no choice; the only member it sets is a missing
// name for a new group.
void AddSessionDialog::redraw()
{
    const AppStrings strings = AppStrings::of();
    const QList<Group> groups = offeredGroups();
    // The name is built only while it is empty. For a subject "Physics" and a grade "G1" it is
    // "Physics - G1"; the handlers clear it when either part changes.
    if (m_newGroup && m_newGroupName.isEmpty() && m_subjectId) {
        const Subject *subject = chosenSubject();
        const QString name = subject
            ? subject->name
            : (m_opening.state.subjects.isEmpty() ? QString() : m_opening.state.subjects.first().name);
        m_newGroupName = name + QStringLiteral(" - ") + m_grade.value_or(QString());
    }

    const QColor colour = accent();
    // The selector limits the background to the head itself; a bare rule would also colour the
    // labels and the button inside it.
    m_head->setStyleSheet(QStringLiteral("#addSessionHead { background: %1; }").arg(colour.name()));
    const QStringList days = strings.daysList();
    // value returns an empty text for a day outside the list, where indexing would be out of
    // bounds.
    m_subtitle->setText(days.value(m_day) + QStringLiteral(" - ") + SlotTimes::display(m_startTime));
    m_timeField->setText(m_startTime);
    {
        // Both blockers last until the end of this scope; without them the handlers would run, and
        // the day's handler would call redraw again.
        const QSignalBlocker quietDay(m_dayField);
        m_dayField->setCurrentIndex(m_day);
        const QSignalBlocker quietDuration(m_durationField);
        m_durationField->setCurrentIndex(int(durations().indexOf(m_duration)));
    }
    // The list is the one buildUi added, so fill normally finds it unchanged and only moves the
    // selection to m_grade.
    fill(
        m_gradeField,
        [] {
            QList<Item> items;
            for (const QString &grade : EducationalStages::allGrades())
                items.append({ grade, grade, {} });
            return items;
        }(),
        valueOf(m_grade));

    QList<Item> subjects;
    for (const Subject &subject : offeredSubjects())
        subjects.append({ subject.name, subject.id, dot(SubjectColors::getColor(subject.id)) });
    fill(m_subjectField, subjects, valueOf(m_subjectId));

    if (m_teacherField) {
        const QList<Teacher> teachers = offeredTeachers();
        QList<Item> items;
        for (const Teacher &teacher : teachers)
            items.append({ teacher.name, teacher.id, {} });
        fill(m_teacherField, items, valueOf(m_teacherId));
        // Shown only when the subject hides at least one teacher, for example with 3 of 8 offered.
        m_teacherFilterNote->setVisible(teachers.size() < m_opening.state.teachers.size());
        m_teacherFilterNote->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    }

    QList<Item> groupItems;
    // Records whether the chosen group passes the current filters; if it does not, the field shows
    // no selection.
    bool chosenOffered = false;
    for (const Group &group : groups) {
        groupItems.append({ group.groupName, group.id, {} });
        chosenOffered = chosenOffered || (m_groupId && group.id == *m_groupId);
    }
    // Always added last, so a new group can be created even when the filters leave no existing
    // one.
    groupItems.append(
        { strings.isArabic() ? QStringLiteral("إنشاء مجموعة جديدة") : QStringLiteral("Create New Group"),
            newGroupValue, AppIcons::icon(AppIcon::add, colour) });
    // When neither a new nor an offered group is chosen, the value looked for is one that no entry
    // is meant to carry, which leaves the field at its placeholder.
    fill(m_groupField, groupItems,
        m_newGroup ? QVariant(newGroupValue)
                   : (chosenOffered ? QVariant(*m_groupId) : QVariant(QStringLiteral("\x01"))));
}

void AddSessionDialog::pickTime()
{
    // The stored text is read in the same 24-hour form it is written in below; if it cannot be
    // read, the picker opens at 08:00.
    const QTime current = QTime::fromString(m_startTime, QStringLiteral("HH:mm"));
    // The answer arrives through a callback, which may come after this dialog is gone. The
    // QPointer is null by then, where a captured `this` would dangle.
    QPointer<AddSessionDialog> self(this);
    TimePickerDialog::pick(
        this, current.isValid() ? current : QTime(8, 0), [self](std::optional<QTime> picked) {
            if (!self || !picked)
                return;
            // The picked time is kept to the minute and is not moved to one of the calendar's hour
            // rows, as the opening time is.
            self->m_startTime = picked->toString(QStringLiteral("HH:mm"));
            self->redraw();
        });
}

// Checks in a fixed order and leaves the dialog open with a notice at the first refusal, so
// nothing is submitted unless all checks pass: required choices, end time, room clash, then the
// new group's name.
void AddSessionDialog::onAddClicked()
{
    const AppStrings strings = AppStrings::of();
    const bool arabic = strings.isArabic();
    const Subject *subject = chosenSubject();
    const Teacher *teacher = chosenTeacher();
    // A teacher is asked for only when there is one to choose; the room is optional.
    const bool teacherMissing
        = !m_opening.independentTeacher && !teacher && !m_opening.state.teachers.isEmpty();
    // The test is on the subject found and not on its id, so a chosen id that is no longer in the
    // list counts as missing too.
    if (!subject || !m_grade || teacherMissing) {
        SnackBar::show(this, strings.fillAllFields(), SnackBarKind::warning);
        return;
    }
    const std::optional<QString> end = _getEndTime(m_startTime, m_duration);
    if (!end) {
        SnackBar::show(this, SlotTimes::pastMidnightNotice(), SnackBarKind::failure);
        return;
    }

    // The slot's id stays empty. The validator leaves out only a slot with the candidate's own id,
    // so the new slot is compared with every stored, uncancelled slot that has one.
    ScheduleSession session;
    session.subjectId = subject->id;
    session.subjectName = subject->name;
    // The room id stays empty in this case and only a room name is given, so the validator skips
    // the room check and compares grades alone.
    if (m_opening.independentTeacher) {
        session.teacherId = QString();
        session.teacherName = independentTeacherName;
        session.roomName = independentRoomName;
    } else {
        if (teacher) {
            session.teacherId = teacher->id;
            session.teacherName = teacher->name;
        }
        // Without a chosen room the id also stays empty, and several slots without a room can
        // share the same time.
        if (const Room *room = chosenRoom()) {
            session.roomId = room->id;
            session.roomName = room->name;
        }
    }
    session.dayOfWeek = m_day;
    session.startTime = m_startTime;
    session.endTime = *end;
    session.status = SessionStatus::scheduled;
    session.gradeLevel = m_grade;

    NewSessionRequest request;
    // The slots are asked for at this moment, so the check covers changes made since the dialog
    // opened. A candidate from 08:00 to 09:30 overlaps a slot from 09:00 to 10:00, because 540 <
    // 570 and 480 < 600; one that starts at 09:30 does not, because 570 < 570 is false.
    const ValidationResult clash = ScheduleValidator::validateSession(m_currentSessions(), session);
    if (clash.type == ConflictType::roomOccupied) {
        SnackBar::show(
            this, clash.message.value_or(QStringLiteral("Conflict detected")), SnackBarKind::failure);
        return;
    }
    // A grade clash does not stop the slot. Its message travels with the request, so whoever
    // receives it can show the warning.
    if (clash.type == ConflictType::gradeConcurrency)
        request.warning = clash.message.value_or(QStringLiteral("Warning"));

    if (m_newGroup) {
        if (m_newGroupName.isEmpty()) {
            SnackBar::show(this,
                arabic ? QStringLiteral("يرجى إدخال اسم المجموعة")
                       : QStringLiteral("Please enter group name"),
                SnackBarKind::failure);
            return;
        }
        // The new group takes its day, times, grade and teacher from the slot, so the two agree.
        // The slot itself gets no group id here, as the group has none from this dialog.
        Group group;
        group.courseId = subject->id;
        // No teacher is stored as none rather than an empty id the teachers table does not hold.
        if (session.teacherId && !session.teacherId->isEmpty())
            group.teacherId = session.teacherId;
        group.teacherName = session.teacherName;
        group.groupName = m_newGroupName;
        group.gradeLevel = m_grade;
        const Room *room = chosenRoom();
        // A room with a capacity of 30 limits the group to 30 students; no room, or one with
        // capacity 0, gives 50.
        group.maxStudents = room && room->capacity >= 1 ? room->capacity : 50;
        group.currentStudents = 0;
        group.dayOfWeek = session.dayOfWeek;
        group.startTime = session.startTime;
        group.endTime = session.endTime;
        group.status = GroupStatus::active;
        group.isActive = true;
        group.groupType = QStringLiteral("group");
        group.paymentMethod = QStringLiteral("monthly");
        group.createdAt = Clock::instance().now();
        // Copied rather than read from the clock again, so both times are equal in a new group.
        group.updatedAt = group.createdAt;
        request.group = std::move(group);
    } else if (const Group *group = chosenGroup()) {
        // An existing group is only referred to by id and name; request.group stays unset, which
        // tells the receiver that there is none to create.
        session.groupId = group->id;
        session.groupName = group->groupName;
    }
    request.session = std::move(session);
    // The dialog closes before the request is handed over. accept does not leave this method, so
    // the callback still runs, and it gets the request by move, after which the request must not
    // be read here.
    accept();
    m_submit(std::move(request));
}
