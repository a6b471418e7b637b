// kestrova_pdf_text [--max-text-bytes N] <file>: the program's PDF text reader, a process of its own beside
// the program (PdfTextReader starts it, one per book). A document that makes Poppler crash, run away or eat
// memory ends this process, never the program. It writes the text of every page to standard
// output in UTF-8, pages apart by a line break, and exits with 0; a file it cannot read as a PDF
// gets the reason on standard error and exit code 2; a text longer than N bytes of UTF-8 stops the
// reading with exit code 3 and nothing on standard output. Nothing else includes this file.

#include <QByteArray>
#include <QFile>
#include <QRectF>
#include <QString>

#include <poppler-qt6.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int refused = 2;
constexpr int tooLarge = 3;

int refuse(const QString &reason)
{
    const QByteArray text = reason.toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    return refused;
}

// The faults the tests make the reader show: how the program takes a reader that crashes, hangs
// or outgrows its memory.
void actOutTestFault()
{
    const QByteArray fault = qgetenv("KESTROVA_PDF_TEXT_TEST_FAULT");
    if (fault == "crash")
        std::abort();
    if (fault == "hang") {
        for (;;)
            pause();
    }
    if (fault == "oversize") {
        rlimit limit {};
        getrlimit(RLIMIT_AS, &limit);
        const size_t size = limit.rlim_cur == RLIM_INFINITY ? size_t(3) << 30 : size_t(limit.rlim_cur);
        char *block = new char[size];
        block[size - 1] = 1;
        std::fwrite(block + size - 1, 1, 1, stdout);
    }
}

} // namespace

int main(int argc, char **argv)
{
    const QString usage = QStringLiteral("usage: kestrova_pdf_text [--max-text-bytes N] <file>");
    qint64 maxTextBytes = 0;
    if (argc == 4 && QByteArray(argv[1]) == "--max-text-bytes") {
        bool number = false;
        maxTextBytes = QByteArray(argv[2]).toLongLong(&number);
        if (!number || maxTextBytes <= 0)
            return refuse(usage);
    } else if (argc != 2) {
        return refuse(usage);
    }
    actOutTestFault();
    // Poppler's own complaints about a damaged file would otherwise mix with the reason.
    Poppler::setDebugErrorFunction([](const QString &, const QVariant &) {}, QVariant());

    const QString name = QString::fromLocal8Bit(argv[argc - 1]);
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("cannot open %1: %2").arg(name, file.errorString()));
    const QByteArray bytes = file.readAll();
    file.close();

    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document)
        return refuse(QStringLiteral("%1 is not a readable PDF document").arg(name));
    if (document->isLocked())
        return refuse(QStringLiteral("%1 is protected by a password").arg(name));
    QByteArray out;
    const int pages = document->numPages();
    for (int index = 0; index < pages; ++index) {
        const std::unique_ptr<Poppler::Page> page = document->page(index);
        if (!page)
            return refuse(QStringLiteral("page %1 of %2 cannot be read").arg(index + 1).arg(name));
        if (index > 0)
            out += '\n';
        out += page->text(QRectF()).toUtf8();
        if (maxTextBytes > 0 && out.size() > maxTextBytes) {
            const QByteArray reason = QStringLiteral("the text of %1 is larger than %2 bytes")
                                          .arg(name)
                                          .arg(maxTextBytes)
                                          .toUtf8();
            std::fwrite(reason.constData(), 1, size_t(reason.size()), stderr);
            return tooLarge;
        }
    }
    if (std::fwrite(out.constData(), 1, size_t(out.size()), stdout) != size_t(out.size())
        || std::fflush(stdout) != 0)
        return refuse(QStringLiteral("the text of %1 could not be handed over").arg(name));
    return 0;
}
