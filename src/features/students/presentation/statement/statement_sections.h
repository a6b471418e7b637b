#pragma once

#include <QJsonObject>
#include <QString>

class QWidget;

// The parts of an account statement as the statement screen shows them, built from the statement
// the backend computed ("total_paid", "total_due", "enrollments", "payments").
namespace StatementSections {

// A number of the statement; absent or not a number reads 0.
double number(const QJsonObject &object, const QString &key);

// "الملخص المالي": the cards of the totals paid and still due (orange while anything is due).
QWidget *summary(const QJsonObject &statement);
// "المواد المسجلة": one card per enrolment with its monthly fee.
QWidget *enrolledSubjects(const QJsonObject &statement);
// "سجل المدفوعات": one row per payment with its date, amount and paid amount.
QWidget *paymentHistory(const QJsonObject &statement);

// An enrolment's title: the group's name, else the course's, else "مادة غير معروفة".
QString enrolmentTitle(const QJsonObject &enrolment);

} // namespace StatementSections
