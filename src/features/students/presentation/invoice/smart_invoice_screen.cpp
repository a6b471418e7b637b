#include "features/students/presentation/invoice/smart_invoice_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

#include "core/error/app_exceptions.h"
#include "core/l10n/app_strings.h"
#include "core/routing/app_router.h"
#include "core/supabase/backend_requests.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "core/utils/form_utils.h"
#include "core/utils/wire_formats.h"
#include "features/payments/data/payment_repository.h"
#include "features/students/data/removed_invoice_discounts.h"
#include "features/students/data/students_repository.h"
#include "features/students/presentation/invoice/invoice_discount_section.h"
#include "features/students/presentation/invoice/invoice_discount_sheet.h"
#include "features/students/presentation/invoice/invoice_overview.h"
#include "features/students/presentation/invoice/invoice_payment_dialog.h"
#include "features/students/presentation/invoice/invoice_payments_section.h"
#include "features/students/presentation/invoice/invoice_reading.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/layout_clearing.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/snack_bar.h"

using BackendRequests::currentError;

namespace {

QString pick(QStringView arabic, QStringView english)
{
    return AppStrings::of().pick(arabic, english);
}

} // namespace

SmartInvoiceScreen::SmartInvoiceScreen(PaymentRepository &payments, StudentsRepository &students, QString studentId,
                                       QString studentName, QWidget *parent)
    : QWidget(parent)
    , m_payments(payments)
    , m_students(students)
    , m_studentId(std::move(studentId))
    , m_studentName(std::move(studentName))
    , m_back(new QToolButton)
    , m_body(new QStackedLayout)
{
    setObjectName(QStringLiteral("smartInvoiceScreen"));
    const QDate today = Clock::instance().now().toLocalTime().date();
    m_state.month = today.month();
    m_state.year = today.year();

    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setArrowType(AppStrings::of().isArabic() ? Qt::RightArrow : Qt::LeftArrow);
    m_back->setToolTip(pick(u"رجوع", u"Back"));
    m_back->setAutoRaise(true);
    m_back->hide();
    auto *title = new QLabel(pick(u"فاتورة ", u"Invoice: ") + m_studentName);
    title->setObjectName(QStringLiteral("invoiceTitle"));
    title->setAlignment(Qt::AlignCenter);
    StyleRole::set(title, StyleRole::topBarTitle);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("refreshInvoiceButton"));
    refresh->setToolTip(pick(u"تحديث", u"Refresh"));
    refresh->setIcon(AppIcons::icon(AppIcon::refresh, ToneColors::of(Tone::grey).strong));
    refresh->setIconSize(QSize(22, 22));
    refresh->setAutoRaise(true);

    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("invoiceTopBar"));
    StyleRole::set(bar, StyleRole::topBar);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 8, 12, 8);
    barRow->addWidget(m_back);
    barRow->addWidget(title, 1);
    barRow->addWidget(refresh);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    // The month bar stays usable while a month loads, so a quick switch needs no waiting.
    auto *monthHolder = new QWidget;
    m_monthBar = new QVBoxLayout(monthHolder);
    m_monthBar->setContentsMargins(16, 12, 16, 0);
    column->addWidget(monthHolder);
    column->addLayout(m_body, 1);

    connect(refresh, &QToolButton::clicked, this, &SmartInvoiceScreen::reload);
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, this, &SmartInvoiceScreen::reload);
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (AppRouter *router = AppRouter::of(this))
            router->pop();
    });
    // Colours and texts are chosen as the page is built: a new theme or language builds it again.
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &SmartInvoiceScreen::reload);

    render();
    Async::start(_loadInvoice());
}

void SmartInvoiceScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const AppRouter *router = AppRouter::of(this);
    m_back->setVisible(router && router->canPop());
}

void SmartInvoiceScreen::reload()
{
    Async::start(_loadInvoice());
}

void SmartInvoiceScreen::moveMonth(int step)
{
    const QDate moved = QDate(m_state.year, m_state.month, 1).addMonths(step);
    m_state.month = moved.month();
    m_state.year = moved.year();
    reload();
}

