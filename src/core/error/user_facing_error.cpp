#include "core/error/user_facing_error.h"

#include <QRegularExpression>

#include "core/database/database_exception.h"
#include "core/error/app_exceptions.h"
#include "core/error/message_exception.h"
#include "core/l10n/app_strings.h"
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

QString slowText()
{
    return AppStrings::of().pick(
        u"لم يردّ الخادم في الوقت المحدد. ما حُفظ على هذا الجهاز ما زال متاحاً، حاول مرة أخرى بعد قليل.",
        u"The server did not answer in time. What is kept on this machine is still available; try "
        u"again shortly.");
}

QString unreadableText()
{
    return AppStrings::of().pick(u"تعذّرت قراءة رد الخادم. ما حُفظ على هذا الجهاز ما زال متاحاً.",
        u"The server's answer could not be read. What is kept on this machine is still available.");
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
    static const QRegularExpression raw(QStringLiteral(
        R"(Exception|QNetworkReply|Connection closed|Connection refused|Network error|Failed host lookup|std::|what\(\)|Unknown error)"));
    return raw.match(shown).hasMatch();
}

QString UserFacingError::text(const std::exception_ptr &error)
{
    if (!error)
        return AppStrings::of().errorOccurred();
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
    if (isUnreachableFailure(error))
        return unreachableText();
    try {
        std::rethrow_exception(error);
    } catch (const AuthException &e) {
        if (e.statusCode() && *e.statusCode() >= 500)
            return AppStrings::of().serverError();
        return ownWords(e.message());
    } catch (const BackendException &e) {
        if (e.httpStatus() == 401)
            return AppStrings::of().sessionEnded();
        if (e.httpStatus() >= 500)
            return AppStrings::of().serverError();
        // A successful answer that is no answer (a proxy's page, a cut-off body).
        if (e.httpStatus() >= 200 && e.httpStatus() < 300)
            return unreadableText();
        // The backend's reason, without the client's wrapping.
        return ownWords(e.message());
    } catch (...) {
    }
    return ownWords(errorText(error));
}

QString UserFacingError::current()
{
    return text(std::current_exception());
}
