/*
 * Fills three list cards: today's sessions, recent notifications and overdue payments. Each
 * constructor has DashboardCard::frame build the titled card, then adds either one centred line
 * for an empty list and returns, or a row per item up to maxRows. Items are shown in the order
 * received, so sorting belongs to the caller. The cards keep no copy of their lists and have no
 * update method, so new data needs a new card.
 */
#include "features/dashboard/presentation/dashboard_bottom_cards.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/l10n/app_strings.h"
#include "core/routing/app_router.h"
#include "core/theme/app_icons.h"
#include "core/utils/wire_formats.h"
#include "core/widgets/screen_util.h"
#include "features/dashboard/presentation/dashboard_card.h"
#include "features/dashboard/presentation/dashboard_list_row.h"
#include "features/dashboard/presentation/dashboard_palette.h"

namespace {

const QColor alertRed(0xEF4444);
const QColor clearGreen(0x22C55E);

// The centred line of an empty list, with its icon above it.
QWidget *emptyLine(
    const QString &objectName, AppIcon icon, const QColor &color, const QString &text, bool isDark)
{
    // Built without a parent; the card's column adopts it when the caller adds it.
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 16, 0, 16);
    column->setSpacing(6);
    auto *iconLabel = new QLabel;
    iconLabel->setPixmap(AppIcons::pixmap(icon, qRound(ScreenUtil::sp(36)), color, box->devicePixelRatioF()));
    iconLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(iconLabel);
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-size: %1px;").arg(qRound(ScreenUtil::sp(13))));
    DashboardPalette::setStateTextColor(label, color, DashboardPalette::card(isDark));
    column->addWidget(label);
    return box;
}

} // namespace

TodayScheduleCard::TodayScheduleCard(
    bool isDark, const QList<ScheduleSession> &sessions, const AppStrings &strings, QWidget *parent)
    : QFrame(parent)
{
    const QColor blue(0x3B82F6);
    // Filled by frame() with the title row, which this card needs for its link button.
    QHBoxLayout *header = nullptr;
    QVBoxLayout *column = DashboardCard::frame(this, QStringLiteral("todayScheduleCard"), isDark,
        AppIcon::calendar, blue, strings.todaySchedule(), &header);
    auto *viewAll = new QPushButton(strings.viewAll());
    viewAll->setObjectName(QStringLiteral("viewScheduleButton"));
    viewAll->setCursor(Qt::PointingHandCursor);
    viewAll->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: none; "
                       "font-weight: 600; padding: 4px 8px; } QPushButton:hover { color: #1D4ED8; }")
            .arg(isDark ? QStringLiteral("#60A5FA") : QStringLiteral("#2563EB")));
    // The router is looked up at the click, not kept, and without one the click does nothing. With
    // the card as context, the connection ends when the card is destroyed.
    connect(viewAll, &QPushButton::clicked, this, [this] {
        if (AppRouter *router = AppRouter::of(this))
            router->go(QStringLiteral("/schedule"));
    });
    header->addWidget(viewAll);
    column->addWidget(DashboardCard::divider(isDark));

    if (sessions.isEmpty()) {
        column->addWidget(emptyLine(QStringLiteral("noSessionsText"), AppIcon::calendar,
            DashboardPalette::mutedText(isDark), strings.noSessionsToday(), isDark));
        return;
    }
    // Eight sessions give five rows, two give two.
    const qsizetype shown = std::min<qsizetype>(sessions.size(), maxRows);
    for (qsizetype i = 0; i < shown; ++i) {
        const ScheduleSession &session = sessions[i];
        // The line under the header already stands above row 0, so a divider goes between rows:
        // three rows have two.
        if (i > 0)
            column->addWidget(DashboardCard::divider(isDark));
        // A missing group and an empty one are treated alike: both let the room name take its
        // place.
        const QString group = session.groupName.value_or(QString());
        column->addWidget(DashboardListRow::plain(
            { QStringLiteral("scheduleRow"), AppIcon::clock, blue, session.subjectName,
                group.isEmpty() ? session.roomName : group, session.startTime, false, isDark }));
    }
}

RecentActivitiesCard::RecentActivitiesCard(
    bool isDark, const QList<AppNotification> &notifications, const AppStrings &strings, QWidget *parent)
    : QFrame(parent)
{
    const QColor violet(0x8B5CF6);
    QVBoxLayout *column = DashboardCard::frame(this, QStringLiteral("recentActivitiesCard"), isDark,
        AppIcon::bell, violet, strings.pick(u"آخر الأنشطة", u"Recent Activities"));
    if (notifications.isEmpty()) {
        column->addWidget(
            emptyLine(QStringLiteral("noActivitiesText"), AppIcon::bell, DashboardPalette::mutedText(isDark),
                strings.pick(u"لا توجد أنشطة حديثة", u"No recent activities"), isDark));
        return;
    }
    const qsizetype shown = std::min<qsizetype>(notifications.size(), maxRows);
    for (qsizetype i = 0; i < shown; ++i) {
        const AppNotification &notification = notifications[i];
        // The empty braces stand where the schedule row passes its start time: an activity shows
        // no time.
        column->addWidget(DashboardListRow::plain({ QStringLiteral("activityRow"), AppIcon::info, violet,
            notification.title, notification.body, {}, false, isDark }));
    }
}

DashboardAlertsCard::DashboardAlertsCard(
    bool isDark, const QList<Payment> &overduePayments, const AppStrings &strings, QWidget *parent)
    : QFrame(parent)
{
    QVBoxLayout *column = DashboardCard::frame(this, QStringLiteral("alertsCard"), isDark, AppIcon::warning,
        alertRed, strings.pick(u"تنبيهات المدفوعات", u"Payment Alerts"));
    if (overduePayments.isEmpty()) {
        // An empty list is good news here, hence the green check in place of the muted card icon
        // the other two use.
        column->addWidget(emptyLine(QStringLiteral("noAlertsText"), AppIcon::checkCircle, clearGreen,
            strings.pick(u"لا توجد متأخرات", u"No overdue payments"), isDark));
        return;
    }
    const qsizetype shown = std::min<qsizetype>(overduePayments.size(), maxRows);
    for (qsizetype i = 0; i < shown; ++i) {
        const Payment &payment = overduePayments[i];
        // Copied by value into the handler: the tap comes after this constructor has returned,
        // when a reference into the caller's list could dangle.
        const QString studentId = payment.studentId;
        column->addWidget(DashboardListRow::tappable(
            { QStringLiteral("alertRow"), AppIcon::money, alertRed, payment.studentName,
                WireFormats::realText(payment.amount) + QStringLiteral(" ج.م"), {}, true, isDark },
            [this, studentId] {
                AppRouter *router = AppRouter::of(this);
                // A payment without a student id still gets a tappable row, but the tap goes
                // nowhere; otherwise the path would end at "/students/" with no student.
                if (router && !studentId.isEmpty())
                    router->go(QStringLiteral("/students/") + studentId);
            }));
    }
}
