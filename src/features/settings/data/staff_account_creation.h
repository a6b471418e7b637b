#pragma once

#include <QCoroTask>
#include <QString>

// The making of a new staff member of the current centre: the sign-in account, then the users row
// that binds it to the centre.
namespace StaffAccountCreation {

struct Created
{
    QString memberId;
    // False when the phone already had an account of the centre, which was reused.
    bool isNew = false;
};

// Signs the account up with a client of its own (the signed-in session is never touched), bound to
// the current centre in its metadata. An account the phone already has is recovered from the
// centre's users row, else by signing in with `password` (an earlier press of the same dialog made
// it before a later step failed). Throws "السنتر غير معرف" without a centre, and the backend's
// failure or the recovery's refusal.
QCoro::Task<Created> create(QString name, QString phone, QString role, QString password);

} // namespace StaffAccountCreation
