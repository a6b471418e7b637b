#pragma once

#include <QWidget>

class QPushButton;
class QVariantAnimation;

// The two sign-in modes side by side in one rounded frame: teachers and management (e-mail) and
// assistants (phone number). The selected tab is raised, its text bold; the raised plate slides
// to a newly chosen tab over 200 ms.
class LoginTypeSelector final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginTypeSelector)
public:
    explicit LoginTypeSelector(QWidget *parent = nullptr);

    bool isPhoneLogin() const { return m_isPhoneLogin; }
    void setPhoneLogin(bool isPhoneLogin);

    static constexpr int slideMs = 200;

signals:
    void phoneLoginChanged(bool isPhoneLogin);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshTabs();
    QRectF plateRect() const;

    QPushButton *m_teacherTab;
    QPushButton *m_assistantTab;
    QVariantAnimation *m_slide;
    bool m_isPhoneLogin = false;
};
