/*
 * Records the steps of a user's journey in one process-wide list and prints a summary of them to
 * the console. track() appends, and the summary counts the steps and then lists the failed ones
 * that getFailedSteps() picks out. The list has no size limit and grows until reset().
 */
#include "core/monitoring/journey_tracker.h"

#include <QStringList>

#include "core/monitoring/report_text.h"
#include "platform/console.h"

namespace {

QList<JourneyEvent> &_journey()
{
    static QList<JourneyEvent> journey;
    return journey;
}

} // namespace

void JourneyTracker::track(JourneyEvent event)
{
    _journey().append(std::move(event));
}

void JourneyTracker::printJourneySummary()
{
    int succeeded = 0;
    int backend = 0;
    int frontend = 0;
    int network = 0;
    for (const JourneyEvent &event : _journey()) {
        // Success and source are read independently, so a source set on a successful step is
        // counted too. A failed step with an unknown source or none adds to no source line.
        if (event.success)
            ++succeeded;
        if (event.errorSource == ErrorSource::backend)
            ++backend;
        else if (event.errorSource == ErrorSource::frontend)
            ++frontend;
        else if (event.errorSource == ErrorSource::network)
            ++network;
    }
    // One copy serves both the failure count and the list printed below, so the two agree.
    const QList<JourneyEvent> failed = getFailedSteps();
    const QStringList lines = {
        ReportText::doubleRule(),
        QStringLiteral("🚶 ملخص رحلة المستخدم (User Journey Summary)"),
        ReportText::doubleRule(),
        QStringLiteral("إجمالي الخطوات: %1").arg(_journey().size()),
        QStringLiteral("الخطوات الناجحة: %1").arg(succeeded),
        QStringLiteral("الخطوات الفاشلة: %1").arg(failed.size()),
        ReportText::singleRule(),
        QStringLiteral("📍 مصادر الأخطاء في الرحلة:"),
        QStringLiteral("  • Backend Errors: %1").arg(backend),
        QStringLiteral("  • Frontend Errors: %1").arg(frontend),
        QStringLiteral("  • Network Errors: %1").arg(network),
        ReportText::singleRule(),
        QStringLiteral("الوقت: ") + ReportText::timeStamp(),
        ReportText::doubleRule(),
    };
    Console::print(ReportText::block(lines));

    if (failed.isEmpty())
        return;
    Console::print(QStringLiteral("\n❌ الخطوات الفاشلة:"));
    for (const JourneyEvent &event : failed) {
        QString line = QStringLiteral("  • ") + event.step;
        // A step "login" with source network prints as "  • login [network]"; without a source the
        // brackets are left out.
        if (event.errorSource)
            line += QStringLiteral(" [%1]").arg(errorSourceName(*event.errorSource));
        Console::print(line);
    }
}

QList<JourneyEvent> JourneyTracker::getFailedSteps()
{
    QList<JourneyEvent> failed;
    for (const JourneyEvent &event : _journey()) {
        if (!event.success)
            failed.append(event);
    }
    return failed;
}

void JourneyTracker::reset()
{
    _journey().clear();
}
