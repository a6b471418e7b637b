#pragma once

#include <QString>

#include <variant>

#include "shared/models/models.h"
#include "shared/models/payment_models.h"

// Reads the prices, the preselected student and today's log again.
struct LoadQuickDesk
{
    // The user asked for the figures again: today's payments come from the backend, not the list
    // kept from an earlier read.
    bool readsAgain = false;
};

// The price at this place of the list becomes the selected one.
struct ChooseQuickPrice
{
    int index = -1;
};

// Asks for the student picker; the holder answers with pickerWanted.
struct OpenQuickStudentPicker
{
};

// The student the picker returned: selected, with the typed fields cleared and their invoice read.
struct ChooseQuickStudent
{
    Student student;
};

struct ClearQuickStudent
{
};

struct EditQuickAmount
{
    QString text;
};

struct EditQuickNote
{
    QString text;
};

// A tap on the month's or the session's card.
struct RecordQuickPayment
{
    PaymentItemType type = PaymentItemType::monthlySubscription;
};

// An undo the user confirmed.
struct UndoQuickPayment
{
    QString paymentId;
};

// The user's say on a payment awaiting a decision: it was not booked, send it.
struct SendAwaitingPayment
{
    QString paymentId;
};

// The user's say on a payment awaiting a decision: it is booked already, drop it (confirmed).
struct DropAwaitingPayment
{
    QString paymentId;
};

using QuickFeeCollectionEvent = std::variant<LoadQuickDesk, ChooseQuickPrice, OpenQuickStudentPicker,
    ChooseQuickStudent, ClearQuickStudent, EditQuickAmount, EditQuickNote, RecordQuickPayment,
    UndoQuickPayment, SendAwaitingPayment, DropAwaitingPayment>;
