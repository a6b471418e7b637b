/*
 * Builds the sign-up form, rearranges it by width and connects it to the authentication state
 * holder. buildUi() creates the widgets once, and applyLayout(), run on each resize and show,
 * switches the visible parts and calls placeFields() when the arrangement has to change. A click
 * validates the five fields in onSignupClicked() and hands over one request. The answer comes back
 * through stateChanged: render() sets the button's spinner and react() navigates or shows the
 * failure.
 */
#include "features/auth/presentation/signup_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/routing/route_table.h"
#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/widgets/responsive_utils.h"
#include "features/auth/bloc/auth_bloc.h"
#include "features/auth/presentation/auth_form_validators.h"
#include "features/auth/presentation/widgets/auth_icons.h"
#include "features/auth/presentation/widgets/branding_panel.h"
#include "features/auth/presentation/widgets/kestrova_logo.h"
#include "features/auth/presentation/widgets/labelled_field.h"
#include "features/auth/presentation/widgets/link_row.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/snack_bar.h"

namespace {

constexpr int kWideMargin = 80;
constexpr int kCompactMargin = 24;

QLabel *textLabel(const QString &objectName, const QString &text, const TextStyle &style)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setFont(style.font());
    label->setWordWrap(true);
    return label;
}

// The field is created without a parent; it gets one when placeFields() adds it to the grid, which
// by then belongs to the form widget.
LabelledField *field(
    const QString &name, const QString &hint, const QString &icon, LabelledField::Keyboard keyboard)
{
    auto *field = new LabelledField(name);
    field->setHint(hint);
    field->setIcon(icon);
    field->setKeyboard(keyboard);
    return field;
}

} // namespace

SignupScreen::SignupScreen(AuthBloc &auth, QWidget *parent)
    : QWidget(parent)
    , m_auth(auth)
{
    setObjectName(QStringLiteral("signupScreen"));
    buildUi();
    // render() goes first because react() may emit a navigation, after which the screen may be on
    // its way out.
    connect(&m_auth, &AuthBloc::stateChanged, this, [this] {
        render();
        react();
    });
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &SignupScreen::applyTexts);
    // The state holder exists before this screen and may already be loading, so the button takes
    // its state now instead of waiting for the next change.
    render();
}

