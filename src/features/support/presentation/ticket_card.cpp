/*
 * Draws one ticket of the list as a card that acts like a button. The subject and status chip
 * stand on the first row, with priority and date under them, all taken from the ticket at
 * construction; a changed ticket needs a new card. Mouse and keyboard both end in the same clicked
 * signal, which carries the ticket's id. The card keeps only that id and leaves opening the ticket
 * to its owner.
 */
#include "features/support/presentation/ticket_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "features/support/presentation/support_labels.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/key_activation.h"

namespace {

// One tone makes the whole chip: full strength for the text, a tenth for the background and three
// tenths for the border. The colours are written with their alpha, or the faint ones would come
// out solid.
QLabel *statusChip(const QString &status)
{
    const SupportLabels::Label label = SupportLabels::status(status);
    const ToneColors tone = ToneColors::of(label.tone);
    QColor tint = tone.strong;
    tint.setAlphaF(0.1);
    QColor outline = tone.strong;
    outline.setAlphaF(0.3);
    auto *chip = new QLabel(label.text);
    chip->setObjectName(QStringLiteral("ticketStatusChip"));
    chip->setFont(AppTypography::bodySmallStyle().withSize(12).withWeight(700).font());
    chip->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 10px;"
                       " padding: 2px 10px; }")
            .arg(tone.strong.name(QColor::HexArgb), tint.name(QColor::HexArgb),
                outline.name(QColor::HexArgb)));
    return chip;
}

// The icon is drawn for the given pixel ratio so that it stays sharp on dense screens. A ticket
// without a readable date gets no date label instead of an empty one.
QWidget *priorityRow(const SupportTicket &ticket, qreal pixelRatio)
{
    const SupportLabels::PriorityLabel priority = SupportLabels::priority(ticket.priority);
    const QColor color = ToneColors::of(priority.tone).strong;
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("ticketPriorityIcon"));
    icon->setPixmap(AppIcons::pixmap(priority.icon, 16, color, pixelRatio));
    auto *text = new QLabel(priority.text);
    text->setObjectName(QStringLiteral("ticketPriority"));
    text->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    line->addWidget(icon);
    line->addWidget(text);
    if (ticket.createdAt) {
        auto *date = new QLabel(SupportLabels::dateTime(*ticket.createdAt));
        date->setObjectName(QStringLiteral("ticketDate"));
        date->setFont(AppTypography::bodySmallStyle().withSize(12).font());
        StyleRole::set(date, StyleRole::mutedText);
        line->addSpacing(12);
        line->addWidget(date);
    }
    // Takes up the spare width, so the icon, text and date stay together at the start of the row.
    line->addStretch(1);
    return row;
}

} // namespace

TicketCard::TicketCard(const SupportTicket &ticket, QWidget *parent)
    : QFrame(parent)
    , m_ticketId(ticket.id)
{
    setObjectName(QStringLiteral("ticketCard"));
    StyleRole::set(this, StyleRole::card);
    setCursor(Qt::PointingHandCursor);

    auto *subject = new ElidedLabel(QStringLiteral("ticketSubject"));
    subject->setFont(AppTypography::titleMediumStyle().withSize(16).withWeight(700).font());
    subject->setFullText(ticket.subject.isEmpty() ? QStringLiteral("بدون عنوان") : ticket.subject);

    auto *top = new QHBoxLayout;
    // The subject takes the width the chip leaves and is the part that gives way on a narrow card.
    top->addWidget(subject, 1);
    top->addWidget(statusChip(ticket.status));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    column->addLayout(top);
    column->addWidget(priorityRow(ticket, devicePixelRatioF()));

    KeyActivation::install(this, subject->fullText(), [this] { emit clicked(m_ticketId); });
    // The chip shows the status only to the eye, so assistive tools get it here as the card's
    // description.
    setAccessibleDescription(SupportLabels::status(ticket.status).text);
}

void TicketCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // Counts only if the button is let go over the card, so a press can be taken back by dragging
    // off: on a card 300 wide, a release at x = 310 does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(m_ticketId);
}
