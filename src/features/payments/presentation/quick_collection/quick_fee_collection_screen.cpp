#include "features/payments/presentation/quick_collection/quick_fee_collection_screen.h"

#include <QLineEdit>
#include <QPointer>

#include "core/error/app_exceptions.h"
#include "core/error/message_exception.h"
#include "core/l10n/app_strings.h"
#include "core/providers/center_provider.h"
#include "core/routing/app_router.h"
#include "core/utils/wire_formats.h"
#include "features/payments/data/payment_repository.h"
#include "features/payments/presentation/quick_collection/quick_fee_rules.h"
#include "features/payments/presentation/quick_collection/quick_student_picker_dialog.h"
#include "features/payments/presentation/quick_collection/today_log_panel.h"
#include "features/settings/data/settings_repository.h"
#include "features/students/data/students_repository.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "shared/widgets/back_button.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/snack_bar.h"

namespace {

constexpr int studentsRead = 1000;

QString messageOf(const std::exception_ptr &error)
{
    return errorText(error).replace(QStringLiteral("Exception: "), QString());
}

} // namespace

QuickFeeCollectionScreen::QuickFeeCollectionScreen(PaymentRepository &payments, SettingsRepository &settings,
                                                   StudentsRepository &students, CenterProvider &center,
                                                   std::optional<QString> teacherId,
                                                   std::optional<QString> subjectName,
                                                   std::optional<QString> studentId, QWidget *parent)
    : QWidget(parent)
    , m_payments(payments)
    , m_settings(settings)
    , m_students(students)
    , m_center(center)
    , m_teacherId(std::move(teacherId))
    , m_subjectName(std::move(subjectName))
    , m_studentId(std::move(studentId))
{
    setObjectName(QStringLiteral("quickFeeCollectionScreen"));
    buildUi();
    Async::start(_loadInitialData());
}

QuickFeeCollectionScreen::~QuickFeeCollectionScreen() = default;

double QuickFeeCollectionScreen::_todayTotalAmount() const
{
    double total = 0;
    for (const Payment &payment : m_todayPayments)
        total += QuickFeeRules::shownAmount(payment);
    return total;
}

void QuickFeeCollectionScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_logPanel->setFixedWidth(TodayLogPanel::widthFor(width()));
}

void QuickFeeCollectionScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Pushed over another page, the desk offers the way back; opened from the sidebar it has none.
    const AppRouter *router = AppRouter::of(this);
    m_backButton->setVisible(router && router->canPop());
}

QCoro::Task<> QuickFeeCollectionScreen::_loadInitialData()
{
    QPointer<QuickFeeCollectionScreen> self(this);
    const int generation = ++m_loadGeneration;
    const auto stillWanted = [&] { return self && generation == m_loadGeneration; };
    m_isLoading = true;
    m_errorMessage.reset();
    render();

    try {
        const std::optional<QString> centerId = m_center.centerId();
        if (!centerId || centerId->isEmpty())
            throw MessageException(QStringLiteral("الرجاء اختيار المركز أولاً من الشاشة الرئيسية"));
        QList<CoursePrice> prices = co_await m_settings.getCoursePrices(*centerId);
        if (!stillWanted())
            co_return;
        prices.removeIf([](const CoursePrice &price) { return !price.isCurrentlyValid(); });
        m_coursePrices = prices;
        if (const std::optional<CoursePrice> preselected = QuickFeeRules::preselection(prices, m_subjectName, m_teacherId))
            m_selectedPrice = preselected;
    } catch (...) {
        const QString message = messageOf(std::current_exception());
        if (!stillWanted())
            co_return;
        m_errorMessage = message;
        m_isLoading = false;
        render();
        co_return;
    }

    if (m_studentId) {
        try {
            QList<Student> students = co_await m_students.getStudents(
                StudentsQuery{.limit = studentsRead, .searchQuery = QString()});
            if (!stillWanted())
                co_return;
            students = students.mid(0, studentsRead);
            const auto match = std::find_if(students.cbegin(), students.cend(),
                                            [this](const Student &student) { return student.id == *m_studentId; });
            if (match != students.cend()) {
                if (!m_selectedStudent || m_selectedStudent->id != match->id)
                    m_studentInvoice.reset();
                m_selectedStudent = *match;
                co_await _loadStudentInvoice(match->id);
                if (!stillWanted())
                    co_return;
            }
        } catch (...) {
            Console::print(QStringLiteral("Error loading initial student in QuickFeeCollectionScreen: ")
                           + errorText(std::current_exception()));
        }
    }

    co_await _loadTodayPayments();
    if (!stillWanted())
        co_return;
    m_isLoading = false;
    render();
}

