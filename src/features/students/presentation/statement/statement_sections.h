#pragma once

#include <QString>

#include "features/payments/domain/account_statement.h"

class QWidget;

// The parts of an account statement as the statement screen shows them.
namespace StatementSections {

// "الملخص المالي": the cards of the totals paid and still due (orange while anything is due).
QWidget *summary(const AccountStatement &statement);
// "المواد المسجلة": one card per enrolment with its monthly fee.
QWidget *enrolledSubjects(const AccountStatement &statement);
// "سجل المدفوعات": one row per payment with its date, amount and paid amount.
QWidget *paymentHistory(const AccountStatement &statement);

// An enrolment's title: the group's name, else the course's, else "مادة غير معروفة".
QString enrolmentTitle(const StatementEnrolment &enrolment);

} // namespace StatementSections
