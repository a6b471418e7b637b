#include "features/payments/presentation/payments_screen.h"

#include <QVBoxLayout>

#include "core/providers/center_provider.h"
#include "features/payments/bloc/payments_bloc.h"
#include "features/payments/presentation/payments_view.h"
#include "shared/widgets/centre_gate.h"

PaymentsScreen::PaymentsScreen(ExpensesRepository &expenses, PaymentRepository &payments,
    StudentsRepository &students, CenterProvider &center, QWidget *parent)
    : QWidget(parent)
    , m_expenses(expenses)
    , m_payments(payments)
    , m_students(students)
    , m_center(center)
{
    setObjectName(QStringLiteral("paymentsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new CentreGate(m_center, [this](const QString &) { return makePage(); }));
}

QWidget *PaymentsScreen::makePage()
{
    m_bloc = new PaymentsBloc(m_expenses, m_payments, m_students, this);
    m_view = new PaymentsView(*m_bloc, m_center);
    // Sent once the screen has been placed in its window, so that a load failing at once
    // still has a window for its notice.
    QMetaObject::invokeMethod(
        m_bloc, [bloc = m_bloc] { bloc->add(LoadPayments {}); }, Qt::QueuedConnection);
    return m_view;
}
