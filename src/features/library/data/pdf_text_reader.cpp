/*
 * Runs the helper program on one file, blocks the calling thread until it ends and turns the way
 * it ended into text or an exception. The limits act in different places: the text limit travels
 * as an argument, the address space is set in the child before exec, and the time is watched from
 * here. Endings are judged in a fixed order, from no start through timeout and crash to the exit
 * code, and standard output is taken as the text only after exit code 0.
 */
#include "features/library/data/pdf_text_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <stdexcept>

#include <sys/resource.h>

namespace {

const QString helperName = QStringLiteral("kestrova_pdf_text");
// Both codes are written out again in pdf_text_helper.cpp; a change must be made on both sides.
constexpr int refusedExitCode = 2;
constexpr int tooLargeExitCode = 3;

// Beside the program; a program built here but run from elsewhere (a test) finds it in the build.
QString helperPath()
{
    // applicationDirPath() needs an application object. The first folder with an executable helper
    // wins, so the program's own comes before the build's.
    QStringList folders;
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath();
#ifdef KESTROVA_PDF_TEXT_HELPER_DIR
    folders << QStringLiteral(KESTROVA_PDF_TEXT_HELPER_DIR);
#endif
    for (const QString &folder : folders) {
        const QFileInfo helper(QDir(folder).filePath(helperName));
        if (helper.isExecutable())
            return helper.filePath();
    }
    throw std::runtime_error(QStringLiteral("the PDF reader cannot be started: %1 is not in %2")
                                 .arg(helperName, folders.join(QStringLiteral(", ")))
                                 .toStdString());
}

[[noreturn]] void fail(const QString &reason)
{
    throw std::runtime_error(reason.toStdString());
}

} // namespace

qint64 PdfTextReader::Limits::defaultMemoryBytes()
{
#ifdef KESTROVA_SANITIZE
    return 0;
#else
    // 2147483648 bytes, 2 GiB. The cast comes before the shift because the value does not fit a
    // 32-bit int.
    return qint64(2) << 30;
#endif
}

QString PdfTextReader::text(const QString &path, const Limits &limits)
{
    QProcess reader;
    reader.setProgram(helperPath());
    QStringList arguments;
    if (limits.textBytes > 0)
        arguments << QStringLiteral("--max-text-bytes") << QString::number(limits.textBytes);
    reader.setArguments(arguments << path);
    reader.setStandardInputFile(QProcess::nullDevice());
    const rlim_t memory = rlim_t(limits.memoryBytes);
    if (memory > 0) {
        // Runs in the child between fork and exec: only async-signal-safe calls.
        reader.setChildProcessModifier([memory] {
            // Soft and hard limit are equal, and exec keeps them, so the helper runs under this
            // limit from its start.
            const rlimit limit { memory, memory };
            setrlimit(RLIMIT_AS, &limit);
        });
    }
    reader.start();
    // The time limit counts for starting and then anew for finishing.
    if (!reader.waitForStarted(int(limits.time.count())))
        fail(QStringLiteral("the PDF reader cannot be started: ") + reader.errorString());
    if (!reader.waitForFinished(int(limits.time.count()))) {
        reader.kill();
        // kill() only sends the signal; this waits until the process is really gone, before
        // `reader` is destroyed.
        reader.waitForFinished(-1);
        fail(QStringLiteral("the PDF reader gave no answer for %1 within %2 s")
                 .arg(path)
                 .arg(double(limits.time.count()) / 1000.0));
    }
    // Has to come before the exit codes, which mean something only after a normal exit.
    if (reader.exitStatus() == QProcess::CrashExit)
        fail(QStringLiteral("the PDF reader stopped on %1 (it crashed or ran out of memory)").arg(path));
    if (reader.exitCode() == refusedExitCode) {
        const QString reason = QString::fromUtf8(reader.readAllStandardError()).trimmed();
        fail(reason.isEmpty() ? QStringLiteral("the PDF reader refused %1").arg(path) : reason);
    }
    // A type of its own, so that callers can tell this case from the other failures.
    if (reader.exitCode() == tooLargeExitCode)
        throw TextTooLarge(QStringLiteral("the text of %1 is larger than %2 bytes")
                               .arg(path)
                               .arg(limits.textBytes)
                               .toStdString());
    if (reader.exitCode() != 0)
        fail(QStringLiteral("the PDF reader stopped on %1 (exit code %2)").arg(path).arg(reader.exitCode()));
    return QString::fromUtf8(reader.readAllStandardOutput());
}
