/*
 * Computes MD5 digests over QCryptographicHash, either stepwise through a context that MD5Init
 * starts, MD5Update feeds and MD5Final empties, or in one call that runs those three steps over a
 * buffer.
 */
#include "store/MD5.h"

#include "store/GbkText.h"

#include <cstring>

void MD5Init(TMD5Context &context)
{
    context.hash = std::make_unique<QCryptographicHash>(QCryptographicHash::Md5);
}

void MD5Update(TMD5Context &context, const void *buffer, size_t length)
{
    // An unstarted context, or one MD5Final has already emptied, starts afresh here.
    if (!context.hash)
        MD5Init(context);
    context.hash->addData(QByteArrayView(static_cast<const char *>(buffer), qsizetype(length)));
}

TMD5Digest MD5Final(TMD5Context &context)
{
    // With no data added, the result is the digest of zero bytes.
    if (!context.hash)
        MD5Init(context);
    const QByteArray r = context.hash->result();
    TMD5Digest digest{};
    std::memcpy(digest.data(), r.constData(), digest.size());
    context.hash.reset();
    return digest;
}

TMD5Digest MD5Buffer(const void *buffer, size_t length)
{
    TMD5Context c;
    MD5Init(c);
    MD5Update(c, buffer, length);
    return MD5Final(c);
}

TMD5Digest MD5String(const QString &text)
{
    const QByteArray bytes = gbk::encode(text);
    return MD5Buffer(bytes.constData(), size_t(bytes.size()));
}

QString MD5DigestToHex(const TMD5Digest &digest)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest.data()), int(digest.size())).toHex().toUpper());
}
