#pragma once

#include <QWidget>

#include "features/notifications/bloc/notifications_cubit.h"

class CenterProvider;
class NotificationsRepository;
class QStackedWidget;
class QVBoxLayout;

// The signed-in user's notifications, newest first, with "تحديد الكل كمقروء" in its bar. A tap on a
// card marks it read and opens the screen its data names, over this one; only a path of the
// program's own routes is opened, since other users write these rows.
class NotificationsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotificationsScreen)
public:
    NotificationsScreen(
        NotificationsRepository &repository, CenterProvider &center, QWidget *parent = nullptr);

    NotificationsCubit &cubit() { return m_cubit; }

private:
    void buildUi();
    void render(const NotificationsState &state);
    void openNotification(const QString &id);

    NotificationsCubit m_cubit;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_cards = nullptr;
};
