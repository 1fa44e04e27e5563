#pragma once

#include <QByteArray>
#include <QString>
#include <QVersionNumber>
#include <optional>

// The information file of an online upgrade: what the maker publishes
// beside a new package, signed with the maker's Ed25519 key (libsodium).
// The program carries the public key; the secret key never leaves the
// maker (kelvo-admin upgrade-keygen / upgrade-sign).
//
// The file is text, UTF-8, one "key=value" a line:
//
//   version=15.0.5254.0
//   package=https://example.com/down/kelvo_15.0.5254.0_amd64.deb
//   size=12345678
//   sha256=<64 hex digits of the package>
//   notes=20140520升级内容：        (any number of lines, in order)
//   signature=<base64 of the signature of every byte above this line>
//
// Nothing of the file is read before its signature checks out.

struct UpgradeInfo {
    QVersionNumber version;
    QString packageUrl;
    qint64 size = 0;
    QByteArray sha256; // 32 bytes
    QString notes; // lines joined with line breaks
};

// A new key pair: public and secret key, base64. Throws std::runtime_error
// when the library cannot start.
struct UpgradeKeyPair {
    QByteArray publicKey;
    QByteArray secretKey;
};
UpgradeKeyPair NewUpgradeKeyPair();

// The signed file of the body (the lines above "signature="). Throws
// std::runtime_error for a secret key that is no Ed25519 key.
QByteArray SignUpgradeInfo(const QByteArray& body, const QByteArray& secretKeyBase64);

// Checks the signature with the public key (base64) and reads the file.
// nullopt with the reason (for the user) when the signature does not
// check out or a line is missing or malformed.
std::optional<UpgradeInfo> ReadUpgradeInfo(const QByteArray& file, const QByteArray& publicKeyBase64, QString* reason);

// The public key this build carries (base64; empty when the build has none,
// and then the program offers no online upgrade). Tests install their own.
QByteArray UpgradePublicKey();
void setUpgradePublicKey(const QByteArray& publicKeyBase64); // empty: the built-in one
