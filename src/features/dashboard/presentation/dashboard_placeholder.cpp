/*
 * Builds one column of badge, texts, spinner and buttons in the constructor, and from then on
 * setState() just swaps the icon, words and tint and decides which controls show. The buttons do
 * no work themselves: their clicks leave as retryRequested and signOutRequested for the owner to
 * act on. The widget starts in the state for a missing workspace until the owner calls setState().
 */
#include "features/dashboard/presentation/dashboard_placeholder.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/widgets/screen_util.h"
#include "features/dashboard/presentation/dashboard_palette.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/circular_spinner.h"

namespace {

const QColor offlineOrange(0xF97316);
const QColor neutralGrey(0x9CA3AF);

} // namespace

DashboardPlaceholder::DashboardPlaceholder(QWidget *parent)
    : QWidget(parent)
    , m_badge(new QLabel)
    , m_title(new QLabel)
    , m_text(new QLabel)
    , m_spinner(new CircularSpinner)
    , m_retry(new AppButton(QStringLiteral("إعادة المحاولة"), AppButtonType::primary, AppButtonSize::medium))
    , m_signOut(new QPushButton(QStringLiteral("تسجيل الخروج وإعادة الدخول")))
{
    setObjectName(QStringLiteral("dashboardPlaceholder"));
    m_badge->setObjectName(QStringLiteral("placeholderBadge"));
    m_title->setObjectName(QStringLiteral("placeholderTitle"));
    m_text->setObjectName(QStringLiteral("placeholderText"));
    m_spinner->setObjectName(QStringLiteral("placeholderSpinner"));
    m_retry->setObjectName(QStringLiteral("placeholderRetryButton"));
    m_signOut->setObjectName(QStringLiteral("placeholderSignOutLink"));

    const int badgeSide = qRound(ScreenUtil::r(96));
    // The size must be fixed before the first setState(), which reads the badge's width back to
    // size the icon and the corner radius.
    m_badge->setFixedSize(badgeSide, badgeSide);
    m_badge->setAlignment(Qt::AlignCenter);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_title->setStyleSheet(
        QStringLiteral("font-weight: bold; font-size: %1px;").arg(qRound(ScreenUtil::sp(20))));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setStyleSheet(QStringLiteral("font-size: %1px;").arg(qRound(ScreenUtil::sp(14))));
    m_spinner->setDiameter(qRound(ScreenUtil::r(32)));
    m_retry->setIcon(AppIcons::icon(AppIcon::refresh, Qt::white));
    m_signOut->setCursor(Qt::PointingHandCursor);
    m_signOut->setFlat(true);
    m_signOut->setStyleSheet(
        QStringLiteral("QPushButton { color: #2563EB; background: transparent; border: none; "
                       "text-decoration: underline; padding: 6px; }"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    // This stretch and the equal one at the end keep the group centred vertically. Hidden widgets
    // take no room, so it stays centred when the spinner and the buttons swap places.
    column->addStretch(1);
    column->addWidget(m_badge, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(m_title);
    column->addWidget(m_text);
    column->addSpacing(12);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addWidget(m_signOut, 0, Qt::AlignHCenter);
    column->addStretch(1);

    connect(m_retry, &AppButton::clicked, this, &DashboardPlaceholder::retryRequested);
    connect(m_signOut, &QPushButton::clicked, this, &DashboardPlaceholder::signOutRequested);
    // Must come after the widgets are in the layout: adding them gave them a parent, and
    // setVisible(true) on a widget without one would open it as a window of its own.
    setState(false, false);
}

void DashboardPlaceholder::setState(bool isLoading, bool isOffline)
{
    // The values for a missing workspace stand unless one of the branches below replaces them.
    AppIcon icon = AppIcon::business;
    QString title = QStringLiteral("لم يتم العثور على مساحة العمل");
    QString text = QStringLiteral("قد يكون هناك مشكلة في الاتصال أو لم يتم إعداد مساحة العمل");
    if (isLoading) {
        icon = AppIcon::hourglass;
        title = QStringLiteral("جاري التحميل...");
        text = QStringLiteral("يرجى الانتظار");
    } else if (isOffline) {
        icon = AppIcon::wifiOff;
        title = QStringLiteral("الاتصال ضعيف أو غير متوفر");
        text = QStringLiteral("تأكد من اتصالك بالإنترنت ثم أعد المحاولة");
    }
    // Tested apart from the branches above: while loading offline, the hourglass and the loading
    // text show on an orange badge.
    m_tint = isOffline ? offlineOrange : neutralGrey;
    // Half the side serves as both icon size and radius: a badge of 96 gets an icon of 48 and a
    // radius of 48, a full circle.
    const int side = m_badge->width();
    m_badge->setPixmap(AppIcons::pixmap(icon, side / 2, m_tint, devicePixelRatioF()));
    m_badge->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                               .arg(DashboardPalette::css(m_tint, 0.15))
                               .arg(side / 2));
    m_title->setText(title);
    m_text->setText(text);
    // The spinner and the two buttons exclude each other, so a retry cannot be asked for from here
    // while loading.
    m_spinner->setVisible(isLoading);
    m_retry->setVisible(!isLoading);
    m_signOut->setVisible(!isLoading);
}
