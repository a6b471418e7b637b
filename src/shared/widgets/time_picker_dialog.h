#pragma once

#include <QDialog>
#include <QTime>

#include <functional>
#include <optional>

class QTimeEdit;

// Asks for one time of day (hours and minutes) in a window-modal dialog. The answer comes through
// `done`: the chosen time, or nothing when the user cancels. Nothing waits for it.
class TimePickerDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TimePickerDialog)
public:
    using Done = std::function<void(std::optional<QTime>)>;

    explicit TimePickerDialog(QTime initial, QWidget *parent = nullptr);

    QTimeEdit *field() const { return m_field; }
    QTime time() const;

    // Opens a picker over `parent`; it deletes itself once answered.
    static void pick(QWidget *parent, QTime initial, Done done);

private:
    QTimeEdit *m_field;
};
