/*
 * Draws one student's invoice and turns the user's actions into events for `m_bloc`. An event
 * leads to stateChanged, and render then replaces the month bar and the page below it from
 * state(), so no pointer to a page's widgets is kept between renders. Paying, voiding and changing
 * a discount first pass through a dialog or sheet parented to the screen, and the event is sent
 * only once the user confirms. Changing the month, reloading and recalculating send theirs at
 * once. Notices from the bloc appear as snack bars and leave the page alone.
 */
#include "features/students/presentation/invoice/smart_invoice_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/routing/app_router.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "features/students/presentation/invoice/invoice_discount_section.h"
#include "features/students/presentation/invoice/invoice_discount_sheet.h"
#include "features/students/presentation/invoice/invoice_overview.h"
#include "features/students/presentation/invoice/invoice_payment_dialog.h"
#include "features/students/presentation/invoice/invoice_payments_section.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/layout_clearing.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/snack_bar.h"

namespace {

QString pick(QStringView arabic, QStringView english)
{
    return AppStrings::of().pick(arabic, english);
}

} // namespace

// `studentId` is copied into `m_studentId` and then moved into `m_bloc`. Members are initialised
// in the order the class declares them, so `m_studentId` must stay declared before `m_bloc`;
// otherwise the copy would be taken from a moved-from string.
SmartInvoiceScreen::SmartInvoiceScreen(PaymentRepository &payments, StudentsRepository &students,
    QString studentId, QString studentName, QWidget *parent)
    : QWidget(parent)
    , m_studentId(studentId)
    , m_studentName(std::move(studentName))
    , m_bloc(payments, students, std::move(studentId))
    , m_back(new QToolButton)
    , m_body(new QStackedLayout)
{
    setObjectName(QStringLiteral("smartInvoiceScreen"));

    m_back->setObjectName(QStringLiteral("backButton"));
    // Arabic reads from right to left, so the way back points right.
    m_back->setArrowType(AppStrings::of().isArabic() ? Qt::RightArrow : Qt::LeftArrow);
    m_back->setToolTip(pick(u"رجوع", u"Back"));
    m_back->setAutoRaise(true);
    // Hidden until showEvent has asked the router whether there is a screen to go back to.
    m_back->hide();
    auto *title = new QLabel(pick(u"فاتورة ", u"Invoice: ") + m_studentName);
    title->setObjectName(QStringLiteral("invoiceTitle"));
    title->setAlignment(Qt::AlignCenter);
    StyleRole::set(title, StyleRole::topBarTitle);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("refreshInvoiceButton"));
    refresh->setToolTip(pick(u"تحديث", u"Refresh"));
    refresh->setAccessibleName(refresh->toolTip());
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
    // The month bar has a holder and layout of its own, so render can clear it without touching
    // the top bar or the body. It must be set before the first render.
    m_monthBar = new QVBoxLayout(monthHolder);
    m_monthBar->setContentsMargins(16, 12, 16, 0);
    column->addWidget(monthHolder);
    column->addLayout(m_body, 1);

    connect(refresh, &QToolButton::clicked, this, &SmartInvoiceScreen::reload);
    connect(
        new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, this, &SmartInvoiceScreen::reload);
    // The router is looked up at the click, when the screen has its place in the widget tree.
    // Without a router the click does nothing.
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (AppRouter *router = AppRouter::of(this))
            router->pop();
    });
    // Colours and texts are chosen as the page is built: a new theme or language builds it again.
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &SmartInvoiceScreen::reload);

    // Connected before reload below, so a change reported while that call is still running is
    // drawn too.
    connect(&m_bloc, &SmartInvoiceBloc::stateChanged, this, &SmartInvoiceScreen::render);
    connect(&m_bloc, &SmartInvoiceBloc::notice, this, &SmartInvoiceScreen::onNotice);
    // The first render gives the month bar and body something to show from the bloc's initial
    // state, before the load reports anything.
    render();
    reload();
}

// Whether there is a way back can differ each time the screen is shown, so it is asked here and
// not once in the constructor.
void SmartInvoiceScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const AppRouter *router = AppRouter::of(this);
    m_back->setVisible(router && router->canPop());
}

// The constructor, the refresh button, the shortcut, a theme change and the retry button all come
// through here.
void SmartInvoiceScreen::reload()
{
    m_bloc.add(LoadInvoice {});
}

