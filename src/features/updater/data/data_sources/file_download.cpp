/*
 * Streams an address into a file and reports progress, then exactly one ending unless it is
 * cancelled. listen() sends the request; the final headers open the target, each arrival of data
 * is written in chunks, and the end of the reply checks the length and flushes. Every ending
 * passes through stop(), which sets m_ended, and the handlers look at that flag first because late
 * events must not reopen the file. Failures arrive as typed exceptions that separate a refused
 * request, a cut transfer, a full disk and an unwritable path.
 */
#include "features/updater/data/data_sources/file_download.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStorageInfo>

#include <cerrno>

#include "core/supabase/network_error_text.h"
#include "platform/async.h"

namespace {

constexpr qint64 chunkSize = 256 * 1024;

// Gives 0 when there is no status yet, which the handlers treat like any other status that is not
// 200.
int statusOf(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isRedirect(int status)
{
    return status >= 300 && status < 400;
}

// The system said the disk (or the user's share of it) is full, or it has less room left than a
// write needed: the system does not say so everywhere.
bool isOutOfSpace(int error, const QString &path, qint64 wanted)
{
    if (error == ENOSPC || error == EDQUOT || error == EFBIG)
        return true;
    // Asks about the folder, as the file itself may not exist. With `wanted` 0 (opening, flushing)
    // the room left cannot decide, only the error number.
    const QStorageInfo storage(QFileInfo(path).absolutePath());
    return storage.isValid() && storage.isReady() && storage.bytesAvailable() < wanted;
}

} // namespace

DownloadStatusError::DownloadStatusError(int status)
    : DownloadStatusError(
        status, QStringLiteral("Failed to download update. Server returned code %1").arg(status))
{
}

DownloadStatusError::DownloadStatusError(int status, const QString &text)
    : UpdateException(UpdateFailureReason::serverRefusedFile, text, text, status)
{
}

FileDownload::FileDownload(QUrl url, QString targetPath, QObject *parent)
    : DownloadProgressStream(parent)
    , m_url(std::move(url))
    , m_targetPath(std::move(targetPath))
{
    connect(&m_connectLimit, &ClockTimer::timeout, this, &FileDownload::onTimeLimit);
    connect(&m_headersLimit, &ClockTimer::timeout, this, &FileDownload::onTimeLimit);
}

FileDownload::~FileDownload()
{
    stop();
}

// Works once; later calls are ignored, even after the end.
void FileDownload::listen()
{
    if (m_started)
        return;
    m_started = true;
    m_network = std::make_unique<QNetworkAccessManager>();
    m_reply = m_network->get(QNetworkRequest(m_url));
    // Keeps what waits in memory small when the disk is slower than the network.
    m_reply->setReadBufferSize(4 * chunkSize);
    connect(m_reply, &QNetworkReply::requestSent, &m_connectLimit, &ClockTimer::stop);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &FileDownload::onHeaders);
    connect(m_reply, &QNetworkReply::readyRead, this, &FileDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &FileDownload::onFinished);
    // The first limit ends when the request is sent, the second when the final headers arrive.
    // Receiving the body has no limit here.
    m_connectLimit.start(connectLimitMs, false);
    m_headersLimit.start(headersLimitMs, false);
}

// Emits nothing. After an ending it does nothing, so a completed file stays on disk.
void FileDownload::cancel()
{
    if (m_ended)
        return;
    stop();
    QFile::remove(m_targetPath);
}

// Headers of a redirect are passed over and leave the headers limit running, so it covers the
// whole chain. Any final status but 200 is a failure, even another 2xx.
void FileDownload::onHeaders()
{
    if (m_ended || isRedirect(statusOf(m_reply)))
        return;
    m_connectLimit.stop();
    m_headersLimit.stop();
    if (const int status = statusOf(m_reply); status != 200) {
        failWith(std::make_exception_ptr(DownloadStatusError(status)));
        return;
    }
    openTarget();
}

