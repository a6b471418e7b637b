/*
 * Builds a form field from a label, a line edit and an error line, and keeps their looks in step
 * with the field's state. validate() passes the input's text to the validator and hands the result
 * to showError(), which sets the message and the input's error mark together. setIcon(),
 * setTextHidden() and a theme change all end in refreshIcons(), where the actions get their icons.
 */
#include "features/auth/presentation/widgets/labelled_field.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "features/auth/presentation/widgets/auth_icons.h"

LabelledField::LabelledField(const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel)
    , m_input(new QLineEdit)
    , m_error(new QLabel)
{
    setObjectName(name + QStringLiteral("Box"));
    m_label->setObjectName(name + QStringLiteral("Label"));
    StyleRole::set(m_label, StyleRole::fieldLabel);
    m_label->setFont(AppTypography::labelLargeStyle().withWeight(600).font());
    m_input->setObjectName(name);
    m_input->setMinimumHeight(48);
    m_error->setObjectName(name + QStringLiteral("Error"));
    m_error->setWordWrap(true);
    m_error->setFont(AppTypography::bodySmallStyle().font());
    StyleRole::set(m_error, StyleRole::errorText);
    m_error->hide();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_label);
    column->addWidget(m_input);
    column->addWidget(m_error);

    // The icons are made in a theme colour, so they have to be made again when the theme changes.
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &LabelledField::refreshIcons);
    refreshIcons();
}

void LabelledField::setLabel(const QString &label)
{
    m_label->setText(label);
    // A screen reader announces the input by the label shown above it.
    m_input->setAccessibleName(label);
}

QString LabelledField::label() const
{
    return m_label->text();
}

void LabelledField::setHint(const QString &hint)
{
    m_input->setPlaceholderText(hint);
}

void LabelledField::setIcon(const QString &authIconName)
{
    m_iconName = authIconName;
    refreshIcons();
}

void LabelledField::setKeyboard(Keyboard keyboard)
{
    // The hints steer on-screen keyboards. They do not stop other characters typed on a physical
    // one, so the validator still has to check the text.
    switch (keyboard) {
    case Keyboard::text:
        m_input->setInputMethodHints(Qt::ImhNone);
        break;
    case Keyboard::email:
        m_input->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
        break;
    case Keyboard::phone:
        m_input->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        break;
    }
}

void LabelledField::setHideable(bool hideable)
{
    // Without this check a second call with true would add another eye action and lose the pointer
    // to the first.
    if (m_hideable == hideable)
        return;
    m_hideable = hideable;
    if (hideable) {
        m_toggle = m_input->addAction(QIcon(), QLineEdit::TrailingPosition);
        connect(m_toggle, &QAction::triggered, this, [this] { setTextHidden(!isTextHidden()); });
        // The line edit makes a tool button for the action; tests and screen readers find it by name.
        for (QToolButton *button : m_input->findChildren<QToolButton *>()) {
            if (button->defaultAction() == m_toggle)
                button->setObjectName(m_input->objectName() + QStringLiteral("Toggle"));
        }
    } else {
        m_input->removeAction(m_toggle);
        delete m_toggle;
        // refreshIcons(), reached through the call below, tests this pointer, so it must not keep
        // the address of the deleted action.
        m_toggle = nullptr;
    }
    // This also gives a new eye action its first icon; turning hiding off makes the text readable
    // again.
    setTextHidden(hideable);
}

bool LabelledField::isTextHidden() const
{
    return m_input->echoMode() == QLineEdit::Password;
}

void LabelledField::setTextHidden(bool hidden)
{
    m_input->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    refreshIcons();
}

void LabelledField::setValidator(Validator validator)
{
    m_validator = std::move(validator);
}

QString LabelledField::text() const
{
    return m_input->text();
}

void LabelledField::setText(const QString &text)
{
    m_input->setText(text);
}

bool LabelledField::validate()
{
    // Without a validator any text passes. A returned message fails the check even when it is an
    // empty string, because only its presence counts.
    const std::optional<QString> message = m_validator ? m_validator(m_input->text()) : std::nullopt;
    showError(message);
    return !message;
}

void LabelledField::showError(const std::optional<QString> &message)
{
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
    StyleRole::setHasError(m_input, message.has_value());
}

QString LabelledField::errorText() const
{
    // isHidden() tells whether the line itself was hidden. isVisible() would also be false while
    // the form around it is not on screen, and the message would be lost.
    return m_error->isHidden() ? QString() : m_error->text();
}

void LabelledField::clearError()
{
    showError(std::nullopt);
}

void LabelledField::refreshIcons()
{
    const ComponentColors &colors = ThemeManager::instance().theme().components;
    if (!m_iconName.isEmpty()) {
        // The action is made once and kept, so later calls replace its icon instead of adding a
        // second one.
        if (!m_leading)
            m_leading = m_input->addAction(QIcon(), QLineEdit::LeadingPosition);
        m_leading->setIcon(AuthIcons::icon(m_iconName, colors.muted));
    }
    if (m_toggle) {
        // A crossed-out eye while the text is hidden.
        m_toggle->setIcon(AuthIcons::icon(
            isTextHidden() ? QStringLiteral("eye_off") : QStringLiteral("eye"), colors.muted));
    }
}
