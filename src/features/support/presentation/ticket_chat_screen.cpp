/*
 * Draws one support ticket as a scrolling conversation with a reply box under it, and redraws it
 * from the cubit's state. The constructor builds the widgets first, because the signal connections
 * use them, then draws the initial state and queues the first fetch. From then on a state change
 * runs through render, which sets the parts around the list and leaves the bubbles to
 * showMessages. Bubble widths follow the list's viewport through the event filter, and a finished
 * fetch starts an animated scroll to the end of the list.
 */
#include "features/support/presentation/ticket_chat_screen.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "features/support/presentation/message_bubble.h"
#include "features/support/presentation/support_labels.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/layout_clearing.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/page_top_bar.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/vertical_scroll_area.h"

TicketChatScreen::TicketChatScreen(SupportRepository &repository, QString ticketId, QWidget *parent)
    : QWidget(parent)
    , m_cubit(repository, std::move(ticketId))
{
    setObjectName(QStringLiteral("ticketChatScreen"));
    buildUi();
    connect(&m_cubit, &TicketChatCubit::stateChanged, this, [this] { render(m_cubit.state()); });
    // After the new bubbles have their place; the list's height may still change while it glides.
    connect(&m_cubit, &TicketChatCubit::fetched, this,
        [this] { QTimer::singleShot(0, this, &TicketChatScreen::scrollToNewest); });
    // While a glide runs, its target follows the scroll range. If the bubbles' layout raises the
    // maximum from 800 to 950, the glide ends at 950 instead of 150 pixels short. With no glide
    // running m_glide is null and a range change moves nothing.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        if (m_glide)
            m_glide->setEndValue(maximum);
    });
    connect(&m_cubit, &TicketChatCubit::fetchFailed, this, [this](const QString &error) {
        SnackBar::show(this, QStringLiteral("فشل في جلب التفاصيل: ") + error, SnackBarKind::failure);
    });
    // The box is emptied only once the reply is reported sent, so after a failed send the text is
    // still there for another try.
    connect(&m_cubit, &TicketChatCubit::replySent, m_reply, &QPlainTextEdit::clear);
    connect(&m_cubit, &TicketChatCubit::sendFailed, this, [this](const QString &error) {
        SnackBar::show(this, QStringLiteral("فشل الإرسال: ") + error, SnackBarKind::failure);
    });
    connect(m_send, &AppButton::clicked, this, [this] { m_cubit.send(m_reply->toPlainText()); });
    // Draws the cubit's starting state at once, so the visibility of each part is settled before
    // the first signal comes.
    render(m_cubit.state());
    // Once the router has placed the page, so that an offline refusal, which comes at once, is
    // told in the window.
    QTimer::singleShot(0, &m_cubit, &TicketChatCubit::fetch);
}

// Stacks the bar, the spinner and the body in one column. The spinner and the body both have
// stretch 1 and render shows one of them at a time, so the visible one fills all the space below
// the bar.
void TicketChatScreen::buildUi()
{
    QHBoxLayout *barActions = nullptr;
    QFrame *bar
        = PageTopBar::make(this, QStringLiteral("المحادثة"), QStringLiteral("ticketChat"), &barActions);
    // The label is found by its object name, which has to match what the bar gives it for the
    // prefix "ticketChat". render uses the pointer without a null check.
    m_title = bar->findChild<QLabel *>(QStringLiteral("ticketChatTitle"));

    m_loading = new LoadingIndicator;
    m_loading->setObjectName(QStringLiteral("ticketChatLoading"));

    const ToneColors blue = ToneColors::of(Tone::blue);
    m_banner = new QFrame;
    m_banner->setObjectName(QStringLiteral("ticketBanner"));
    // The selector names the banner's id because QLabel is itself a QFrame: a plain QFrame rule
    // would put the border on the labels inside as well.
    m_banner->setStyleSheet(
        QStringLiteral("QFrame#ticketBanner { background: %1; border-bottom: 1px solid %2; }")
            .arg(blue.tint.name(), blue.border.name()));
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(16, 10, 16, 10);
    auto *info = new QLabel;
    info->setPixmap(AppIcons::pixmap(AppIcon::info, 18, blue.strong, devicePixelRatioF()));
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("ticketStatus"));
    m_number = new QLabel;
    m_number->setObjectName(QStringLiteral("ticketNumber"));
    m_status->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    m_number->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    for (QLabel *label : { m_status, m_number })
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(blue.deep.name()));
    bannerRow->addWidget(info);
    bannerRow->addWidget(m_status, 1);
    bannerRow->addWidget(m_number);

    m_scroll = VerticalScrollArea::make(QStringLiteral("ticketMessages"));
    auto *content = new QWidget;
    StyleRole::set(content, StyleRole::page);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    m_messages = new QVBoxLayout;
    m_messages->setSpacing(10);
    column->addLayout(m_messages);
    // The stretch takes the spare height, so a short conversation stays at the top. It sits in the
    // outer column, so clearing m_messages does not remove it.
    column->addStretch(1);
    m_scroll->setWidget(content);
    m_scroll->viewport()->installEventFilter(this);

    m_replyArea = new QFrame;
    m_replyArea->setObjectName(QStringLiteral("replyArea"));
    StyleRole::set(m_replyArea, StyleRole::topBar);
    auto *replyRow = new QHBoxLayout(m_replyArea);
    replyRow->setContentsMargins(12, 8, 12, 8);
    m_reply = new QPlainTextEdit;
    m_reply->setObjectName(QStringLiteral("replyField"));
    m_reply->setPlaceholderText(QStringLiteral("اكتب ردك هنا..."));
    m_reply->setAccessibleName(AppStrings::of().pick(u"الرد", u"Reply"));
    // Tab moves on to the send button instead of putting a tab character into the reply.
    m_reply->setTabChangesFocus(true);
    // Room for three lines and 16 pixels more: a line spacing of 20 gives 76. Longer replies
    // scroll inside the box.
    m_reply->setFixedHeight(QFontMetrics(m_reply->font()).lineSpacing() * 3 + 16);
    m_reply->setStyleSheet(
        QStringLiteral("QPlainTextEdit#replyField { border-radius: 16px; padding: 4px 10px; }"));
    m_send = new AppButton(QString(), AppButtonType::text);
    m_send->setObjectName(QStringLiteral("sendReplyButton"));
    m_send->setIcon(QIcon(AppIcons::pixmap(AppIcon::send, 24, ToneColors::of(Tone::blue).strong, 2.0)));
    m_send->setToolTip(QStringLiteral("إرسال"));
    m_send->setAccessibleName(AppStrings::of().pick(u"إرسال", u"Send"));
    replyRow->addWidget(m_reply, 1);
    replyRow->addWidget(m_send, 0, Qt::AlignBottom);

    m_body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(m_body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    bodyColumn->addWidget(m_banner);
    bodyColumn->addWidget(m_scroll, 1);
    bodyColumn->addWidget(m_replyArea);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_loading, 1);
    layout->addWidget(m_body, 1);
}

