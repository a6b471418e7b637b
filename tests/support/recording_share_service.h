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

    // Where a shared document is said to have gone: this folder and its file name.
    static inline const QString deliveredFolder = QStringLiteral("/shared/");

    const QList<Shared> &shared() const { return m_shared; }
    // The paths of the files shared where they are.
    const QStringList &sharedFiles() const { return m_sharedFiles; }
    // Every later share throws ShareException with this text (none: shares succeed).
    void failWith(std::optional<QString> message) { m_failure = std::move(message); }

protected:
    QString deliver(const QByteArray &bytes, const QString &fileName) override
    {
        if (m_failure)
            throw ShareException(*m_failure);
        m_shared.append({ fileName, bytes });
        return deliveredFolder + fileName;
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
