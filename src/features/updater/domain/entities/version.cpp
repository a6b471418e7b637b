/*
 * Reads a version text into four numbers, compares them from major down to build, and writes them
 * back in the same form.
 */
#include "features/updater/domain/entities/version.h"

#include <QStringList>

#include <utility>

namespace {

int wholeOrZero(const QStringList &pieces, qsizetype index)
{
    if (index >= pieces.size())
        return 0;
    // toInt also fails on a number too large for int, which then counts as 0 too.
    bool ok = false;
    const int value = pieces.at(index).toInt(&ok);
    return ok ? value : 0;
}

} // namespace

Version Version::parse(const QString &text)
{
    // split() returns at least one piece even for empty text, so first() is valid. "2.1+7" gives
    // the halves "2.1" and "7", and so 2, 1, 0 and 7.
    const QStringList halves = text.trimmed().split(QLatin1Char('+'));
    const QStringList numbers = halves.first().split(QLatin1Char('.'));
    return Version { wholeOrZero(numbers, 0), wholeOrZero(numbers, 1), wholeOrZero(numbers, 2),
        wholeOrZero(halves, 1) };
}

int Version::compareTo(const Version &other) const
{
    // The first differing part decides, compared as a number: 1.10.0 is newer than 1.9.5 because
    // 10 is above 9, and patch is not looked at.
    for (const auto &[mine, theirs] : { std::pair { major, other.major }, std::pair { minor, other.minor },
             std::pair { patch, other.patch }, std::pair { build, other.build } }) {
        if (mine != theirs)
            return mine < theirs ? -1 : 1;
    }
    return 0;
}

QString Version::toString() const
{
    return QStringLiteral("%1.%2.%3+%4").arg(major).arg(minor).arg(patch).arg(build);
}
