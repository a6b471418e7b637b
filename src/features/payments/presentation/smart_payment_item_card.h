#pragma once

#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QPointer>

#include <functional>
#include <optional>

#include "features/payments/domain/payment_item_options.h"
#include "shared/models/payment_models.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// Edits one line of a payment: its type, what the type is about (the subject and the number of
// sessions paid ahead, the subject and the month, the book's name), its amount and its notes. The
// card does not own the item: every edit hands a new copy to `onChanged`, whose owner stores it
// and gives it back through setItem.
class SmartPaymentItemCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SmartPaymentItemCard)
public:
    using ChangeCallback = std::function<void(const PaymentItem &)>;

    SmartPaymentItemCard(PaymentItem item, QList<PaymentItemType> allowedTypes, ChangeCallback onChanged,
        std::function<void()> onRemove, QList<PaymentSubjectOption> subjectOptions = {},
        QList<PaymentSessionOption> sessionOptions = {}, QWidget *parent = nullptr);
    ~SmartPaymentItemCard() override;

    const PaymentItem &item() const { return m_item; }
    // The owner's copy of the item; the texts typed stay as they are.
    void setItem(const PaymentItem &item);
    void setAllowedTypes(const QList<PaymentItemType> &allowedTypes);
    void setOptions(
        const QList<PaymentSubjectOption> &subjectOptions, const QList<PaymentSessionOption> &sessionOptions);

    // The first days of the previous month, this month and the next three, from `today`.
    static QList<QDateTime> monthChoices(QDate today);
    // "ديسمبر 2025".
    static QString monthLabel(QDate firstDay);
    // "حصة 20/01 (مجدولة)".
    static QString sessionLabel(const PaymentSessionOption &session);

private:
    QHBoxLayout *buildTypeRow();
    void rebuildContext();
    QWidget *_buildSessionContext();
    QWidget *_buildMonthContext();
    QWidget *_buildBookContext();
    // Shows the item's choices in the context's controls without reporting them as edits.
    void syncContext();
    void fillTypeChoice();
    void fillSubjectChoice(QComboBox *choice, bool withTeacher);
    void fillSessionChoice();

    void _updateType(PaymentItemType type);
    void onAmountEdited(const QString &text);
    void onNotesEdited(const QString &text);
    void onSessionSubjectChosen(int index);
    void onMonthSubjectChosen(int index);
    void onSessionChosen(int index);
    void onMonthChosen(int index);
    void stepSessions(int by);
    std::optional<PaymentSubjectOption> subjectOption(const QString &id) const;
    void report();

    PaymentItem m_item;
    QList<PaymentItemType> m_allowedTypes;
    ChangeCallback m_onChanged;
    std::function<void()> m_onRemove;
    QList<PaymentSubjectOption> m_subjectOptions;
    QList<PaymentSessionOption> m_sessionOptions;
    int _sessionCount = 1;
    double _sessionPrice = 0;

    QComboBox *m_typeChoice = nullptr;
    QWidget *m_contextHolder = nullptr;
    QPointer<QWidget> m_context;
    std::optional<PaymentItemType> m_contextType;
    QLineEdit *_amountController = nullptr;
    QLineEdit *_notesController = nullptr;

    // The controls of the context shown (null when the type has none of them).
    QPointer<QComboBox> m_subjectChoice;
    QPointer<QComboBox> m_sessionChoice;
    QPointer<QWidget> m_sessionChoiceBlock;
    QPointer<QLabel> m_countLabel;
    QPointer<QToolButton> m_minus;
    QPointer<QComboBox> m_monthChoice;
    QPointer<QLineEdit> m_bookName;
};
