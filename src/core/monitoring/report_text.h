#pragma once

#include <QString>
#include <QStringList>

// Text shared by the diagnostic console reports.
namespace ReportText {

// The view toolkit the reports name beside the frontend.
inline const QString uiToolkitName = QStringLiteral("Qt");

// "═" and "─" repeated 63 times.
QString doubleRule();
QString singleRule();
// The current local time in the log's text form.
QString timeStamp();
// The lines joined by line breaks, with one after the last.
QString block(const QStringList &lines);

} // namespace ReportText
