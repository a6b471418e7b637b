#pragma once

#include <QJsonObject>
#include <QString>

#include <cstddef>
#include <optional>

// A staff account of the centre, as the staff-management screens list it. Equal by id, name, role
// and active flag.
struct CenterUser
{
    // The user's id.
    QString id {};
    QString fullName {};
    std::optional<QString> email {};
    QString phone {};
    // Role key of the account in the centre.
    QString role = QStringLiteral("staff");
    bool isActive = true;
    std::optional<QString> avatarUrl {};

    // Reads a backend user row or a cached staff entry: a missing name gives "Unknown", a missing
    // role "staff". The e-mail, the photo and the active flag are read strictly (JsonReadError).
    static CenterUser fromJson(const QJsonObject &json);
};
bool operator==(const CenterUser &a, const CenterUser &b);
std::size_t qHash(const CenterUser &value, std::size_t seed = 0);
