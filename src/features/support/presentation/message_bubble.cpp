/*
 * Draws one chat message as a rounded frame holding an optional name line, the text and an
 * optional time. The constructor makes the labels once, and applyTheme() colours them then and
 * again at each theme change. The size is left to the owner, which calls fitTo() with the width it
 * can spare. The name and time labels may be null, and the later methods test for that.
 */
#include "features/support/presentation/message_bubble.h"

#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/app_typography.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "features/support/presentation/support_labels.h"

namespace {

const QColor ownBlue(0x3B, 0x82, 0xF6);
const QColor otherDark(0x37, 0x41, 0x51);
constexpr int paddingX = 14;

// The support flag wins over any name in the row, so a support member's own name is not shown.
// Other senders without a name get a general word.
QString senderLine(const TicketMessage &message)
{
    if (message.isAdminReply)
        return QStringLiteral("الدعم الفني");
    return message.senderName.isEmpty() ? QStringLiteral("مستخدم") : message.senderName;
}

// The colour is written with its alpha, since the time line of an own message is partly
// transparent and a plain #RRGGBB would lose that.
QString colourRule(const QColor &colour)
{
    return QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb));
}

} // namespace

MessageBubble::MessageBubble(const TicketMessage &message, bool isOwn, QWidget *parent)
    : QFrame(parent)
    , m_isOwn(isOwn)
    , m_isAdminReply(message.isAdminReply)
{
    setObjectName(isOwn ? QStringLiteral("ownMessage") : QStringLiteral("otherMessage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(paddingX, 10, paddingX, 8);
    column->setSpacing(4);
    if (!isOwn) {
        m_sender = new QLabel(senderLine(message));
        m_sender->setObjectName(QStringLiteral("messageSender"));
        m_sender->setFont(AppTypography::bodySmallStyle().withWeight(700).font());
        column->addWidget(m_sender);
    }
    m_body = new QLabel(message.message);
    m_body->setObjectName(QStringLiteral("messageText"));
    m_body->setWordWrap(true);
    m_body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_body);
    if (message.createdAt) {
        m_time = new QLabel(SupportLabels::time(*message.createdAt));
        m_time->setObjectName(QStringLiteral("messageTime"));
        m_time->setFont(AppTypography::bodySmallStyle().withSize(10).font());
        column->addWidget(m_time);
    }
    // Must come after the labels are made, because it styles m_body without a test for null.
    applyTheme();
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &MessageBubble::applyTheme);
}

void MessageBubble::fitTo(int maxWidth)
{
    const int room = std::max(40, maxWidth - 2 * paddingX);
    int natural = 0;
    const QFontMetrics metrics(m_body->font());
    // Measured line by line, because horizontalAdvance() does not break at a newline and would add
    // the lines up.
    for (const QString &line : m_body->text().split(QLatin1Char('\n')))
        natural = std::max(natural, metrics.horizontalAdvance(line) + 2);
    // A short text must not make the bubble narrower than its name or time.
    for (const QLabel *shortLine : { m_sender, m_time }) {
        if (shortLine)
            natural = std::max(natural, shortLine->sizeHint().width());
    }
    const int width = std::min(natural, room);
    // The height of wrapped text depends on its width, so the width is settled first.
    m_body->setFixedSize(width, m_body->heightForWidth(width));
    setMaximumWidth(maxWidth);
}

// Own messages stay blue with white text in both themes; the others change with the theme. The
// frame's rule names the class, which keeps its background and corners off the labels inside, and
// these get rules of their own.
void MessageBubble::applyTheme()
{
    const bool dark = ThemeManager::instance().isDark();
    const QColor background = m_isOwn ? ownBlue : dark ? otherDark : QColor(Qt::white);
    const QColor text = m_isOwn ? QColor(Qt::white) : ThemeManager::instance().theme().components.text;
    // The corner under the sender's side is square.
    setStyleSheet(QStringLiteral("MessageBubble { background: %1; border-radius: 14px; %2: 0px; }")
                      .arg(background.name(),
                          m_isOwn ? QStringLiteral("border-bottom-right-radius")
                                  : QStringLiteral("border-bottom-left-radius")));
    m_body->setStyleSheet(colourRule(text));
    if (m_sender)
        m_sender->setStyleSheet(
            colourRule(ToneColors::of(m_isAdminReply ? Tone::orange : Tone::grey).strong));
    if (m_time) {
        QColor timeColour = m_isOwn ? QColor(Qt::white) : ToneColors::of(Tone::grey).strong;
        if (m_isOwn)
            timeColour.setAlphaF(0.7);
        m_time->setStyleSheet(colourRule(timeColour));
    }
}
