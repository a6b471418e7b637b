/*
 * Collects notices from the sync service and shows them as one block of text. The constructor and
 * the service's signal both lead to takeNotices(), which adds to m_notices, while the dismiss
 * button empties it. Both ways end in render(), which derives visibility and texts from the list,
 * so a change to the list must be followed by that call.
 */
#include "app/shell/sync_notices_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "core/l10n/app_strings.h"
#include "core/sync/sync_service.h"
#include "core/theme/app_icons.h"
#include "core/theme/tone_colors.h"

SyncNoticesBar::SyncNoticesBar(SyncService &sync, QWidget *parent)
    : QWidget(parent)
    , m_sync(sync)
{
    setObjectName(QStringLiteral("syncNoticesBar"));
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    const ToneColors orange = ToneColors::of(Tone::orange);
    setStyleSheet(QStringLiteral("#syncNoticesBar { background-color: %1; }"
                                 "#syncNoticesBar QLabel { color: %2; }")
                      .arg(orange.filled.name(), orange.onFilled.name()));

    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(AppIcon::warning, 22, orange.onFilled, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignTop);
    m_text = new QLabel;
    m_text->setObjectName(QStringLiteral("syncNoticesText"));
    m_text->setWordWrap(true);
    m_text->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_dismiss = new QPushButton;
    m_dismiss->setObjectName(QStringLiteral("syncNoticesDismiss"));
    m_dismiss->setCursor(Qt::PointingHandCursor);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(10);
    row->addWidget(icon);
    row->addWidget(m_text, 1);
    row->addWidget(m_dismiss, 0, Qt::AlignTop);

    connect(m_dismiss, &QPushButton::clicked, this, [this] {
        m_notices.clear();
        render();
    });
    // Connected before the first take: the call below fetches notices already waiting, the signal
    // announces later ones. That call needs m_text and m_dismiss to exist, as render() writes to
    // both.
    connect(&m_sync, &SyncService::userNoticeWaiting, this, &SyncNoticesBar::takeNotices);
    takeNotices();
}

SyncNoticesBar::~SyncNoticesBar() = default;

QString SyncNoticesBar::text() const
{
    return m_text->text();
}

void SyncNoticesBar::takeNotices()
{
    // Appended, not replaced, so lines not yet dismissed stay above the new ones.
    m_notices.append(m_sync.takeUserNotices());
    render();
}

void SyncNoticesBar::render()
{
    setVisible(!m_notices.isEmpty());
    if (m_notices.isEmpty())
        return;
    const AppStrings &strings = AppStrings::of();
    QStringList lines;
    for (const SyncNotice &notice : std::as_const(m_notices))
        lines.append(strings.pick(notice.arabic, notice.english));
    m_text->setText(lines.join(QLatin1Char('\n')));
    m_dismiss->setText(strings.pick(u"حسناً", u"Dismiss"));
}