void SmartInvoiceScreen::setLoading(bool loading)
{
    m_state.isLoading = loading;
    render();
}

QCoro::Task<> SmartInvoiceScreen::_loadInvoice(bool applyStandingDiscount)
{
    const int generation = ++m_loadGeneration;
    const int month = m_state.month;
    const int year = m_state.year;
    QPointer<SmartInvoiceScreen> self(this);
    m_state.isLoading = true;
    m_state.error.reset();
    render();

    QJsonObject invoice;
    QJsonObject balance;
    QJsonObject siblings{{QStringLiteral("has_siblings"), false}};
    std::optional<QString> failure;
    try {
        invoice = co_await m_payments.getOrCreateStudentInvoice(month, m_studentId, year);
        if (!self)
            co_return;
        // The empty answer of a lost connection is no invoice: showing it would read as paid up.
        if (!InvoiceReading::invoiceId(invoice) && InvoiceReading::text(invoice, QStringLiteral("id")).isEmpty())
            throw std::runtime_error(offlineMessage.toStdString());
        if (applyStandingDiscount)
            invoice = co_await _withStandingDiscount(invoice, month, year);
        if (!self)
            co_return;
        balance = co_await m_payments.getStudentBalance(m_studentId);
        if (!self)
            co_return;
        try {
            siblings = co_await m_payments.getSiblingInfo(m_studentId);
        } catch (...) {
        }
    } catch (...) {
        failure = currentError();
    }
    // A later load (another month, a refresh) has the last word.
    if (!self || generation != m_loadGeneration)
        co_return;
    if (failure) {
        m_state.error = failure;
    } else {
        m_state.invoice = invoice;
        m_state.balance = balance;
        m_state.siblingInfo = siblings;
    }
    setLoading(false);
}

QCoro::Task<QJsonObject> SmartInvoiceScreen::_withStandingDiscount(QJsonObject invoice, int month, int year)
{
    // "invoice_id" is the id every other step uses; some answers carry the id only as "id".
    QString invoiceId = InvoiceReading::invoiceId(invoice).value_or(InvoiceReading::text(invoice, QStringLiteral("id")));
    if (InvoiceReading::number(invoice, QStringLiteral("discount_amount")) != 0
        || RemovedInvoiceDiscounts::contains(invoiceId))
        co_return invoice;
    QPointer<SmartInvoiceScreen> self(this);
    try {
        const Student student = co_await m_students.getStudent(m_studentId);
        if (!self || !student.hasDiscount())
            co_return invoice;
        const QString reason = student.discountReason.value_or(QString());
        co_await m_payments.applyDiscountToInvoice(student.discountType, invoiceId,
                                                   reason.isEmpty() ? standingDiscountReason : reason,
                                                   student.discountValue);
        if (!self)
            co_return invoice;
        co_return co_await m_payments.getOrCreateStudentInvoice(month, m_studentId, year);
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [SmartInvoice] Auto-apply default discount skipped: ") + currentError());
    }
    co_return invoice;
}

QString SmartInvoiceScreen::requireInvoiceId() const
{
    if (const std::optional<QString> id = m_state.invoice ? InvoiceReading::invoiceId(*m_state.invoice) : std::nullopt)
        return *id;
    throw std::runtime_error("Invoice ID not found");
}

QCoro::Task<> SmartInvoiceScreen::_recalculateInvoice()
{
    QPointer<SmartInvoiceScreen> self(this);
    setLoading(true);
    std::optional<QString> failure;
    try {
        co_await m_payments.recalculateInvoice(requireInvoiceId());
        if (!self)
            co_return;
        co_await _loadInvoice();
        if (self)
            SnackBar::show(this, pick(u"تم إعادة حساب الفاتورة بنجاح وتحديث الأسعار", u"Invoice recalculated and prices updated"),
                           SnackBarKind::success);
    } catch (...) {
        failure = currentError();
    }
    if (!self)
        co_return;
    if (failure)
        SnackBar::show(this, pick(u"فشل تحديث الفاتورة: ", u"Failed to update the invoice: ") + *failure,
                       SnackBarKind::failure);
    if (m_state.isLoading && failure)
        setLoading(false);
}

