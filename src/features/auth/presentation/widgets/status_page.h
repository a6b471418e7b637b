#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class QVBoxLayout;
class StatusIcon;

// The page of a centre status screen: one card, 500 design units wide, centred on a plain page in
// the theme's shade, opening with the status icon, a bold centred title and the message.
class StatusPage : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusPage)
public:
    StatusPage(const QString &iconName, const QString &tone, const QString &title, const QString &message,
        QWidget *parent = nullptr);

    QColor statusColor() const { return m_color; }
    StatusIcon *statusIcon() const { return m_icon; }

signals:
    // The screen wants the window to show `location` ("/login", "/pending-approval"); whoever
    // shows the screen moves the window.
    void navigationRequested(const QString &location);

protected:
    // Where a screen adds what follows the message.
    QVBoxLayout *cardLayout() const { return m_cardLayout; }
    void resizeEvent(QResizeEvent *event) override;

private:
    QColor m_color;
    QWidget *m_card;
    QVBoxLayout *m_cardLayout;
    StatusIcon *m_icon;
};
