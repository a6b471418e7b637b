#include "features/support/presentation/message_bubble.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/app_typography.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "features/support/presentation/support_labels.h"

namespace {

const QColor ownBlue(0x3B, 0x82, 0xF6);
const QColor otherDark(0x37, 0x41, 0x51);

QString senderLine(const TicketMessage &message)
{
    if (message.isAdminReply)
        return QStringLiteral("الدعم الفني");
    return message.senderName.isEmpty() ? QStringLiteral("مستخدم") : message.senderName;
}

} // namespace

MessageBubble::MessageBubble(const TicketMessage &message, bool isOwn, QWidget *parent)
    : QFrame(parent)
    , m_isOwn(isOwn)
{
    setObjectName(isOwn ? QStringLiteral("ownMessage") : QStringLiteral("otherMessage"));
    const bool dark = ThemeManager::instance().isDark();
    const QColor background = isOwn ? ownBlue : dark ? otherDark : QColor(Qt::white);
    const QColor text = isOwn ? QColor(Qt::white) : ThemeManager::instance().theme().components.text;
    QColor timeColor = isOwn ? QColor(Qt::white) : ToneColors::of(Tone::grey).strong;
    if (isOwn)
        timeColor.setAlphaF(0.7);
    // The corner under the sender's side is square.
    setStyleSheet(QStringLiteral("MessageBubble { background: %1; border-radius: 14px; %2: 0px; }")
                      .arg(background.name(), isOwn ? QStringLiteral("border-bottom-right-radius")
                                                    : QStringLiteral("border-bottom-left-radius")));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 8);
    column->setSpacing(4);
    if (!isOwn) {
        auto *name = new QLabel(senderLine(message));
        name->setObjectName(QStringLiteral("messageSender"));
        name->setFont(AppTypography::bodySmallStyle().withWeight(700).font());
        const QColor nameColor = ToneColors::of(message.isAdminReply ? Tone::orange : Tone::grey).strong;
        name->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(nameColor.name()));
        column->addWidget(name);
    }
    auto *body = new QLabel(message.message);
    body->setObjectName(QStringLiteral("messageText"));
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(text.name()));
    column->addWidget(body);
    if (message.createdAt) {
        auto *time = new QLabel(SupportLabels::time(*message.createdAt));
        time->setObjectName(QStringLiteral("messageTime"));
        time->setFont(AppTypography::bodySmallStyle().withSize(10).font());
        time->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;").arg(timeColor.name(QColor::HexArgb)));
        column->addWidget(time);
    }
}
