#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "shared/models/models.h"
#include "shared/models/payment_models.h"
#include "shared/models/pricing_models.h"

class AppButton;
class BackButton;
class CenterProvider;
class PaymentRepository;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedLayout;
class QuickActionCard;
class QuickStudentBox;
class SettingsRepository;
class StudentsRepository;
class TodayLogPanel;
class _QuickStudentPickerDialog;

// The reception's one-tap till: pick a course price and a student, tap the month or the session
// card, and the fee is booked in cash on the student's invoice of this month. A side panel lists
// the money received today, each entry undoable where the payment may still be undone, and the
// header shows today's total. Every text is Arabic in both languages.
class QuickFeeCollectionScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickFeeCollectionScreen)
public:
    static inline const QString currency = QStringLiteral(" ج.م");

    // The services are the root's (AppScope) and outlive the screen. `subjectName` preselects its
    // price, `studentId` its student (among the first 1000); `teacherId` only changes the price
    // preselection.
    QuickFeeCollectionScreen(PaymentRepository &payments, SettingsRepository &settings, StudentsRepository &students,
                             CenterProvider &center, std::optional<QString> teacherId = std::nullopt,
                             std::optional<QString> subjectName = std::nullopt,
                             std::optional<QString> studentId = std::nullopt, QWidget *parent = nullptr);
    ~QuickFeeCollectionScreen() override;

    bool isLoading() const { return m_isLoading; }
    bool isSaving() const { return m_isSaving; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    const QList<CoursePrice> &coursePrices() const { return m_coursePrices; }
    const std::optional<CoursePrice> &selectedPrice() const { return m_selectedPrice; }
    const std::optional<Student> &selectedStudent() const { return m_selectedStudent; }
    const std::optional<QJsonObject> &studentInvoice() const { return m_studentInvoice; }
    const QList<Payment> &todayPayments() const { return m_todayPayments; }
    // The money received today: the shown amounts of today's log.
    double _todayTotalAmount() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> _loadInitialData();
    QCoro::Task<> _loadTodayPayments();
    QCoro::Task<> _loadStudentInvoice(QString studentId);
    QCoro::Task<> _showSmartStudentPicker();
    QCoro::Task<> _recordQuickPayment(PaymentItemType type);
    void confirmUndo(const Payment &payment);
    QCoro::Task<> _undoPayment(QString paymentId);
    void selectStudent(const Student &student);

    // Widgets (quick_fee_collection_layout.cpp).
    void buildUi();
    QWidget *buildHeader();
    QWidget *_buildCoursePriceSelector();
    QWidget *_buildStudentSelector();
    QWidget *_buildQuickActionCards();
    QWidget *buildOptions();
    QWidget *errorView(const QString &message);
    void render();

    PaymentRepository &m_payments;
    SettingsRepository &m_settings;
    StudentsRepository &m_students;
    CenterProvider &m_center;
    const std::optional<QString> m_teacherId;
    const std::optional<QString> m_subjectName;
    const std::optional<QString> m_studentId;

    bool m_isLoading = true;
    std::optional<QString> m_errorMessage;
    QList<CoursePrice> m_coursePrices;
    std::optional<CoursePrice> m_selectedPrice;
    std::optional<Student> m_selectedStudent;
    std::optional<QJsonObject> m_studentInvoice;
    QList<Payment> m_todayPayments;
    bool m_isSaving = false;
    // Only the newest load may change the desk.
    int m_loadGeneration = 0;
    bool m_pickerOpening = false;
    QPointer<_QuickStudentPickerDialog> m_picker;

    QStackedLayout *m_body = nullptr;
    QWidget *m_loadingPage = nullptr;
    QWidget *m_readyPage = nullptr;
    QPointer<QWidget> m_errorPage;
    BackButton *m_backButton = nullptr;
    QLabel *m_totalLabel = nullptr;
    QComboBox *m_priceSelector = nullptr;
    QLabel *m_activeBadge = nullptr;
    QWidget *m_priceChips = nullptr;
    QLabel *m_monthlyChip = nullptr;
    QLabel *m_sessionChip = nullptr;
    QuickStudentBox *m_studentBox = nullptr;
    QuickActionCard *m_monthlyCard = nullptr;
    QuickActionCard *m_sessionCard = nullptr;
    AppButton *m_optionsToggle = nullptr;
    QWidget *m_optionsBody = nullptr;
    QLineEdit *m_amountController = nullptr;
    QLineEdit *m_notesController = nullptr;
    TodayLogPanel *m_logPanel = nullptr;
};
