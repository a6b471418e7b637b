#include "features/auth/presentation/login_screen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/constants/app_config.h"
#include "core/l10n/app_strings.h"
#include "core/providers/center_provider.h"
#include "core/routing/route_table.h"
#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/utils/form_validators.h"
#include "core/widgets/responsive_utils.h"
#include "features/auth/bloc/auth_bloc.h"
#include "features/auth/presentation/auth_form_validators.h"
#include "features/auth/presentation/forgot_password_dialog.h"
#include "features/auth/presentation/widgets/auth_icons.h"
#include "features/auth/presentation/widgets/branding_panel.h"
#include "features/auth/presentation/widgets/kestrova_logo.h"
#include "features/auth/presentation/widgets/labelled_field.h"
#include "features/auth/presentation/widgets/link_row.h"
#include "features/auth/presentation/widgets/login_type_selector.h"
#include "platform/async.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/vertical_scroll_area.h"

namespace {

constexpr int kWideMargin = 60;
constexpr int kCompactMargin = 24;

QLabel *textLabel(const QString &objectName, const TextStyle &style)
{
    auto *label = new QLabel;
    label->setObjectName(objectName);
    label->setFont(style.font());
    label->setWordWrap(true);
    return label;
}

// A square badge with a school icon, as in the brand row of the wide layout.
QLabel *schoolBadge()
{
    auto *badge = new QLabel;
    badge->setObjectName(QStringLiteral("brandBadge"));
    badge->setFixedSize(48, 48);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(AuthIcons::pixmap(QStringLiteral("school"), 28,
        ThemeManager::instance().theme().roles.onFilled, badge->devicePixelRatioF()));
    StyleRole::set(badge, StyleRole::brandBadge);
    badge->setStyleSheet(QStringLiteral("border-radius: 12px;"));
    return badge;
}

// An icon in a rounded box followed by a text: one line of the branding panel's list.
QWidget *featureItem(const QString &iconName, const QString &text)
{
    auto *item = new QWidget;
    auto *box = new QLabel;
    box->setFixedSize(40, 40);
    box->setAlignment(Qt::AlignCenter);
    box->setPixmap(AuthIcons::pixmap(
        iconName, 22, ThemeManager::instance().theme().roles.onFilled, box->devicePixelRatioF()));
    StyleRole::set(box, StyleRole::onColorTile);
    box->setStyleSheet(QStringLiteral("border-radius: 10px;"));
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(box);
    auto *label = BrandingPanel::text(text, 16, 500);
    static_cast<QLabel *>(label)->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
    row->addWidget(label, 1);
    return item;
}

// Showing a part of a page that is not on screen lays the part out at once, at whatever size it
// has then: a part never hidden is left to show with the page, at its size in the window.
void setShown(QWidget *part, bool shown)
{
    if (shown == !part->isHidden())
        return;
    if (shown && !part->testAttribute(Qt::WA_WState_ExplicitShowHide))
        return;
    part->setVisible(shown);
}

} // namespace

LoginScreen::LoginScreen(AuthBloc &auth, CenterProvider &center, QWidget *parent)
    : QWidget(parent)
    , m_auth(auth)
    , m_center(center)
{
    setObjectName(QStringLiteral("loginScreen"));
    buildUi();
    connect(&m_auth, &AuthBloc::stateChanged, this, [this] {
        render();
        react();
    });
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &LoginScreen::applyTexts);
    render();
}

LoginScreen::Layout LoginScreen::layoutFor(int windowWidth)
{
    if (windowWidth < 600)
        return Layout::compact;
    if (windowWidth < 900)
        return Layout::wide;
    return Layout::wideWithBranding;
}

