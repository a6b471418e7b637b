/*
 * Gives the console reports their rules, time stamp and line-joined blocks; block() of an empty
 * list is still one line break.
 */
#include "core/monitoring/report_text.h"

#include "core/monitoring/log_entry.h"

namespace ReportText {

QString doubleRule()
{
    return QString(63, QChar(0x2550));
}

QString singleRule()
{
    return QString(63, QChar(0x2500));
}

QString timeStamp()
{
    return LogTime::now().toText();
}

QString block(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace ReportText
