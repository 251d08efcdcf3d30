/*
 * Makes and checks salted password hashes kept as one line of text. Make draws a salt, derives the
 * hash and writes both with the iteration count; Verify parses that text and derives again with
 * the stored salt and count, so older hashes still verify when the default count changes.
 */
#include "platform/outlook/store/PasswordHash.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// A stored hash asking for more work than this is refused rather than run for minutes.
constexpr int kMaxIterations = 10000000;
const QString kScheme = QStringLiteral("pbkdf2-sha256");

// Gives kHashBytes bytes, or an empty array when OpenSSL fails; callers must test for that.
QByteArray Derive(const QString& password, const QByteArray& salt, int iterations)
{
    const QByteArray secret = password.toUtf8();
    QByteArray out(kHashBytes, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(
        secret.constData(), secret.size(), reinterpret_cast<const unsigned char*>(salt.constData()),
        salt.size(), iterations, EVP_sha256(), kHashBytes, reinterpret_cast<unsigned char*>(out.data()));
    return ok == 1 ? out : QByteArray();
}

struct Parsed
{
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

// On false, parsed may be partly filled and must not be used.
bool Parse(const QString& stored, Parsed* parsed)
{
    const QStringList parts = stored.trimmed().split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool ok = false;
    parsed->iterations = parts[1].toInt(&ok);
    // Accepts 1 to 10000000; toInt has already refused text that is no number or overflows.
    if (!ok || parsed->iterations < 1 || parsed->iterations > kMaxIterations)
        return false;
    parsed->salt = QByteArray::fromBase64(parts[2].toLatin1());
    parsed->hash = QByteArray::fromBase64(parts[3].toLatin1());
    // Verify compares kHashBytes bytes, so a hash of another length must not pass.
    return !parsed->salt.isEmpty() && parsed->hash.size() == kHashBytes;
}
} // namespace

QString PasswordHash::Make(const QString& password, int iterations)
{
    QByteArray salt(kSaltBytes, '\0');
    // On failure no hash is made, since the salt would not be random.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
        return QString();
    const QByteArray hash = Derive(password, salt, iterations);
    if (hash.isEmpty())
        return QString();
    return kScheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

bool PasswordHash::Verify(const QString& password, const QString& stored)
{
    Parsed parsed;
    if (!Parse(stored, &parsed))
        return false;
    const QByteArray hash = Derive(password, parsed.salt, parsed.iterations);
    // The size test catches a failed derivation before the bytes are read. CRYPTO_memcmp takes the
    // same time wherever the bytes differ.
    return hash.size() == kHashBytes &&
           CRYPTO_memcmp(hash.constData(), parsed.hash.constData(), kHashBytes) == 0;
}

bool PasswordHash::IsWellFormed(const QString& stored)
{
    Parsed parsed;
    return Parse(stored, &parsed);
}
