/*
 * Ties the desk's widgets to its bloc and handles what lies outside the page itself: notices, the
 * student picker and the questions asked before a payment is undone, dropped or sent. The bloc
 * asks for a notice or the picker by signal. The answers go back to it as events, so no payment is
 * changed here directly. The dialogs are opened without blocking, and their answers arrive later
 * through signals.
 */
#include "features/payments/presentation/quick_collection/quick_fee_collection_screen.h"

#include <QLineEdit>

#include "core/routing/app_router.h"
#include "core/utils/wire_formats.h"
#include "features/payments/bloc/quick_fee_rules.h"
#include "features/payments/presentation/quick_collection/quick_student_picker_dialog.h"
#include "features/payments/presentation/quick_collection/today_log_panel.h"
#include "shared/widgets/back_button.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/snack_bar.h"

// The order in the body matters. The widgets must exist before render can be called, and the
// bloc's signals must be connected before the first load is added, or an early state, notice or
// picker request would be missed.
QuickFeeCollectionScreen::QuickFeeCollectionScreen(PaymentRepository &payments, SettingsRepository &settings,
    StudentsRepository &students, CenterProvider &center, std::optional<QString> teacherId,
    std::optional<QString> subjectName, std::optional<QString> studentId, QWidget *parent)
    : QWidget(parent)
    , m_bloc(payments, settings, students, center,
          QuickDeskSetup { .teacherId = std::move(teacherId),
              .subjectName = std::move(subjectName),
              .studentId = std::move(studentId) })
    , m_students(students)
{
    setObjectName(QStringLiteral("quickFeeCollectionScreen"));
    buildUi();
    connect(&m_bloc, &StateHolderBase::stateChanged, this, &QuickFeeCollectionScreen::render);
    connect(&m_bloc, &QuickFeeCollectionBloc::notice, this, &QuickFeeCollectionScreen::onNotice);
    connect(&m_bloc, &QuickFeeCollectionBloc::pickerWanted, this, &QuickFeeCollectionScreen::openPicker);
    m_bloc.add(LoadQuickDesk {});
}

QuickFeeCollectionScreen::~QuickFeeCollectionScreen()
{
    // Answers that arrive after the screen is gone change nothing.
    m_bloc.close();
}

void QuickFeeCollectionScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The panel's width depends on the width of the whole screen and not on the space its row
    // would give it, so it is worked out again on each resize.
    m_logPanel->setFixedWidth(TodayLogPanel::widthFor(width()));
}

void QuickFeeCollectionScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Pushed over another page, the desk offers the way back; opened from the sidebar it has none.
    const AppRouter *router = AppRouter::of(this);
    // Asked on each showing, because the same screen may be reached in either way. With no router
    // found, the button stays hidden.
    m_backButton->setVisible(router && router->canPop());
}

void QuickFeeCollectionScreen::onNotice(const QString &message, QuickDeskNoticeKind kind)
{
    // Any kind other than success or failure is shown as a warning.
    const SnackBarKind shown = kind == QuickDeskNoticeKind::success ? SnackBarKind::success
        : kind == QuickDeskNoticeKind::failure                      ? SnackBarKind::failure
                                                                    : SnackBarKind::warning;
    SnackBar::show(this, message, shown);
}

void QuickFeeCollectionScreen::openPicker(
    const std::optional<QString> &gradeLevel, const QSet<QString> &paidStudentIds)
{
    // Two requests may be on their way at once; the second is dropped so that one dialog does not
    // cover another.
    if (m_picker && m_picker->isVisible())
        return;
    auto *picker = new QuickStudentPickerDialog(m_students, gradeLevel, paidStudentIds, this);
    // The dialog deletes itself once finished, whether a student was chosen or not.
    connect(picker, &QDialog::finished, picker, &QObject::deleteLater);
    m_picker = picker;
    connect(picker, &QuickStudentPickerDialog::studentChosen, this,
        [this](const Student &student) { m_bloc.add(ChooseQuickStudent { student }); });
    picker->open();
}

void QuickFeeCollectionScreen::confirmUndo(const Payment &payment)
{
    auto *dialog = new ConfirmDialog(QStringLiteral("تأكيد التراجع"),
        QStringLiteral("هل أنت متأكد من رغبتك في إلغاء هذا التحصيل؟ سيتم خصمه من الفاتورة."),
        QStringLiteral("إلغاء"), QStringLiteral("تأكيد التراجع"),
        { QStringLiteral("undoConfirmDialog"), QStringLiteral("undoQuestion"),
            QStringLiteral("cancelUndoButton"), QStringLiteral("confirmUndoButton") },
        true, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The id is copied because the dialog is answered after this function has returned, when the
    // payment referred to may no longer exist.
    const QString paymentId = payment.id;
    connect(dialog, &ConfirmDialog::confirmed, this,
        [this, paymentId] { m_bloc.add(UndoQuickPayment { paymentId }); });
    dialog->open();
}

void QuickFeeCollectionScreen::confirmDrop(const Payment &payment)
{
    auto *dialog = new ConfirmDialog(QStringLiteral("حذف الدفعة"),
        QStringLiteral(
            "احذفها فقط إن كانت مسجلة بالفعل على الفاتورة: لن تُرسل بعد الحذف ولن تبقى على هذا الجهاز."),
        QStringLiteral("إلغاء"), QStringLiteral("حذف الدفعة"),
        { QStringLiteral("dropConfirmDialog"), QStringLiteral("dropQuestion"),
            QStringLiteral("cancelDropButton"), QStringLiteral("confirmDropButton") },
        true, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString paymentId = payment.id;
    connect(dialog, &ConfirmDialog::confirmed, this,
        [this, paymentId] { m_bloc.add(DropAwaitingPayment { paymentId }); });
    dialog->open();
}

// Asked when a payment of the same amount and method is already on the invoice, since sending
// could then charge the student twice. The question shows the name and amount so that the user can
// compare them.
void QuickFeeCollectionScreen::confirmSend(const Payment &payment)
{
    // A payment may carry no name; a general word for the student keeps the sentence whole.
    const QString who = payment.studentName.isEmpty() ? QStringLiteral("الطالب") : payment.studentName;
    const QString amount
        = WireFormats::realText(QuickFeeRules::shownAmount(payment)) + QStringLiteral(" ج.م");
    auto *dialog = new ConfirmDialog(QStringLiteral("إرسال الدفعة"),
        QStringLiteral("على فاتورة ") + who + QStringLiteral(" دفعة مسجلة بنفس المبلغ (") + amount
            + QStringLiteral(
                ") والطريقة منذ أُرسلت هذه الدفعة، وقد تكون هي نفسها. إن كانت هي فإرسالها الآن يسجل المبلغ "
                "مرتين على الطالب. أرسلها فقط إن تأكدت أنها لم تُسجل."),
        QStringLiteral("إلغاء"), QStringLiteral("إرسال رغم ذلك"),
        { QStringLiteral("sendConfirmDialog"), QStringLiteral("sendQuestion"),
            QStringLiteral("cancelSendButton"), QStringLiteral("confirmSendButton") },
        true, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString paymentId = payment.id;
    connect(dialog, &ConfirmDialog::confirmed, this,
        [this, paymentId] { m_bloc.add(SendAwaitingPayment { paymentId }); });
    dialog->open();
}
