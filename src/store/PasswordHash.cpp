/*
 * Hashes and verifies login passwords with libsodium, and makes and compares the check values of
 * remembered logins. A check value is "s1$" and the base64 text of a keyed hash over name and
 * stored password hash. Matching computes it again from the same inputs. The functions offered to
 * callers run initSodium first, as libsodium requires.
 */
#include "store/PasswordHash.h"

#include <QByteArray>
#include <QStringList>
#include <sodium.h>
#include <stdexcept>

namespace {

void initSodium()
{
    // The static runs sodium_init once, even with several threads; a result of 1 means it was
    // already initialised.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("无法初始化密码库。");
}

constexpr const char* SecretPrefix = "s1";

QByteArray checkValue(const QByteArray& key, const QString& name, const QString& storedHash)
{
    QByteArray message = name.toUtf8();
    // The zero byte separates the two parts; without it "ab" with "c" and "a" with "bc" would give
    // the same message.
    message.append('\0');
    message.append(storedHash.toUtf8());
    QByteArray out(crypto_generichash_BYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), out.size(),
        reinterpret_cast<const unsigned char*>(message.constData()), message.size(),
        reinterpret_cast<const unsigned char*>(key.constData()), key.size());
    return out;
}

} // namespace

QString HashPassword(const QString& password)
{
    initSodium();
    const QByteArray text = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The text contains salt and cost limits, so verifying needs nothing else and hashing one
    // password twice gives different texts.
    if (crypto_pwhash_str(
            out, text.constData(), text.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("无法计算密码的校验值：内存不足。");
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString& storedHash, const QString& password)
{
    initSodium();
    const QByteArray hash = storedHash.toLatin1();
    if (!storedHash.startsWith(QStringLiteral("$argon2")) || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray text = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), text.constData(), text.size()) == 0;
}

QByteArray NewStationKey()
{
    initSodium();
    QByteArray key(StationKeyBytes, '\0');
    randombytes_buf(key.data(), key.size());
    return key;
}

QString MakeRememberedCheck(const QByteArray& stationKey, const QString& name, const QString& storedHash)
{
    initSodium();
    if (stationKey.size() != StationKeyBytes)
        throw std::runtime_error("站点密钥无效。");
    return QString::fromLatin1(SecretPrefix) + QLatin1Char('$')
        + QString::fromLatin1(checkValue(stationKey, name, storedHash).toBase64());
}

bool RememberedCheckMatches(
    const QString& check, const QByteArray& stationKey, const QString& name, const QString& storedHash)
{
    initSodium();
    const QStringList parts = check.split(QLatin1Char('$'));
    if (parts.size() != 2 || parts[0] != QLatin1String(SecretPrefix) || stationKey.size() != StationKeyBytes)
        return false;
    const QByteArray stored = QByteArray::fromBase64(parts[1].toLatin1());
    // Decoding tolerates bad input, so the length is checked before the comparison reads that many
    // bytes from both buffers.
    if (stored.size() != crypto_generichash_BYTES)
        return false;
    const QByteArray expected = checkValue(stationKey, name, storedHash);
    return sodium_memcmp(expected.constData(), stored.constData(), stored.size()) == 0;
}