void SignupScreen::buildUi()
{
    const QString dots = QStringLiteral("••••••••");
    m_nameField = field(QStringLiteral("fullNameField"), QStringLiteral("أحمد محمد"),
        QStringLiteral("person"), LabelledField::Keyboard::text);
    m_nameField->setLabel(QStringLiteral("الاسم الكامل"));
    m_nameField->setValidator(&AuthFormValidators::requiredName);
    m_phoneField = field(QStringLiteral("phoneField"), QStringLiteral("01xxxxxxxxx"), QStringLiteral("phone"),
        LabelledField::Keyboard::phone);
    m_phoneField->setLabel(QStringLiteral("رقم الهاتف"));
    m_phoneField->setValidator(&AuthFormValidators::requiredPhone);
    m_emailField = field(QStringLiteral("emailField"), QStringLiteral("name@example.com"),
        QStringLiteral("mail"), LabelledField::Keyboard::email);
    m_emailField->setValidator(&AuthFormValidators::email);
    m_passwordField
        = field(QStringLiteral("passwordField"), dots, QStringLiteral("lock"), LabelledField::Keyboard::text);
    m_passwordField->setHideable(true);
    m_passwordField->setValidator(&AuthFormValidators::password);
    m_confirmField = field(
        QStringLiteral("confirmPasswordField"), dots, QStringLiteral("lock"), LabelledField::Keyboard::text);
    m_confirmField->setLabel(QStringLiteral("تأكيد كلمة المرور"));
    m_confirmField->setHideable(true);
    // Reads the password field at the moment of validation, so the confirmation is compared with
    // what is typed there now, not with the text at the time the validator was set.
    m_confirmField->setValidator([this](const QString &text) {
        return AuthFormValidators::confirmation(text, m_passwordField->text());
    });

    m_brandRow = new QWidget;
    m_brandRow->setObjectName(QStringLiteral("brandRow"));
    auto *brandName = new QLabel(QStringLiteral("Kestrova"));
    brandName->setObjectName(QStringLiteral("brandName"));
    brandName->setFont(AppTypography::headlineSmallStyle().withWeight(700).font());
    auto *brandLayout = new QHBoxLayout(m_brandRow);
    brandLayout->setContentsMargins(0, 0, 0, 0);
    brandLayout->setSpacing(12);
    brandLayout->addWidget(new KestrovaLogo(48));
    brandLayout->addWidget(brandName);
    brandLayout->addStretch();
    m_compactLogo = new CompactLogo;

    m_createButton
        = new AppButton(QStringLiteral("إنشاء الحساب"), AppButtonType::primary, AppButtonSize::large);
    m_createButton->setObjectName(QStringLiteral("createAccountButton"));
    m_createButton->setFullWidth(true);
    m_loginRow = new LinkRow(QStringLiteral("لديك حساب بالفعل؟ "), QString(), QStringLiteral("loginLink"));

    m_fields = new QGridLayout;
    m_fields->setHorizontalSpacing(16);
    m_fields->setVerticalSpacing(16);

    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("signupForm"));
    m_formColumn = new QVBoxLayout(form);
    m_formColumn->setSpacing(16);
    // Together with the equal stretch at the end of the column, this centres the form vertically
    // when the panel is taller than its content; when it is shorter, both shrink to nothing and
    // the panel scrolls.
    m_formColumn->addStretch(1);
    m_formColumn->addWidget(m_brandRow);
    m_formColumn->addWidget(m_compactLogo);
    m_formColumn->addSpacing(8);
    m_formColumn->addWidget(textLabel(QStringLiteral("signupTitle"), QStringLiteral("إنشاء حساب جديد"),
        AppTypography::headlineLargeStyle().withWeight(700)));
    auto *subtitle = textLabel(QStringLiteral("signupSubtitle"),
        QStringLiteral("سجل بياناتك للبدء في إدارة دروسك ومجموعاتك"), AppTypography::bodyLargeStyle());
    StyleRole::set(subtitle, StyleRole::mutedText);
    m_formColumn->addWidget(subtitle);
    m_formColumn->addSpacing(8);
    m_formColumn->addLayout(m_fields);
    m_formColumn->addSpacing(8);
    m_formColumn->addWidget(m_createButton);
    m_formColumn->addWidget(m_loginRow);
    m_formColumn->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("signupFormPanel"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(form);

    buildBranding();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Widths are shared 5 to 4, so a 900 pixel screen gives the form about 500 and the branding
    // 400. Once the branding is hidden, the form takes the whole row.
    row->addWidget(scroll, 5);
    row->addWidget(m_branding, 4);

    connect(m_createButton, &AppButton::clicked, this, &SignupScreen::onSignupClicked);
    connect(m_loginRow->link(), &QPushButton::clicked, this,
        [this] { emit navigationRequested(AppRoutes::login); });

    // Has to stay last: it uses the column, the branding and the login row made above. It also
    // puts the fields into the grid for the first time.
    applyLayout();
}

void SignupScreen::buildBranding()
{
    m_branding = new BrandingPanel;
    auto *badge = new QLabel;
    badge->setFixedSize(96, 96);
    badge->setAlignment(Qt::AlignCenter);
    // The icon is 52 pixels in a 96 pixel badge, which leaves 22 on each side. It is rendered for
    // the badge's pixel ratio so that it stays sharp on dense displays.
    badge->setPixmap(AuthIcons::pixmap(QStringLiteral("person_add"), 52,
        ThemeManager::instance().theme().roles.onFilled, badge->devicePixelRatioF()));
    StyleRole::set(badge, StyleRole::onColorTile);
    badge->setStyleSheet(QStringLiteral("border-radius: 24px;"));
    QVBoxLayout *content = m_branding->content();
    content->addWidget(badge, 0, Qt::AlignHCenter);
    content->addSpacing(8);
    content->addWidget(BrandingPanel::text(QStringLiteral("انضم إلينا"), 32, 700));
    content->addWidget(BrandingPanel::text(
        QStringLiteral("ابدأ رحلتك في تنظيم وإدارة دروسك ومجموعاتك\nبكل سهولة واحترافية"), 18, 400, true));
}

void SignupScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

void SignupScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    applyLayout();
}

