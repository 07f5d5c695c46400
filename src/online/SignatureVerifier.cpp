/*
 * Checks a detached Ed25519 signature through OpenSSL, reads the shipped public key and builds the
 * text that is signed for a plug-in. PluginStatement gives the bytes that VerifySignature can take
 * as data, with ShippedPluginKey as the key. The OpenSSL objects are held by unique_ptr, so each
 * early return frees them.
 */
#include "online/SignatureVerifier.h"

#include <QCryptographicHash>
#include <QFile>
#include <memory>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "store/platform/Folders.h"

namespace {

constexpr int Ed25519SignatureSize = 64;

struct KeyFree {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct BioFree {
    void operator()(BIO *bio) const { BIO_free(bio); }
};
struct DigestFree {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

// Gives null for text that holds no PEM public key and for a key of another type. The BIO reads
// pem in place, so pem must outlive it.
std::unique_ptr<EVP_PKEY, KeyFree> readPublicKey(const QByteArray &pem)
{
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    if (!bio)
        return nullptr;
    std::unique_ptr<EVP_PKEY, KeyFree> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        return nullptr;
    return key;
}

} // namespace

QString ShippedPluginKeyFile()
{
    return PathJoin(ResourceRoot(), QStringLiteral("Program/PluginKey.pem"));
}

QByteArray ShippedPluginKey()
{
    QFile file(ShippedPluginKeyFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Signer and checker must build this byte for byte alike. Version 2.0 is written as "2" and 2.5 as
// "2.5", because the 'g' format drops trailing zeros.
QByteArray PluginStatement(const QString &fileName, int id, double ver, const QByteArray &code)
{
    return "tallybook-plugin\nfile=" + fileName.toUtf8() + "\nid=" + QByteArray::number(id) + "\nver="
           + QByteArray::number(ver, 'g', 15) + "\nsha256=" + QCryptographicHash::hash(code, QCryptographicHash::Sha256).toHex()
           + "\n";
}

bool VerifySignature(const QByteArray &publicKeyPem, const QByteArray &data, const QByteArray &signature)
{
    if (publicKeyPem.isEmpty() || signature.size() != Ed25519SignatureSize)
        return false;
    const auto key = readPublicKey(publicKeyPem);
    std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
    // No digest is named, because Ed25519 does its own hashing and OpenSSL expects null here.
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // OpenSSL returns 0 or a negative number on failure, so only exactly 1 may count as a match.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char *>(data.constData()),
                            size_t(data.size()))
           == 1;
}