// Opens the target once and returns true on later calls. On false the failure has already been
// reported, so callers just return. It must not run after stop() has closed the file, as opening
// again would truncate it.
bool FileDownload::openTarget()
{
    if (m_file.isOpen())
        return true;
    const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    m_length = length > 0 ? length : -1;
    QDir().mkpath(QFileInfo(m_targetPath).absolutePath());
    m_file.setFileName(m_targetPath);
    // Cleared so that an error number left by an earlier call is not taken for this one's.
    errno = 0;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const int error = errno;
        failToWrite(QStringLiteral("Cannot open file"), error, 0);
        return false;
    }
    return true;
}

void FileDownload::onReadyRead()
{
    if (m_ended || isRedirect(statusOf(m_reply)))
        return;
    if (statusOf(m_reply) != 200) {
        onHeaders();
        return;
    }
    if (!openTarget())
        return;
    if (m_reply->bytesAvailable() <= 0)
        return;
    while (m_reply->bytesAvailable() > 0) {
        const QByteArray chunk = m_reply->read(chunkSize);
        errno = 0;
        if (m_file.write(chunk) != chunk.size()) {
            const int error = errno;
            failToWrite(QStringLiteral("Cannot write file"), error, chunk.size());
            return;
        }
        m_received += chunk.size();
    }
    // With 3 MiB of 12 MiB received this reports 0.25; without a usable length it reports -1.
    emit progressed(m_length > 0 ? double(m_received) / double(m_length) : -1.0);
}

void FileDownload::onFinished()
{
    if (m_ended)
        return;
    if (m_reply->error() != QNetworkReply::NoError) {
        const QString reason = NetworkErrorText::describe(m_reply->error(), m_url.host());
        // An open file means that the final headers had come, so the transfer was cut; otherwise
        // the connection itself failed.
        if (m_file.isOpen()) {
            failWith(std::make_exception_ptr(UpdateException(UpdateFailureReason::downloadCut,
                QStringLiteral("Download cut after %1 bytes: %2").arg(m_received).arg(reason))));
        } else {
            failWith(std::make_exception_ptr(std::runtime_error(reason.toStdString())));
        }
        return;
    }
    // Writes what is still waiting in the reply, which may itself fail and end the download.
    onReadyRead();
    if (m_ended)
        return;
    if (statusOf(m_reply) != 200) {
        failWith(std::make_exception_ptr(DownloadStatusError(statusOf(m_reply))));
        return;
    }
    if (!openTarget())
        return;
    // A reply can end without an error and still be short: 900 of 1000 announced bytes is a cut
    // download.
    if (m_length > 0 && m_received < m_length) {
        failWith(std::make_exception_ptr(UpdateException(UpdateFailureReason::downloadCut,
            QStringLiteral("Download cut after %1 of %2 bytes").arg(m_received).arg(m_length))));
        return;
    }
    errno = 0;
    // Buffered bytes may reach the disk only now, so a full disk can show here first.
    if (!m_file.flush()) {
        const int error = errno;
        failToWrite(QStringLiteral("Cannot write file"), error, 0);
        return;
    }
    // Closes the file before finished is emitted, so listeners can open it.
    stop();
    emit finished();
}

void FileDownload::onTimeLimit()
{
    if (!m_ended)
        failWith(std::make_exception_ptr(TimeoutException()));
}

void FileDownload::failToWrite(const QString &what, int error, qint64 wanted)
{
    // Built before failWith(), because closing the file resets its error string.
    const QString detail = QStringLiteral("FileSystemException: %1, path = '%2' (%3)")
                               .arg(what, m_targetPath, m_file.errorString());
    failWith(std::make_exception_ptr(
        UpdateException(isOutOfSpace(error, m_targetPath, wanted) ? UpdateFailureReason::noDiskSpace
                                                                  : UpdateFailureReason::cannotWrite,
            detail)));
}

void FileDownload::failWith(std::exception_ptr error)
{
    stop();
    fail(std::move(error));
}

// The flag is set and the reply disconnected before abort(), which makes the reply emit finished.
// Reply and manager are deleted later, since this may run inside one of their signals. The partial
// file is left in place; only cancel() removes it.
void FileDownload::stop()
{
    m_ended = true;
    m_connectLimit.stop();
    m_headersLimit.stop();
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_file.close();
    if (m_network) {
        m_network.release()->deleteLater();
    }
}
