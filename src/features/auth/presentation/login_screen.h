#pragma once

#include <QWidget>

class AppButton;
class AuthBloc;
class BrandingPanel;
class CenterProvider;
class CompactLogo;
class LabelledField;
class LoginTypeSelector;
class QCheckBox;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The sign-in screen ("/login"). Teachers and the centre's management sign in with their e-mail
// address, assistants with their phone number, from which the screen builds the address their
// account is registered under. The screen does no backend work: it hands requests to the
// authentication state holder and follows its states (spinner while loading, failures in a red
// snack bar, onwards on a sign-in).
class LoginScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginScreen)
public:
    // By the window's width: below 600, from 600, from 900.
    enum class Layout {
        compact,
        wide,
        wideWithBranding,
    };

    LoginScreen(AuthBloc &auth, CenterProvider &center, QWidget *parent = nullptr);

    Layout currentLayout() const { return m_layout; }
    static Layout layoutFor(int windowWidth);

signals:
    // The screen wants the window to show `location` ("/login", "/pending-approval"); whoever
    // shows the screen moves the window.
    void navigationRequested(const QString &location);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    QWidget *buildBrandRow();
    void buildBranding();
    void applyLayout();
    void applyTexts();
    void render();
    void react();
    void onLoginClicked();
    void onForgotPasswordClicked();

    AuthBloc &m_auth;
    CenterProvider &m_center;
    Layout m_layout = Layout::wideWithBranding;
    bool m_isLaidOut = false;
    bool m_isPhoneLogin = false;

    QScrollArea *m_formScroll = nullptr;
    QVBoxLayout *m_formColumn = nullptr;
    QWidget *m_brandRow = nullptr;
    CompactLogo *m_compactLogo = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_notice = nullptr;
    LoginTypeSelector *m_typeSelector = nullptr;
    LabelledField *m_identifierField = nullptr;
    LabelledField *m_passwordField = nullptr;
    QCheckBox *m_rememberMe = nullptr;
    AppButton *m_loginButton = nullptr;
    BrandingPanel *m_branding = nullptr;
};
