#pragma once

#include <QWidget>

class AppButton;
class AuthBloc;
class BrandingPanel;
class CompactLogo;
class LabelledField;
class LinkRow;
class QGridLayout;
class QLabel;
class QVBoxLayout;

// The sign-up screen ("/signup") of an independent teacher: full name, phone number, e-mail
// address and password (typed twice) for an account that the backend sets up together with a
// centre of its own. Like the sign-in screen it hands the request to the authentication state
// holder and follows its states.
class SignupScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SignupScreen)
public:
    SignupScreen(AuthBloc &auth, QWidget *parent = nullptr);

    // Below 600 wide: one column; from 600: the form beside the branding panel.
    bool isCompact() const { return m_compact; }

signals:
    // The screen wants the window to show `location` ("/login", "/pending-approval"); whoever
    // shows the screen moves the window.
    void navigationRequested(const QString &location);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void buildBranding();
    void applyLayout();
    void placeFields();
    void applyTexts();
    void render();
    void react();
    void onSignupClicked();

    AuthBloc &m_auth;
    bool m_compact = false;
    bool m_fieldsPlaced = false;

    QVBoxLayout *m_formColumn = nullptr;
    QWidget *m_brandRow = nullptr;
    CompactLogo *m_compactLogo = nullptr;
    QGridLayout *m_fields = nullptr;
    LabelledField *m_nameField = nullptr;
    LabelledField *m_phoneField = nullptr;
    LabelledField *m_emailField = nullptr;
    LabelledField *m_passwordField = nullptr;
    LabelledField *m_confirmField = nullptr;
    AppButton *m_createButton = nullptr;
    LinkRow *m_loginRow = nullptr;
    BrandingPanel *m_branding = nullptr;
};
