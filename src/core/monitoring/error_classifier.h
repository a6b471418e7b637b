#pragma once

#include <QString>

#include <exception>
#include <optional>

#include "core/monitoring/log_entry.h"

// Decides where a caught error came from and logs it with that source; reports the logged errors
// by source.
class ErrorClassifier final
{
public:
    ErrorClassifier() = delete;

    static ErrorSource classifyError(const std::exception_ptr &error);
    // An error entry whose data is {"error": the error's text, "classified_as": the source}.
    static void logClassifiedError(const QString &message, const std::exception_ptr &error,
        std::optional<QString> stackTrace = std::nullopt);
    static QString generateErrorReport();
    static void printErrorReport();
};
