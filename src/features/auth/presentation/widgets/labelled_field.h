#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;

// One field of the sign-in and sign-up forms: the label above a filled input with a hint and a
// leading icon, and under it the message of a failed check (the input's outline turns red).
// Hidden fields (passwords) carry an eye button at the end that shows or hides their text.
// The check runs only when the form asks for it (validate()), never while typing.
class LabelledField final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LabelledField)
public:
    using Validator = std::function<std::optional<QString>(const QString &)>;

    enum class Keyboard {
        text,
        email,
        phone,
    };

    // `name` names the input ("emailField"); the label, the error and the eye button are named
    // after it ("emailFieldLabel", "emailFieldError", "emailFieldToggle").
    LabelledField(const QString &name, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    QString label() const;
    void setHint(const QString &hint);
    void setIcon(const QString &authIconName);
    void setKeyboard(Keyboard keyboard);
    // A hidden field shows dots and gets the eye button.
    void setHideable(bool hideable);
    bool isTextHidden() const;
    void setValidator(Validator validator);

    QString text() const;
    void setText(const QString &text);
    QLineEdit *input() const { return m_input; }

    // Runs the check, shows or clears its message, and says whether the text passed.
    bool validate();
    // The message shown under the input (empty when none).
    QString errorText() const;
    // Takes the message away until the next check.
    void clearError();

private:
    // Shows the message under the input, or none.
    void showError(const std::optional<QString> &message);
    void refreshIcons();
    void setTextHidden(bool hidden);

    QLabel *m_label;
    QLineEdit *m_input;
    QLabel *m_error;
    QAction *m_leading = nullptr;
    QAction *m_toggle = nullptr;
    QString m_iconName;
    bool m_hideable = false;
    Validator m_validator;
};
