/*
 * Turns one slot into a small gradient card and reports a click or an activating key on it through
 * clicked(). The constructor does all the building once, from the card's own copy of the slot: it
 * picks the colours, then stacks the subject, teacher, grade with room, and times. Nothing here
 * redraws the content later, so a slot that has changed needs a new card.
 */
#include "features/schedule/presentation/session_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/constants/educational_consts.h"
#include "core/theme/app_icons.h"
#include "core/utils/enum_names.h"
#include "core/utils/slot_times.h"
#include "platform/console.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/key_activation.h"

namespace {

// `style` is appended after the shared rules, so a property it repeats overrides the base value.
// The label has no parent until a layout takes it in.
QLabel *line(const QString &text, const QString &name, const QString &style = {})
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: 11px;") + style);
    return label;
}

// An icon in white before the text, which ends in "…" when the column is narrow; the text label
// carries `name`.
QWidget *iconLine(AppIcon icon, const QString &text, const QString &name, const QWidget *context)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto *mark = new QLabel;
    // `context` is read only for its pixel ratio, and does not become the parent of the box.
    mark->setPixmap(AppIcons::pixmap(icon, 12, Qt::white, context->devicePixelRatioF()));
    mark->setStyleSheet(QStringLiteral("background: transparent;"));
    row->addWidget(mark);
    auto *label = new ElidedLabel(name);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: 11px;"));
    label->setFullText(text);
    row->addWidget(label, 1);
    return box;
}

} // namespace

// The body reads m_session throughout, because the parameter has been moved from by then.
SessionCard::SessionCard(ScheduleSession session, QWidget *parent)
    : QFrame(parent)
    , m_session(std::move(session))
{
    setObjectName(QStringLiteral("sessionCard"));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(cardHeight);
    // The height does not grow beyond what the content asks for, with cardHeight as its floor,
    // while the width follows the day column.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const bool cancelled = isCancelled();
    const QString status = enumText(m_session.status);
    Console::print(QStringLiteral("🎨 [UI] Building card for session: ") + m_session.id);
    Console::print(QStringLiteral("   -> Subject: ") + m_session.subjectName);
    Console::print(QStringLiteral("   -> Status: ") + status);
    Console::print(QStringLiteral("   -> Is Cancelled: ")
        + (cancelled ? QStringLiteral("true") : QStringLiteral("false")));

    const QColor base = cancelled ? QColor(0x42, 0x42, 0x42) : SubjectColors::getColor(m_session.subjectId);
    // darker(125) divides the colour's brightness by 1.25, so a value of 200 ends at 160. The
    // cancelled pair runs the other way, from grey 66 to the lighter 117.
    const QColor far = cancelled ? QColor(0x75, 0x75, 0x75) : base.darker(125);
    // The selector matches the object name set above and keeps the gradient off the child labels;
    // changing only one of the two loses the background.
    setStyleSheet(QStringLiteral(
        "#sessionCard { border-radius: 8px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
        "stop:0 %1, stop:1 %2); }")
                      .arg(base.name(), far.name()));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(2);

    auto *subject = new ElidedLabel(QStringLiteral("sessionSubject"));
    subject->setFullText(m_session.subjectName);
    // Weight and strike-out are set through the font, and the label's style sheet names no font
    // property, so the two do not compete.
    QFont bold = subject->font();
    bold.setBold(true);
    bold.setStrikeOut(cancelled);
    subject->setFont(bold);
    subject->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    if (cancelled) {
        auto *top = new QHBoxLayout;
        top->setSpacing(4);
        // The stretch gives the subject all the width the mark leaves, so a long name is shortened
        // before the ✕ is pushed out.
        top->addWidget(subject, 1);
        top->addWidget(line(QStringLiteral("✕"), QStringLiteral("sessionCancelledMark")));
        column->addLayout(top);
    } else {
        column->addWidget(subject);
    }
    // A slot without a teacher keeps this line with an empty text, so the lines below stay in
    // place.
    column->addWidget(iconLine(
        AppIcon::person, m_session.teacherName.value_or(QString()), QStringLiteral("sessionTeacher"), this));
    auto *place = new QHBoxLayout;
    place->setSpacing(4);
    // Without a grade no empty badge is drawn and the room takes the whole row; with one, both
    // have stretch 1 and share it.
    if (m_session.gradeLevel && !m_session.gradeLevel->isEmpty()) {
        // In a narrow day column the grade ends in "…" and leaves room for the room's name.
        auto *grade = new ElidedLabel(QStringLiteral("sessionGrade"));
        grade->setStyleSheet(
            QStringLiteral("color: white; background: rgba(255,255,255,0.25); font-size: 11px; "
                           "border-radius: 4px; padding: 0 3px;"));
        grade->setFullText(*m_session.gradeLevel);
        place->addWidget(grade, 1);
    }
    place->addWidget(iconLine(AppIcon::school, m_session.roomName, QStringLiteral("sessionRoom"), this), 1);
    column->addLayout(place);
    const QString times = SlotTimes::display(m_session.startTime) + QStringLiteral(" - ")
        + SlotTimes::display(m_session.endTime);
    column->addWidget(iconLine(AppIcon::calendar, times, QStringLiteral("sessionTimes"), this));
    // Tab reaches the card and Return or Space opens the session's details, as a click does.
    KeyActivation::install(
        this, m_session.subjectName + QStringLiteral(" ") + times, [this] { emit clicked(); });
}

// The click counts on release, for the left button only, and only inside the card: pressing and
// then dragging off it cancels. Position and rect() are both in the card's own coordinates.
void SessionCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
