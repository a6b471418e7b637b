/*
 * Asks a window-modal question and reports the answer through a callback instead of blocking the
 * caller. The constructor builds the texts and buttons from the count it is given; the two
 * accepting buttons store their answer in m_choice before they close the dialog. When the dialog
 * finishes, the handler set up by ask() passes m_choice to the caller, and the dialog is deleted.
 */
#include "app/shell/sign_out_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/style_role.h"

namespace {

// Wide enough for the three buttons side by side; the height follows the wrapped texts.
constexpr int kWidth = 420;

// The label has no parent yet; adding it to the dialog's layout gives it one, and the dialog then
// owns it.
QLabel *textLabel(const QString &objectName, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    // A line may fill the label's whole width, and the last letter of an Arabic line (the alef of
    // "هذا") draws past its own advance; an inset keeps that ink inside the label instead of cut.
    label->setContentsMargins(4, 0, 4, 0);
    return label;
}

} // namespace

SignOutDialog::SignOutDialog(std::optional<int> unsyncedChanges, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("signOutDialog"));
    setWindowTitle(QStringLiteral("تسجيل الخروج"));
    setFixedWidth(kWidth);

    auto *title = textLabel(QStringLiteral("signOutTitle"), QStringLiteral("تسجيل الخروج"));
    StyleRole::set(title, StyleRole::dialogTitle);
    auto *question
        = textLabel(QStringLiteral("signOutQuestion"), QStringLiteral("هل أنت متأكد من تسجيل الخروج؟"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(question);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The warning and the sync button appear together, for a count that is none or above 0. With 0
    // there is nothing to send, so only cancel and confirm are shown; with 3 all three buttons
    // are.
    if (!unsyncedChanges || *unsyncedChanges > 0) {
        auto *warning = textLabel(QStringLiteral("signOutUnsyncedWarning"), unsyncedWarning(unsyncedChanges));
        StyleRole::set(warning, StyleRole::cautionText);
        column->addWidget(warning);
        auto *syncFirst = new QPushButton(QStringLiteral("مزامنة أولاً"));
        syncFirst->setObjectName(QStringLiteral("signOutSyncFirstButton"));
        connect(syncFirst, &QPushButton::clicked, this, [this] {
            // Set before accept(), which emits finished at once, and the handler in ask() reads
            // m_choice there. Both accepting buttons give the same dialog result, so only this
            // field tells them apart.
            m_choice = SignOutChoice::syncFirst;
            accept();
        });
        buttons->addWidget(syncFirst);
    }
    auto *cancel = new QPushButton(QStringLiteral("إلغاء"));
    cancel->setObjectName(QStringLiteral("signOutCancelButton"));
    StyleRole::set(cancel, StyleRole::textButton);
    // m_choice still holds its initial cancel, so rejecting needs no assignment; Escape takes the
    // same path.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *confirm = new QPushButton(QStringLiteral("تسجيل الخروج"));
    confirm->setObjectName(QStringLiteral("signOutConfirmButton"));
    StyleRole::set(confirm, StyleRole::destructiveButton);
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
        return QStringLiteral(
            "تعذّر عدّ التغييرات التي لم تتم مزامنتها بعد، وقد تُحذف تغييرات لم تُرفع من هذا الجهاز "
            "عند تسجيل الخروج.");
    }
    return QStringLiteral("لديك %1 من التغييرات لم تتم مزامنتها بعد، وستُحذف من هذا الجهاز عند تسجيل الخروج.")
        .arg(*unsyncedChanges);
}

SignOutDialog *SignOutDialog::ask(QWidget *parent, std::optional<int> unsyncedChanges, Done done)
{
    auto *dialog = new SignOutDialog(unsyncedChanges, parent);
    // open() returns at once, so the dialog has to delete itself; the returned pointer is valid
    // only until it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)] {
        if (done)
            done(dialog->m_choice);
    });
    dialog->open();
    return dialog;
}
