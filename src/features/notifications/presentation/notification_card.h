#pragma once

#include <QFrame>

#include "features/notifications/data/notification_item.h"

class QLabel;

// One notification: its kind's icon on a tint, the title (bold and dotted while unread), the body
// and a line with its age and, when it opens a screen, "اضغط للتفاصيل". An unread card is tinted and
// outlined in its kind's colour; a read one is plain. A click anywhere on it is a tap.
class NotificationCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotificationCard)
public:
    explicit NotificationCard(NotificationItem item, QWidget *parent = nullptr);

    const NotificationItem &item() const { return m_item; }

signals:
    void tapped(const QString &id);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void applyTheme();

    NotificationItem m_item;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_dot = nullptr;
    QLabel *m_body = nullptr;
    QLabel *m_clock = nullptr;
    QLabel *m_time = nullptr;
    QLabel *m_details = nullptr;
};
