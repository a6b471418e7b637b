#pragma once

#include <QObject>

#include <exception>

// The progress of one download: nothing happens until listen(); then progressed() for every chunk
// written (the share received, or -1 when the size is not known), and at the end either finished()
// or failed() with error() telling why. cancel() ends it without either signal.
class DownloadProgressStream : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadProgressStream)
public:
    explicit DownloadProgressStream(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    ~DownloadProgressStream() override = default;

    virtual void listen() = 0;
    virtual void cancel() = 0;

    const std::exception_ptr &error() const { return m_error; }

signals:
    void progressed(double share);
    void finished();
    void failed();

protected:
    void fail(std::exception_ptr error)
    {
        m_error = std::move(error);
        emit failed();
    }

private:
    std::exception_ptr m_error;
};
