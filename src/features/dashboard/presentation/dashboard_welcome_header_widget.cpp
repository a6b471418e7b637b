/*
 * Draws the dashboard's coloured band: date and sync chips, greeting, tagline, billing chip and a
 * button for adding a student. The widgets are made once in the constructor, and render() then
 * fills them from the centre, the network monitor, the theme and the clock. Two smaller updates
 * serve narrower events: a change in the sync service redraws its chip alone, and a change of
 * window width only shows or hides the button. A full render ends with both, so they never lag
 * behind it.
 */
#include "features/dashboard/presentation/dashboard_welcome_header_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/offline/network_monitor.h"
#include "core/providers/center_provider.h"
#include "core/providers/role_access.h"
#include "core/routing/app_router.h"
#include "core/sync/sync_service.h"
#include "core/theme/theme_manager.h"
#include "core/widgets/screen_util.h"
#include "features/dashboard/presentation/dashboard_chip.h"
#include "platform/clock.h"
#include "platform/service_locator.h"
#include "shared/models/month_names.h"
#include "shared/models/week_days.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/window_width_watcher.h"

namespace {

// Alpha 46 of 255 is about 18 percent white, so the gradient shows through these chips. The sync
// chip's 242 is about 95 percent, which gives its coloured text an almost white ground.
const QColor chipOnBand(255, 255, 255, 46);
const QColor syncChipFill(255, 255, 255, 242);

AppIcon billingIcon(BillingType type)
{
    switch (type) {
    case BillingType::monthly:
        return AppIcon::calendar;
    case BillingType::perSession:
        return AppIcon::priceTag;
    // These are listed instead of using a default, so that a compiler can warn when a new billing
    // type has no case; they share the money icon below.
    case BillingType::mixed:
    case BillingType::disabled:
        break;
    }
    return AppIcon::money;
}

} // namespace

