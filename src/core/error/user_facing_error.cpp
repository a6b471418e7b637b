/*
 * Turns a caught failure into one text for the user in the current language, and logs a backend
 * refusal's own words. text() rethrows the same exception in stages: first for timeouts,
 * unreadable answers and local failures, then for an answer lost on the way and, once an
 * unreachable server is ruled out, for refusals of sign-in and backend. What no stage claims ends
 * in ownWords(), which replaces technical or blank text by a general one. The order of the stages
 * decides which text wins.
 */
#include "core/error/user_facing_error.h"

#include <QRegularExpression>

#include "core/database/database_exception.h"
#include "core/error/app_exceptions.h"
#include "core/error/message_exception.h"
#include "core/l10n/app_strings.h"
#include "core/monitoring/app_logger.h"
#include "core/supabase/network_error_text.h"
#include "core/supabase/supabase_exceptions.h"
#include "core/supabase/transient_failure.h"
#include "platform/async.h"

namespace {

QString unreachableText()
{
    return AppStrings::of().pick(
        u"تعذّر الوصول إلى الخادم. ما حُفظ على هذا الجهاز ما زال متاحاً، حاول مرة أخرى عند عودة الاتصال.",
        u"The server could not be reached. What is kept on this machine is still available; try again "
        u"once the connection is back.");
}

// Unlike AppStrings::serverSlow(), this also tells the user that what is kept on the machine stays
// available.
QString slowText()
{
    return AppStrings::of().pick(
        u"لم يردّ الخادم في الوقت المحدد. ما حُفظ على هذا الجهاز ما زال متاحاً، حاول مرة أخرى بعد قليل.",
        u"The server did not answer in time. What is kept on this machine is still available; try "
        u"again shortly.");
}

// Serves two cases of text(): a FormatException, and a backend exception whose status is 200 to
// 299.
QString unreadableText()
{
    return AppStrings::of().pick(u"تعذّرت قراءة رد الخادم. ما حُفظ على هذا الجهاز ما زال متاحاً.",
        u"The server's answer could not be read. What is kept on this machine is still available.");
}

QString lostReplyText()
{
    return AppStrings::of().pick(
        u"انقطع الاتصال قبل أن يصل رد الخادم. ما حُفظ على هذا الجهاز ما زال متاحاً، حاول مرة أخرى بعد قليل.",
        u"The connection was cut before the server's answer arrived. What is kept on this machine is "
        u"still available; try again shortly.");
}

// A refusal of the backend, told by what kind of refusal it is; the backend's own words (in
// whatever language its author wrote them) go to the log.
QString refusalText(const QString &code, int httpStatus, const QString &message)
{
    const AppStrings strings = AppStrings::of();
    if (code == u"23505" || httpStatus == 409)
        return strings.pick(u"هذا مسجَّل من قبل: على الخادم سجل بالقيمة نفسها.",
            u"This is already recorded: the server holds a record with the same value.");
    if (code == u"23503")
        return strings.pick(u"لم يقبل الخادم التغيير لأنه مرتبط بسجل غير موجود أو ما زال مستخدماً.",
            u"The server did not accept the change: it is linked to a record that is missing or still in use.");
    // The message is searched as well, so a row-level security refusal is recognised even when
    // neither its code nor its status tells.
    if (code == u"42501" || httpStatus == 403 || message.contains(u"row-level security", Qt::CaseInsensitive))
        return strings.pick(
            u"ليست لديك صلاحية لهذا الإجراء.", u"You do not have permission for this action.");
    // Takes the rest of these two classes by prefix: 22001 or 23502 with HTTP 400 gets this text,
    // while 23505 has already returned above.
    if (code.startsWith(u"22") || code.startsWith(u"23") || httpStatus == 422)
        return strings.pick(u"رفض الخادم بعض القيم المدخلة. راجعها وحاول مرة أخرى.",
            u"The server refused some of the values entered. Check them and try again.");
    if (httpStatus == 404)
        return strings.pick(u"لم يجد الخادم ما طُلب منه.", u"The server did not find what was asked for.");
    return strings.pick(u"رفض الخادم هذا الطلب، وسببه مكتوب في سجل النظام.",
        u"The server refused this request; its reason is written in the system log.");
}

QString loggedRefusal(const QString &code, int httpStatus, const QString &message)
{
    // An empty code is left out with its comma: "(HTTP 404)" against "(HTTP 400, 22001)". The
    // message is joined on after both arg() calls, so a "%1" inside it stays as written.
    AppLogger::warning(QStringLiteral("The backend refused a request (HTTP %1%2): ")
                           .arg(httpStatus)
                           .arg(code.isEmpty() ? QString() : QStringLiteral(", ") + code)
        + message);
    return refusalText(code, httpStatus, message);
}

QString localStoreText()
{
    return AppStrings::of().pick(u"تعذّر حفظ البيانات أو قراءتها على هذا الجهاز. لم يتغير شيء مما حُفظ من قبل.",
        u"The data could not be saved or read on this machine. Nothing kept before was changed.");
}

// A failure's own text, unless it is raw or empty.
QString ownWords(const QString &text)
{
    return UserFacingError::isRaw(text) || text.trimmed().isEmpty() ? AppStrings::of().errorOccurred() : text;
}

} // namespace

