/*
 * Opens a file dialog without blocking and passes its outcome to a callback. The dialog deletes
 * itself on closing, and the callback goes with its connection.
 */
#include "shared/widgets/pdf_file_dialog.h"

#include <QFileDialog>

namespace PdfFileDialog {

void choose(QWidget *parent, std::function<void(std::optional<QString>)> done)
{
    auto *dialog
        = new QFileDialog(parent, QStringLiteral("اختيار ملف PDF"), QString(), QStringLiteral("PDF (*.pdf)"));
    dialog->setObjectName(QStringLiteral("pdfFileDialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // This signal comes on accepting and on cancelling, so `done` hears of both; it must hold a
    // function, as it is called unchecked.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty())
            done(files.first());
        else
            done(std::nullopt);
    });
    dialog->open();
}

} // namespace PdfFileDialog
