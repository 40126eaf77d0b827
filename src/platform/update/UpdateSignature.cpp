/*
 * Verifies Ed25519 signatures with OpenSSL. The constructor keeps the decoded public key only when
 * it has exactly the raw key length. For each call, verify decodes the signature, builds a key
 * object and a context, and runs one-shot verification. Every failure along the way, from an
 * absent key to a malformed signature or an OpenSSL error, gives false.
 */
#include "UpdateSignature.h"

#include <openssl/evp.h>

#include <memory>

namespace {

struct PkeyFree { void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); } };
struct MdCtxFree { void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); } };

// Raw Ed25519 signatures are 64 bytes; any other decoded length is refused before OpenSSL is
// asked.
constexpr qsizetype signatureSize = 64;

// Strict base64: a text with stray characters is no signature.
QByteArray decodeBase64(const QString &text)
{
    // Surrounding whitespace is trimmed, but a stray character inside aborts the decode, and the
    // empty result matches neither the key nor the signature size.
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

} // namespace

UpdateSignature::UpdateSignature(const QString &publicKeyBase64)
{
    const QByteArray key = decodeBase64(publicKeyBase64);
    // A wrong length leaves m_publicKey empty, so hasKey() stays false and verify refuses every
    // signature.
    if (key.size() == keySize)
        m_publicKey = key;
}

bool UpdateSignature::verify(QByteArrayView data, const QString &signatureBase64) const
{
    if (!hasKey())
        return false;
    const QByteArray signature = decodeBase64(signatureBase64);
    if (signature.size() != signatureSize)
        return false;
    // The key and context are created per call and freed by the deleters, so verify shares no
    // OpenSSL objects between threads.
    std::unique_ptr<EVP_PKEY, PkeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(m_publicKey.constData()),
        size_t(m_publicKey.size())));
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> context(EVP_MD_CTX_new());
    if (!key || !context)
        return false;
    // Ed25519 signs the message itself: no digest, one shot.
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    const char *message = data.isEmpty() ? "" : data.constData(); // never a null message
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char *>(message),
                            size_t(data.size())) == 1;
}
