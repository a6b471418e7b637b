/*
 * Sorts caught errors into backend, frontend, network or unknown, and sums up the logged ones by
 * that source. classifyError() looks at the exception's type through kindOf() and at its text, in
 * an order where the first match decides. logClassifiedError() stores the result as the entry's
 * source in AppLogger, and generateErrorReport() later counts those stored sources without
 * classifying anything again.
 */
#include "core/monitoring/error_classifier.h"

#include <QStringList>
#include <QVariantMap>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <typeinfo>
#include <variant>

#include "core/error/app_exceptions.h"
#include "core/monitoring/app_logger.h"
#include "core/monitoring/report_text.h"
#include "core/supabase/supabase_exceptions.h"
#include "platform/async.h"
#include "platform/console.h"

namespace {

// The failures the error's own type decides, before its text is read.
enum class Kind {
    retryableFetch,
    backendClient,
    network,
    type,
    rangeArgumentOrState,
    format,
    other,
};

// Finds the kind by rethrowing the exception and letting the catch clauses match its type. The
// first matching clause wins, so a derived type must stand before its base; keep
// AuthRetryableFetchException ahead of AuthException. Standard types not listed, such as a plain
// std::runtime_error, end as other and are judged by their text.
Kind kindOf(const std::exception_ptr &error)
{
    // std::rethrow_exception needs a non-null pointer, so this check must come first.
    if (!error)
        return Kind::other;
    try {
        std::rethrow_exception(error);
    } catch (const AuthRetryableFetchException &) {
        return Kind::retryableFetch;
    } catch (const AuthException &) {
        return Kind::backendClient;
    } catch (const BackendException &) {
        return Kind::backendClient;
    } catch (const NetworkException &) {
        return Kind::network;
    } catch (const TimeoutException &) {
        return Kind::network;
    } catch (const std::bad_cast &) {
        return Kind::type;
    } catch (const std::bad_typeid &) {
        return Kind::type;
    } catch (const std::bad_variant_access &) {
        return Kind::type;
    } catch (const std::bad_optional_access &) {
        return Kind::type;
    } catch (const std::out_of_range &) {
        return Kind::rangeArgumentOrState;
    } catch (const std::range_error &) {
        return Kind::rangeArgumentOrState;
    } catch (const std::length_error &) {
        return Kind::rangeArgumentOrState;
    } catch (const std::invalid_argument &) {
        return Kind::rangeArgumentOrState;
    } catch (const std::domain_error &) {
        return Kind::rangeArgumentOrState;
    } catch (const StateError &) {
        return Kind::rangeArgumentOrState;
    } catch (const FormatException &) {
        return Kind::format;
    } catch (...) {
        return Kind::other;
    }
}

// The match is case-sensitive and finds fragments inside longer words. Callers that want to ignore
// case pass lowered text and lowercase fragments.
bool containsAny(const QString &text, const QStringList &fragments)
{
    for (const QString &fragment : fragments) {
        if (text.contains(fragment))
            return true;
    }
    return false;
}

// A dropped connection or an authentication request that may be retried: the network, even when
// it reached us through the backend client.
bool _isTransientNetworkEvent(Kind kind, const QString &text)
{
    return kind == Kind::retryableFetch || text.contains(QLatin1String("AuthRetryableFetchException"))
        || text.contains(QLatin1String("Connection closed before full header was received"));
}

// Rounds to a whole percent first and then prints one decimal: 1 of 3 gives "33.0" and 2 of 3
// gives "67.0". Rounded shares need not add up to 100. The zero check avoids dividing 0 by 0.
QString percentOf(int count, int total)
{
    if (total == 0)
        return QStringLiteral("0.0");
    return QString::number(std::round(count * 100.0 / total), 'f', 1);
}

// Names a main source only when it is strictly ahead of both others. A tie for the lead, such as
// 5, 5 and 0, gets the closing text, as do three zeros. Unknown errors are not passed in and do
// not affect the advice.
QString recommendations(int backend, int frontend, int network)
{
    if (backend > frontend && backend > network)
        return QStringLiteral("  • المشكلة الرئيسية في Backend (Supabase)\n"
                              "  • تحقق من: RLS Policies, Database Triggers, Auth Settings");
    if (frontend > backend && frontend > network)
        return QStringLiteral("  • المشكلة الرئيسية في Frontend (%1)\n"
                              "  • تحقق من: Null Safety, State Management, Widget Lifecycle")
            .arg(ReportText::uiToolkitName);
    if (network > backend && network > frontend)
        return QStringLiteral("  • المشكلة الرئيسية في Network\n"
                              "  • تحقق من: Internet Connection, API Endpoints, Timeouts");
    return QStringLiteral("  • لا توجد أخطاء كافية للتحليل");
}

} // namespace