QCoro::Task<> QuickFeeCollectionScreen::_loadTodayPayments()
{
    QPointer<QuickFeeCollectionScreen> self(this);
    QList<Payment> payments;
    try {
        payments = co_await m_payments.getPayments();
    } catch (...) {
        Console::print(QStringLiteral("Error loading today payments: ") + errorText(std::current_exception()));
        co_return;
    }
    if (!self)
        co_return;
    m_todayPayments = QuickFeeRules::todaysReceived(payments, Clock::instance().now());
    render();
}

QCoro::Task<> QuickFeeCollectionScreen::_loadStudentInvoice(QString studentId)
{
    QPointer<QuickFeeCollectionScreen> self(this);
    const QDate today = Clock::instance().now().toLocalTime().date();
    QJsonObject invoice;
    try {
        invoice = co_await m_payments.getOrCreateStudentInvoice(today.month(), studentId, today.year());
    } catch (...) {
        Console::print(QStringLiteral("Error loading invoice: ") + errorText(std::current_exception()));
        co_return;
    }
    // An answer for a student who is no longer the selected one is dropped.
    if (!self || !m_selectedStudent || m_selectedStudent->id != studentId)
        co_return;
    m_studentInvoice = invoice;
    render();
}

QCoro::Task<> QuickFeeCollectionScreen::_showSmartStudentPicker()
{
    if (m_pickerOpening || (m_picker && m_picker->isVisible()))
        co_return;
    QPointer<QuickFeeCollectionScreen> self(this);
    m_pickerOpening = true;
    QList<Payment> payments;
    try {
        payments = co_await m_payments.getPayments();
    } catch (...) {
        if (self)
            m_pickerOpening = false;
        throw;
    }
    if (!self)
        co_return;
    m_pickerOpening = false;
    const std::optional<QString> gradeLevel = m_selectedPrice ? m_selectedPrice->gradeLevel : std::nullopt;
    auto *picker = new _QuickStudentPickerDialog(m_students, gradeLevel,
                                                 QuickFeeRules::paidStudentIds(payments, Clock::instance().now()), this);
    connect(picker, &QDialog::finished, picker, &QObject::deleteLater);
    m_picker = picker;
    connect(picker, &_QuickStudentPickerDialog::studentChosen, this, &QuickFeeCollectionScreen::selectStudent);
    picker->open();
}

void QuickFeeCollectionScreen::selectStudent(const Student &student)
{
    m_selectedStudent = student;
    m_amountController->clear();
    m_notesController->clear();
    m_studentInvoice.reset();
    render();
    Async::start(_loadStudentInvoice(student.id));
}

