#include "features/library/data/pdf_text_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <stdexcept>

namespace {

using ReadPdfText = bool (*)(const QByteArray *, const QString *, QString *, QString *);

const QString moduleName = QStringLiteral("kestrova_pdf_text");

// Beside the program; a program built here but run from elsewhere (a test) finds it in the build.
QStringList moduleFolders()
{
    QStringList folders;
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath();
#ifdef KESTROVA_PDF_TEXT_MODULE_DIR
    folders << QStringLiteral(KESTROVA_PDF_TEXT_MODULE_DIR);
#endif
    return folders;
}

struct LoadedModule
{
    ReadPdfText read = nullptr;
    QString failure;
};

LoadedModule loadModule()
{
    QStringList reasons;
    for (const QString &folder : moduleFolders()) {
        // A QLibrary gone does not unload its library: the reader stays for the rest of the run.
        QLibrary library(QDir(folder).filePath(moduleName));
        if (auto read = reinterpret_cast<ReadPdfText>(library.resolve("kestrova_pdf_text")))
            return {read, {}};
        reasons << library.errorString();
    }
    return {nullptr, QStringLiteral("the PDF reader cannot be loaded: ") + reasons.join(QStringLiteral("; "))};
}

const LoadedModule &loadedModule()
{
    static const LoadedModule module = loadModule();
    return module;
}

} // namespace

QString PdfTextReader::text(const QByteArray &bytes, const QString &name)
{
    const LoadedModule &module = loadedModule();
    if (!module.read)
        throw std::runtime_error(module.failure.toStdString());
    QString text;
    QString failure;
    if (!module.read(&bytes, &name, &text, &failure))
        throw std::runtime_error(failure.toStdString());
    return text;
}