void SmartInvoiceScreen::onNotice(const QString &message, InvoiceNoticeKind kind)
{
    // There is no default branch, so a compiler with switch warnings on can point out a newly
    // added kind that is not handled.
    switch (kind) {
    case InvoiceNoticeKind::info:
        SnackBar::show(this, message);
        break;
    case InvoiceNoticeKind::success:
        SnackBar::show(this, message, SnackBarKind::success);
        break;
    case InvoiceNoticeKind::failure:
        SnackBar::show(this, message, SnackBarKind::failure);
        break;
    }
}

// `amount` only fills the field at the start: the remaining sum for a full payment, nothing for a
// partial one. What is sent is the value the dialog confirms. open() returns at once, so the
// answer arrives through the signal, and closing the dialog deletes it.
void SmartInvoiceScreen::_showPaymentDialog(std::optional<double> amount)
{
    auto *dialog = new InvoicePaymentDialog(amount, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(
        dialog, &InvoicePaymentDialog::paymentConfirmed, this, [this](const QString &method, double value) {
            m_bloc.add(PayInvoice { method, value });
        });
    dialog->open();
}

void SmartInvoiceScreen::_confirmVoidPayment(const QString &paymentId)
{
    // A payment without an id could not be named in the event, so the question is not even asked.
    if (paymentId.isEmpty())
        return;
    auto *dialog = new ConfirmDialog(pick(u"تراجع عن الدفع", u"Void payment"),
        pick(
            u"هل أنت متأكد من التراجع عن عملية الدفع هذه؟ سيتم تغيير الحالة إلى ملغاة (Voided) وإعادة حساب الفاتورة.",
            u"Are you sure you want to void this payment? Its status will change to Voided and the invoice will be "
            u"recalculated."),
        pick(u"إلغاء", u"Cancel"), pick(u"تأكيد التراجع", u"Confirm void"),
        { QStringLiteral("voidPaymentDialog"), QStringLiteral("voidPaymentQuestion"),
            QStringLiteral("voidCancelButton"), QStringLiteral("voidConfirmButton") },
        true, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    // The id is copied, since the reference is only good during this call. The dialog belongs to
    // the screen and not to the page, so it survives a render in between and still voids the
    // payment it asked about. Cancelling sends nothing.
    connect(dialog, &ConfirmDialog::confirmed, this,
        [this, paymentId] { m_bloc.add(VoidInvoicePayment { paymentId }); });
    dialog->open();
}

void SmartInvoiceScreen::_showDiscountBottomSheet()
{
    // The sheet needs an invoice id and total, so without a loaded invoice it does not open.
    if (!state().invoice)
        return;
    // Missing sibling details are replaced by a default-made SiblingInfo, so the sheet opens
    // without them.
    const SiblingInfo siblings = state().siblingInfo.value_or(SiblingInfo());
    DiscountSheetSetup setup;
    setup.invoiceId = state().invoice->invoiceId;
    setup.invoiceTotal = state().invoice->totalAmount;
    setup.hasSiblings = siblings.hasSiblings;
    setup.siblingCount = siblings.siblingCount;
    auto *content = new InvoiceDiscountSheet(setup);
    // As tall as its content, within the window.
    const qreal windowHeight = qMax(1, window()->height());
    // In a window 800 high, content of 376 gives (376 + 24) / 800 = 0.5. Content of 100 would give
    // 0.155 and is raised to 0.3; content of 1000 would give 1.28 and is held at 0.95. The height
    // above is a qreal, which keeps this from being an integer division.
    const qreal factor = qBound(0.3, (content->sizeHint().height() + 24) / windowHeight, 0.95);
    QPointer<BottomSheet> sheet = BottomSheet::open(this, content, factor, 20);
    connect(content, &InvoiceDiscountSheet::discountChosen, this,
        [this, sheet](const QString &type, const QString &invoiceId, const std::optional<QString> &reason,
            double value) {
            // The QPointer turns null once the sheet is destroyed, so close() is not called on a
            // dead object. The discount is sent either way.
            if (sheet)
                sheet->close();
            m_bloc.add(ApplyInvoiceDiscount { type, invoiceId, reason, value });
        });
}

// The id comes from the discount card and is kept for the answer. Reading it from state() on
// confirmation could name another invoice if the month had changed meanwhile.
void SmartInvoiceScreen::_confirmRemoveDiscount(const QString &invoiceId)
{
    auto *dialog = new ConfirmDialog(pick(u"إزالة الخصم", u"Remove discount"),
        pick(u"هل أنت متأكد من إزالة الخصم المطبَّق من الفاتورة؟",
            u"Are you sure you want to remove the discount from this invoice?"),
        pick(u"إلغاء", u"Cancel"), pick(u"إزالة", u"Remove"),
        { QStringLiteral("removeDiscountDialog"), QStringLiteral("removeDiscountQuestion"),
            QStringLiteral("removeDiscountCancelButton"), QStringLiteral("removeDiscountConfirmButton") },
        true, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    connect(dialog, &ConfirmDialog::confirmed, this,
        [this, invoiceId] { m_bloc.add(RemoveInvoiceDiscount { invoiceId }); });
    dialog->open();
}

void SmartInvoiceScreen::render()
{
    // render may run while a click on one of these widgets is still being handled: a month arrow
    // adds an event, and the resulting change leads back here. Deleting the widgets on the spot
    // would pull them from under that handler.
    LayoutClearing::clearLater(m_monthBar);
    // Only the step is sent, -1 or 1. Passing from one year to the next is left to the bloc.
    m_monthBar->addWidget(InvoiceOverview::monthSelector(
        state().month, state().year, [this] { m_bloc.add(MoveInvoiceMonth { -1 }); },
        [this] { m_bloc.add(MoveInvoiceMonth { 1 }); }));
    LayoutClearing::clearLater(m_body);
    QWidget *page = nullptr;
    // The order matters: loading hides an earlier error, and an error hides any invoice still in
    // the state.
    if (state().isLoading) {
        page = new LoadingIndicator;
        page->setObjectName(QStringLiteral("invoiceLoading"));
    } else if (state().error) {
        page = errorView(*state().error);
    } else {
        page = content();
    }
    m_body->addWidget(page);
    // Adding a widget to a stacked layout does not switch to it while another one is current, so
    // the new page is selected explicitly.
    m_body->setCurrentWidget(page);
}

QWidget *SmartInvoiceScreen::content()
{
    // Without an invoice or balance, default-made ones are drawn, so the summary and the invoice
    // card are always there. This copy ends with the method; callbacks must not hold a reference
    // to it.
    const StudentInvoice invoice = state().invoice.value_or(StudentInvoice());
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("invoiceContent"));
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(16);
    column->addWidget(InvoiceOverview::balanceSummary(state().balance.value_or(StudentBalance())));
    column->addWidget(InvoiceOverview::invoiceCard(invoice, [this] { m_bloc.add(RecalculateInvoice {}); }));
    // The section builders return nullptr when they have nothing to show, and a layout must not be
    // given a null widget.
    const auto addIfAny = [column](QWidget *section) {
        if (section)
            column->addWidget(section);
    };
    addIfAny(InvoiceDiscountSection::discountCard(
        invoice, state().siblingInfo.value_or(SiblingInfo()), [this] { _showDiscountBottomSheet(); },
        [this](const QString &invoiceId) { _confirmRemoveDiscount(invoiceId); }));
    addIfAny(InvoicePaymentsSection::paymentActions(
        invoice, [this](std::optional<double> amount) { _showPaymentDialog(amount); }));
    addIfAny(InvoicePaymentsSection::pendingHere(state().pendingHere));
    addIfAny(InvoicePaymentsSection::paymentHistory(
        invoice, [this](const QString &paymentId) { _confirmVoidPayment(paymentId); }));
    // Takes the spare height on a short page, so the sections stay together at the top.
    column->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("invoicePage"));
    // Set once the layout is in place and filled, as QScrollArea requires. The scroll area then
    // owns `inner`, and being resizable it fits it to the viewport's width.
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
    icon->setPixmap(
        AppIcons::pixmap(AppIcon::error, 64, ToneColors::of(Tone::red).strong, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    // An error with empty text is still an error, so it gets a general message.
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
    // What was taken here is shown even when the invoice cannot be read.
    if (QWidget *pending = InvoicePaymentsSection::pendingHere(state().pendingHere))
        column->addWidget(pending);
    column->addStretch(1);
    return view;
}
