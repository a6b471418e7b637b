#pragma once

#include <QFrame>
#include <QList>

#include "shared/models/models.h"
#include "shared/models/schedule_models.h"

class AppStrings;

// Today's sessions: the first five, each with its subject, its group (or room) and its start,
// and a link to the whole timetable.
class TodayScheduleCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TodayScheduleCard)
public:
    static constexpr int maxRows = 5;

    TodayScheduleCard(bool isDark, const QList<ScheduleSession> &sessions, const AppStrings &strings,
        QWidget *parent = nullptr);
};

// The three latest notifications of the centre.
class RecentActivitiesCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecentActivitiesCard)
public:
    static constexpr int maxRows = 3;

    RecentActivitiesCard(bool isDark, const QList<AppNotification> &notifications, const AppStrings &strings,
        QWidget *parent = nullptr);
};

// The first three overdue payments; a tap opens the student.
class DashboardAlertsCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardAlertsCard)
public:
    static constexpr int maxRows = 3;

    DashboardAlertsCard(bool isDark, const QList<Payment> &overduePayments, const AppStrings &strings,
        QWidget *parent = nullptr);
};
