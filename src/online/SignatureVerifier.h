#pragma once
// The authenticity check of downloaded code: a detached Ed25519 signature over a file's bytes,
// checked with a pinned public key through OpenSSL. The key the program trusts ships in the resource
// root; the check itself takes the key as a parameter.

#include <QByteArray>
#include <QString>

// The public key that signs the maker's plug-ins (PEM), as shipped in the resource root; empty when
// the file is missing.
QByteArray ShippedPluginKey();
// Where that key lives.
QString ShippedPluginKeyFile();

// Whether Signature (64 bytes) is the Ed25519 signature of Data under the PEM public key; false for a
// key that does not read as an Ed25519 public key, and for any other failure.
bool VerifySignature(const QByteArray &publicKeyPem, const QByteArray &data, const QByteArray &signature);
