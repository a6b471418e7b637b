#pragma once

#include <QString>

#include <chrono>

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

    static qint64 defaultMemoryBytes();
};

// The text of every page, pages apart by a line break; blank for a document of images only.
// Throws std::runtime_error with the reason when the reader cannot be started, refuses the file
// (missing, not a readable PDF, protected), stops without answering or outlasts `limits.time`.
QString text(const QString &path, const Limits &limits = {});

} // namespace PdfTextReader
