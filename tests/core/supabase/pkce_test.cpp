/*
 * Checks both PKCE helpers: the challenge follows from the verifier alone, while each verifier is
 * new.
 */
#include "core/supabase/pkce.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(Pkce, DerivesTheChallengeAsBase64UrlOfTheVerifiersDigest)
{
    // The worked example of RFC 7636, appendix B.
    EXPECT_EQ(Pkce::codeChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
        "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(Pkce, MakesAFreshUnpaddedVerifierEachTime)
{
    const QString first = Pkce::generateCodeVerifier();
    const QString second = Pkce::generateCodeVerifier();
    // Anchored, because 43 good characters inside a longer text, such as one ending in "=", would
    // otherwise match.
    const QRegularExpression shape(QRegularExpression::anchoredPattern("[A-Za-z0-9_-]{43,128}"));
    EXPECT_TRUE(shape.match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(first, second);
}
