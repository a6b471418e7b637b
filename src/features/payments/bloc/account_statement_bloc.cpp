/*
 * Loads one student's account statement through the payment repository and keeps it, or an error
 * message, in the state. A LoadAccountStatement event runs _onLoad, and statementPdf later works
 * from the statement the state holds at that moment.
 */
#include "features/payments/bloc/account_statement_bloc.h"

#include <QPointer>

#include <stdexcept>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "features/payments/data/payment_repository.h"
#include "features/students/data/account_statement_export_service.h"

AccountStatementBloc::AccountStatementBloc(PaymentRepository &payments, QString studentId, QObject *parent)
    : Bloc(AccountStatementState {}, parent)
    , m_payments(payments)
    , m_studentId(std::move(studentId))
{
    on<LoadAccountStatement>([this](LoadAccountStatement event) { return _onLoad(event); });
}

QCoro::Task<> AccountStatementBloc::_onLoad(LoadAccountStatement)
{
    const int generation = ++m_loadGeneration;
    // The object may be destroyed while the read is awaited; this pointer then becomes null.
    QPointer<AccountStatementBloc> alive(this);
    emitChanged([](AccountStatementState &state) {
        state.isLoading = true;
        state.error.reset();
    });

    std::optional<AccountStatement> statement;
    std::optional<QString> failure;
    try {
        QCoro::Task<std::optional<AccountStatement>> read
            = m_payments.getStudentAccountStatement(m_studentId);
        statement = co_await std::move(read);
        if (!statement)
            failure = offlineMessage;
    } catch (...) {
        failure = UserFacingError::current();
    }
    // The pointer is tested first, since reading the counter needs a living object. If load 2
    // starts during load 1, load 1 returns with 1 against 2 and leaves isLoading for load 2 to
    // clear.
    if (!alive || generation != m_loadGeneration)
        co_return;
    emitChanged([&](AccountStatementState &state) {
        state.isLoading = false;
        // After a failed reload the earlier statement stays in the state beside the error.
        state.error = failure;
        if (!failure)
            state.statement = std::move(statement);
    });
}

QByteArray AccountStatementBloc::statementPdf(const QString &studentName) const
{
    if (!state().statement)
        throw std::runtime_error("No statement was read");
    return AccountStatementExportService::generateAccountStatementPdf(state().statement->answer, studentName);
}