QCoro::Task<> QuickFeeCollectionScreen::_recordQuickPayment(PaymentItemType type)
{
    if (!m_selectedStudent || !m_selectedPrice) {
        SnackBar::show(this, QStringLiteral("الرجاء اختيار المادة والطالب أولاً"), SnackBarKind::warning);
        co_return;
    }
    if (m_isSaving)
        co_return;
    const CoursePrice price = *m_selectedPrice;
    const Student student = *m_selectedStudent;
    // Read here, before any wait: what is booked is what the fields held at the tap.
    const double amount = QuickFeeRules::amountToRecord(type, price, m_studentInvoice, m_amountController->text());
    const QString note = m_notesController->text();
    // Nothing is booked for no money: a typed 0 or less, or a price of 0.
    if (!(amount > 0)) {
        SnackBar::show(this, AppStrings::of().enterValidAmount(), SnackBarKind::warning);
        co_return;
    }

    QPointer<QuickFeeCollectionScreen> self(this);
    m_isSaving = true;
    render();
    const QDateTime now = Clock::instance().now();
    const PaymentItem item = PaymentItem::empty().copyWith({
        .id = WireFormats::epochMillisText(now),
        .itemType = type,
        .coverageDate = now,
        .subjectName = price.subjectName,
        .teacherId = QString(),
        .amount = amount,
    });
    QString notes = (type == PaymentItemType::monthlySubscription ? QStringLiteral("اشتراك شهر") : QStringLiteral("حصة مباشر"))
                    + QStringLiteral(": ") + price.subjectName;
    if (!note.isEmpty())
        notes += QStringLiteral(" - ") + note;

    // Built apart from the await: g++ 12 cannot keep a braced list's array in a coroutine frame.
    QList<PaymentItem> items;
    items.append(item);
    try {
        const QString bookedOn = co_await m_payments.recordComplexPayment(items, QStringLiteral("cash"), notes,
                                                                           student.id, student.name, amount);
        try {
            co_await m_payments.recalculateInvoice(bookedOn);
        } catch (...) {
            // The payment is booked; the invoice's total catches up with its next recalculation.
        }
        if (self) {
            SnackBar::show(this,
                           QStringLiteral("تم تسجيل مبلغ ") + WireFormats::realText(amount)
                               + QStringLiteral(" ج.م للطالب (") + student.name + QStringLiteral(") بنجاح"),
                           SnackBarKind::success);
            m_selectedStudent.reset();
            m_amountController->clear();
            m_notesController->clear();
            render();
            co_await _loadTodayPayments();
        }
    } catch (...) {
        if (self) {
            SnackBar::show(this, QStringLiteral("خطأ في حفظ المعاملة: ") + errorText(std::current_exception()),
                           SnackBarKind::failure);
        }
    }
    if (!self)
        co_return;
    m_isSaving = false;
    render();
}

void QuickFeeCollectionScreen::confirmUndo(const Payment &payment)
{
    auto *dialog = new ConfirmDialog(QStringLiteral("تأكيد التراجع"),
                                     QStringLiteral("هل أنت متأكد من رغبتك في إلغاء هذا التحصيل؟ سيتم خصمه من الفاتورة."),
                                     QStringLiteral("إلغاء"), QStringLiteral("تأكيد التراجع"),
                                     {QStringLiteral("undoConfirmDialog"), QStringLiteral("undoQuestion"),
                                      QStringLiteral("cancelUndoButton"), QStringLiteral("confirmUndoButton")},
                                     true, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString paymentId = payment.id;
    connect(dialog, &ConfirmDialog::confirmed, this, [this, paymentId] { Async::start(_undoPayment(paymentId)); });
    dialog->open();
}

QCoro::Task<> QuickFeeCollectionScreen::_undoPayment(QString paymentId)
{
    QPointer<QuickFeeCollectionScreen> self(this);
    try {
        co_await m_payments.deletePayment(paymentId);
    } catch (...) {
        if (self) {
            SnackBar::show(this, QStringLiteral("حدث خطأ أثناء التراجع: ") + errorText(std::current_exception()),
                           SnackBarKind::failure);
        }
        co_return;
    }
    if (!self)
        co_return;
    SnackBar::show(this, QStringLiteral("تم التراجع عن الدفع بنجاح"), SnackBarKind::success);
    Async::start(_loadInitialData());
}
