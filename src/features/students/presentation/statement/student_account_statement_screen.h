#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class ClockTimer;
class PaymentRepository;
class QGraphicsOpacityEffect;
class QStackedLayout;
class StatementHeader;

struct StudentAccountStatementState
{
    bool isLoading = true;
    // None until a load succeeds.
    std::optional<QJsonObject> statement;
    std::optional<QString> error;
};

// A student's account as the backend computes it: the totals paid and still due, the enrolments
// with their monthly fees and the payments, exported and shared as a one-page PDF. It is read
// online only: a statement that could not be read is never shown or exported as a settled account.
class StudentAccountStatementScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudentAccountStatementScreen)
public:
    static constexpr qint64 fadeMs = 800;
    static inline const QString offlineMessage = QStringLiteral("لا يمكن عرض كشف الحساب بدون اتصال بالإنترنت");

    // The repository is the root's (AppScope) and outlives the screen.
    StudentAccountStatementScreen(PaymentRepository &payments, QString studentId, QString studentName,
                                  QWidget *parent = nullptr);

    const QString &studentId() const { return m_studentId; }
    const QString &studentName() const { return m_studentName; }
    const StudentAccountStatementState &state() const { return m_state; }
    // The content's opacity: 0 before the fade-in, 1 once it ran.
    double contentOpacity() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> _loadAccountStatement();
    QByteArray _generatePdf() const;
    void _exportPDF();
    void _share();
    void reload();
    void render();
    QWidget *contentView();
    QWidget *errorView(const QString &text);
    void startFade();
    void onFadeFrame();

    PaymentRepository &m_payments;
    QString m_studentId;
    QString m_studentName;
    StudentAccountStatementState m_state;
    // Only the newest load may store its answer.
    int m_loadGeneration = 0;
    StatementHeader *m_header;
    QStackedLayout *m_body;
    QPointer<QWidget> m_content;
    QPointer<QGraphicsOpacityEffect> m_fade;
    ClockTimer *m_fadeTimer;
    qint64 m_fadeStartMs = 0;
    bool m_hasFaded = false;
};
