/*
 * Builds a card with an icon, a title and a message, centred in a scroll area that fills the page.
 * The constructor sets up the whole tree; a derived screen can then append its own widgets through
 * cardLayout(). The card's width follows the page's in resizeEvent().
 */
#include "features/auth/presentation/widgets/status_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/widgets/screen_util.h"
#include "features/auth/presentation/widgets/status_icon.h"

// The status colour is looked up once, here. m_color must stay declared before m_icon, whose
// initialiser uses it.
StatusPage::StatusPage(const QString &iconName, const QString &tone, const QString &title,
    const QString &message, QWidget *parent)
    : QWidget(parent)
    , m_color(ThemeManager::instance().theme().roles.statusColor(tone))
    , m_card(new QFrame)
    , m_cardLayout(new QVBoxLayout)
    , m_icon(new StatusIcon(iconName, m_color))
{
    StyleRole::set(this, StyleRole::page);
    StyleRole::set(m_card, StyleRole::card);
    m_card->setObjectName(QStringLiteral("statusCard"));

    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("statusTitle"));
    titleLabel->setFont(AppTypography::headlineMediumStyle().withWeight(700).font());
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    auto *messageLabel = new QLabel(message);
    messageLabel->setObjectName(QStringLiteral("statusMessage"));
    messageLabel->setFont(AppTypography::bodyLargeStyle().font());
    messageLabel->setAlignment(Qt::AlignCenter);
    messageLabel->setWordWrap(true);

    auto *cardColumn = new QVBoxLayout(m_card);
    const int padding = qRound(ScreenUtil::r(32));
    cardColumn->setContentsMargins(padding, padding, padding, padding);
    cardColumn->setSpacing(16);
    cardColumn->addWidget(m_icon, 0, Qt::AlignHCenter);
    cardColumn->addWidget(titleLabel);
    cardColumn->addWidget(messageLabel);
    cardColumn->addSpacing(8);
    m_cardLayout->setSpacing(12);
    // Still empty at this point; what a screen adds later lands below the message.
    cardColumn->addLayout(m_cardLayout);

    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("statusPageBody"));
    StyleRole::set(inner, StyleRole::page);
    auto *centred = new QHBoxLayout;
    centred->addStretch();
    centred->addWidget(m_card);
    centred->addStretch();
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 24, 16, 24);
    // The stretches centre the card while there is spare height and shrink to nothing when there
    // is none, leaving the page to scroll.
    column->addStretch();
    column->addLayout(centred);
    column->addStretch();

    auto *scroll = new QScrollArea;
    // Lets the body grow to the size of the viewport; otherwise its stretches would have no spare
    // room to share.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inner);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(scroll);
}

void StatusPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // 500 design units, never wider than the page leaves room for.
    m_card->setFixedWidth(qMin(qRound(ScreenUtil::w(500)), qMax(280, width() - 32)));
}