bool UserFacingError::isRaw(const QString &shown)
{
    // Compiled once, on the first call. The match is case-sensitive and may lie anywhere, so the
    // "Exception: " that heads a MessageException's what() already makes it raw; text() therefore
    // hands ownWords() its message() instead.
    static const QRegularExpression raw(QStringLiteral(
        R"(Exception|QNetworkReply|Connection closed|Connection refused|Network error|Failed host lookup|std::|what\(\)|Unknown error)"));
    return raw.match(shown).hasMatch();
}

QString UserFacingError::text(const std::exception_ptr &error)
{
    // Rethrowing a null pointer is undefined, and current() passes one when no exception is being
    // handled.
    if (!error)
        return AppStrings::of().errorOccurred();
    // A handler that does not return, as for a database failure with code 0, goes on to the stages
    // below; catch (...) does the same for kinds not named here.
    try {
        std::rethrow_exception(error);
    } catch (const TimeoutException &) {
        return slowText();
    } catch (const FormatException &) {
        return unreadableText();
    } catch (const MessageException &e) {
        // The program's own message, without the "Exception: " of its text form.
        return ownWords(e.message());
    } catch (const DatabaseException &e) {
        // SQLite's own words ("disk I/O error (code 10)") mean nothing to the user; a failure this
        // program found itself carries its own text.
        if (e.code() != 0)
            return localStoreText();
    } catch (...) {
    }
    // Comes before isUnreachableFailure(), so a lost answer gets its own text whatever that test
    // would say of it.
    try {
        std::rethrow_exception(error);
    } catch (const SupabaseNetworkException &e) {
        // The backend took the request and its answer never came: it was reached, not offline.
        if (NetworkErrorText::isAnswerLost(NetworkErrorText::kindOf(QString::fromUtf8(e.what()))))
            return lostReplyText();
    } catch (...) {
    }
    if (isUnreachableFailure(error))
        return unreachableText();
    try {
        std::rethrow_exception(error);
    } catch (const AuthException &e) {
        // Must precede the 400 test, which would take 500 and above as well.
        if (e.statusCode() && *e.statusCode() >= 500)
            return AppStrings::of().serverError();
        if (e.statusCode() && *e.statusCode() >= 400)
            return loggedRefusal(e.code(), *e.statusCode(), e.message());
        // Reached when there is no status or it is below 400.
        return ownWords(e.message());
    } catch (const BackendException &e) {
        // Must precede the general 400 test, which would log a 401 as a refusal.
        if (e.httpStatus() == 401)
            return AppStrings::of().sessionEnded();
        if (e.httpStatus() >= 500)
            return AppStrings::of().serverError();
        // A successful answer that is no answer (a proxy's page, a cut-off body).
        if (e.httpStatus() >= 200 && e.httpStatus() < 300)
            return unreadableText();
        if (e.httpStatus() >= 400)
            return loggedRefusal(e.code(), e.httpStatus(), e.message());
        // Left for statuses below 200 and from 300 to 399.
        return ownWords(e.message());
    } catch (...) {
    }
    return ownWords(errorText(error));
}

QString UserFacingError::current()
{
    return text(std::current_exception());
}
