/*
 * Signs and reads the text file that describes an upgrade package. SignUpgradeInfo appends a
 * signature line to the body, and ReadUpgradeInfo splits the file at that line, verifies the bytes
 * before it and only then parses them. Both must agree to the byte on where the body ends. The
 * public key is passed in by the caller; UpgradePublicKey supplies the built-in one unless another
 * was set.
 */
#include "core/UpgradeInfo.h"

#include <QList>
#include <QUrl>
#include <sodium.h>
#include <stdexcept>

namespace {

void startSodium()
{
    // sodium_init returns 1 when the library is already running, so only a negative result is a
    // failure. The static keeps the first outcome for later calls.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium cannot start");
}

const QByteArray SignatureKey = QByteArrayLiteral("signature=");

QByteArray testKey;

} // namespace

UpgradeKeyPair NewUpgradeKeyPair()
{
    startSodium();
    QByteArray pk(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray sk(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(pk.data()), reinterpret_cast<unsigned char*>(sk.data()));
    UpgradeKeyPair pair{pk.toBase64(), sk.toBase64()};
    sodium_memzero(sk.data(), size_t(sk.size()));
    return pair;
}

QByteArray SignUpgradeInfo(const QByteArray& body, const QByteArray& secretKeyBase64)
{
    startSodium();
    QByteArray sk = QByteArray::fromBase64(secretKeyBase64.trimmed());
    // Default base64 decoding skips invalid characters, so the length is what reveals a wrong key.
    if (sk.size() != crypto_sign_SECRETKEYBYTES)
        throw std::runtime_error("the secret key is no Ed25519 secret key");
    QByteArray text = body;
    // The line break is added before signing because the reader counts it as part of the body.
    if (!text.isEmpty() && !text.endsWith('\n'))
        text += '\n';
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
        reinterpret_cast<const unsigned char*>(text.constData()), quint64(text.size()),
        reinterpret_cast<const unsigned char*>(sk.constData()));
    sodium_memzero(sk.data(), size_t(sk.size()));
    return text + SignatureKey + signature.toBase64() + '\n';
}

std::optional<UpgradeInfo> ReadUpgradeInfo(const QByteArray& file, const QByteArray& publicKeyBase64, QString* reason)
{
    const auto refuse = [reason](const QString& why) -> std::optional<UpgradeInfo> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    const QByteArray pk = QByteArray::fromBase64(publicKeyBase64.trimmed());
    if (pk.size() != crypto_sign_PUBLICKEYBYTES)
        return refuse(QStringLiteral("程序中没有升级签名的公钥。"));
    startSodium();
    // The last signature line is taken, so an earlier one would belong to the signed body.
    qsizetype at = file.startsWith(SignatureKey) ? 0 : file.lastIndexOf('\n' + SignatureKey);
    if (at < 0)
        return refuse(QStringLiteral("升级信息文件没有签名。"));
    // For "a=1" and a line break before the signature, the break is found at 3 and the body
    // becomes the first 4 bytes.
    if (at > 0)
        ++at; // the body keeps its last line break
    const QByteArray body = file.left(at);
    const QByteArray signature
        = QByteArray::fromBase64(file.mid(at + SignatureKey.size()).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    // The length is tested first because the verification reads crypto_sign_BYTES bytes whatever
    // the array holds. A decoding error gives an empty array and is refused here too.
    if (signature.size() != crypto_sign_BYTES
        || crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
               reinterpret_cast<const unsigned char*>(body.constData()), quint64(body.size()),
               reinterpret_cast<const unsigned char*>(pk.constData()))
            != 0)
        return refuse(QStringLiteral("升级信息文件的签名不正确，可能已被篡改。"));

    UpgradeInfo info;
    QStringList notes;
    bool haveSize = false;
    for (const QByteArray& raw : body.split('\n')) {
        const QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            return refuse(QStringLiteral("升级信息文件的格式不正确。"));
        const QByteArray key = line.left(eq);
        const QString value = QString::fromUtf8(line.mid(eq + 1));
        // Unknown keys are passed over. A repeated key replaces the earlier value, except notes,
        // which collects its lines.
        if (key == "version")
            info.version = QVersionNumber::fromString(value);
        else if (key == "package")
            info.packageUrl = value.trimmed();
        else if (key == "size")
            info.size = value.trimmed().toLongLong(&haveSize);
        else if (key == "sha256")
            info.sha256 = QByteArray::fromHex(value.trimmed().toLatin1());
        else if (key == "notes")
            notes << value;
    }
    info.notes = notes.join(QLatin1Char('\n'));
    const QUrl url(info.packageUrl);
    // The scheme is required because a bare file name also parses as a valid, relative URL.
    if (info.version.isNull() || !haveSize || info.size <= 0 || info.sha256.size() != 32 || !url.isValid()
        || url.scheme().isEmpty())
        return refuse(QStringLiteral("升级信息文件缺少版本、安装包地址、大小或校验值。"));
    return info;
}

QByteArray UpgradePublicKey()
{
    if (!testKey.isEmpty())
        return testKey;
    return QByteArrayLiteral(KELVO_UPGRADE_PUBLIC_KEY);
}

void setUpgradePublicKey(const QByteArray& publicKeyBase64) { testKey = publicKeyBase64; }
