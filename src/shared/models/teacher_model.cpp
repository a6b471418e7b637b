/*
 * Compares and hashes teachers over one shared tuple of fields, so equal teachers hash alike;
 * subjects and salary take no part in either.
 */
#include "shared/models/teacher_model.h"

#include <tuple>

#include "shared/models/value_equality.h"

namespace {

auto identity(const Teacher &t)
{
    return std::tie(t.id, t.name, t.phone, t.email, t.isActive);
}

} // namespace

bool operator==(const Teacher &a, const Teacher &b)
{
    return ValueEquality::equalFields(identity(a), identity(b));
}

std::size_t qHash(const Teacher &value, std::size_t seed)
{
    return ValueEquality::hashFields(identity(value), seed);
}
