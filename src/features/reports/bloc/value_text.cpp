/*
 * Spells out a QVariant as text by recursion: maps and lists call of() again for what they hold,
 * and other kinds are written directly.
 */
#include "features/reports/bloc/value_text.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace ValueText {

QString of(const QVariant &data)
{
    if (!data.isValid() || data.isNull())
        return QStringLiteral("null");
    const int type = data.typeId();
    if (type == QMetaType::QVariantMap || type == QMetaType::QVariantHash) {
        QStringList pairs;
        // A hash becomes a map as well, so its keys come out sorted and the text does not vary
        // between runs.
        const QVariantMap map = data.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            pairs.append(it.key() + QStringLiteral(": ") + of(it.value()));
        return QLatin1Char('{') + pairs.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        QStringList items;
        for (const QVariant &item : data.toList())
            items.append(of(item));
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    if (type == QMetaType::Bool)
        return data.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3, and 5.0 as 5. From
    // 1e15 up the text turns to exponent form.
    if (type == QMetaType::Double) {
        // Whole numbers as JSON sent them, without a trailing ".0".
        return QString::number(data.toDouble(), 'g', 15);
    }
    return data.toString();
}

} // namespace ValueText
