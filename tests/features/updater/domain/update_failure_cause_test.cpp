/*
 * Pins how a caught exception becomes the reason and the server status that an update failure
 * carries. The table runs through network errors, backend errors, an unreadable row, a refused
 * download, an unrelated exception and a null pointer. Each case compares the whole cause, so a
 * stray status fails it as a wrong reason does.
 */
#include "features/updater/domain/entities/update_failure_cause.h"

#include <gtest/gtest.h>

#include "core/error/app_exceptions.h"
#include "core/supabase/network_error_text.h"
#include "core/supabase/supabase_exceptions.h"
#include "core/utils/json_read.h"
#include "features/updater/data/data_sources/file_download.h"
#include "platform/async.h"

// The backend client's failures carry no reason of their own: a network failure is known by the
// words its text was made with, which must keep leading to the same reason.
TEST(UpdateFailureCause, TellsEachFailureOfTheNetworkAndTheBackendApart)
{
    // Builds the error with the same describe() call that words network failures, so text and
    // recognition are tested together. HostNotFoundError, for one, becomes a sentence inside a
    // SupabaseNetworkException and must come back as hostNotFound; rewording the sentence without
    // its recognition fails here.
    const auto network = [](QNetworkReply::NetworkError error) {
        return std::make_exception_ptr(
            SupabaseNetworkException(NetworkErrorText::describe(error, QStringLiteral("project.example"))));
    };
    const struct
    {
        const char *name;
        // May be null, as in the last case: that must give `unknown` without a rethrow, since
        // rethrowing a null exception_ptr is undefined behaviour.
        std::exception_ptr error;
        UpdateFailureReason reason;
        // Filled from a refused download, as with 503. The backend's own code "42501" is no HTTP
        // status and leaves this at 0.
        int serverStatus;
    } cases[] = {
        { "refused", network(QNetworkReply::ConnectionRefusedError), UpdateFailureReason::connectionRefused,
            0 },
        { "unknown host", network(QNetworkReply::HostNotFoundError), UpdateFailureReason::hostNotFound, 0 },
        { "socket time-out", network(QNetworkReply::TimeoutError), UpdateFailureReason::timedOut, 0 },
        { "handshake", network(QNetworkReply::SslHandshakeFailedError),
            UpdateFailureReason::certificateRefused, 0 },
        { "dropped", network(QNetworkReply::RemoteHostClosedError), UpdateFailureReason::connectionLost, 0 },
        { "no network", network(QNetworkReply::TemporaryNetworkFailureError),
            UpdateFailureReason::networkUnreachable, 0 },
        { "another network error", network(QNetworkReply::ProtocolFailure), UpdateFailureReason::unknown, 0 },
        { "time limit", std::make_exception_ptr(TimeoutException()), UpdateFailureReason::timedOut, 0 },
        { "no backend", std::make_exception_ptr(SupabaseNotInitializedException()),
            UpdateFailureReason::notConnected, 0 },
        { "an error answer", std::make_exception_ptr(PostgrestException("permission denied", "42501")),
            UpdateFailureReason::serverError, 0 },
        { "a row that cannot be read", std::make_exception_ptr(JsonReadError("\"version\" is missing")),
            UpdateFailureReason::invalidRelease, 0 },
        { "a refused file", std::make_exception_ptr(DownloadStatusError(503)),
            UpdateFailureReason::serverRefusedFile, 503 },
        { "anything else", std::make_exception_ptr(std::runtime_error("boom")), UpdateFailureReason::unknown,
            0 },
        { "nothing thrown", nullptr, UpdateFailureReason::unknown, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The outer parentheses are needed: the preprocessor does not see braces as grouping and
        // would take the comma inside them as one between macro arguments.
        EXPECT_EQ(UpdateFailureCause::of(c.error), (UpdateFailureCause { c.reason, c.serverStatus }));
    }
}
