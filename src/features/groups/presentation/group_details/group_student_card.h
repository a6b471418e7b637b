#pragma once

#include <QFrame>
#include <QMenu>
#include <QPointer>

#include <optional>

#include "core/theme/tone_colors.h"
#include "features/groups/domain/group_payment_status.h"
#include "shared/models/group_models.h"

class QToolButton;

// How one student stands with this month's fee, from the group's payment status row.
struct PaymentMark
{
    QString status;
    double total = 0;
    double remaining = 0;

    // No row, or a row without a status, is pending.
    static PaymentMark of(const std::optional<GroupPaymentStatus> &row);
    bool isPaid() const { return status == QStringLiteral("paid"); }
    // "مدفوع", "جزئي", else "معلق".
    QString text() const;
    Tone tone() const;
    // What was paid, or what is left; empty when there is no amount due.
    QString amountText() const;
    bool canCollect() const { return !isPaid() && total > 0; }
};

// One student of the group: the initial, the name, the fee mark with its amount, a quick-collect
// button while a fee is open, and a menu to transfer or withdraw the student.
class GroupStudentCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroupStudentCard)
public:
    GroupStudentCard(
        const StudentGroupEnrollment &enrollment, const PaymentMark &mark, QWidget *parent = nullptr);

    const StudentGroupEnrollment &enrollment() const { return m_enrollment; }
    QMenu *menu() const { return m_menu; }

    // "طالب" for a membership that carries no name.
    static QString nameOf(const StudentGroupEnrollment &enrollment);

signals:
    void collectRequested(const StudentGroupEnrollment &enrollment);
    void transferRequested(const StudentGroupEnrollment &enrollment);
    void withdrawRequested(const StudentGroupEnrollment &enrollment);

private:
    void openMenu();
    void applyTheme();

    StudentGroupEnrollment m_enrollment;
    PaymentMark m_mark;
    QToolButton *m_menuButton;
    QToolButton *m_collect = nullptr;
    QPointer<QMenu> m_menu;
};
