#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class FakeBackend;

// One account of the development backend, as the server prints it at start.
struct DevAccount
{
    QString who; // "administrator", "reception staff", ...
    QString login; // what the sign-in screen takes (an e-mail, or a staff member's phone)
    QString email; // the account's e-mail at the authentication service
    QString password;
};

// Fills the backend with one approved centre and the people who work in it (an administrator,
// reception staff, a teacher, an accountant, a coordinator and an assistant), a centre still waiting for
// approval with its owner, and the centre's subjects, rooms, groups, timetable and students; registers the
// procedures that sign-in and the centre context call. Gives the accounts, in the order they are printed.
// Screens that need more rows add them here, so the whole seed stays in this one place.
QList<DevAccount> seedDevBackend(FakeBackend &backend);

// The seed's fees are of the calendar's months; a test whose clock stands elsewhere adds a fee of
// its own month with this: st-2's invoice of 600, 100 of it paid in cash at `now`.
void seedFeeOfMonth(FakeBackend &backend, const QDateTime &now);

// Makes the seeded add_payment_to_invoice behave as a backend whose procedure takes only its five
// parameters: a call that names p_payment_id finds no such procedure and books nothing.
void takeNoPaymentIds(FakeBackend &backend);
