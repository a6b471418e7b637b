#include "app/discard_unsynced_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/sync/sync_service.h"
#include "core/theme/style_role.h"
#include "platform/signal_wait.h"

DiscardUnsyncedDialog::DiscardUnsyncedDialog(const UnsyncedChanges &changes, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("discardUnsyncedDialog"));
    setWindowTitle(QStringLiteral("تغييرات لم تُرفع"));
    setMinimumWidth(380);

    auto *title = new QLabel(QStringLiteral("تغييرات لم تُرفع بعد"));
    StyleRole::set(title, StyleRole::dialogTitle);
    auto *text = new QLabel(question(changes));
    text->setObjectName(QStringLiteral("discardUnsyncedQuestion"));
    text->setWordWrap(true);

    auto *keep = new QPushButton(QStringLiteral("إبقاء البيانات"));
    keep->setObjectName(QStringLiteral("discardUnsyncedKeepButton"));
    keep->setDefault(true);
    connect(keep, &QPushButton::clicked, this, &QDialog::reject);
    auto *discard = new QPushButton(QStringLiteral("حذفها والمتابعة"));
    discard->setObjectName(QStringLiteral("discardUnsyncedConfirmButton"));
    StyleRole::set(discard, StyleRole::outlinedButton);
    connect(discard, &QPushButton::clicked, this, [this] {
        m_agreed = true;
        accept();
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(discard);
    buttons->addWidget(keep);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(text);
    column->addLayout(buttons);
}

QString DiscardUnsyncedDialog::question(const UnsyncedChanges &changes)
{
    if (!changes.isCountKnown) {
        return QStringLiteral(
            "على هذا الجهاز تغييرات لحساب سابق لم تُرفع بعد، وتعذّر عدّها. إذا تابعت تسجيل الدخول "
            "فقد تُحذف نهائياً. هل تريد حذفها والمتابعة؟");
    }
    return QStringLiteral(
        "على هذا الجهاز %1 من التغييرات لحساب سابق لم تُرفع بعد، ولا يمكن رفعها بهذا الحساب. إذا "
        "تابعت تسجيل الدخول فستُحذف نهائياً. هل تريد حذفها والمتابعة؟")
        .arg(changes.total());
}

QCoro::Task<bool> DiscardUnsyncedDialog::ask(QWidget *parent, UnsyncedChanges changes)
{
    QPointer<DiscardUnsyncedDialog> dialog = new DiscardUnsyncedDialog(changes, parent);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    // Deleted only after the answer is read: the awaited signal reaches this coroutine through the
    // event loop, and a dialog deleted on close would take that delivery with it. A dialog that
    // goes unanswered with its window, or a program that ends meanwhile, answers "no".
    const bool answered = co_await Async::untilSignal(dialog.data(), &QDialog::finished);
    // A dialog that went with its window resumes this from its destruction: nothing of it is read
    // then, as it is no longer a dialog of this kind.
    if (!answered || !dialog)
        co_return false;
    const bool agreed = dialog->m_agreed;
    dialog->deleteLater();
    co_return agreed;
}
