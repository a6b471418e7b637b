#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "features/payments/bloc/record_payment_bloc.h"
#include "features/payments/presentation/payment_item_kinds.h"
#include "shared/models/models.h"
#include "shared/models/payment_models.h"

class AppButton;
class CenterProvider;
class ClockTimer;
class PaymentRepository;
class QAbstractButton;
class QComboBox;
class QGraphicsOpacityEffect;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;
class RecordPaymentHeader;
class SmartPaymentItemCard;
class StudentsRepository;

// One payment from one student, made of typed items, with a method and notes, booked on the
// student's invoice of this month. Choosing a student opens that student's invoice page over the
// form; when it closes, the form starts afresh.
class RecordPaymentScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordPaymentScreen)
public:
    static constexpr qint64 fadeMs = 600;

    RecordPaymentScreen(PaymentRepository &payments, StudentsRepository &students, CenterProvider &center,
        std::optional<Student> initialStudent = std::nullopt, QWidget *parent = nullptr);
    ~RecordPaymentScreen() override;

    const std::optional<Student> &selectedStudent() const { return _selectedStudent; }
    const QList<PaymentItem> &items() const { return _items; }
    double _totalAmount() const;

private:
    QWidget *buildStudentCard();
    QWidget *buildItemsSection();
    QWidget *buildDetailsCard();
    QWidget *buildBottomBar();
    void startFade();
    void onFadeFrame();

    // The allowed item types as the centre context holds them now.
    QList<PaymentItemType> _getAllowedTypes() const;
    void followCentre();
    void _addItem();
    void _updateItem(int index, const PaymentItem &item);
    void _removeItem(int index);
    SmartPaymentItemCard *makeCard(const PaymentItem &item);
    void clearCards();
    void _showSmartStudentPicker();
    QCoro::Task<> _onStudentSelected(Student student);
    void _recordPayment();
    void resetForm();
    void renderStudent();
    void renderTotal();
    // Shows the state holder's step; a payment recorded closes the page when it was pushed.
    void render();
    void onNotice(RecordPaymentNotice kind, const QString &message);

    StudentsRepository &m_students;
    CenterProvider &m_center;

    std::optional<Student> _selectedStudent;
    QList<PaymentItem> _items;
    QList<SmartPaymentItemCard *> m_cards;
    QString _paymentMethod = QStringLiteral("cash");
    RecordPaymentBloc m_bloc;
    RecordPaymentStep m_shownStep = RecordPaymentStep::editing;
    // The item offers the cards were last given.
    PaymentItemOptions m_shownOptions;
    QList<PaymentItemType> m_allowedTypes;

    RecordPaymentHeader *m_header = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_body = nullptr;
    QGraphicsOpacityEffect *_fadeAnimation = nullptr;
    ClockTimer *_animationController = nullptr;
    qint64 m_fadeStartMs = 0;
    QAbstractButton *m_studentRow = nullptr;
    QLabel *m_studentAvatar = nullptr;
    QLabel *m_studentIcon = nullptr;
    QLabel *m_studentName = nullptr;
    QLabel *m_studentSubtitle = nullptr;
    QWidget *m_itemsSection = nullptr;
    QVBoxLayout *m_cardsLayout = nullptr;
    QComboBox *m_method = nullptr;
    QPlainTextEdit *_generalNotesController = nullptr;
    QLabel *m_total = nullptr;
    AppButton *m_payNow = nullptr;
};
