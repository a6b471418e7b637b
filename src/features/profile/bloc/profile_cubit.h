#pragma once

#include <QJsonValue>
#include <QString>

#include "platform/bloc.h"

// The user's own details as the profile form edits them.
struct ProfileDetails
{
    QString fullName;
    QString phone;
    QString address;
    QString jobTitle;
    QString bio;

    bool operator==(const ProfileDetails &) const = default;
};

struct ProfileState
{
    // What the card shows: the details as loaded, then as sent by the last save.
    ProfileDetails details;
    // Shown only; a profile save never changes it.
    QString email;
    bool saving = false;

    bool operator==(const ProfileState &) const = default;
};

// The signed-in user's profile, kept in the account's metadata at the authentication service.
// Loaded once from the signed-in user; a save sends the five texts trimmed and merges them into
// the metadata key by key, so the keys the profile does not own ("center_id", "role") stay. The
// birth date is not edited here and goes back exactly as it was stored.
class ProfileCubit final : public Cubit<ProfileState>
{
    Q_OBJECT
public:
    explicit ProfileCubit(QObject *parent = nullptr);

    // Saves `typed` unless a save is under way.
    void save(const ProfileDetails &typed);

signals:
    void saved();
    // The profile was not saved; the form keeps what was typed.
    void saveFailed(const QString &error);

private:
    QCoro::Task<> _updateProfile(ProfileDetails typed);

    // "birth_date" as stored; undefined when the metadata had none.
    QJsonValue m_birthDate;
};
