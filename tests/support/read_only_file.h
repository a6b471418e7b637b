#pragma once

#include <QString>

// Makes a file refuse every write while this object lives, as a file of another user or on a
// read-only disk does: its owner may only read it, and for a test that runs as root (whom rights
// do not stop) the file is also marked immutable. isReadOnly() says whether the machine allowed
// that; the destructor gives the file back.
class ReadOnlyFile final
{
public:
    explicit ReadOnlyFile(QString path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    bool isReadOnly() const;

private:
    QString m_path;
    bool m_immutable = false;
};
