#pragma once

#include <QString>

#include <stdexcept>

// A read by id found no row. what() is the area's own text ("الطالب غير موجود"); the sync push
// creates a record on the backend only when its read fails this way, never on any other failure.
class RecordNotFoundException : public std::runtime_error
{
public:
    explicit RecordNotFoundException(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};