QCoro::Task<> SmartInvoiceScreen::_processPayment(QString method, double amount)
{
    QPointer<SmartInvoiceScreen> self(this);
    setLoading(true);
    std::optional<QString> failure;
    std::optional<QDateTime> sentAt;
    bool outcomeUnknown = false;
    try {
        Console::print(QStringLiteral("🔌 [UI] _processPayment called"));
        Console::print(QStringLiteral("   💰 Amount: ") + WireFormats::realText(amount));
        Console::print(QStringLiteral("   💳 Method: ") + method);
        Console::print(QStringLiteral("   📄 Invoice ID: ")
                       + (m_state.invoice ? InvoiceReading::text(*m_state.invoice, QStringLiteral("invoice_id"),
                                                                 QStringLiteral("null"))
                                          : QStringLiteral("null")));
        sentAt = Clock::instance().now();
        co_await m_payments.addPaymentToInvoice(requireInvoiceId(), method, amount);
        if (!self)
            co_return;
        SnackBar::show(this,
                       pick(u"تم تسجيل دفعة ", u"Payment of ") + QString::number(FormUtils::wholePart(amount))
                           + pick(u" ج بنجاح", u" EGP recorded"),
                       SnackBarKind::success);
        co_await _loadInvoice();
    } catch (const PaymentOutcomeUnknown &) {
        outcomeUnknown = true;
        failure = currentError();
    } catch (...) {
        failure = currentError();
    }
    if (!self || !failure)
        co_return;
    SnackBar::show(this, pick(u"فشل تسجيل الدفعة: ", u"Failed to record the payment: ") + *failure,
                   SnackBarKind::failure);
    if (outcomeUnknown && sentAt) {
        co_await _settleUnansweredPayment(method, amount, *sentAt);
        co_return;
    }
    setLoading(false);
}

QCoro::Task<> SmartInvoiceScreen::_settleUnansweredPayment(QString method, double amount, QDateTime sentAt)
{
    // The payment may have been booked: the page shows the invoice as it now stands, and says
    // whether the payment is on it, before the user can pay again.
    QPointer<SmartInvoiceScreen> self(this);
    std::optional<bool> booked;
    try {
        booked = co_await m_payments.wasPaidToInvoice(requireInvoiceId(), method, amount, sentAt);
    } catch (...) {
    }
    if (!self)
        co_return;
    co_await _loadInvoice();
    if (!self)
        co_return;
    if (booked.value_or(false)) {
        SnackBar::show(this,
                       pick(u"تم تسجيل دفعة ", u"The payment of ") + QString::number(FormUtils::wholePart(amount))
                           + pick(u" ج رغم انقطاع الرد", u" EGP was recorded although its answer was lost"),
                       SnackBarKind::success);
    } else if (booked) {
        SnackBar::show(this, pick(u"لم تُسجَّل الدفعة، يمكنك المحاولة مرة أخرى", u"The payment was not recorded; you can try again"),
                       SnackBarKind::failure);
    } else {
        SnackBar::show(this, pick(u"تعذر التأكد من تسجيل الدفعة، راجع سجل الدفعات قبل المحاولة مرة أخرى",
                                  u"Whether the payment was recorded is not known; check the payments before trying again"),
                       SnackBarKind::failure);
    }
}

QCoro::Task<> SmartInvoiceScreen::_voidPayment(QString paymentId)
{
    QPointer<SmartInvoiceScreen> self(this);
    setLoading(true);
    std::optional<QString> failure;
    try {
        co_await m_payments.deletePayment(paymentId);
        if (!self)
            co_return;
        co_await m_payments.recalculateInvoice(requireInvoiceId());
        if (!self)
            co_return;
        co_await _loadInvoice();
        if (self)
            SnackBar::show(this, pick(u"تم التراجع عن الدفع بنجاح (Voided)", u"Payment voided"), SnackBarKind::success);
    } catch (...) {
        failure = currentError();
    }
    if (!self || !failure)
        co_return;
    SnackBar::show(this, pick(u"فشل التراجع عن الدفع: ", u"Failed to void the payment: ") + *failure,
                   SnackBarKind::failure);
    setLoading(false);
}

