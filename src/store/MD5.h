#pragma once
// The RFC 1321 message digest in the three steps of a context, and over a buffer or a text's GBK
// bytes. Older books keep their password digest in this form.

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <array>
#include <memory>

using TMD5Digest = std::array<unsigned char, 16>;

struct TMD5Context {
    std::unique_ptr<QCryptographicHash> hash;
};

void MD5Init(TMD5Context &context);
void MD5Update(TMD5Context &context, const void *buffer, size_t length);
TMD5Digest MD5Final(TMD5Context &context);

TMD5Digest MD5Buffer(const void *buffer, size_t length);
// The digest of a text's bytes in the Chinese code page, exactly as typed.
TMD5Digest MD5String(const QString &text);
// 32 upper-case hexadecimal digits, two per byte in digest order.
QString MD5DigestToHex(const TMD5Digest &digest);
