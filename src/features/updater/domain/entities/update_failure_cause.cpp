/*
 * Turns a caught exception into the reason shown to the user. It rethrows the stored exception and
 * sorts it by type; an exception of no listed type is sorted by its text, through networkReason.
 * Whatever fits nowhere ends as the default cause, unknown with status 0.
 */
#include "features/updater/domain/entities/update_failure_cause.h"

#include "core/error/app_exceptions.h"
#include "core/supabase/network_error_text.h"
#include "core/supabase/supabase_exceptions.h"
#include "core/utils/json_read.h"
#include "features/updater/domain/entities/update_exception.h"
#include "platform/async.h"

namespace {

UpdateFailureReason networkReason(const QString &text)
{
    // The text is all that is left of the network error at this point, so the kind is recovered
    // from the wording; a text of no listed kind gives unknown.
    switch (NetworkErrorText::kindOf(text)) {
    case QNetworkReply::ConnectionRefusedError:
        return UpdateFailureReason::connectionRefused;
    case QNetworkReply::HostNotFoundError:
        return UpdateFailureReason::hostNotFound;
    case QNetworkReply::TimeoutError:
        return UpdateFailureReason::timedOut;
    case QNetworkReply::SslHandshakeFailedError:
        return UpdateFailureReason::certificateRefused;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::OperationCanceledError:
        return UpdateFailureReason::connectionLost;
    case QNetworkReply::UnknownNetworkError:
        return UpdateFailureReason::networkUnreachable;
    default:
        return UpdateFailureReason::unknown;
    }
}

} // namespace

UpdateFailureCause UpdateFailureCause::of(const std::exception_ptr &error)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so an absent error returns the
    // default cause first.
    if (!error)
        return {};
    try {
        // Handlers are tried from top to bottom, so std::exception has to stay below the specific
        // types: placed higher, it would catch those derived from it and their reason would be
        // lost.
        std::rethrow_exception(error);
    } catch (const UpdateException &failure) {
        // The one branch that can carry a server status; the others leave it at 0.
        return { failure.reason(), failure.serverStatus() };
    } catch (const TimeoutException &) {
        return { UpdateFailureReason::timedOut };
    } catch (const SupabaseNotInitializedException &) {
        return { UpdateFailureReason::notConnected };
    } catch (const BackendException &) {
        return { UpdateFailureReason::serverError };
    } catch (const FormatException &) {
        return { UpdateFailureReason::invalidRelease };
    } catch (const JsonReadError &) {
        return { UpdateFailureReason::invalidRelease };
    } catch (const std::exception &failure) {
        return { networkReason(QString::fromUtf8(failure.what())) };
    } catch (...) {
    }
    return {};
}
