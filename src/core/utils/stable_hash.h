#pragma once

#include <QString>

#include <cstdint>

// A hash of a text that is the same on every run and every machine (FNV-1a, 32 bits, of its UTF-8
// bytes), for choices that must not change between runs such as a colour picked from an id. Qt's
// qHash is seeded per process and must never be used for these.
namespace StableHash {

std::uint32_t fnv1a(const QString &text);

} // namespace StableHash
