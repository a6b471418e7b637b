#pragma once

#include <QDate>
#include <QDialog>

#include <functional>
#include <optional>

class QCalendarWidget;

// Asks for one calendar date in a window-modal calendar. The answer comes through `done`: the
// chosen date, or nothing when the user cancels. Nothing waits for it.
class DatePickerDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatePickerDialog)
public:
    using Done = std::function<void(std::optional<QDate>)>;

    DatePickerDialog(QDate initial, QDate first, QDate last, QWidget *parent = nullptr);

    QCalendarWidget *calendar() const { return m_calendar; }

    // Opens a picker over `parent`; it deletes itself once answered.
    static void pick(QWidget *parent, QDate initial, QDate first, QDate last, Done done);

private:
    QCalendarWidget *m_calendar;
};