void LoginScreen::buildUi()
{
    m_brandRow = buildBrandRow();
    m_compactLogo = new CompactLogo;

    m_title = textLabel(QStringLiteral("loginTitle"), AppTypography::headlineLargeStyle().withWeight(700));
    auto *subtitle = textLabel(QStringLiteral("loginSubtitle"), AppTypography::bodyLargeStyle());
    subtitle->setText(QStringLiteral("مرحباً بك في نظام إدارة الدروس والمجموعات"));
    StyleRole::set(subtitle, StyleRole::mutedText);

    // Why the user is back here when nobody chose it (the server ended the session).
    m_notice = textLabel(QStringLiteral("loginNotice"), AppTypography::bodyLargeStyle());
    StyleRole::set(m_notice, StyleRole::errorText);
    m_notice->hide();

    m_typeSelector = new LoginTypeSelector;

    m_identifierField = new LabelledField(QStringLiteral("identifierField"));
    m_identifierField->setValidator(
        [this](const QString &text) { return AuthFormValidators::identifier(text, m_isPhoneLogin); });
    m_passwordField = new LabelledField(QStringLiteral("passwordField"));
    m_passwordField->setHint(QStringLiteral("••••••••"));
    m_passwordField->setIcon(QStringLiteral("lock"));
    m_passwordField->setHideable(true);
    m_passwordField->setValidator(&AuthFormValidators::password);

    auto *rememberRow = new QHBoxLayout;
    m_rememberMe = new QCheckBox(QStringLiteral("تذكرني"));
    m_rememberMe->setObjectName(QStringLiteral("rememberMeBox"));
    QPushButton *forgot
        = LinkRow::makeLink(QStringLiteral("نسيت كلمة المرور؟"), QStringLiteral("forgotPasswordLink"));
    rememberRow->addWidget(m_rememberMe);
    rememberRow->addStretch();
    rememberRow->addWidget(forgot);

    m_loginButton = new AppButton(QString(), AppButtonType::primary, AppButtonSize::large);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    m_loginButton->setFullWidth(true);

    // The support link has nowhere to lead yet; it is shown as an invitation only.
    auto *support = new LinkRow(
        QStringLiteral("هل تحتاج مساعدة؟ "), QStringLiteral("تواصل مع الدعم"), QStringLiteral("supportLink"));
    auto *registerRow = new LinkRow(
        QStringLiteral("ليس لديك حساب؟ "), QStringLiteral("سجّل الآن"), QStringLiteral("registerLink"));

    // The page is put together from the window down: a widget that joins a styled parent after it
    // was measured is styled and measured again.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_formScroll = VerticalScrollArea::make(QStringLiteral("loginFormPanel"));
    row->addWidget(m_formScroll, 5);
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("loginForm"));
    m_formScroll->setWidget(form);
    m_formColumn = new QVBoxLayout(form);
    m_formColumn->setSpacing(14);
    m_formColumn->addStretch(1);
    m_formColumn->addWidget(m_brandRow);
    m_formColumn->addWidget(m_compactLogo);
    m_formColumn->addSpacing(8);
    m_formColumn->addWidget(m_title);
    m_formColumn->addWidget(subtitle);
    m_formColumn->addWidget(m_notice);
    m_formColumn->addSpacing(8);
    m_formColumn->addWidget(m_typeSelector);
    m_formColumn->addWidget(m_identifierField);
    m_formColumn->addWidget(m_passwordField);
    m_formColumn->addLayout(rememberRow);
    m_formColumn->addWidget(m_loginButton);
    m_formColumn->addWidget(support);
    m_formColumn->addWidget(registerRow);
    m_formColumn->addStretch(1);

    // The form panel comes first in reading order: on the right in Arabic.
    buildBranding();
    row->addWidget(m_branding, 4);

    connect(m_typeSelector, &LoginTypeSelector::phoneLoginChanged, this, [this](bool isPhoneLogin) {
        m_isPhoneLogin = isPhoneLogin;
        // The other kind's message ("not a valid address") says nothing of the field now.
        m_identifierField->clearError();
        applyTexts();
    });
    connect(forgot, &QPushButton::clicked, this, &LoginScreen::onForgotPasswordClicked);
    connect(m_loginButton, &AppButton::clicked, this, &LoginScreen::onLoginClicked);
    // Enter in either field signs in, as the button would; not while a sign-in is under way.
    for (LabelledField *field : { m_identifierField, m_passwordField })
        connect(field->input(), &QLineEdit::returnPressed, this, [this] {
            if (m_loginButton->isEnabled() && !m_loginButton->isLoading())
                onLoginClicked();
        });
    connect(registerRow->link(), &QPushButton::clicked, this,
        [this] { emit navigationRequested(AppRoutes::signup); });

    // The layout follows the window's width, known once the page is in its window (event()).
    applyTexts();
}

QWidget *LoginScreen::buildBrandRow()
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("brandRow"));
    auto *name = new QLabel(QStringLiteral("Kestrova"));
    name->setObjectName(QStringLiteral("brandName"));
    name->setFont(AppTypography::headlineSmallStyle().withWeight(700).font());
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(schoolBadge());
    layout->addWidget(name);
    layout->addStretch();
    return row;
}

void LoginScreen::buildBranding()
{
    m_branding = new BrandingPanel;
    QVBoxLayout *content = m_branding->content();
    content->addWidget(new KestrovaLogo(120), 0, Qt::AlignHCenter);
    content->addSpacing(8);
    content->addWidget(BrandingPanel::text(QStringLiteral("نظام المدرس المستقل"), 32, 700));
    content->addWidget(
        BrandingPanel::text(QStringLiteral("أدر دروسك ومجموعاتك بكفاءة عالية\nمن مكان واحد"), 18, 400, true));
    content->addSpacing(24);
    auto *features = new QVBoxLayout;
    features->setSpacing(16);
    features->addWidget(featureItem(QStringLiteral("people"), QStringLiteral("إدارة الطلاب والمجموعات")));
    features->addWidget(featureItem(QStringLiteral("calendar"), QStringLiteral("جدولة الحصص")));
    features->addWidget(featureItem(QStringLiteral("payments"), QStringLiteral("متابعة المدفوعات")));
    features->addWidget(featureItem(QStringLiteral("analytics"), QStringLiteral("تقارير وإحصائيات")));
    auto *centred = new QHBoxLayout;
    centred->addStretch();
    centred->addLayout(features);
    centred->addStretch();
    content->addLayout(centred);
}

