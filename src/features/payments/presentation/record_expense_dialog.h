#pragma once

#include <QDialog>

#include "features/payments/bloc/payments_event.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// A new expense of the centre: its title, amount, category, method and an optional description.
// The fields are checked when Save is pressed (a refusal shows under its field and keeps what was
// typed); what passes is handed on through `submitted` with the title trimmed. It stores nothing.
class RecordExpenseDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordExpenseDialog)
public:
    explicit RecordExpenseDialog(QWidget *parent);

signals:
    // Every field passed its check; the dialog closes after this.
    void submitted(const RecordExpense &event);

private:
    QWidget *buildHeader();
    void onSaveClicked();

    QLineEdit *m_title;
    QLabel *m_titleError;
    QLineEdit *m_amount;
    QLabel *m_amountError;
    QComboBox *m_category;
    QComboBox *m_method;
    QPlainTextEdit *m_description;
};
