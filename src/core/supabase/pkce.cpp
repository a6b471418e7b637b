/*
 * Makes the PKCE verifier and its challenge in one URL-safe alphabet; the challenge hashes the
 * verifier's text, not the random bytes behind it.
 */
#include "core/supabase/pkce.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {

constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

} // namespace

QString Pkce::generateCodeVerifier()
{
    // 48 bytes are exactly twelve quint32 values, which is how the generator fills them.
    QByteArray bytes(48, Qt::Uninitialized);
    QRandomGenerator::system()->generate(
        reinterpret_cast<quint32 *>(bytes.data()), reinterpret_cast<quint32 *>(bytes.data() + bytes.size()));
    return QString::fromLatin1(bytes.toBase64(kBase64Url));
}

QString Pkce::codeChallenge(const QString &verifier)
{
    const QByteArray digest = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(kBase64Url));
}