bool LoginScreen::event(QEvent *event)
{
    // Styled before it is first shown, already in its window.
    if (event->type() == QEvent::Polish)
        applyLayout();
    return QWidget::event(event);
}

void LoginScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

void LoginScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    applyLayout();
    // The cursor waits in the first field, so that the user types the address at once; otherwise
    // the window's first focus went to the page's scroll area.
    QWidget *focused = window()->focusWidget();
    if (!focused || !isAncestorOf(focused))
        m_identifierField->input()->setFocus(Qt::OtherFocusReason);
}

void LoginScreen::applyLayout()
{
    // Every resize of the window comes here; only a change of layout changes the page.
    const Layout layout = layoutFor(int(ResponsiveUtils::windowWidth(this)));
    if (m_isLaidOut && layout == m_layout)
        return;
    m_isLaidOut = true;
    m_layout = layout;
    const bool compact = m_layout == Layout::compact;
    setShown(m_branding, m_layout == Layout::wideWithBranding);
    setShown(m_brandRow, !compact);
    setShown(m_compactLogo, compact);
    const int margin = compact ? kCompactMargin : kWideMargin;
    m_formColumn->setContentsMargins(
        margin, compact ? kCompactMargin : 24, margin, compact ? kCompactMargin : 24);
    applyTexts();
}

void LoginScreen::applyTexts()
{
    // The narrow layout keeps its texts in Arabic whatever the language; the wide one follows it,
    // except for the phone number's label, which has no English form.
    const bool compact = m_layout == Layout::compact;
    const AppStrings strings = AppStrings::of();
    const QString login = compact ? QStringLiteral("تسجيل الدخول") : strings.login();
    m_title->setText(login);
    m_loginButton->setText(login);
    if (m_isPhoneLogin) {
        m_identifierField->setLabel(QStringLiteral("رقم الهاتف"));
        m_identifierField->setHint(QStringLiteral("01xxxxxxxxx"));
        m_identifierField->setIcon(QStringLiteral("phone"));
        m_identifierField->setKeyboard(LabelledField::Keyboard::phone);
    } else {
        m_identifierField->setLabel(compact ? QStringLiteral("البريد الإلكتروني") : strings.email());
        m_identifierField->setHint(QStringLiteral("name@example.com"));
        m_identifierField->setIcon(QStringLiteral("mail"));
        m_identifierField->setKeyboard(LabelledField::Keyboard::email);
    }
    m_passwordField->setLabel(compact ? QStringLiteral("كلمة المرور") : strings.password());
}

void LoginScreen::render()
{
    const AuthState &state = m_auth.state();
    m_loginButton->setLoading(state.status == AuthStatus::loading);
    // A signed-out state that carries a message says why the session ended; a sign-in's own
    // failure shows in a message bar instead (react()).
    const bool tellsWhy
        = state.status == AuthStatus::unauthenticated && state.errorMessage && !state.errorMessage->isEmpty();
    m_notice->setText(tellsWhy ? *state.errorMessage : QString());
    m_notice->setVisible(tellsWhy);
}

void LoginScreen::react()
{
    // A screen the router has already left waits for its deletion; it must not move anyone.
    if (isHidden())
        return;
    const AuthState &state = m_auth.state();
    switch (state.status) {
    case AuthStatus::authenticated:
        Async::start(m_center.initialize());
        emit navigationRequested(QStringLiteral("/dashboard"));
        break;
    case AuthStatus::pendingApproval:
        emit navigationRequested(AppRoutes::pendingApproval);
        break;
    case AuthStatus::error:
        if (state.errorMessage && !state.errorMessage->isEmpty())
            SnackBar::show(this, *state.errorMessage, SnackBarKind::failure);
        break;
    default:
        break;
    }
}

void LoginScreen::onLoginClicked()
{
    // Both fields are checked so that both show their message at once.
    const bool identifierValid = m_identifierField->validate();
    const bool passwordValid = m_passwordField->validate();
    if (!identifierValid || !passwordValid)
        return;
    QString email = m_identifierField->text().trimmed();
    if (m_isPhoneLogin)
        email = FormValidators::staffLoginEmail(email, AppConfig::staffLoginDomain());
    m_auth.add(AuthLoginRequested { email, m_passwordField->text(), QStringLiteral("center") });
}

void LoginScreen::onForgotPasswordClicked()
{
    auto *dialog = new ForgotPasswordDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ForgotPasswordDialog::submitted, this,
        [this](const QString &email) { m_auth.add(AuthPasswordResetRequested { email }); });
    dialog->open();
}
