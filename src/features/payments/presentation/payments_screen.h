#pragma once

#include <QPointer>
#include <QWidget>

class CenterProvider;
class ExpensesRepository;
class PaymentRepository;
class PaymentsBloc;
class PaymentsView;
class StudentsRepository;

// The route's screen: without a centre in the centre context only a notice that the account's
// data was not found, and nothing is read; once a centre is known, the payments page over a state
// holder made then (once), which starts loading at once.
class PaymentsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentsScreen)
public:
    // The services are the root's (AppScope) and outlive the screen.
    PaymentsScreen(ExpensesRepository &expenses, PaymentRepository &payments, StudentsRepository &students,
        CenterProvider &center, QWidget *parent = nullptr);

    // None until a centre was known.
    PaymentsBloc *bloc() const { return m_bloc; }

private:
    QWidget *makePage();

    ExpensesRepository &m_expenses;
    PaymentRepository &m_payments;
    StudentsRepository &m_students;
    CenterProvider &m_center;
    PaymentsBloc *m_bloc = nullptr;
    QPointer<PaymentsView> m_view;
};
