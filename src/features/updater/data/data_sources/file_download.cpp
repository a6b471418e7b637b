#include "features/updater/data/data_sources/file_download.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "core/supabase/network_error_text.h"
#include "platform/async.h"

namespace {

constexpr qint64 chunkSize = 256 * 1024;

int statusOf(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isRedirect(int status)
{
    return status >= 300 && status < 400;
}

} // namespace

DownloadStatusError::DownloadStatusError(int status)
    : std::runtime_error(
        QStringLiteral("Failed to download update. Server returned code %1").arg(status).toStdString())
    , m_status(status)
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
    m_connectLimit.start(connectLimitMs, false);
    m_headersLimit.start(headersLimitMs, false);
}

void FileDownload::cancel()
{
    if (m_ended)
        return;
    stop();
    QFile::remove(m_targetPath);
}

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

bool FileDownload::openTarget()
{
    if (m_file.isOpen())
        return true;
    const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    m_length = length > 0 ? length : -1;
    QDir().mkpath(QFileInfo(m_targetPath).absolutePath());
    m_file.setFileName(m_targetPath);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        failWith(std::make_exception_ptr(
            std::runtime_error(QStringLiteral("FileSystemException: Cannot open file, path = '%1' (%2)")
                                   .arg(m_targetPath, m_file.errorString())
                                   .toStdString())));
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
        if (m_file.write(chunk) != chunk.size()) {
            failWith(std::make_exception_ptr(
                std::runtime_error(QStringLiteral("FileSystemException: Cannot write file, path = '%1' (%2)")
                                       .arg(m_targetPath, m_file.errorString())
                                       .toStdString())));
            return;
        }
        m_received += chunk.size();
    }
    emit progressed(m_length > 0 ? double(m_received) / double(m_length) : -1.0);
}

void FileDownload::onFinished()
{
    if (m_ended)
        return;
    if (m_reply->error() != QNetworkReply::NoError) {
        failWith(std::make_exception_ptr(
            std::runtime_error(NetworkErrorText::describe(m_reply->error(), m_url.host()).toStdString())));
        return;
    }
    onReadyRead();
    if (m_ended)
        return;
    if (statusOf(m_reply) != 200) {
        failWith(std::make_exception_ptr(DownloadStatusError(statusOf(m_reply))));
        return;
    }
    if (!openTarget())
        return;
    const bool written = m_file.flush();
    stop();
    if (!written) {
        fail(std::make_exception_ptr(
            std::runtime_error(QStringLiteral("FileSystemException: Cannot write file, path = '%1'")
                                   .arg(m_targetPath)
                                   .toStdString())));
        return;
    }
    emit finished();
}

void FileDownload::onTimeLimit()
{
    if (!m_ended)
        failWith(std::make_exception_ptr(TimeoutException()));
}

void FileDownload::failWith(std::exception_ptr error)
{
    stop();
    fail(std::move(error));
}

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