void SignupScreen::applyLayout()
{
    const bool compact = ResponsiveUtils::isMobile(this);
    // Compared before m_compact is overwritten. m_compact starts as false, so a first pass on a
    // wide window would look unchanged and leave the grid empty; m_fieldsPlaced forces that first
    // placement. Later resizes within the same arrangement, say from 1000 to 1100 pixels, leave
    // the grid alone.
    const bool changed = compact != m_compact || !m_fieldsPlaced;
    m_compact = compact;
    m_branding->setVisible(!compact);
    m_brandRow->setVisible(!compact);
    m_compactLogo->setVisible(compact);
    const int margin = compact ? kCompactMargin : kWideMargin;
    // The sides go from 80 to 24 pixels in the compact form, while top and bottom are 24 in both.
    m_formColumn->setContentsMargins(
        margin, compact ? kCompactMargin : 24, margin, compact ? kCompactMargin : 24);
    if (changed)
        placeFields();
    applyTexts();
}

void SignupScreen::placeFields()
{
    // Wide: name beside phone, the e-mail across, password beside its confirmation; narrow: one
    // field a line, in that same order.
    for (LabelledField *f : { m_nameField, m_phoneField, m_emailField, m_passwordField, m_confirmField })
        m_fields->removeWidget(f);
    // The grid keeps two columns in both forms. Here each field spans both and the rows run from 0
    // to 4, so the equal column stretches below suit either arrangement.
    if (m_compact) {
        int row = 0;
        for (LabelledField *f : { m_nameField, m_phoneField, m_emailField, m_passwordField, m_confirmField })
            m_fields->addWidget(f, row++, 0, 1, 2, Qt::AlignTop);
    } else {
        // Top-aligned: a message under one field of a pair must not push its neighbour down.
        m_fields->addWidget(m_nameField, 0, 0, Qt::AlignTop);
        m_fields->addWidget(m_phoneField, 0, 1, Qt::AlignTop);
        m_fields->addWidget(m_emailField, 1, 0, 1, 2, Qt::AlignTop);
        m_fields->addWidget(m_passwordField, 2, 0, Qt::AlignTop);
        m_fields->addWidget(m_confirmField, 2, 1, Qt::AlignTop);
    }
    m_fields->setColumnStretch(0, 1);
    m_fields->setColumnStretch(1, 1);
    m_fieldsPlaced = true;
}

// Sets the texts that come from AppStrings; the other captions are fixed in buildUi().
// applyLayout() calls it too, which is how these labels get their first text during construction.
void SignupScreen::applyTexts()
{
    const AppStrings strings = AppStrings::of();
    m_emailField->setLabel(strings.email());
    m_passwordField->setLabel(strings.password());
    m_loginRow->setTexts(QStringLiteral("لديك حساب بالفعل؟ "), strings.login());
}

void SignupScreen::render()
{
    m_createButton->setLoading(m_auth.state().status == AuthStatus::loading);
}

// Turns the new state into a step for the user. Loading and other states without a case here move
// nothing; the spinner is left to render().
void SignupScreen::react()
{
    // A screen the router has already left waits for its deletion; it must not move anyone.
    if (isHidden())
        return;
    const AuthState &state = m_auth.state();
    switch (state.status) {
    case AuthStatus::authenticated:
        emit navigationRequested(AppRoutes::home);
        break;
    case AuthStatus::pendingApproval:
        emit navigationRequested(AppRoutes::pendingApproval);
        break;
    case AuthStatus::error:
        // The message is optional, so it is tested for presence before it is read, and an empty
        // one shows no snack bar.
        if (state.errorMessage && !state.errorMessage->isEmpty())
            SnackBar::show(this, *state.errorMessage, SnackBarKind::failure);
        break;
    default:
        break;
    }
}

void SignupScreen::onSignupClicked()
{
    // validate() stands to the left of && so that it runs for each field even after one has
    // failed. With a missing name and a malformed e-mail, both fields are checked in one click;
    // with the operands swapped, checking would stop at the name.
    bool valid = true;
    for (LabelledField *f : { m_nameField, m_phoneField, m_emailField, m_passwordField, m_confirmField })
        valid = f->validate() && valid;
    if (!valid)
        return;
    // Name, e-mail and phone lose surrounding blanks, but the password is passed exactly as typed,
    // since a blank can be part of it. The confirmation has done its work in the validation and is
    // not sent.
    m_auth.add(AuthSignupRequested { m_nameField->text().trimmed(), m_emailField->text().trimmed(),
        m_passwordField->text(), m_phoneField->text().trimmed(), QStringLiteral("individual") });
}
