#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

#include "features/settings/data/settings_local_source.h"
#include "features/settings/data/settings_remote_source.h"
#include "features/settings/domain/price_impact.h"

class NetworkMonitor;

// The centre's course prices and staff accounts, kept on the backend only. Reads come from the
// preferences cache while it is younger than five minutes, and from it whatever its age while
// offline; otherwise from the backend, cached anew. Writes and the price simulation work online
// only (offline they fail at once with a MessageException) and refresh the cached list after a
// write; a failed refresh is ignored. The prices are the current centre's: the reads, the saves and
// the simulation fail with missingCentre (as a message) when there is none, before anything else.
// Holds no state of its own: any number may exist.
class SettingsRepository final
{
public:
    static inline const QString missingCentre = QStringLiteral("السنتر غير معرف");

    explicit SettingsRepository(NetworkMonitor &network);

    // A backend that cannot be read gives the last copy kept (the sync keeps one), else [].
    QCoro::Task<QList<CoursePrice>> getCoursePrices();
    // Gives the saved row's id.
    QCoro::Task<QString> upsertCoursePrice(QString subjectName, double sessionPrice,
        std::optional<QString> gradeLevel, std::optional<double> monthlyPrice, qint64 sessionsPerMonth);
    QCoro::Task<> deleteCoursePrice(QString priceId);
    QCoro::Task<PriceImpact> simulatePriceImpact(
        QString subjectName, std::optional<QString> gradeLevel, double newPrice);
    QCoro::Task<QList<CenterUser>> getCenterUsers();
    // Gives the new account's initial password, to be shown once.
    QCoro::Task<QString> addCenterUser(QString fullName, QString phone, QString role);

private:
    void requireOnline(const QString &refusal) const;
    QCoro::Task<> refreshCoursePrices(QString centerId);
    QCoro::Task<> refreshCenterUsers();

    SettingsRemoteSource m_remote;
    SettingsLocalSource m_local;
    NetworkMonitor &m_network;
};
