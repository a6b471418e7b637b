#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// Values of the dashboard summary's pulse and forecast maps, each read by its kind: a value of
// another kind (a text where a flag or a number belongs, a list holding anything but texts) is
// none, as if the key were absent. Whole and real numbers are both numbers.
namespace SummaryMapRead {

std::optional<QString> text(const QJsonObject &map, const QString &key);
std::optional<bool> flag(const QJsonObject &map, const QString &key);
std::optional<double> real(const QJsonObject &map, const QString &key);
// Any number, its fraction cut off toward zero.
std::optional<qint64> whole(const QJsonObject &map, const QString &key);
std::optional<QJsonObject> object(const QJsonObject &map, const QString &key);
// A list whose elements are all texts.
std::optional<QStringList> texts(const QJsonObject &map, const QString &key);

} // namespace SummaryMapRead
