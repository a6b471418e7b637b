/*
 * Shows the account actions and carries each click to the code that does the work. A password
 * change and a reset go to the section's own `SecurityCubit`, signing out goes to a hook from the
 * caller. The cubit answers through signals: its notices become snack bars, and its resetting flag
 * is passed on as the busy flag of the whole settings screen. A reset takes the longest path:
 * count the unsynced changes, ask in a dialog, run the reset, then report the outcome through a
 * coroutine that holds only guarded pointers.
 */
#include "features/settings/presentation/security_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/routing/app_router.h"
#include "core/routing/route_table.h"
#include "core/theme/theme_manager.h"
#include "features/settings/bloc/settings_cubit.h"
#include "features/settings/presentation/app_reset_dialog.h"
#include "features/settings/presentation/change_password_dialog.h"
#include "features/settings/presentation/settings_tiles.h"
#include "platform/async.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/snack_bar.h"

namespace {

const QColor blue(0xFF3B82F6);
const QColor red(0xFFEF4444);
const QColor grey(0xFF94A3B8);

// Lets mouse events pass through, so a click on the icon reaches the button it lies on.
QLabel *iconLabel(AppIcon icon, const QColor &color, int size, bool mirrored = false)
{
    auto *label = new QLabel;
    QPixmap pixmap = AppIcons::pixmap(icon, size, color);
    // Flips left to right only; the vertical direction stays as drawn.
    if (mirrored)
        pixmap = QPixmap::fromImage(pixmap.toImage().mirrored(true, false));
    label->setPixmap(pixmap);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

// The theme and the manager flag are read once, so a later change of either does not alter a
// section already built.
SecuritySection::SecuritySection(
    SecurityServices services, SecuritySectionHooks hooks, SettingsCubit &settings, QWidget *parent)
    : QWidget(parent)
    , m_cubit(std::move(services))
    , m_hooks(std::move(hooks))
    , m_dark(ThemeManager::instance().isDark())
    , m_isManager(settings.state().isManager)
{
    setObjectName(QStringLiteral("securitySection"));
    // `settings` is captured by reference and must outlive this section. The connection itself
    // ends with the section, its context object.
    connect(&m_cubit, &SecurityCubit::stateChanged, this,
        [this, &settings] { settings.setBusy(m_cubit.state().isResetting); });
    connect(&m_cubit, &SecurityCubit::notice, this, [this](const QString &message, bool success) {
        SnackBar::show(this, message, success ? SnackBarKind::success : SnackBarKind::failure);
    });
    _buildSecuritySection();
}

void SecuritySection::_buildSecuritySection()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(SettingsTiles::sectionTitle(AppStrings::of().security()));
    layout->addSpacing(8);
    // The invalid `QColor()` means that this title names no colour of its own, unlike the red one
    // for signing out.
    layout->addWidget(entry(QStringLiteral("changePasswordEntry"), AppIcon::shield, blue,
        QStringLiteral("تغيير كلمة المرور"), QColor(), QStringLiteral("تحديث كلمة مرور حسابك"), true,
        &SecuritySection::_showChangePasswordDialog));
    auto *divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(
        QStringLiteral("background: %1;").arg(QColor(m_dark ? 0xFF374151 : 0xFFE2E8F0).name()));
    layout->addWidget(divider);
    layout->addWidget(
        entry(QStringLiteral("logoutEntry"), AppIcon::logout, red, QStringLiteral("تسجيل الخروج"), red,
            QStringLiteral("الخروج من حسابك"), false, &SecuritySection::_logout));
    // Wiping this machine's data is the centre's decision, not every member's.
    if (m_isManager) {
        layout->addSpacing(24);
        QLabel *danger = SettingsTiles::label(QStringLiteral("المنطقة الخطرة"), 18, 700, red);
        danger->setObjectName(QStringLiteral("dangerZoneHeading"));
        layout->addWidget(danger);
        layout->addWidget(_buildDangerZoneCard());
    }
    layout->addStretch(1);
}

// Builds a button whose content is a row of labels. `name` serves as the object name and as the
// style sheet selector, so it must be unique and valid as an identifier there.
QWidget *SecuritySection::entry(const QString &name, AppIcon icon, const QColor &iconColor,
    const QString &title, const QColor &titleColor, const QString &subtitle, bool chevron,
    void (SecuritySection::*onClick)())
{
    auto *button = new QPushButton;
    button->setObjectName(name);
    // The button has no text of its own, as the title is a child label, so assistive tools get the
    // title from here.
    button->setAccessibleName(title);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("#%1 { background: transparent; border: none; border-radius: 12px; }"
                                         "#%1:hover { background: %2; }")
                              .arg(name, QColor(m_dark ? 0xFF374151 : 0xFFF1F5F9).name()));
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(14);
    row->addWidget(iconLabel(icon, iconColor, 22));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *titleLabel = SettingsTiles::label(title, 15, 500, titleColor);
    // Without this the label would lie over the button and take part of its hover and clicks.
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(titleLabel);
    QLabel *subtitleLabel = SettingsTiles::label(subtitle, 12, 400, grey);
    subtitleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(subtitleLabel);
    row->addLayout(texts, 1);
    // The arrow points forward in reading direction, so it is mirrored for right-to-left layouts.
    // The direction is read when the row is built.
    if (chevron)
        row->addWidget(iconLabel(AppIcon::chevronForward, grey, 16, layoutDirection() == Qt::RightToLeft));
    connect(button, &QPushButton::clicked, this, onClick);
    return button;
}

