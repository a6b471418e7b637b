#pragma once

#include <QString>
#include <QStringList>

// The calendar months as the system names them.
namespace MonthNames {

// "يناير" ... "ديسمبر", January first.
const QStringList &arabicNames();
// The Arabic name of month 1 to 12; none (an empty text) outside.
QString arabicName(int month);
// The name of month 1 to 12 in the interface's language ("يناير" or "January"); none outside.
QString localName(int month);

} // namespace MonthNames
