#pragma once

#include <QString>
#include <QVariant>

namespace ValueText {

// A value as a person reads it: {key: value, key: value} for a map, [a, b] for a list, nested the
// same way; "null" for none.
QString of(const QVariant &value);

} // namespace ValueText
