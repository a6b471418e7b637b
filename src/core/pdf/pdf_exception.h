#pragma once

#include <QString>

#include <stdexcept>

// A document could not be made: a font did not load or the writer failed. The text names what.
class PdfException : public std::runtime_error
{
public:
    explicit PdfException(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};
