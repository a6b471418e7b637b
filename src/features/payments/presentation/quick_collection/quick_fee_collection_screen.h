#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "features/payments/bloc/quick_fee_collection_bloc.h"

class AppButton;
class AwaitingPaymentsPanel;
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
class QuickStudentPickerDialog;

// The reception's one-tap till: pick a course price and a student, tap the month or the session
// card, and the fee is booked in cash on the student's invoice of this month. A side panel lists
// the money received today, each entry undoable where the payment may still be undone, and the
// header shows today's total. Payments that wait for the user's say after a lost reply are listed
// above the sections, each to be sent or dropped. Every text is Arabic in both languages.
class QuickFeeCollectionScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickFeeCollectionScreen)
public:
    static inline const QString currency = QStringLiteral(" ج.م");

    // The services are the root's (AppScope) and outlive the screen. `subjectName` preselects its
    // price, `studentId` its student (among the first 1000); `teacherId` only changes the price
    // preselection.
    QuickFeeCollectionScreen(PaymentRepository &payments, SettingsRepository &settings,
        StudentsRepository &students, CenterProvider &center, std::optional<QString> teacherId = std::nullopt,
        std::optional<QString> subjectName = std::nullopt, std::optional<QString> studentId = std::nullopt,
        QWidget *parent = nullptr);
    ~QuickFeeCollectionScreen() override;

    const QuickFeeCollectionState &state() const { return m_bloc.state(); }
    bool isLoading() const { return state().isLoading; }
    bool isSaving() const { return state().isSaving; }
    const std::optional<CoursePrice> &selectedPrice() const { return state().selectedPrice; }
    const std::optional<Student> &selectedStudent() const { return state().selectedStudent; }
    const QList<Payment> &todayPayments() const { return state().todayPayments; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void openPicker(const std::optional<QString> &gradeLevel, const QSet<QString> &paidStudentIds);
    void onNotice(const QString &message, QuickDeskNoticeKind kind);
    void confirmUndo(const Payment &payment);
    void confirmDrop(const Payment &payment);
    // Sending a waiting payment may book it twice: the user confirms knowing that.
    void confirmSend(const Payment &payment);

    // Widgets (quick_fee_collection_layout.cpp).
    void buildUi();
    QWidget *buildHeader();
    QWidget *_buildCoursePriceSelector();
    QWidget *_buildStudentSelector();
    QWidget *_buildQuickActionCards();
    QWidget *buildOptions();
    QWidget *errorView(const QString &message);
    void render();

    QuickFeeCollectionBloc m_bloc;
    StudentsRepository &m_students;
    QPointer<QuickStudentPickerDialog> m_picker;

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
    AwaitingPaymentsPanel *m_awaitingPanel = nullptr;
};