QWidget *SecuritySection::_buildDangerZoneCard()
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("dangerZoneCard"));
    QColor tint = red;
    tint.setAlphaF(m_dark ? 0.12 : 0.06);
    QColor border = red;
    border.setAlphaF(0.4);
    // `HexArgb` keeps the transparency, which a plain `name()` would drop: the border's alpha of
    // 0.4 is 102 of 255, or hex 66, giving `#66ef4444`.
    card->setStyleSheet(
        QStringLiteral("#dangerZoneCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(tint.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    row->addWidget(iconLabel(AppIcon::remove, red, 24), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(SettingsTiles::label(QStringLiteral("مسح بيانات التطبيق المخزنة"), 15, 700, red));
    texts->addWidget(SettingsTiles::label(
        QStringLiteral("سيقوم هذا بتسجيل الخروج ومسح كافة الإعدادات والبيانات المؤقتة من هذا الجهاز."), 12,
        400, grey));
    row->addLayout(texts, 1);
    auto *reset
        = new AppButton(QStringLiteral("مسح وإعادة ضبط"), AppButtonType::danger, AppButtonSize::medium);
    reset->setObjectName(QStringLiteral("appResetButton"));
    connect(reset, &AppButton::clicked, this, &SecuritySection::_confirmAppReset);
    row->addWidget(reset, 0, Qt::AlignVCenter);
    return card;
}

// `open()` returns at once, so the password arrives later through the signal. The dialog deletes
// itself when closed and is not kept in a member.
void SecuritySection::_showChangePasswordDialog()
{
    auto *dialog = new ChangePasswordDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ChangePasswordDialog::passwordChosen, this,
        [this](const QString &password) { Async::start(m_cubit.changePassword(password)); });
    dialog->open();
}

// The hook is optional; without one the click does nothing.
void SecuritySection::_logout()
{
    if (m_hooks.signOut)
        m_hooks.signOut(this);
}

void SecuritySection::_confirmAppReset()
{
    // One snapshot serves the warning and the reset, so the reset is told exactly what the user
    // was shown, even if more changes arise while the dialog is open.
    const UnsyncedChanges unsynced = m_cubit.unsyncedChanges();
    // The warning stays empty when nothing is unsynced or when no hook can word it.
    const QString warning = unsynced.isEmpty() || !m_hooks.unsyncedWarning
        ? QString()
        : m_hooks.unsyncedWarning(SecurityCubit::shownCount(unsynced));
    auto *dialog = new AppResetDialog(warning, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // `finished` comes for every way of ending the dialog, including Escape. Deletion on close is
    // deferred, so `choice()` can still be read here.
    connect(dialog, &QDialog::finished, this, [this, dialog, unsynced] {
        switch (dialog->choice()) {
        case AppResetChoice::cancel:
            break;
        case AppResetChoice::syncFirst:
            m_cubit.syncFirst();
            break;
        case AppResetChoice::reset:
            _handleAppReset(unsynced);
            break;
        }
    });
    dialog->open();
}

// The router and the window are looked up now, while this widget is still in its window; after the
// reset it may be gone.
void SecuritySection::_handleAppReset(UnsyncedChanges shown)
{
    QCoro::Task<AppResetOutcome> reset = m_cubit._handleAppReset(shown);
    Async::start(showResetOutcome(std::move(reset), AppRouter::of(this), window()));
}

// Everything needed after the wait is a parameter held by value in the coroutine, and no member is
// touched. The `QPointer`s turn null if their objects are destroyed meanwhile, hence the tests
// below.
QCoro::Task<> SecuritySection::showResetOutcome(
    QCoro::Task<AppResetOutcome> reset, QPointer<AppRouter> router, QPointer<QWidget> window)
{
    const AppResetOutcome outcome = co_await std::move(reset);
    // An empty message means there is nothing to report, and it also skips the move to the login
    // page.
    if (outcome.message.isEmpty())
        co_return;
    // Only a successful reset leads to the login page; a failed one leaves the user on the current
    // page with the message.
    if (outcome.succeeded && router)
        router->go(AppRoutes::login);
    // On the window: the reset's own sign-out may have closed the settings already, and a reset
    // that failed after it must still be told.
    if (window)
        SnackBar::show(
            window, outcome.message, outcome.succeeded ? SnackBarKind::success : SnackBarKind::failure);
}
