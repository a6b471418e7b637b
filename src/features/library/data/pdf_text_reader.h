#pragma once

#include <QByteArray>
#include <QString>

// The text of a PDF document, read by the PDF module (libkestrova_pdf_text.so), which is loaded on
// the first call and stays loaded. Safe on any thread.
namespace PdfTextReader {

// The text of every page, pages apart by a line break; blank for a document of images only.
// Throws std::runtime_error with the reason when the module cannot be loaded or the bytes are not
// a readable PDF (`name` names the file in the reason).
QString text(const QByteArray &bytes, const QString &name);

} // namespace PdfTextReader
