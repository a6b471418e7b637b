#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

#include "core/utils/json_write.h"
#include "shared/models/auth_models.h"
#include "shared/models/pricing_models.h"

// The settings area's cache in the preferences store: a centre's course prices and the staff
// accounts, each a JSON list with the time of its last write beside it. Holds no state; every
// instance reads and writes the same entries.
class SettingsLocalSource final
{
public:
    // The price operations keep the list of the centre they are given.
    void saveCoursePrices(const QString &centerId, const QList<CoursePrice> &prices) const;
    // [] when nothing usable is cached (an unreadable entry is logged).
    QList<CoursePrice> getCoursePrices(const QString &centerId) const;
    std::optional<QDateTime> getCoursePricesLastCacheTime(const QString &centerId) const;

    // The staff operations keep the list of the current centre (CenterScope).
    void saveCenterUsers(const QList<CenterUser> &users) const;
    QList<CenterUser> getCenterUsers() const;
    std::optional<QDateTime> getUsersLastCacheTime() const;

    // `baseKey`, "_" and the centre: the one given (an empty one gives the bare key), else the
    // current centre (CenterScope), else none and the bare key.
    static QString _composeKey(const QString &baseKey, const std::optional<QString> &centerId = std::nullopt);
    // The 11 keys of a price row, "teacher_name" (null) and both time stamps.
    static JsonFields _priceToMap(const CoursePrice &price);
    static JsonFields _userToMap(const CenterUser &user);
};
