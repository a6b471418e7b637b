#pragma once

#include <QString>

#include <chrono>
#include <stdexcept>

// The text of a PDF document, read by the program's PDF reader process (kestrova_pdf_text beside
// the program), so that a document that crashes or exhausts the parser costs that process only.
// Waits for it: call it on a worker thread.
namespace PdfTextReader {

struct Limits
{
    std::chrono::milliseconds time { std::chrono::minutes(2) };
    // Address space of the reader process; 0 sets none (a sanitizer's shadow memory needs more
    // address space than any sensible limit).
    qint64 memoryBytes = defaultMemoryBytes();
    // Most text, in UTF-8 bytes, that the reader hands over; a document with more is refused
    // (TextTooLarge) before the rest is read, so that the program never holds more. 0 sets none.
    qint64 textBytes = 0;

    static qint64 defaultMemoryBytes();
};

// The document has more text than `Limits::textBytes`.
class TextTooLarge final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The text of every page, pages apart by a line break; blank for a document of images only.
// Throws std::runtime_error with the reason when the reader cannot be started, refuses the file
// (missing, not a readable PDF, protected), stops without answering or outlasts `limits.time`;
// TextTooLarge when the text outgrows `limits.textBytes`.
QString text(const QString &path, const Limits &limits = {});

} // namespace PdfTextReader
