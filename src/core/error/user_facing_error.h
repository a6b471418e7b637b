#pragma once

#include <QString>

#include <exception>

// What a failure means to the user, in the program's words and the language shown: a backend that
// could not be reached, an answer that was cut off or did not come in time, a server that failed,
// an answer that could not be read, and a refusal of the backend by its kind (a duplicate, a
// missing link, no permission, values refused). The raw texts of the client and of Qt
// ("ClientException: Connection closed...", "SocketException: ...") stay in the log, and so do the
// backend's own words of a refusal, whatever their language. A failure of the program whose text
// was written for the user keeps its words.
namespace UserFacingError {

QString text(const std::exception_ptr &error);
// The text of the failure being handled (inside a catch).
QString current();
// Whether `shown` carries a raw text of the client, of Qt or of C++ that a user should never read.
bool isRaw(const QString &shown);

} // namespace UserFacingError
