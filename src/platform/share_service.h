#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

// A document could not be handed over: its name was refused, or it could not be saved or opened.
class ShareException : public std::runtime_error
{
public:
    explicit ShareException(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// Hands a finished document to the user. One instance per process; tests install a recording one.
class ShareService
{
public:
    virtual ~ShareService() = default;

    // Shares `bytes` as `prefix` + `variablePart` + ".pdf" ("profile_" and a student id). Only the
    // letters, digits, "-" and "_" of the variable part are kept, so an id can never lead the file
    // out of its folder; throws ShareException when nothing is left of it, or when the document
    // cannot be saved or opened. Answers where the document went, to tell the user.
    QString sharePdf(const QByteArray &bytes, const QString &prefix, const QString &variablePart);

    // The file name sharePdf gives; throws ShareException as it does.
    static QString pdfFileName(const QString &prefix, const QString &variablePart);

    // Hands over a file that already exists where it is (a backup); throws ShareException when it
    // cannot be opened.
    void shareFile(const QString &path) { deliverFile(path); }

    static ShareService &instance();
    // Installs the process-wide service; nullptr returns to the desktop's.
    static void setInstance(std::shared_ptr<ShareService> service);

protected:
    // Hands over a document under a name already made safe; answers where it went.
    virtual QString deliver(const QByteArray &bytes, const QString &fileName) = 0;
    virtual void deliverFile(const QString &path) = 0;
};

// Saves the document in the documents folder, replacing a file of the same name, and opens it with
// the desktop's viewer, from which the user prints or sends it. A file shared where it is opens
// with the desktop's handler for its kind.
class DesktopShareService final : public ShareService
{
public:
    // Opens a saved file; false when no viewer could be started.
    using Opener = std::function<bool(const QString &path)>;

    // Without an opener, the desktop's default handler for the file opens it.
    explicit DesktopShareService(Opener opener = {});

protected:
    QString deliver(const QByteArray &bytes, const QString &fileName) override;
    void deliverFile(const QString &path) override;

private:
    Opener m_opener;
};
