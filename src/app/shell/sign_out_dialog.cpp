#include "app/shell/sign_out_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/style_role.h"

SignOutDialog::SignOutDialog(std::optional<int> unsyncedChanges, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("signOutDialog"));
    setWindowTitle(QStringLiteral("تسجيل الخروج"));
    setMinimumWidth(360);

    auto *title = new QLabel(QStringLiteral("تسجيل الخروج"));
    title->setObjectName(QStringLiteral("signOutTitle"));
    StyleRole::set(title, StyleRole::dialogTitle);
    auto *question = new QLabel(QStringLiteral("هل أنت متأكد من تسجيل الخروج؟"));
    question->setObjectName(QStringLiteral("signOutQuestion"));
    question->setWordWrap(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(question);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    if (!unsyncedChanges || *unsyncedChanges > 0) {
        auto *warning = new QLabel(unsyncedWarning(unsyncedChanges));
        warning->setObjectName(QStringLiteral("signOutUnsyncedWarning"));
        warning->setWordWrap(true);
        warning->setStyleSheet(QStringLiteral("color: #B45309; font-weight: bold;"));
        column->addWidget(warning);
        auto *syncFirst = new QPushButton(QStringLiteral("مزامنة أولاً"));
        syncFirst->setObjectName(QStringLiteral("signOutSyncFirstButton"));
        connect(syncFirst, &QPushButton::clicked, this, [this] {
            m_choice = SignOutChoice::syncFirst;
            accept();
        });
        buttons->addWidget(syncFirst);
    }
    auto *cancel = new QPushButton(QStringLiteral("إلغاء"));
    cancel->setObjectName(QStringLiteral("signOutCancelButton"));
    StyleRole::set(cancel, StyleRole::textButton);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *confirm = new QPushButton(QStringLiteral("تسجيل الخروج"));
    confirm->setObjectName(QStringLiteral("signOutConfirmButton"));
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: #EF4444; color: white; border: none; }"
                                          "QPushButton:hover { background: #DC2626; }"));
    connect(confirm, &QPushButton::clicked, this, [this] {
        m_choice = SignOutChoice::signOut;
        accept();
    });
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
}

QString SignOutDialog::unsyncedWarning(std::optional<int> unsyncedChanges)
{
    if (!unsyncedChanges) {
        return QStringLiteral("تعذّر عدّ التغييرات التي لم تتم مزامنتها بعد، وقد تُحذف تغييرات لم تُرفع من هذا الجهاز "
                              "عند تسجيل الخروج.");
    }
    return QStringLiteral("لديك %1 من التغييرات لم تتم مزامنتها بعد، وستُحذف من هذا الجهاز عند تسجيل الخروج.")
        .arg(*unsyncedChanges);
}

SignOutDialog *SignOutDialog::ask(QWidget *parent, std::optional<int> unsyncedChanges, Done done)
{
    auto *dialog = new SignOutDialog(unsyncedChanges, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)] {
        if (done)
            done(dialog->m_choice);
    });
    dialog->open();
    return dialog;
}
