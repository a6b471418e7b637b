#pragma once

#include <QDateTime>
#include <QString>

namespace SystemLogAge {

// How long ago `moment` was by the program's clock, short and in English: "just now", "42s ago",
// "5m ago", "3h ago", "2d ago", "4mo ago", "1y ago". A moment in the future is "just now".
QString shortText(const QDateTime &moment);

} // namespace SystemLogAge
