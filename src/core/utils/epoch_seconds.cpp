#include "core/utils/epoch_seconds.h"
#include "core/utils/local_offset.h"

#include <QDate>
#include <QHash>
#include <QTime>

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

constexpr qint64 kMsPerSecond = 1000;
constexpr qint64 kMsPerDay = 86'400'000;
constexpr qint64 kJulianDayOf1970 = 2'440'588;
// The span of local time that shares one remembered offset.
constexpr qint64 kCellMs = 7 * kMsPerDay;
// No zone has moved its offset by more than a day at once (Samoa's skipped day is the largest), so
// a local time can mean a second instant only within that distance of a change.
constexpr qint64 kReachSeconds = 27 * 3600;
// Offsets are checked this far apart: no zone changes its offset twice within it.
constexpr qint64 kProbeStepSeconds = 30 * 60;
// How often the machine's zone file is looked at again while TZ is unset.
constexpr qint64 kFileCheckIntervalMs = 1000;
// Enough weeks for any roster; past it the cache starts again.
constexpr int kMaxCells = 4096;
// Enough instants for the dates a read shares (a session's day, a save's time) and for every date of
// a large read made again (a year of a centre's sales, read at each change of its stock): making
// one costs the C library's zone look-up twice. Past it the cache starts again.
constexpr int kMaxInstants = 65'536;

qint64 floorDiv(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

qint64 localMsOf(QDate date)
{
    return (date.toJulianDay() - kJulianDayOf1970) * kMsPerDay;
}

qint64 coarseMonotonicMs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return qint64(now.tv_sec) * kMsPerSecond + now.tv_nsec / 1'000'000;
}

// What tells one state of the machine's zone file from another, as the C library compares it.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    qint64 modified = 0;
    qint64 size = -1;

    static FileIdentity of(const char *path)
    {
        struct stat status
        {
        };
        if (::stat(path, &status) != 0)
            return {};
        return { status.st_dev, status.st_ino, qint64(status.st_mtime), qint64(status.st_size) };
    }
    bool operator==(const FileIdentity &) const = default;
};

// The offsets of the local zone by week of local time: a week's entry is empty when the zone
// changes its offset within reach of it (or Qt's own rules apply there).
class ZoneOffsets final
{
public:
    static ZoneOffsets &instance()
    {
        // The C library's zone is one per process, but the cache is cheap: one per thread keeps
        // it free of locks.
        thread_local ZoneOffsets offsets;
        return offsets;
    }

    std::optional<qint64> offsetAt(const QDateTime &value, qint64 localMs)
    {
        forgetIfTheZoneChanged();
        const qint64 cell = floorDiv(localMs, kCellMs);
        if (m_hasLastCell && cell == m_lastCell)
            return m_lastOffset;
        auto found = m_cells.constFind(cell);
        if (found == m_cells.cend()) {
            if (m_cells.size() >= kMaxCells)
                m_cells.clear();
            found = m_cells.insert(cell, offsetOfCell(cell, value, localMs));
        }
        m_hasLastCell = true;
        m_lastCell = cell;
        m_lastOffset = *found;
        return m_lastOffset;
    }

    QDateTime localAt(qint64 seconds)
    {
        forgetIfTheZoneChanged();
        auto found = m_instants.constFind(seconds);
        if (found == m_instants.cend()) {
            if (m_instants.size() >= kMaxInstants)
                m_instants.clear();
            found = m_instants.insert(seconds, QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime));
        }
        return *found;
    }

private:
    static constexpr const char *kZoneFile = "/etc/localtime";

    void forgetIfTheZoneChanged()
    {
        const char *zone = std::getenv("TZ");
        bool changed = !m_known || (zone != nullptr) != m_hasZone || (zone && m_zone != zone);
        // With TZ unset the C library reads the machine's zone file and notices when it changes;
        // with TZ set it never looks again, and neither does this.
        if (!changed && !zone) {
            const qint64 now = coarseMonotonicMs();
            if (now >= m_nextFileCheck) {
                m_nextFileCheck = now + kFileCheckIntervalMs;
                changed = FileIdentity::of(kZoneFile) != m_file;
            }
        }
        if (!changed)
            return;
        m_known = true;
        m_hasZone = zone != nullptr;
        m_zone = zone ? zone : "";
        m_file = zone ? FileIdentity() : FileIdentity::of(kZoneFile);
        m_nextFileCheck = coarseMonotonicMs() + kFileCheckIntervalMs;
        m_cells.clear();
        m_instants.clear();
        m_hasLastCell = false;
    }

    // The offset Qt gives this value, kept for the week when the C library, which Qt asks for local
    // times in these years, gives that same offset at every instant that any local time of the week
    // could mean.
    static std::optional<qint64> offsetOfCell(qint64 cell, const QDateTime &value, qint64 localMs)
    {
        static const qint64 firstMs = localMsOf(QDate(1971, 1, 2));
        static const qint64 endMs = localMsOf(QDate(2037, 12, 30));
        const qint64 cellStartMs = cell * kCellMs;
        if (cellStartMs < firstMs || cellStartMs + kCellMs > endMs)
            return std::nullopt;
        const qint64 offsetMs = localMs - value.toMSecsSinceEpoch();
        if (offsetMs % kMsPerSecond != 0)
            return std::nullopt;
        const qint64 offset = offsetMs / kMsPerSecond;

        ::tzset();
        const qint64 from = cellStartMs / kMsPerSecond - offset - kReachSeconds;
        const qint64 to = (cellStartMs + kCellMs) / kMsPerSecond - offset + kReachSeconds;
        for (qint64 instant = from;; instant = qMin(instant + kProbeStepSeconds, to)) {
            const time_t probe = time_t(instant);
            tm parts {};
            if (!localtime_r(&probe, &parts) || parts.tm_gmtoff != offset)
                return std::nullopt;
            if (instant == to)
                return offset;
        }
    }

    bool m_known = false;
    bool m_hasZone = false;
    std::string m_zone;
    FileIdentity m_file;
    qint64 m_nextFileCheck = 0;
    QHash<qint64, std::optional<qint64>> m_cells;
    // Local date-times already made, by their instant.
    QHash<qint64, QDateTime> m_instants;
    bool m_hasLastCell = false;
    qint64 m_lastCell = 0;
    std::optional<qint64> m_lastOffset;
};

} // namespace

qint64 epochSecondsOf(const QDateTime &value)
{
    if (value.timeSpec() != Qt::LocalTime || !value.isValid())
        return value.toSecsSinceEpoch();
    const qint64 localMs = localMsOf(value.date()) + value.time().msecsSinceStartOfDay();
    const std::optional<qint64> offset = ZoneOffsets::instance().offsetAt(value, localMs);
    if (!offset)
        return value.toSecsSinceEpoch();
    // Cut towards zero, as Qt cuts.
    return (localMs - *offset * kMsPerSecond) / kMsPerSecond;
}

int offsetFromUtcOf(const QDateTime &value)
{
    if (value.timeSpec() != Qt::LocalTime || !value.isValid())
        return value.offsetFromUtc();
    const qint64 localMs = localMsOf(value.date()) + value.time().msecsSinceStartOfDay();
    const std::optional<qint64> offset = ZoneOffsets::instance().offsetAt(value, localMs);
    return offset ? int(*offset) : value.offsetFromUtc();
}

QDateTime localDateTimeOf(qint64 seconds)
{
    return ZoneOffsets::instance().localAt(seconds);
}
