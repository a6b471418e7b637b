/*
 * Lays out a title, a wrapped question and a row of two buttons, and turns clicks into a dialog
 * result. Cancel rejects at once, while the confirming button emits confirmed() and accepts only
 * if closeOnConfirm was given. An owner that keeps the dialog open brackets its own work with
 * setBusy() and closes it itself.
 */
#include "shared/widgets/confirm_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/style_role.h"
#include "shared/widgets/app_button.h"

ConfirmDialog::ConfirmDialog(const QString &title, const QString &question, const QString &cancelText,
    const QString &confirmText, const ConfirmDialogNames &names, bool closeOnConfirm, QWidget *parent)
    : QDialog(parent)
    , m_confirm(new AppButton(confirmText, AppButtonType::danger))
{
    setObjectName(names.dialog);
    setWindowTitle(title);
    setMinimumWidth(380);

    auto *heading = new QLabel(title);
    StyleRole::set(heading, StyleRole::dialogTitle);
    auto *text = new QLabel(question);
    text->setObjectName(names.question);
    text->setWordWrap(true);

    auto *cancel = new QPushButton(cancelText);
    cancel->setObjectName(names.cancel);
    StyleRole::set(cancel, StyleRole::textButton);
    m_confirm->setObjectName(names.confirm);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(14);
    column->addWidget(heading);
    column->addWidget(text);
    auto *actions = new QHBoxLayout;
    // The stretch takes the spare width, which pushes both buttons to the end side of the row.
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(m_confirm);
    column->addLayout(actions);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &AppButton::clicked, this, [this, closeOnConfirm] {
        // The signal goes out first, so directly connected slots have run before accept() hides
        // the dialog.
        emit confirmed();
        if (closeOnConfirm)
            accept();
    });
}

void ConfirmDialog::setBusy(bool busy)
{
    m_confirm->setLoading(busy);
}