void TicketChatScreen::render(const TicketChatState &state)
{
    const std::optional<TicketDetails> &details = state.details;
    m_title->setText(details && !details->subject.isEmpty() ? details->subject : QStringLiteral("المحادثة"));
    // A conversation already shown stays while it is read again after a reply: hiding it would
    // flash the spinner and hand the keyboard on to the back button.
    const bool waiting = state.loading && !details;
    // The spinner and the body are exact opposites. When loading is over and there are still no
    // details, the body shows without its banner.
    m_loading->setVisible(waiting);
    m_body->setVisible(!waiting);
    m_banner->setVisible(details.has_value());
    if (details) {
        m_status->setText(QStringLiteral("الحالة: ") + SupportLabels::status(details->status).text);
        // Only the first eight characters of the id are shown: "a1b2c3d4-e5f6" becomes
        // "#a1b2c3d4".
        m_number->setText(QStringLiteral("رقم التذكرة: #") + m_cubit.ticketId().left(8));
    }
    // Without details the status is unknown and the box stays; only a loaded status of "closed"
    // hides it.
    m_replyArea->setVisible(!details || details->status != QLatin1String("closed"));
    // A disabled button hands the keyboard on to the next control in the window (the top bar):
    // a reply sent from the keyboard leaves it in the box, ready for the next one.
    if (state.sending && m_send->hasFocus())
        m_reply->setFocus(Qt::OtherFocusReason);
    // Must come after the focus check above, since a disabled button no longer has the focus.
    // While it is off, a second click cannot send the same text again.
    m_send->setEnabled(!state.sending);
    m_send->setLoading(state.sending);
    showMessages(state);
}

void TicketChatScreen::showMessages(const TicketChatState &state)
{
    // States that differ only in loading or sending end here, so the bubbles are not rebuilt and
    // the list keeps its place while a reply goes out.
    if (state.details == m_shown)
        return;
    m_shown = state.details;
    LayoutClearing::clearLater(m_messages);
    if (!state.details)
        return;
    for (const TicketMessage &message : state.details->messages) {
        // An empty own id matches nobody; otherwise a message with an empty sender would be taken
        // for the user's own.
        const bool own = !state.ownUserId.isEmpty() && message.senderId == state.ownUserId;
        auto *bubble = new MessageBubble(message, own);
        // Right and left as on the screen, also in the right-to-left layout.
        m_messages->addWidget(bubble, 0, (own ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
    }
    // The new bubbles have missed earlier resizes of the viewport, so they get their width now.
    fitBubbles();
}

// A bubble takes at most four fifths of the window's width.
void TicketChatScreen::fitBubbles()
{
    // The 32 is the column's left and right margin of 16 each. A window 1000 wide with a viewport
    // of 900 gives min(800, 868) = 800; a viewport of 700 gives 668.
    const int widest = std::min(window()->width() * 4 / 5, m_scroll->viewport()->width() - 32);
    // The width never goes below 120: a viewport of 100 would give 68, and the bubbles get 120
    // instead.
    for (MessageBubble *bubble : m_scroll->widget()->findChildren<MessageBubble *>())
        bubble->fitTo(std::max(120, widest));
}

// The list's width, not the page's, sets the bubbles' (it changes when a scroll bar comes or goes).
bool TicketChatScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        fitBubbles();
    // The resize is only observed, and the event goes on to its usual handling.
    return QWidget::eventFilter(watched, event);
}

void TicketChatScreen::scrollToNewest()
{
    if (!m_scroll->isVisible())
        return;
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // Two animations must not drive the same bar. Stopping the old one also deletes it, as it was
    // started with DeleteWhenStopped.
    if (m_glide)
        m_glide->stop();
    // No start value is set, so the glide begins wherever the bar stands now.
    m_glide = new QPropertyAnimation(bar, "value", this);
    m_glide->setDuration(300);
    m_glide->setEasingCurve(QEasingCurve::OutCubic);
    m_glide->setEndValue(bar->maximum());
    m_glide->start(QAbstractAnimation::DeleteWhenStopped);
}
