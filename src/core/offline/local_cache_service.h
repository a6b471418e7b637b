#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The role and permissions the backend last gave a user in a centre; what is not known is none.
struct CachedCenterAccess
{
    std::optional<QString> role;
    std::optional<QStringList> permissions;
};

// What the program needs to show the current centre without the backend: its row as last loaded,
// the id of the centre the cache belongs to, and whether the centre is frozen. Kept in the
// preferences store; entries never expire. One instance per process; it holds no state of its own
// and always works on the installed preferences store.
class LocalCacheService final
{
public:
    static LocalCacheService &instance();

    void initialize();

    void saveCenterData(const QJsonObject &centerData);
    // The stored row; none when absent, empty or not a JSON object.
    std::optional<QJsonObject> getCenterData() const;
    void saveCenterId(const QString &centerId);
    std::optional<QString> getCenterId() const;
    void setCenterFrozen(bool frozen);
    bool isCenterFrozen() const;
    // Remembered for one user and centre at a time; another user's or centre's entry reads as
    // nothing known.
    void saveCenterAccess(const QString &userId, const QString &centerId, const CachedCenterAccess &access);
    CachedCenterAccess getCenterAccess(const QString &userId, const QString &centerId) const;

    // Removes the centre's cache (row, id and frozen flag), every other area's "cache_" entry and
    // the attendance day lists of the local database; a database that refuses throws.
    void clearAll();

private:
    LocalCacheService() = default;
};
