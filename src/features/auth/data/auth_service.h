#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <exception>
#include <optional>

#include "features/auth/data/auth_result.h"

// How a user gets in and out: sign-in with the resolution of the user's centre and role, sign-up
// of an independent teacher, password reset, sign-out, and the ids this machine keeps of the
// signed-in user. Static members only; none of them throws: failures are logged and give the
// neutral result. The wipes reach the local database registered in the service locator (none
// registered: they leave it alone) through LocalDataWiper::current().
class AuthService final
{
public:
    AuthService() = delete;

    // The current centre's id ("selected_center_id"), or none.
    static std::optional<QString> getSavedCenterId();
    // The id of the user the saved ids belong to, or none.
    static std::optional<QString> getSavedUserId();
    // Whether the signed-in user is the one whose ids are saved; a different saved user wipes
    // everything local first.
    static QCoro::Task<bool> isCurrentUserSaved();
    // The user-data map of the signed-in user, or none.
    static QCoro::Task<std::optional<QJsonObject>> getCurrentUserData();
    // The id of the user's row in the backend table teachers, creating the row when there is none.
    static QCoro::Task<std::optional<QString>> getTeacherId();
    // Once per centre: gives the teacher id to the centre's groups, courses and timetable rows that
    // have none. Only for the centre the user administers.
    static QCoro::Task<> syncIndependentTeacherIds();

    static QCoro::Task<AuthResult> signInWithEmail(QString email, QString password);
    static QCoro::Task<AuthResult> signUp(QString email, QString fullName, QString password, QString phone);
    static QCoro::Task<AuthResult> resetPassword(QString email);
    // Ends the backend session and empties everything kept locally; never reports a failure.
    static QCoro::Task<> signOut();

    // The steps of the operations above, public for the tests and for the sync engine's guard.
    // _fetchUserData fails when the centre's look-ups could not answer (the user's centre is then
    // unknown); none when the user's data could not be read otherwise.
    static QCoro::Task<std::optional<QJsonObject>> _fetchUserData(QString userId);
    static QCoro::Task<> _ensureSoloTeacherLinked(QString userId, QString centerId, QJsonObject userData);
    static QString _translateAuthError(const QString &message);
    // What the user is told of a failed sign-in, sign-up or reset: the connection message when the
    // backend could not be reached or failed on its side, the translated refusal of the
    // authentication service, else "حدث خطأ غير متوقع: " and the error.
    static QString _failureMessage(const std::exception_ptr &error);
    static void _saveCenterIdToLocalStorage(const QString &centerId, const QString &userId);
    static void _clearSharedPreferences(bool full);
    static QCoro::Task<> _clearAllLocalData(bool full);
    static QCoro::Task<> _cleanupLocalDatabaseForNewCenter(QString centerId);
};
