/*
 * Adds, reads and removes a payment id kept as a marker at the end of free-text notes. All three
 * operations rely on one search for the marker, so they agree on what counts as a reference.
 */
#include "shared/models/payment_reference.h"

namespace {

const QString opening = QStringLiteral("[ref:");
const QLatin1Char closing(']');

// Where the reference begins in `notes`, or -1.
qsizetype referenceStart(const QString &notes)
{
    if (!notes.endsWith(closing))
        return -1;
    const qsizetype start = notes.lastIndexOf(opening);
    // The difference is the length of the id: "paid [ref:p7]" gives 13 - 5 - 5 - 1 = 2. An empty
    // id gives 0 and is not a reference.
    if (start < 0 || notes.size() - start - opening.size() - 1 <= 0)
        return -1;
    return start;
}

} // namespace

namespace PaymentReference {

QString tagged(const std::optional<QString> &notes, const QString &paymentId)
{
    const QString reference = opening + paymentId + closing;
    // An earlier reference is removed first, so tagging notes twice leaves one reference, the
    // latest.
    const std::optional<QString> plain = withoutReference(notes);
    return plain ? *plain + QLatin1Char(' ') + reference : reference;
}

std::optional<QString> referenceIn(const std::optional<QString> &notes)
{
    if (!notes)
        return std::nullopt;
    const qsizetype start = referenceStart(*notes);
    if (start < 0)
        return std::nullopt;
    return notes->mid(start + opening.size(), notes->size() - start - opening.size() - 1);
}

std::optional<QString> withoutReference(const std::optional<QString> &notes)
{
    if (!notes)
        return std::nullopt;
    const qsizetype start = referenceStart(*notes);
    if (start < 0)
        return notes;
    const QString plain = notes->left(start).trimmed();
    if (plain.isEmpty())
        return std::nullopt;
    return plain;
}

} // namespace PaymentReference
