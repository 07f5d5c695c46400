/*
 * Checks how book passwords become stored verifiers and how a typed password is compared with one.
 * Two forms are covered: the legacy one, an upper-case hex MD5 of the GBK bytes, and the salted
 * one that Make produces, which starts with "pbkdf2-sha256$" followed by count, salt and hash.
 * Matches takes either form, so the tests feed it verifiers from both makers as well as altered
 * ones built by hand.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <openssl/evp.h>

#include "store/MD5.h"
#include "store/PasswordDigest.h"

TEST(PasswordDigest, LegacyDigestIsTheMD5OfTheGbkBytes)
{
    const std::pair<const char16_t *, const char *> cases[] = {
        {u"", ""},
        {u"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {u"密码", "D2293E30F0C964C5F6242486AA8A483C"}, // digest of the GBK bytes C3DC C2EB
    };
    for (const auto &[text, digest] : cases)
        EXPECT_EQ(PasswordDigest::LegacyMD5(QString::fromUtf16(text)), QString::fromLatin1(digest));
    EXPECT_NE(PasswordDigest::LegacyMD5(QStringLiteral("Abc")), PasswordDigest::LegacyMD5(QStringLiteral("abc")));
    EXPECT_NE(PasswordDigest::LegacyMD5(QStringLiteral("abc ")), PasswordDigest::LegacyMD5(QStringLiteral("abc")));

    // The same three bytes in two pieces must give the digest of "abc" in one piece, which shows
    // that the context carries a partial block between updates.
    TMD5Context c;
    MD5Init(c);
    MD5Update(c, "a", 1);
    MD5Update(c, "bc", 2);
    EXPECT_EQ(MD5DigestToHex(MD5Final(c)), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
}

TEST(PasswordDigest, SaltedVerifierAcceptsExactlyTheTypedText)
{
    const QString verifier = PasswordDigest::Make(QStringLiteral("家Abc 1"));
    ASSERT_TRUE(verifier.startsWith(QStringLiteral("pbkdf2-sha256$")));
    EXPECT_NE(verifier, PasswordDigest::Make(QStringLiteral("家Abc 1"))); // a new salt each time
    EXPECT_TRUE(PasswordDigest::Matches(QStringLiteral("家Abc 1"), verifier));
    for (const char16_t *wrong : {u"家abc 1", u"家Abc1", u"家Abc 1 ", u"", u"家Abc 2"})
        EXPECT_FALSE(PasswordDigest::Matches(QString::fromUtf16(wrong), verifier)) << QString::fromUtf16(wrong).toStdString();
    // The salt "zz" is not hex and the hash is empty: a damaged verifier has to be refused, not
    // matched against nothing.
    EXPECT_FALSE(PasswordDigest::Matches(QStringLiteral("x"), QStringLiteral("pbkdf2-sha256$1$zz$")));
    // No password gives an empty verifier, the pair that Matches accepts for a book without a
    // password.
    EXPECT_EQ(PasswordDigest::Make(QString()), QString());
}

TEST(PasswordDigest, LegacyVerifierStillOpensItsBook)
{
    const QString old = PasswordDigest::LegacyMD5(QStringLiteral("密码"));
    EXPECT_TRUE(PasswordDigest::IsLegacy(old));
    EXPECT_TRUE(PasswordDigest::Matches(QStringLiteral("密码"), old));
    // The traditional form of the second character has other GBK bytes, so its digest differs.
    EXPECT_FALSE(PasswordDigest::Matches(QStringLiteral("密碼"), old));
    EXPECT_FALSE(PasswordDigest::IsLegacy(PasswordDigest::Make(QStringLiteral("x"))));
    EXPECT_TRUE(PasswordDigest::Matches(QString(), QString())); // no password
}

TEST(PasswordDigest, OnlyTheProgramsOwnCountAndCharactersWithAGbkFormCount)
{
    // A verifier of "abc" with a count of the file's choosing, made here with the library itself.
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    // Thirty-two bytes is the full output of SHA-256.
    QByteArray hash(32, '\0');
    ASSERT_EQ(PKCS5_PBKDF2_HMAC("abc", 3, reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), 1000,
                                EVP_sha256(), int(hash.size()), reinterpret_cast<unsigned char *>(hash.data())),
              1);
    const QString tail = QStringLiteral("$%1$%2").arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(hash.toHex()));
    // The hash is right for "abc" with 1000 rounds, so the count is the one thing left to refuse
    // it for.
    EXPECT_FALSE(PasswordDigest::Matches(QStringLiteral("abc"), QStringLiteral("pbkdf2-sha256$1000") + tail));
    QElapsedTimer clock;
    clock.start();
    // Working through two billion rounds would take far longer than the half second allowed below,
    // so the count has to be rejected before any hashing starts.
    EXPECT_FALSE(PasswordDigest::Matches(QStringLiteral("abc"), QStringLiteral("pbkdf2-sha256$2000000000") + tail));
    EXPECT_LT(clock.elapsed(), 500);

    // "ab😀" would be taken as "ab?": it is no password and opens no book.
    const QString emoji = QStringLiteral("ab") + QString::fromUcs4(U"\U0001F600");
    EXPECT_FALSE(PasswordDigest::CanBePassword(emoji));
    EXPECT_TRUE(PasswordDigest::CanBePassword(QStringLiteral("家Abc ?")));
    // Both verifiers belong to "ab?". If the emoji were replaced by a question mark during
    // conversion, either of them would match.
    EXPECT_FALSE(PasswordDigest::Matches(emoji, PasswordDigest::LegacyMD5(QStringLiteral("ab?"))));
    EXPECT_FALSE(PasswordDigest::Matches(emoji, PasswordDigest::Make(QStringLiteral("ab?"))));
}
