// Checks that an update archive was signed by the holder of one Ed25519 key: the signature is
// over the archive's bytes exactly as downloaded. The program holds the public key; the
// release's signer holds the private one (scripts/sign-update).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class UpdateSignature {
public:
    // The 32 bytes of a raw Ed25519 public key, base64-encoded. Anything else (also an empty
    // text: a build without a key) makes a verifier that accepts nothing.
    explicit UpdateSignature(const QString &publicKeyBase64);

    bool hasKey() const { return m_publicKey.size() == keySize; }
    // True only for a base64 Ed25519 signature of exactly these bytes under the key. Ed25519
    // takes the whole message at once (OpenSSL has no piecewise form for it), so a large file
    // comes as a mapping, checked off the main thread. Any thread.
    bool verify(QByteArrayView data, const QString &signatureBase64) const;

private:
    static constexpr qsizetype keySize = 32;
    QByteArray m_publicKey;
};
