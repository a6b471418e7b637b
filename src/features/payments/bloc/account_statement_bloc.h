#pragma once

#include <QByteArray>
#include <QString>

#include "features/payments/bloc/account_statement_state.h"
#include "platform/bloc.h"

class PaymentRepository;

// The account statement's state holder: reads one student's statement from the backend (online
// only) and lays it out as a PDF. A statement that could not be read is an error, never an empty,
// settled-looking account. Loads may overlap (a retry); only the newest one's answer is kept.
class AccountStatementBloc final : public Bloc<AccountStatementEvent, AccountStatementState>
{
    Q_OBJECT
public:
    static inline const QString offlineMessage
        = QStringLiteral("لا يمكن عرض كشف الحساب بدون اتصال بالإنترنت");

    // `payments` must outlive the holder. It starts loading, before any load was asked for.
    AccountStatementBloc(PaymentRepository &payments, QString studentId, QObject *parent = nullptr);

    // The read statement as a one-page PDF titled with `studentName`. Throws when nothing was read
    // or the document cannot be made.
    QByteArray statementPdf(const QString &studentName) const;

private:
    QCoro::Task<> _onLoad(LoadAccountStatement event);

    PaymentRepository &m_payments;
    QString m_studentId;
    // Only the newest load may store its answer.
    int m_loadGeneration = 0;
};
