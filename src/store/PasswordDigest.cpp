/*
 * Makes and checks the text that stands for a book's password. Make encodes the password to GBK,
 * derives a PBKDF2 hash with a fresh random salt and joins scheme, count, salt and hash with "$".
 * Matches goes the other way: it takes the salt out of the stored text, derives the typed password
 * with it and compares the hashes. A stored text shaped like an MD5 digest takes the older path
 * instead.
 */
#include "store/PasswordDigest.h"

#include "store/GbkText.h"
#include "store/MD5.h"

#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

const QString Scheme = QStringLiteral("pbkdf2-sha256");

// Derives 32 bytes; a failure in OpenSSL gives an empty array, which Make turns into "" and
// sameBytes refuses.
QByteArray pbkdf2(const QByteArray &password, const QByteArray &salt, int iterations)
{
    QByteArray out(32, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), int(out.size()),
                          reinterpret_cast<unsigned char *>(out.data())) != 1)
        return {};
    return out;
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    // Two empty arrays do not count as equal, so a failed derivation cannot match a verifier whose
    // hash part decodes to nothing.
    return a.size() == b.size() && !a.isEmpty() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace

namespace PasswordDigest {

QString Make(const QString &password)
{
    if (password.isEmpty())
        return {};
    QByteArray salt(16, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), int(salt.size())) != 1)
        return {};
    const QByteArray hash = pbkdf2(gbk::encode(password), salt, Iterations);
    if (hash.isEmpty())
        return {};
    return QStringLiteral("%1$%2$%3$%4").arg(Scheme).arg(Iterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(hash.toHex()));
}

QString LegacyMD5(const QString &password)
{
    return password.isEmpty() ? QString() : MD5DigestToHex(MD5String(password));
}

bool IsLegacy(const QString &verifier)
{
    // The shape alone decides: a salted verifier from Make has 13 + 6 + 32 + 64 characters and
    // three "$", 118 in all, so it never passes here.
    if (verifier.size() != 32)
        return false;
    for (QChar c : verifier)
        if (!c.isDigit() && !(c >= QLatin1Char('A') && c <= QLatin1Char('F')) && !(c >= QLatin1Char('a') && c <= QLatin1Char('f')))
            return false;
    return true;
}

bool CanBePassword(const QString &password)
{
    return gbk::canEncode(password);
}

bool Matches(const QString &typed, const QString &verifier)
{
    if (verifier.isEmpty())
        return typed.isEmpty();
    // A character without a GBK form would count as "?": such a text is no password of any book.
    if (!CanBePassword(typed))
        return false;
    if (IsLegacy(verifier))
        return LegacyMD5(typed) == verifier; // the digits as stored: exact, case-sensitive
    const QStringList parts = verifier.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != Scheme)
        return false;
    // Only the program's own count: a count read from the file could keep the window busy for minutes.
    if (parts[1] != QString::number(Iterations))
        return false;
    const int iterations = Iterations;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray hash = QByteArray::fromHex(parts[3].toLatin1());
    return sameBytes(pbkdf2(gbk::encode(typed), salt, iterations), hash);
}

} // namespace PasswordDigest
