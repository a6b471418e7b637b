#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "features/payments/bloc/account_statement_bloc.h"

class ClockTimer;
class PaymentRepository;
class QGraphicsOpacityEffect;
class QStackedLayout;
class StatementHeader;

// A student's account as the backend computes it: the totals paid and still due, the enrolments
// with their monthly fees and the payments, exported and shared as a one-page PDF. It is read
// online only: a statement that could not be read is never shown or exported as a settled account.
class StudentAccountStatementScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudentAccountStatementScreen)
public:
    static constexpr qint64 fadeMs = 800;
    static inline const QString offlineMessage = AccountStatementBloc::offlineMessage;

    // The repository is the root's (AppScope) and outlives the screen.
    StudentAccountStatementScreen(
        PaymentRepository &payments, QString studentId, QString studentName, QWidget *parent = nullptr);

    const QString &studentId() const { return m_studentId; }
    const QString &studentName() const { return m_studentName; }
    const AccountStatementState &state() const { return m_bloc.state(); }
    // The content's opacity: 0 before the fade-in, 1 once it ran.
    double contentOpacity() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _exportPDF();
    void _share();
    void reload();
    void render();
    void onStateChanged();
    QWidget *contentView();
    QWidget *errorView(const QString &text);
    void startFade();
    void onFadeFrame();

    QString m_studentId;
    QString m_studentName;
    AccountStatementBloc m_bloc;
    StatementHeader *m_header;
    QStackedLayout *m_body;
    QPointer<QWidget> m_content;
    QPointer<QGraphicsOpacityEffect> m_fade;
    ClockTimer *m_fadeTimer;
    qint64 m_fadeStartMs = 0;
    bool m_hasFaded = false;
};