QCoro::Task<> SmartInvoiceScreen::_applyDiscount(QString type, QString invoiceId, std::optional<QString> reason,
                                                 double value)
{
    QPointer<SmartInvoiceScreen> self(this);
    setLoading(true);
    std::optional<QString> failure;
    try {
        co_await m_payments.applyDiscountToInvoice(type, invoiceId, reason, value);
        if (!self)
            co_return;
        co_await _loadInvoice();
        if (self)
            SnackBar::show(this, pick(u"تم تطبيق الخصم بنجاح ✅", u"Discount applied ✅"), SnackBarKind::success);
    } catch (...) {
        failure = currentError();
    }
    if (!self || !failure)
        co_return;
    SnackBar::show(this, pick(u"فشل تطبيق الخصم: ", u"Failed to apply the discount: ") + *failure,
                   SnackBarKind::failure);
    setLoading(false);
}

QCoro::Task<> SmartInvoiceScreen::_removeDiscount(QString invoiceId)
{
    QPointer<SmartInvoiceScreen> self(this);
    setLoading(true);
    std::optional<QString> failure;
    try {
        co_await m_payments.removeDiscountFromInvoice(invoiceId);
        // The standing discount stays off this invoice: the user took it away on purpose.
        RemovedInvoiceDiscounts::remember(invoiceId);
        if (!self)
            co_return;
        co_await _loadInvoice(false);
        if (self)
            SnackBar::show(this, pick(u"تم إزالة الخصم", u"Discount removed"));
    } catch (...) {
        failure = currentError();
    }
    if (!self || !failure)
        co_return;
    SnackBar::show(this, pick(u"فشل إزالة الخصم: ", u"Failed to remove the discount: ") + *failure,
                   SnackBarKind::failure);
    setLoading(false);
}

void SmartInvoiceScreen::_showPaymentDialog(std::optional<double> amount)
{
    auto *dialog = new InvoicePaymentDialog(amount, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &InvoicePaymentDialog::paymentConfirmed, this,
            [this](const QString &method, double value) { Async::start(_processPayment(method, value)); });
    dialog->open();
}