DashboardWelcomeHeaderWidget::DashboardWelcomeHeaderWidget(
    CenterProvider &center, NetworkMonitor &network, QWidget *parent)
    : QFrame(parent)
    , m_center(center)
    , m_network(network)
    , m_width(new WindowWidthWatcher(this))
    , m_dateChip(new DashboardChip(QStringLiteral("dateChip")))
    , m_syncChip(new DashboardChip(QStringLiteral("syncChip")))
    , m_billingChip(new DashboardChip(QStringLiteral("billingChip")))
    , m_greeting(new QLabel)
    , m_tagline(new QLabel(QStringLiteral("لوحة القيادة الذكية لمرصاد الأداء والعمليات اليومية")))
    , m_addStudent(new QPushButton)
{
    setObjectName(QStringLiteral("dashboardWelcomeHeader"));
    ServiceLocator &locator = ServiceLocator::instance();
    // The sync service is optional. Without it m_sync stays empty and the chip tells only online
    // from offline.
    if (locator.isRegistered<SyncService>())
        m_sync = locator.get<SyncService>();

    auto *chips = new QWidget;
    auto *flow = new FlowLayout(8, 8, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(m_dateChip);
    flow->addWidget(m_syncChip);

    m_greeting->setObjectName(QStringLiteral("greetingLabel"));
    m_greeting->setWordWrap(true);
    m_tagline->setObjectName(QStringLiteral("taglineLabel"));
    m_tagline->setWordWrap(true);

    auto *billingRow = new QHBoxLayout;
    billingRow->addWidget(m_billingChip);
    billingRow->addStretch(1);

    auto *column = new QVBoxLayout;
    column->setSpacing(10);
    column->addWidget(chips);
    column->addWidget(m_greeting);
    column->addWidget(m_tagline);
    column->addLayout(billingRow);

    m_addStudent->setObjectName(QStringLiteral("addStudentButton"));
    m_addStudent->setCursor(Qt::PointingHandCursor);
    connect(m_addStudent, &QPushButton::clicked, this, [this] {
        // The router is looked up at the click, and without one the click does nothing.
        if (AppRouter *router = AppRouter::of(this))
            router->go(QStringLiteral("/students/add"));
    });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(24, 20, 24, 20);
    row->setSpacing(16);
    // The text column takes all spare width, which leaves the button at its own size on the end
    // side.
    row->addLayout(column, 1);
    row->addWidget(m_addStudent, 0, Qt::AlignVCenter);

    connect(&m_center, &ChangeNotifier::changed, this, &DashboardWelcomeHeaderWidget::render);
    connect(&m_network, &ChangeNotifier::changed, this, &DashboardWelcomeHeaderWidget::render);
    connect(
        &ThemeManager::instance(), &ThemeManager::themeChanged, this, &DashboardWelcomeHeaderWidget::render);
    // Sync progress can change often, so it redraws one chip and not the whole band with its style
    // sheet.
    if (m_sync)
        connect(m_sync.get(), &ChangeNotifier::changed, this, &DashboardWelcomeHeaderWidget::renderSyncChip);
    connect(m_width, &WindowWidthWatcher::wideChanged, this, &DashboardWelcomeHeaderWidget::showAddStudent);
    render();
}

DashboardWelcomeHeaderWidget::~DashboardWelcomeHeaderWidget() = default;

// Joins weekday, day and month, as in the weekday's name followed by "، 5 March" for the fifth of
// March in English. The Arabic comma is used in both languages, and a weekday missing from the
// list gives an empty name, not an error.
QString DashboardWelcomeHeaderWidget::dateText(QDate date, const AppStrings &strings)
{
    const QString month = strings.isArabic() ? MonthNames::arabicName(date.month())
                                             : QLocale(QLocale::English).monthName(date.month());
    return strings.daysList().value(WeekDays::fromDate(date)) + QStringLiteral("، ")
        + QString::number(date.day()) + u' ' + month;
}

// The first matching case wins: offline, then syncing, then pending changes, then fully synced.
// With 3 changes pending, the chip reads offline without a network, shows the running sync while
// one is under way, and shows the count of 3 only when online and idle.
DashboardWelcomeHeaderWidget::SyncChipLook DashboardWelcomeHeaderWidget::_buildSyncChip(
    bool online, const SyncService &sync)
{
    if (!online)
        return _buildSimpleSyncChip(false);
    if (sync.status() == SyncStatus::Syncing)
        return { AppIcon::refresh, QStringLiteral("جاري المزامنة مع الخادم..."), QColor(0x0284C7) };
    const int pending = sync.pendingChangesCount();
    if (pending <= 0)
        return _buildSimpleSyncChip(true);
    return { AppIcon::arrowUp, QString::number(pending) + QStringLiteral(" تغيير في انتظار الرفع"),
        QColor(0x9333EA) };
}

// Serves as the whole answer when there is no sync service, and as the offline and nothing-pending
// cases of _buildSyncChip().
DashboardWelcomeHeaderWidget::SyncChipLook DashboardWelcomeHeaderWidget::_buildSimpleSyncChip(bool online)
{
    if (!online)
        return { AppIcon::wifiOff, QStringLiteral("أوفلاين (البيانات مؤمنة محلياً)"), QColor(0xD97706) };
    return { AppIcon::check, QStringLiteral("محاذاة سحابية كاملة"), QColor(0x059669) };
}

// Sets every text, colour and icon again, whichever source changed, so it may run any number of
// times. It creates no widgets and makes no connections, which would otherwise pile up with each
// call.
void DashboardWelcomeHeaderWidget::render()
{
    const AppStrings strings = AppStrings::of();
    const bool dark = ThemeManager::instance().isDark();
    // Blue to violet, deeper in the dark theme; white text reads on both.
    setStyleSheet(QStringLiteral("QFrame#dashboardWelcomeHeader { border-radius: 20px; background: "
                                 "qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); } "
                                 "QLabel#greetingLabel { color: white; font-weight: bold; font-size: %3px; } "
                                 "QLabel#taglineLabel { color: rgba(255, 255, 255, 220); font-size: %4px; }")
                      .arg(dark ? QStringLiteral("#1E40AF") : QStringLiteral("#2563EB"),
                          dark ? QStringLiteral("#5B21B6") : QStringLiteral("#7C3AED"))
                      .arg(qRound(ScreenUtil::sp(24)))
                      .arg(qRound(ScreenUtil::sp(14))));
    m_dateChip->setLook(
        AppIcon::calendar, dateText(Clock::instance().now().date(), strings), Qt::white, chipOnBand);
    // The Arabic tagline starts where the reading starts in English too.
    const Qt::Alignment start = Qt::AlignAbsolute | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
    // Qt mirrors left and right alignment in right-to-left layouts. The side was already chosen by
    // direction, so AlignAbsolute in it prevents a second flip that would put Arabic text on the
    // left.
    m_greeting->setAlignment(start);
    m_tagline->setAlignment(start);
    m_greeting->setText(
        strings.welcome() + QStringLiteral("، ") + m_center.centerName() + QStringLiteral(" 👋"));
    const BillingType billing = m_center.billingConfig().billingType;
    m_billingChip->setLook(billingIcon(billing),
        QStringLiteral("نظام الدفع: ") + BillingConfig::billingTypeArabic(billing), Qt::white, chipOnBand);
    m_addStudent->setText(strings.addNewStudent());
    m_addStudent->setIcon(AppIcons::icon(AppIcon::add, QColor(0x2563EB)));
    m_addStudent->setStyleSheet(
        QStringLiteral("QPushButton { background: white; color: #2563EB; border: none; "
                       "border-radius: 12px; padding: 10px 18px; font-weight: bold; } "
                       "QPushButton:hover { background: #EFF6FF; }"));
    showAddStudent();
    renderSyncChip();
}

// Needs both a wide window and a permitted role. It is called for width changes directly and for
// role changes through render(), so it reads both conditions afresh each time.
void DashboardWelcomeHeaderWidget::showAddStudent()
{
    // Offered only to a role that may add students, as the router lets it through.
    m_addStudent->setVisible(
        m_width->isWide() && RoleAccess::mayOpen(m_center.role(), QStringLiteral("/students/add")));
}

void DashboardWelcomeHeaderWidget::renderSyncChip()
{
    const bool online = m_network.isOnline();
    // The sync state is read only when a service exists; the pointer must be checked before it is
    // dereferenced.
    const SyncChipLook look = m_sync ? _buildSyncChip(online, *m_sync) : _buildSimpleSyncChip(online);
    m_syncChip->setLook(look.icon, look.text, look.color, syncChipFill);
}
