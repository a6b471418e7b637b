#include "features/payments/presentation/payments_screen.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/providers/center_provider.h"
#include "core/theme/app_icons.h"
#include "core/theme/tone_colors.h"
#include "features/payments/bloc/payments_bloc.h"
#include "features/payments/presentation/payments_view.h"

PaymentsScreen::PaymentsScreen(ExpensesRepository &expenses, PaymentRepository &payments, StudentsRepository &students,
                               CenterProvider &center, QWidget *parent)
    : QWidget(parent)
    , m_expenses(expenses)
    , m_payments(payments)
    , m_students(students)
    , m_center(center)
    , m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("paymentsScreen"));
    connect(&m_center, &CenterProvider::changed, this, &PaymentsScreen::follow);
    follow();
}

void PaymentsScreen::follow()
{
    const std::optional<QString> centerId = m_center.centerId();
    const bool known = centerId && !centerId->isEmpty();
    if (known && !m_bloc) {
        m_bloc = new PaymentsBloc(m_expenses, m_payments, m_students, this);
        m_view = new PaymentsView(*m_bloc, m_center);
        m_stack->addWidget(m_view);
        // Sent once the screen has been placed in its window, so that a load failing at once
        // still has a window for its notice.
        QMetaObject::invokeMethod(
            m_bloc, [bloc = m_bloc] { bloc->add(LoadPayments{}); }, Qt::QueuedConnection);
    }
    if (known) {
        m_stack->setCurrentWidget(m_view);
        return;
    }
    if (!m_noCentre) {
        m_noCentre = noCentreView();
        m_stack->addWidget(m_noCentre);
    }
    m_stack->setCurrentWidget(m_noCentre);
}

QWidget *PaymentsScreen::noCentreView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("noCentreView"));
    auto *column = new QVBoxLayout(view);
    column->addStretch(1);
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(AppIcon::school, 64, ToneColors::of(Tone::grey).strong, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *text = new QLabel(QStringLiteral("لم يتم العثور على بيانات الحساب"));
    text->setObjectName(QStringLiteral("noCentreText"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addStretch(1);
    return view;
}
