/*
 * Builds the waiting page's buttons and drives the approval re-check. The check button and the
 * timer both start checkStatus(), a coroutine that refreshes the centre context and asks for the
 * home location once the status reads approved. m_isChecking, written through setChecking(), keeps
 * two re-checks from overlapping. handleLogout() signs out first and then asks for the login
 * location. Both coroutines can outlive the page while they wait, so they test a guarded pointer
 * before they touch its members again.
 */
#include "features/auth/presentation/pending_approval_screen.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/providers/center_provider.h"
#include "core/routing/route_table.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "features/auth/data/auth_service.h"
#include "features/auth/presentation/widgets/auth_icons.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "shared/widgets/app_button.h"

PendingApprovalScreen::PendingApprovalScreen(CenterProvider &center, QWidget *parent)
    : StatusPage(QStringLiteral("hourglass"), QStringLiteral("pending"), QStringLiteral("حسابك قيد المراجعة"),
        QStringLiteral("تم استلام طلب تسجيلك بنجاح! نحن نقوم الآن بمراجعة بياناتك.\n"
                       "يستغرق التفعيل عادةً من 1 إلى 24 ساعة خلال أوقات العمل الرسمية."),
        parent)
    , m_center(center)
    , m_statusTimer(new ClockTimer(this))
    , m_checkButton(new AppButton(QString(), AppButtonType::primary, AppButtonSize::large))
{
    setObjectName(QStringLiteral("pendingApprovalScreen"));
    m_checkButton->setObjectName(QStringLiteral("recheckButton"));
    m_checkButton->setFullWidth(true);

    // The support button has nowhere to lead yet; it is shown as an invitation only.
    auto *support = new AppButton(
        QStringLiteral("تواصل مع الدعم الفني"), AppButtonType::outlined, AppButtonSize::large);
    support->setObjectName(QStringLiteral("technicalSupportButton"));
    support->setIcon(AuthIcons::icon(QStringLiteral("support"), statusColor()));
    support->setFullWidth(true);

    auto *logout = new QPushButton(
        AuthIcons::icon(QStringLiteral("logout"), ThemeManager::instance().theme().components.muted),
        QStringLiteral("تسجيل الخروج والعودة لاحقاً"));
    logout->setObjectName(QStringLiteral("logoutLaterButton"));
    StyleRole::set(logout, StyleRole::mutedTextButton);

    cardLayout()->addWidget(m_checkButton);
    cardLayout()->addWidget(support);
    cardLayout()->addWidget(logout, 0, Qt::AlignHCenter);

    connect(m_checkButton, &AppButton::clicked, this, [this] { Async::start(checkStatus()); });
    connect(logout, &QPushButton::clicked, this, [this] { Async::start(handleLogout()); });
    connect(m_statusTimer, &ClockTimer::timeout, this, [this] { Async::start(checkStatus()); });
    // Gives the check button its first caption and icon, so the idle look is written in
    // setChecking() alone.
    setChecking(false);
    m_statusTimer->start(recheckMs, true);
}

QCoro::Task<> PendingApprovalScreen::checkStatus()
{
    if (m_isChecking)
        co_return;
    // Raised before the first co_await, so a click or tick that arrives during the refresh already
    // finds the flag set and returns.
    setChecking(true);
    QPointer<PendingApprovalScreen> alive(this);
    try {
        if (SupabaseClientManager::currentUser()) {
            co_await m_center.refresh();
            // m_center is reached through this, so alive has to be tested first: && then skips the
            // read if the page was deleted during the refresh.
            if (alive && m_center.approvalStatus() == u"approved") {
                m_statusTimer->stop();
                emit navigationRequested(AppRoutes::home);
            }
        }
    } catch (...) {
        // A failed re-check says nothing; the next tick tries again.
    }
    // Reached after success, failure and a missing user alike; otherwise the button would stay
    // disabled and later ticks would return at once. The pointer is tested again because a
    // receiver of navigationRequested may have deleted the page.
    if (alive)
        setChecking(false);
}

QCoro::Task<> PendingApprovalScreen::handleLogout()
{
    QPointer<PendingApprovalScreen> alive(this);
    co_await AuthService::signOut();
    if (alive)
        emit navigationRequested(AppRoutes::login);
}

void PendingApprovalScreen::setChecking(bool checking)
{
    m_isChecking = checking;
    m_checkButton->setText(checking ? QStringLiteral("جاري التحقق...") : QStringLiteral("تحديث حالة الطلب"));
    m_checkButton->setIcon(checking ? AuthIcons::icon(QStringLiteral("hourglass"), Qt::white)
                                    : AppIcons::icon(AppIcon::refresh, Qt::white));
    m_checkButton->setEnabled(!checking);
}
