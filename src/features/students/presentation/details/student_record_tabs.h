#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include "core/theme/app_icons.h"
#include "shared/models/models.h"

// The attendance tab: the student's marks, newest first.
class StudentAttendanceTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudentAttendanceTab)
public:
    explicit StudentAttendanceTab(const QList<AttendanceRecord> &records, QWidget *parent = nullptr);
};

// The grades tab, which has nothing to show yet.
class StudentGradesTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudentGradesTab)
public:
    explicit StudentGradesTab(QWidget *parent = nullptr);
};

// The payments tab: one row per payment, tinted by its status.
class StudentPaymentsTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudentPaymentsTab)
public:
    struct StatusStyle
    {
        QString text;
        AppIcon icon;
        QColor color;
    };

    explicit StudentPaymentsTab(const QList<Payment> &payments, QWidget *parent = nullptr);

    static StatusStyle styleOf(PaymentStatus status);
};
