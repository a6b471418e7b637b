/*
 * Lets the user set an hour and a minute and hands the result to a callback. pick() creates the
 * dialog on the heap, connects its finished signal and returns at once; accepting or rejecting
 * later ends in that one signal, which calls the callback.
 */
#include "shared/widgets/time_picker_dialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/theme/style_role.h"

TimePickerDialog::TimePickerDialog(QTime initial, QWidget *parent)
    : QDialog(parent)
    , m_field(new QTimeEdit(this))
{
    setObjectName(QStringLiteral("timePickerDialog"));
    m_field->setObjectName(QStringLiteral("timePickerField"));
    // The 24-hour form reads the same in both languages and leaves no doubt about the half of the day.
    m_field->setDisplayFormat(QStringLiteral("HH:mm"));
    // An invalid time starts the field at 00:00.
    m_field->setTime(initial.isValid() ? initial : QTime(0, 0));
    m_field->setLayoutDirection(Qt::LeftToRight);
    m_field->setAccessibleName(QStringLiteral("الوقت"));

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("موافق"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(QStringLiteral("إلغاء"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("timePickerOk"));
    cancel->setObjectName(QStringLiteral("timePickerCancel"));
    StyleRole::set(ok, StyleRole::textButton);
    StyleRole::set(cancel, StyleRole::textButton);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *column = new QVBoxLayout(this);
    column->addWidget(m_field);
    column->addWidget(buttons);
}

QTime TimePickerDialog::time() const
{
    const QTime chosen = m_field->time();
    // Rebuilt from hour and minute, so seconds carried in by the initial time are dropped:
    // 14:35:20 comes back as 14:35:00.
    return QTime(chosen.hour(), chosen.minute());
}

void TimePickerDialog::pick(QWidget *parent, QTime initial, Done done)
{
    auto *dialog = new TimePickerDialog(initial, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // done must hold a callable. Deletion on close is deferred to the event loop, so the field can
    // still be read here. If the parent is destroyed first, the dialog goes with it and done is
    // not called.
    connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        if (result == QDialog::Accepted)
            done(dialog->time());
        else
            done(std::nullopt);
    });
    dialog->open();
}