ErrorSource ErrorClassifier::classifyError(const std::exception_ptr &error)
{
    const Kind kind = kindOf(error);
    const QString text = errorText(error);

    // Must run before the backend test below: a retryable fetch error would otherwise be able to
    // count as a backend error.
    if (_isTransientNetworkEvent(kind, text))
        return ErrorSource::network;
    if (kind == Kind::backendClient)
        return ErrorSource::backend;
    if (kind == Kind::network
        || containsAny(text,
            { QStringLiteral("NetworkException"), QStringLiteral("TimeoutException"),
                QStringLiteral("Failed host lookup"), QStringLiteral("Connection refused"),
                QStringLiteral("No internet") }))
        return ErrorSource::network;
    // The type settles these before any keyword is read, so a std::out_of_range that mentions
    // "database" is still a frontend error.
    if (kind == Kind::type || kind == Kind::rangeArgumentOrState || kind == Kind::format)
        return ErrorSource::frontend;

    const QString lower = text.toLower();
    // The backend words come before the frontend ones because the lists overlap: "Invalid login
    // credentials" contains both "invalid login" and "invalid", and this order makes it backend.
    // "Invalid date" matches only the second list and becomes frontend.
    if (containsAny(lower,
            { QStringLiteral("supabase"), QStringLiteral("database"), QStringLiteral("rls"),
                QStringLiteral("policy"), QStringLiteral("auth"), QStringLiteral("jwt"),
                QStringLiteral("invalid login"), QStringLiteral("user not found") }))
        return ErrorSource::backend;
    if (containsAny(lower,
            { QStringLiteral("widget"), QStringLiteral("context"), QStringLiteral("null"),
                QStringLiteral("type"), QStringLiteral("invalid"), QStringLiteral("unmounted") }))
        return ErrorSource::frontend;
    return ErrorSource::unknown;
}

void ErrorClassifier::logClassifiedError(
    const QString &message, const std::exception_ptr &error, std::optional<QString> stackTrace)
{
    const ErrorSource source = classifyError(error);
    // A text-keyed map passes through AppLogger unwrapped, so both keys stay at the top level of
    // the entry's data. The source is also handed over on its own below, and that copy is the one
    // the reports count.
    const QVariantMap data = {
        { QStringLiteral("error"), errorText(error) },
        { QStringLiteral("classified_as"), errorSourceName(source) },
    };
    AppLogger::error(message, QVariant(data), std::move(stackTrace), source);
}

QString ErrorClassifier::generateErrorReport()
{
    int total = 0;
    int backend = 0;
    int frontend = 0;
    int network = 0;
    int unknown = 0;
    for (const LogEntry &entry : AppLogger::getAllLogs()) {
        // Only error and critical entries count here, whereas AppLogger::printSummary() counts
        // sources at every level.
        if (entry.level != LogLevel::error && entry.level != LogLevel::critical)
            continue;
        ++total;
        if (entry.errorSource == ErrorSource::backend)
            ++backend;
        else if (entry.errorSource == ErrorSource::frontend)
            ++frontend;
        else if (entry.errorSource == ErrorSource::network)
            ++network;
        else if (entry.errorSource == ErrorSource::unknown)
            ++unknown;
    }

    const auto sourceLine = [total](const QString &label, int count) {
        return label + QString::number(count) + QStringLiteral(" (") + percentOf(count, total)
            + QStringLiteral("%)");
    };
    // Padding the text to 21 characters lines its count up with the other labels, which are padded
    // by hand to the same width. The icon stays outside because it takes two QChars. A longer
    // toolkit name is not cut; it pushes the count to the right.
    const QString frontendLabel = QStringLiteral("  🔵 ")
        + QStringLiteral("Frontend (%1):").arg(ReportText::uiToolkitName).leftJustified(21);

    const QStringList lines = {
        ReportText::doubleRule(),
        QStringLiteral("🔍 تقرير تصنيف الأخطاء (Error Classification Report)"),
        ReportText::doubleRule(),
        QStringLiteral("إجمالي الأخطاء: %1").arg(total),
        ReportText::singleRule(),
        QStringLiteral("📍 التصنيف حسب المصدر:"),
        sourceLine(QStringLiteral("  🔴 Backend (Supabase):  "), backend),
        sourceLine(frontendLabel, frontend),
        sourceLine(QStringLiteral("  🟡 Network:             "), network),
        sourceLine(QStringLiteral("  ⚪ Unknown:             "), unknown),
        ReportText::singleRule(),
        QStringLiteral("💡 التوصيات:"),
        recommendations(backend, frontend, network),
        ReportText::doubleRule(),
        QStringLiteral("الوقت: ") + ReportText::timeStamp(),
        ReportText::doubleRule(),
    };
    return ReportText::block(lines);
}

void ErrorClassifier::printErrorReport()
{
    Console::print(generateErrorReport());
}
