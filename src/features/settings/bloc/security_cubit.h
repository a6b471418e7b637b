#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

#include "core/sync/sync_service.h"
#include "platform/bloc.h"

class CenterProvider;

// What the security section works with, all of it the root's and outliving the section.
struct SecurityServices
{
    SyncService &sync;
    CenterProvider &center;
    // Records that the user agreed to lose the unsynced changes the question showed; only such
    // a consent lets the guarded wipe drop them.
    std::function<void(UnsyncedChanges shown)> consentToLoss;
};

struct SecurityState
{
    // The reset of this machine runs; the screen takes no input meanwhile.
    bool isResetting = false;

    bool operator==(const SecurityState &) const = default;
};

// How a reset ended: what to tell the user, and whether the user is now signed out with this
// machine emptied (then the sign-in page follows).
struct AppResetOutcome
{
    bool succeeded = false;
    QString message;
};

// The security section's flows: the password change with its two rules, and the reset of this
// machine (preferences, local database, session, caches, centre context). The reset's data work
// goes on to its end even when the screen is closed under it (its own sign-out sends the router
// to the sign-in page), since it touches only the root's services.
class SecurityCubit final : public Cubit<SecurityState>
{
    Q_OBJECT
public:
    static inline const QString passwordTooShortMessage = QStringLiteral("يجب أن تكون 6 أحرف على الأقل");
    static inline const QString passwordMismatchMessage = QStringLiteral("كلمات المرور غير متطابقة");
    static inline const QString passwordChangedMessage = QStringLiteral("تم تغيير كلمة المرور بنجاح");
    static inline const QString passwordFailedPrefix = QStringLiteral("فشل تغيير كلمة المرور: ");
    static inline const QString resetDoneMessage = QStringLiteral("تمت إعادة ضبط التطبيق بنجاح");
    static inline const QString resetFailedPrefix = QStringLiteral("حدث خطأ أثناء إعادة الضبط: ");
    // The file an older build kept beside the database; the program never opens it.
    static inline const QString strayDatabaseFile = QStringLiteral("db.sqlite");
    static constexpr int minimumPasswordLength = 6;

    explicit SecurityCubit(SecurityServices services, QObject *parent = nullptr);

    // The rules of the password form, on the texts as typed (nothing is trimmed); none: accepted.
    static std::optional<QString> newPasswordError(const QString &password);
    static std::optional<QString> confirmationError(const QString &password, const QString &confirmation);

    // Sets the signed-in user's password; the outcome comes as a notice.
    QCoro::Task<> changePassword(QString password);

    // What a reset would lose now: the changes the server has not taken yet.
    UnsyncedChanges unsyncedChanges() const;
    // The count the reset's question names: none when it could not be taken (then some may be
    // lost, and the question says so too).
    static std::optional<int> shownCount(const UnsyncedChanges &changes);
    // Sends the unsynced changes; nothing waits for it.
    void syncFirst();
    // The reset after the user agreed to lose `shown`.
    QCoro::Task<AppResetOutcome> _handleAppReset(UnsyncedChanges shown);

signals:
    void notice(const QString &message, bool success);

private:
    SecurityServices m_services;
};
