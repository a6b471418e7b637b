#pragma once

#include <QDialog>

#include "features/support/bloc/create_ticket_cubit.h"

class AppButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The form that opens a ticket: category, priority, subject and details. It is accepted once the
// ticket is opened (and tells so in the window beneath it); a failure leaves the form as typed.
class CreateTicketDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CreateTicketDialog)
public:
    explicit CreateTicketDialog(SupportRepository &repository, QWidget *parent = nullptr);

private:
    void render(const CreateTicketState &state);

    CreateTicketCubit m_cubit;
    QComboBox *m_category;
    QComboBox *m_priority;
    QLineEdit *m_subject;
    QPlainTextEdit *m_description;
    QLabel *m_subjectError;
    QLabel *m_descriptionError;
    QPushButton *m_cancel;
    AppButton *m_send;
};
