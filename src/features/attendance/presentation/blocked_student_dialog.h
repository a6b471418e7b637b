#pragma once

#include <QDialog>

#include <functional>

// Refuses a debtor's attendance over the whole window: the student's name, the centre's maximum
// debt and the student's debt, with "تسديد سريع" (accepted) and "إغلاق" (rejected). It only asks:
// the caller acts on the answer. Clicks outside it do nothing.
class BlockedStudentDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BlockedStudentDialog)
public:
    BlockedStudentDialog(
        const QString &studentName, qint64 maxDebtSessions, qint64 sessionsDebt, QWidget *parent = nullptr);

    // Opens the dialog over the window of `context` without waiting; `done` hears true for the
    // payment. The dialog deletes itself once answered.
    static void ask(QWidget *context, const QString &studentName, qint64 maxDebtSessions, qint64 sessionsDebt,
        std::function<void(bool pay)> done);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void coverWindow();
};
