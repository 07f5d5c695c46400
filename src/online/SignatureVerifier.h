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

// What the maker signs for a plug-in: its entry of the plug-in list bound to the file's bytes, as
// the lines (each ending in LF)
//   tallybook-plugin
//   file=<the list's section name>
//   id=<institution id>
//   ver=<version, shortest decimal form: "2", "2.5">
//   sha256=<SHA-256 of the file, lower-case hex>
// so that a file signed for one plug-in or version is no signature of another.
QByteArray PluginStatement(const QString &fileName, int id, double ver, const QByteArray &code);

// Whether Signature (64 bytes) is the Ed25519 signature of Data under the PEM public key; false for a
// key that does not read as an Ed25519 public key, and for any other failure.
bool VerifySignature(const QByteArray &publicKeyPem, const QByteArray &data, const QByteArray &signature);
