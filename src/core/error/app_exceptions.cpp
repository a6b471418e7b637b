/*
 * Gets a text out of any thrown value by rethrowing it and letting the catch clauses pick the
 * type.
 */
#include "core/error/app_exceptions.h"

#include <string>

QString errorText(const std::exception_ptr &error)
{
    // Rethrowing requires a non-null pointer, so null is answered first.
    if (!error)
        return QStringLiteral("null");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (const QString &text) {
        return text;
    } catch (const std::string &text) {
        return QString::fromStdString(text);
    } catch (const char *text) {
        return QString::fromUtf8(text);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
