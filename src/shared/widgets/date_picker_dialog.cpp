/*
 * Shows a calendar limited to a range of dates and reports the answer through a callback. pick()
 * creates the dialog, connects the callback and returns right after open(); the callback runs
 * later, when the dialog finishes.
 */
#include "shared/widgets/date_picker_dialog.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/style_role.h"

DatePickerDialog::DatePickerDialog(QDate initial, QDate first, QDate last, QWidget *parent)
    : QDialog(parent)
    , m_calendar(new QCalendarWidget(this))
{
    setObjectName(QStringLiteral("datePickerDialog"));
    // With the range in place, an `initial` outside first..last is held to the nearer bound.
    m_calendar->setMinimumDate(first);
    m_calendar->setMaximumDate(last);
    m_calendar->setSelectedDate(initial);
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Tab stops at the calendar's grid of days, which a screen reader announces by this name.
    if (auto *days = m_calendar->findChild<QAbstractItemView *>())
        days->setAccessibleName(QStringLiteral("التاريخ"));

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("موافق"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(QStringLiteral("إلغاء"), QDialogButtonBox::RejectRole);
    StyleRole::set(ok, StyleRole::textButton);
    StyleRole::set(cancel, StyleRole::textButton);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Double-clicking a day, or pressing Enter on it, accepts the dialog without the OK button.
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);

    auto *column = new QVBoxLayout(this);
    column->addWidget(m_calendar);
    column->addWidget(buttons);
}

void DatePickerDialog::pick(QWidget *parent, QDate initial, QDate first, QDate last, Done done)
{
    auto *dialog = new DatePickerDialog(initial, first, last, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // finished() follows both accept and reject, and Escape or the title bar's close also reject,
    // so those paths give `done` an empty answer. Deletion on close is deferred to the event loop,
    // which keeps the calendar readable here.
    connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        if (result == QDialog::Accepted)
            done(dialog->calendar()->selectedDate());
        else
            done(std::nullopt);
    });
    dialog->open();
}
