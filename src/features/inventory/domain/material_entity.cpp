/*
 * Gives the two inventory entities their text, JSON and hash forms. Small helpers settle how each
 * kind of value is written, so both entities treat missing texts and invalid times alike. The
 * field lists are written out by hand, so a field added to a struct has to be added to its
 * toString, toJson and qHash here as well, while the defaulted comparison picks it up by itself.
 */
#include "features/inventory/domain/material_entity.h"

#include <QHashFunctions>
#include <QJsonValue>
#include <QStringList>

namespace {

// The zone is dropped from the text: 08:00 UTC on a machine two hours ahead becomes 10:00:00.000.
// An invalid time gives an empty string.
QString localIso(const QDateTime &value)
{
    return value.isValid() ? value.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                           : QString();
}

// An invalid time becomes a JSON null, not the empty string that localIso would give.
QJsonValue jsonTime(const QDateTime &value)
{
    return value.isValid() ? QJsonValue(localIso(value)) : QJsonValue();
}

// Only a missing text becomes null; one that is present but empty stays an empty JSON string.
QJsonValue jsonText(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue();
}

QString shown(const std::optional<QString> &value)
{
    return value.value_or(QStringLiteral("null"));
}

// Writes the fewest digits that read back as the same double, so 0.1 stays 0.1 without a tail of
// rounding digits.
QString shown(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Without this overload a bool would convert to double and be shown as 1 or 0.
QString shown(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Keeps the order given: type X with the one field id of m1 becomes X(id: m1).
QString textForm(const char *typeName, const QList<std::pair<const char *, QString>> &fields)
{
    QStringList parts;
    for (const auto &[name, value] : fields)
        parts.append(QString::fromLatin1(name) + QStringLiteral(": ") + value);
    return QString::fromLatin1(typeName) + QLatin1Char('(') + parts.join(QStringLiteral(", "))
        + QLatin1Char(')');
}

// Times compare as instants, so the hash must not depend on the zone: equal values have to hash
// equally. Invalid times share the 0 of the epoch itself, which costs no more than a collision.
std::size_t timeHash(const QDateTime &value)
{
    return std::size_t(value.isValid() ? value.toMSecsSinceEpoch() : 0);
}

// Missing texts must hash alike, so they share one fixed number; a present text with the same hash
// is still told apart by the comparison.
std::size_t textHash(const std::optional<QString> &value)
{
    return value ? qHash(*value) : std::size_t(0xabcd);
}

} // namespace

QString MaterialEntity::toString() const
{
    return textForm("MaterialEntity",
        { { "id", id }, { "centerId", centerId }, { "name", name }, { "description", shown(description) },
            { "price", shown(price) }, { "quantityInStock", QString::number(quantityInStock) },
            { "subjectId", shown(subjectId) }, { "gradeLevel", shown(gradeLevel) },
            { "isSynced", shown(isSynced) }, { "updatedAt", localIso(updatedAt) } });
}

QJsonObject MaterialEntity::toJson() const
{
    return { { "id", id }, { "centerId", centerId }, { "name", name },
        { "description", jsonText(description) }, { "price", price }, { "quantityInStock", quantityInStock },
        { "subjectId", jsonText(subjectId) }, { "gradeLevel", jsonText(gradeLevel) },
        { "isSynced", isSynced }, { "updatedAt", jsonTime(updatedAt) } };
}

std::size_t qHash(const MaterialEntity &value, std::size_t seed)
{
    // The type's name is mixed in to set a material's hash apart from that of a sale with similar
    // values.
    return qHashMulti(seed, QStringLiteral("MaterialEntity"), value.id, value.centerId, value.name,
        textHash(value.description), value.price, value.quantityInStock, textHash(value.subjectId),
        textHash(value.gradeLevel), value.isSynced, timeHash(value.updatedAt));
}

QString MaterialSaleEntity::toString() const
{
    return textForm("MaterialSaleEntity",
        { { "id", id }, { "centerId", centerId }, { "materialId", materialId }, { "studentId", studentId },
            { "quantity", QString::number(quantity) }, { "totalPrice", shown(totalPrice) },
            { "date", localIso(date) }, { "isPaid", shown(isPaid) }, { "isSynced", shown(isSynced) },
            { "updatedAt", localIso(updatedAt) } });
}

QJsonObject MaterialSaleEntity::toJson() const
{
    return { { "id", id }, { "centerId", centerId }, { "materialId", materialId }, { "studentId", studentId },
        { "quantity", quantity }, { "totalPrice", totalPrice }, { "date", jsonTime(date) },
        { "isPaid", isPaid }, { "isSynced", isSynced }, { "updatedAt", jsonTime(updatedAt) } };
}

std::size_t qHash(const MaterialSaleEntity &value, std::size_t seed)
{
    return qHashMulti(seed, QStringLiteral("MaterialSaleEntity"), value.id, value.centerId, value.materialId,
        value.studentId, value.quantity, value.totalPrice, timeHash(value.date), value.isPaid, value.isSynced,
        timeHash(value.updatedAt));
}