void SmartInvoiceScreen::_confirmVoidPayment(const QString &paymentId)
{
    if (paymentId.isEmpty())
        return;
    auto *dialog = new ConfirmDialog(
        pick(u"تراجع عن الدفع", u"Void payment"),
        pick(u"هل أنت متأكد من التراجع عن عملية الدفع هذه؟ سيتم تغيير الحالة إلى ملغاة (Voided) وإعادة حساب الفاتورة.",
             u"Are you sure you want to void this payment? Its status will change to Voided and the invoice will be "
             u"recalculated."),
        pick(u"إلغاء", u"Cancel"), pick(u"تأكيد التراجع", u"Confirm void"),
        {QStringLiteral("voidPaymentDialog"), QStringLiteral("voidPaymentQuestion"), QStringLiteral("voidCancelButton"),
         QStringLiteral("voidConfirmButton")},
        true, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    connect(dialog, &ConfirmDialog::confirmed, this, [this, paymentId] { Async::start(_voidPayment(paymentId)); });
    dialog->open();
}

void SmartInvoiceScreen::_showDiscountBottomSheet()
{
    if (!m_state.invoice)
        return;
    const QJsonObject siblings = m_state.siblingInfo.value_or(QJsonObject());
    DiscountSheetSetup setup;
    setup.invoiceId = InvoiceReading::invoiceId(*m_state.invoice).value_or(QString());
    setup.invoiceTotal = InvoiceReading::number(*m_state.invoice, QStringLiteral("total_amount"));
    setup.hasSiblings = siblings.value(QStringLiteral("has_siblings")).toBool(false);
    setup.siblingCount = int(JsonRead::wholeNumber(JsonRead::field(siblings, QStringLiteral("sibling_count"))));
    auto *content = new InvoiceDiscountSheet(setup);
    // As tall as its content, within the window.
    const qreal windowHeight = qMax(1, window()->height());
    const qreal factor = qBound(0.3, (content->sizeHint().height() + 24) / windowHeight, 0.95);
    QPointer<BottomSheet> sheet = BottomSheet::open(this, content, factor, 20);
    connect(content, &InvoiceDiscountSheet::discountChosen, this,
            [this, sheet](const QString &type, const QString &invoiceId, const std::optional<QString> &reason,
                          double value) {
                if (sheet)
                    sheet->close();
                Async::start(_applyDiscount(type, invoiceId, reason, value));
            });
}

void SmartInvoiceScreen::_confirmRemoveDiscount(const QString &invoiceId)
{
    auto *dialog = new ConfirmDialog(pick(u"إزالة الخصم", u"Remove discount"),
                                     pick(u"هل أنت متأكد من إزالة الخصم المطبَّق من الفاتورة؟",
                                          u"Are you sure you want to remove the discount from this invoice?"),
                                     pick(u"إلغاء", u"Cancel"), pick(u"إزالة", u"Remove"),
                                     {QStringLiteral("removeDiscountDialog"), QStringLiteral("removeDiscountQuestion"),
                                      QStringLiteral("removeDiscountCancelButton"),
                                      QStringLiteral("removeDiscountConfirmButton")},
                                     true, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    connect(dialog, &ConfirmDialog::confirmed, this, [this, invoiceId] { Async::start(_removeDiscount(invoiceId)); });
    dialog->open();
}

void SmartInvoiceScreen::render()
{
    LayoutClearing::clearLater(m_monthBar);
    m_monthBar->addWidget(InvoiceOverview::monthSelector(
        m_state.month, m_state.year, [this] { moveMonth(-1); }, [this] { moveMonth(1); }));
    LayoutClearing::clearLater(m_body);
    QWidget *page = nullptr;
    if (m_state.isLoading) {
        page = new LoadingIndicator;
        page->setObjectName(QStringLiteral("invoiceLoading"));
    } else if (m_state.error) {
        page = errorView(*m_state.error);
    } else {
        page = content();
    }
    m_body->addWidget(page);
    m_body->setCurrentWidget(page);
}

QWidget *SmartInvoiceScreen::content()
{
    const QJsonObject invoice = m_state.invoice.value_or(QJsonObject());
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("invoiceContent"));
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(16);
    column->addWidget(InvoiceOverview::balanceSummary(m_state.balance.value_or(QJsonObject())));
    column->addWidget(InvoiceOverview::invoiceCard(invoice, [this] { Async::start(_recalculateInvoice()); }));
    const auto addIfAny = [column](QWidget *section) {
        if (section)
            column->addWidget(section);
    };
    addIfAny(InvoiceDiscountSection::discountCard(
        invoice, m_state.siblingInfo.value_or(QJsonObject()), [this] { _showDiscountBottomSheet(); },
        [this](const QString &invoiceId) { _confirmRemoveDiscount(invoiceId); }));
    addIfAny(InvoicePaymentsSection::paymentActions(
        invoice, [this](std::optional<double> amount) { _showPaymentDialog(amount); }));
    addIfAny(InvoicePaymentsSection::paymentHistory(
        invoice, [this](const QString &paymentId) { _confirmVoidPayment(paymentId); }));
    column->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("invoicePage"));
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    return scroll;
}

QWidget *SmartInvoiceScreen::errorView(const QString &text)
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("invoiceErrorView"));
    auto *column = new QVBoxLayout(view);
    column->addStretch(1);
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(AppIcon::error, 64, ToneColors::of(Tone::red).strong, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *message = new QLabel(text.isEmpty() ? pick(u"حدث خطأ", u"An error occurred") : text);
    message->setObjectName(QStringLiteral("invoiceErrorText"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    column->addWidget(message);
    auto *retry = new AppButton(pick(u"إعادة المحاولة", u"Retry"));
    retry->setObjectName(QStringLiteral("retryButton"));
    retry->setIcon(AppIcons::icon(AppIcon::refresh, Qt::white));
    connect(retry, &AppButton::clicked, this, &SmartInvoiceScreen::reload);
    column->addWidget(retry, 0, Qt::AlignCenter);
    column->addStretch(1);
    return view;
}
