#pragma once

#include <QString>

#include "platform/bloc.h"

class SupportRepository;

struct CreateTicketState
{
    QString category = QStringLiteral("technical");
    QString priority = QStringLiteral("medium");
    bool submitting = false;
    // Set by a submit whose field held nothing but blanks.
    bool subjectMissing = false;
    bool descriptionMissing = false;

    bool operator==(const CreateTicketState &) const = default;
};

// The new-ticket form's flow: the chosen category and priority, the check of the two texts on
// submit (blanks alone count as empty), and the ticket opened through the repository.
class CreateTicketCubit final : public Cubit<CreateTicketState>
{
    Q_OBJECT
public:
    explicit CreateTicketCubit(SupportRepository &repository, QObject *parent = nullptr);

    void setCategory(const QString &category);
    void setPriority(const QString &priority);
    // Sends the ticket unless a text is missing or a submit is under way.
    void submit(const QString &subject, const QString &description);

signals:
    void opened(const QString &ticketId);
    // The ticket was not opened; the form keeps its input.
    void failed(const QString &error);

private:
    QCoro::Task<> _submit(QString subject, QString description);

    SupportRepository &m_repository;
};
