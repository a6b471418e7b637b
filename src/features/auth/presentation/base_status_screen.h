#pragma once

#include <QColor>
#include <QString>

#include "features/auth/presentation/widgets/status_page.h"

class AuthBloc;
class QLabel;
class QPushButton;

// What a frozen, rejected or terminated centre's screen shows.
struct StatusScreenLook
{
    QString icon;
    QString tone; // "rejected", "frozen" or "terminated": the theme's colour of that status
    QString title;
    QString message;
    QString actionLabel;
};

// The shared layout of the frozen, rejected and terminated centre screens: the status card, a
// box with the reason when there is one, then "تسجيل الخروج" beside the main action filled with
// the status colour, and an optional control under them. Signing out leaves for "/login" at once,
// without waiting for the sign-out to finish.
class BaseStatusScreen : public StatusPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BaseStatusScreen)
public:
    BaseStatusScreen(AuthBloc &auth, const StatusScreenLook &look, QWidget *parent = nullptr);

    // Shown in a box framed in the status colour; an empty reason hides the box.
    void setReason(const QString &reason);
    QString reason() const;

signals:
    // The main action button was pressed.
    void actionTriggered();

protected:
    void signOut();
    void setExtraAction(QWidget *control);

private:
    AuthBloc &m_auth;
    QWidget *m_reasonBox;
    QLabel *m_reasonText;
};
