#pragma once
// The book password's verifier. A book keeps a salted, slow digest of its password, written as
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>"; an empty verifier means no password. Books
// written before keep a 32-digit MD5 digest of the password's GBK bytes, which is still accepted
// and is replaced by the salted form on the next correct entry.

#include <QString>

namespace PasswordDigest {

inline constexpr int Iterations = 120000;

// Whether a text can be a book password: every character has a GBK form (the digest is taken of the
// GBK bytes, where any other character would become "?").
bool CanBePassword(const QString &password);
// A new salted verifier of a password; "" for the empty password.
QString Make(const QString &password);
// The MD5 form of older books: 32 upper-case hexadecimal digits; "" for the empty password.
QString LegacyMD5(const QString &password);
bool IsLegacy(const QString &verifier);
// True when the typed text is the password the verifier was made from (case and blanks count). A
// verifier with an iteration count other than Iterations never matches.
bool Matches(const QString &typed, const QString &verifier);

} // namespace PasswordDigest
