/*
 * Sorts a caught failure by its kind, so that callers can choose between sending again, looking up
 * the outcome and reporting a refusal. Each test rethrows the pointer and lets its catch clauses
 * pick the answer, with false for null and for kinds not listed. rethrowWithPrefix() throws copies
 * that still derive from the kind they were caught as, which is why the tests judge a wrapped
 * failure like its cause.
 */
#include "core/supabase/transient_failure.h"

#include <string>

#include "core/error/app_exceptions.h"
#include "core/error/record_not_found_exception.h"
#include "core/supabase/supabase_exceptions.h"
#include "platform/async.h"

namespace {

// A copy of a failure of kind `Kind` that reads with a different text. A copy of the cause keeps
// everything a catch by kind looks at (the backend's code and status, the kind itself).
template<typename Kind> class Prefixed final : public Kind
{
public:
    // The base copy loses the longer text of a cause that was already prefixed, but what() is
    // called on the cause itself, so prefixes add up: "B: x" wrapped with "A: " reads "A: B: x".
    Prefixed(const Kind &cause, const QString &prefix)
        : Kind(cause)
        , m_text((prefix + QString::fromUtf8(cause.what())).toStdString())
    {
    }

    const char *what() const noexcept override { return m_text.c_str(); }

private:
    std::string m_text;
};

bool isTransientStatus(int status)
{
    // A status of 0, the default of a PostgrestException built without one, falls outside and
    // counts as a refusal, as 409 does.
    return status == 401 || status == 408 || status == 429 || (status >= 500 && status <= 599);
}

// A gateway's answer that the backend behind it could not be reached, or did not answer in time.
bool isGatewayStatus(int status)
{
    return status == 502 || status == 503 || status == 504;
}

} // namespace

bool isTransientFailure(std::exception_ptr error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const NetworkException &) {
        return true;
    } catch (const TimeoutException &) {
        return true;
    } catch (const SupabaseNotInitializedException &) {
        return true;
    } catch (const BackendException &backend) {
        return isTransientStatus(backend.httpStatus());
    } catch (...) {
        return false;
    }
}

bool isUnreachableFailure(std::exception_ptr error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const NetworkException &) {
        return true;
    } catch (const TimeoutException &) {
        return true;
    } catch (const SupabaseNotInitializedException &) {
        return true;
    } catch (const BackendException &backend) {
        // Narrower than isTransientFailure(): a 500 or 429 is worth another try but is still an
        // answer, so it does not count as being offline.
        return isGatewayStatus(backend.httpStatus());
    } catch (...) {
        return false;
    }
}

bool isUnknownOutcome(std::exception_ptr error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const SupabaseNetworkException &network) {
        // Caught ahead of its base class, because only this kind knows whether the request left: a
        // refused connection gives false, one dropped after sending gives true.
        return network.requestLeft();
    } catch (const NetworkException &) {
        return true;
    } catch (const TimeoutException &) {
        return true;
    } catch (const BackendException &backend) {
        return isGatewayStatus(backend.httpStatus());
    } catch (...) {
        // A missing client ends here as well: no request was made, so the outcome is known.
        return false;
    }
}

bool isDuplicateKeyFailure(std::exception_ptr error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const BackendException &backend) {
        return backend.code() == QLatin1String("23505");
    } catch (...) {
        return false;
    }
}

bool isMissingProcedureFailure(std::exception_ptr error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const BackendException &backend) {
        return backend.code() == QLatin1String("PGRST202");
    } catch (...) {
        return false;
    }
}

void rethrowWithPrefix(const QString &prefix, std::exception_ptr cause)
{
    // Most derived kinds first: the first catch that fits decides the kind of the copy.
    try {
        // `cause` must not be null, as there is no check here like the one in the tests above. A
        // throw inside a handler leaves the whole try block, so the clauses further down do not
        // catch the new copy.
        std::rethrow_exception(cause);
    } catch (const SupabaseNetworkException &e) {
        throw Prefixed<SupabaseNetworkException>(e, prefix);
    } catch (const NetworkException &e) {
        throw Prefixed<NetworkException>(e, prefix);
    } catch (const TimeoutException &e) {
        throw Prefixed<TimeoutException>(e, prefix);
    } catch (const SupabaseNotInitializedException &e) {
        throw Prefixed<SupabaseNotInitializedException>(e, prefix);
    } catch (const PostgrestException &e) {
        throw Prefixed<PostgrestException>(e, prefix);
    } catch (const BackendException &e) {
        throw Prefixed<BackendException>(e, prefix);
    } catch (const RecordNotFoundException &e) {
        throw Prefixed<RecordNotFoundException>(e, prefix);
    } catch (...) {
        // Kinds without a clause of their own, such as AuthException, keep only their text: the
        // result is a plain runtime_error without status or code.
        throw std::runtime_error((prefix + errorText(cause)).toStdString());
    }
}
