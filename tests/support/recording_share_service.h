#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "platform/share_service.h"

// Keeps what screens share instead of saving and opening it; can be told to fail.
class RecordingShareService final : public ShareService
{
public:
    struct Shared
    {
        QString fileName;
        QByteArray bytes;
    };

    const QList<Shared> &shared() const { return m_shared; }
    // The paths of the files shared where they are.
    const QStringList &sharedFiles() const { return m_sharedFiles; }
    // Every later share throws ShareException with this text (none: shares succeed).
    void failWith(std::optional<QString> message) { m_failure = std::move(message); }

protected:
    void deliver(const QByteArray &bytes, const QString &fileName) override
    {
        if (m_failure)
            throw ShareException(*m_failure);
        m_shared.append({ fileName, bytes });
    }

    void deliverFile(const QString &path) override
    {
        if (m_failure)
            throw ShareException(*m_failure);
        m_sharedFiles.append(path);
    }

private:
    QList<Shared> m_shared;
    QStringList m_sharedFiles;
    std::optional<QString> m_failure;
};
