/*
 * Draws one session as a card that acts as a button. Selection and loading are fixed by the
 * constructor, so a card in another state is a new card. The mouse and key handlers both end in
 * the one clicked signal, which carries no session; the receiver has to know which card it
 * connected.
 */
#include "features/attendance/presentation/attendance_session_card.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "shared/widgets/circular_spinner.h"

namespace {

const QColor accent(0x3B, 0x82, 0xF6);

} // namespace

AttendanceSessionCard::AttendanceSessionCard(
    const ScheduleSession &session, bool selected, bool loading, QWidget *parent)
    : QFrame(parent)
{
    // The border rule below selects by this name, so it has to be set first. The id selector also
    // keeps the border off the child labels.
    setObjectName(QStringLiteral("sessionCard_") + session.id);
    StyleRole::set(this, StyleRole::card);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Selected gives a 2px accent border, otherwise a 1px grey one.
    setStyleSheet(QStringLiteral("#%1 { border: %2px solid %3; border-radius: 12px; }")
                      .arg(objectName())
                      .arg(selected ? 2 : 1)
                      .arg(selected ? accent.name() : ToneColors::of(Tone::grey).border.name()));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 16, 12);
    row->setSpacing(12);
    auto *bar = new QWidget;
    bar->setFixedWidth(4);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(accent.name()));
    row->addWidget(bar);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *subject = new QLabel(session.subjectName);
    subject->setObjectName(QStringLiteral("sessionSubject"));
    subject->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    texts->addWidget(subject);
    auto *detail = new QLabel(session.startTime + QStringLiteral(" - ") + session.roomName);
    detail->setObjectName(QStringLiteral("sessionDetail"));
    StyleRole::set(detail, StyleRole::mutedText);
    texts->addWidget(detail);
    row->addLayout(texts, 1);

    if (loading) {
        auto *spinner = new CircularSpinner;
        spinner->setObjectName(QStringLiteral("sessionSpinner"));
        spinner->setDiameter(18);
        row->addWidget(spinner);
    } else {
        auto *arrow = new QLabel;
        // The arrow points toward the reading direction's end, so a right-to-left layout takes the
        // back arrow.
        const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
        arrow->setPixmap(AppIcons::pixmap(rightToLeft ? AppIcon::arrowBack : AppIcon::arrowForward, 18,
            ToneColors::of(Tone::grey).strong, devicePixelRatioF()));
        row->addWidget(arrow);
    }
}

void AttendanceSessionCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A release counts only inside the card, so pressing and then dragging off it cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void AttendanceSessionCard::keyPressEvent(QKeyEvent *event)
{
    // Return, the keypad's Enter and Space activate the focused card. Other keys go to the base
    // class so that they can travel on to the parent.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        emit clicked();
    else
        QFrame::keyPressEvent(event);
}
