/*
 * Folds a text's UTF-8 bytes, in order, into one 32-bit number.
 */
#include "core/utils/stable_hash.h"

#include <QByteArray>

std::uint32_t StableHash::fnv1a(const QString &text)
{
    std::uint32_t hash = 2166136261u;
    for (const char byte : text.toUtf8()) {
        // Without the cast, a byte above 127 would sign-extend where char is signed and change the
        // upper bits too.
        hash ^= static_cast<std::uint8_t>(byte);
        hash *= 16777619u;
    }
    return hash;
}
