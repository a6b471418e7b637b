/*
 * Builds a small form with one address field and two buttons, and hands the typed text to its
 * opener through a signal. Cancelling closes the dialog with no signal, so the opener hears only
 * of a submitted address. The outcome of the request is not shown here, as the dialog is closed by
 * then.
 */
#include "features/auth/presentation/forgot_password_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"

ForgotPasswordDialog::ForgotPasswordDialog(QWidget *parent)
    : QDialog(parent)
    , m_email(new QLineEdit)
{
    setObjectName(QStringLiteral("forgotPasswordDialog"));
    setWindowTitle(QStringLiteral("إعادة تعيين كلمة المرور"));
    setMinimumWidth(380);

    auto *title = new QLabel(QStringLiteral("إعادة تعيين كلمة المرور"));
    title->setObjectName(QStringLiteral("forgotPasswordTitle"));
    StyleRole::set(title, StyleRole::dialogTitle);
    auto *explanation = new QLabel(QStringLiteral("أدخل بريدك الإلكتروني وسنرسل لك رابط إعادة التعيين"));
    explanation->setObjectName(QStringLiteral("forgotPasswordText"));
    explanation->setWordWrap(true);
    explanation->setFont(AppTypography::bodyMediumStyle().font());

    auto *label = new QLabel(QStringLiteral("البريد الإلكتروني"));
    StyleRole::set(label, StyleRole::fieldLabel);
    m_email->setObjectName(QStringLiteral("resetEmailField"));
    // A screen reader names the field by the label shown above it.
    label->setBuddy(m_email);
    // These hints steer input methods such as an on-screen keyboard; they do not validate the text
    // that `onSendClicked` reads.
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);

    auto *cancel = new QPushButton(QStringLiteral("إلغاء"));
    cancel->setObjectName(QStringLiteral("resetCancelButton"));
    StyleRole::set(cancel, StyleRole::textButton);
    auto *send = new QPushButton(QStringLiteral("إرسال"));
    send->setObjectName(QStringLiteral("resetSendButton"));
    // Enter in the address field presses this button, so the keyboard takes the same path as a
    // click, empty check included.
    send->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(send);

    // Installing the layout on the dialog makes the dialog the parent of the widgets added below,
    // which were created without one and are deleted with it.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(explanation);
    column->addSpacing(4);
    column->addWidget(label);
    column->addWidget(m_email);
    column->addSpacing(8);
    column->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(send, &QPushButton::clicked, this, &ForgotPasswordDialog::onSendClicked);
}

void ForgotPasswordDialog::onSendClicked()
{
    const QString email = m_email->text();
    // The dialog stays open here, so the user can type an address or cancel. Nothing is trimmed: a
    // single blank counts as text and is passed on.
    if (email.isEmpty())
        return;
    // Reported before closing, from a local copy of the text: the opener may have set the dialog
    // to delete itself on close.
    emit submitted(email);
    accept();
}
