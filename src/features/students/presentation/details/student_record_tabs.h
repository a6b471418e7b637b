#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include "core/theme/app_icons.h"
#include "shared/models/models.h"

// The attendance tab: the student's marks, newest first.
class _AttendanceTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(_AttendanceTab)
public:
    explicit _AttendanceTab(const QList<AttendanceRecord> &records, QWidget *parent = nullptr);
};

// The grades tab, which has nothing to show yet.
class _GradesTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(_GradesTab)
public:
    explicit _GradesTab(QWidget *parent = nullptr);
};

// The payments tab: one row per payment, tinted by its status.
class _PaymentsTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(_PaymentsTab)
public:
    struct StatusStyle
    {
        QString text;
        AppIcon icon;
        QColor color;
    };

    explicit _PaymentsTab(const QList<Payment> &payments, QWidget *parent = nullptr);

    static StatusStyle styleOf(PaymentStatus status);
};
