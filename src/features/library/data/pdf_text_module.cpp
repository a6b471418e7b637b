// The PDF text reader, built as a module of its own (libkestrova_pdf_text.so beside the program):
// Poppler and the libraries it brings are loaded the first time a book is read, not at every
// start. PdfTextReader loads it; nothing else includes this file.

#include <QByteArray>
#include <QRectF>
#include <QString>

#include <poppler-qt6.h>

#include <memory>

// Reads the text of the PDF in `bytes` into `text` (blank for a document of images only) and
// answers true, or sets `failure` to the reason, naming the file `name`, and answers false.
extern "C" Q_DECL_EXPORT bool kestrova_pdf_text(const QByteArray *bytes, const QString *name, QString *text,
                                                QString *failure)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(*bytes);
    if (!document) {
        *failure = QStringLiteral("%1 is not a readable PDF document").arg(*name);
        return false;
    }
    if (document->isLocked()) {
        *failure = QStringLiteral("%1 is protected by a password").arg(*name);
        return false;
    }
    text->clear();
    const int pages = document->numPages();
    for (int index = 0; index < pages; ++index) {
        const std::unique_ptr<Poppler::Page> page = document->page(index);
        if (!page) {
            *failure = QStringLiteral("page %1 of %2 cannot be read").arg(index + 1).arg(*name);
            return false;
        }
        if (index > 0)
            *text += QLatin1Char('\n');
        *text += page->text(QRectF());
    }
    return true;
}
