#pragma once

#include <QString>

#include "shared/widgets/held_payments_notice.h"

class AppScope;

// A notice of the payments waiting for the user's say, kept up to date (whenever one starts or
// stops waiting, and after every sync run). Its openRequested is the caller's to route to the fee
// desk (feeDeskPath).
HeldPaymentsNotice *heldPaymentsNotice(AppScope &scope, HeldPaymentsNotice::Look look);

inline const QString feeDeskPath = QStringLiteral("/quick-collection");
