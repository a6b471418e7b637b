#pragma once

#include <QFile>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

#include "features/updater/domain/entities/download_progress_stream.h"
#include "features/updater/domain/entities/update_exception.h"
#include "platform/clock.h"

class QNetworkAccessManager;
class QNetworkReply;

// The server answered a download with another status than 200.
class DownloadStatusError final : public UpdateException
{
public:
    explicit DownloadStatusError(int status);
    int status() const { return serverStatus(); }

private:
    DownloadStatusError(int status, const QString &text);
};

// One GET written to a file chunk by chunk as it arrives, never held whole in memory. The
// connection must be made within 15 seconds and the headers must arrive within 30 (on the clock);
// the body may take as long as it needs. Cancelling removes the file; after a failure the part
// already written stays. A body that ends before the length the server announced, or whose
// connection drops once it has begun, fails as a cut download; a write the disk has no room for
// fails as such.
class FileDownload final : public DownloadProgressStream
{
    Q_OBJECT
public:
    static constexpr qint64 connectLimitMs = 15'000;
    static constexpr qint64 headersLimitMs = 30'000;

    FileDownload(QUrl url, QString targetPath, QObject *parent = nullptr);
    ~FileDownload() override;

    void listen() override;
    void cancel() override;

private:
    void onHeaders();
    void onReadyRead();
    void onFinished();
    void onTimeLimit();
    // Whether the answer so far is one to write (200); a redirect being followed is not yet one.
    bool openTarget();
    void failWith(std::exception_ptr error);
    // Fails with the reason a write of `wanted` bytes did not happen; `error` is the system's.
    void failToWrite(const QString &what, int error, qint64 wanted);
    void stop();

    QUrl m_url;
    QString m_targetPath;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QPointer<QNetworkReply> m_reply;
    QFile m_file;
    ClockTimer m_connectLimit;
    ClockTimer m_headersLimit;
    qint64 m_received = 0;
    qint64 m_length = -1;
    bool m_started = false;
    bool m_ended = false;
};
