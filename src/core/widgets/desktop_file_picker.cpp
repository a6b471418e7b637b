#include "core/widgets/desktop_file_picker.h"

#include <QApplication>
#include <QCoroSignal>
#include <QFileDialog>
#include <QPointer>
#include <QStringList>

QCoro::Task<std::optional<QString>> DesktopFilePicker::pickFileToOpen(QString extension)
{
    QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(QStringLiteral("*.") + extension);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->open();
    // Deleted only after the answer is read: the awaited signal reaches this coroutine through the
    // event loop, and a dialog deleted on close would take that delivery with it.
    co_await qCoro(dialog.data(), &QDialog::finished);
    std::optional<QString> chosen;
    if (dialog && dialog->result() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().constFirst();
    if (dialog)
        dialog->deleteLater();
    co_return chosen;
}
