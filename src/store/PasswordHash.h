#pragma once

#include <QString>

// Login passwords are never stored: aa_staff.loginpwd holds a salted
// Argon2id hash of the password (libsodium's crypto_pwhash_str text), or
// null for an operator who has no password yet.

// The stored text for a password. Throws std::runtime_error when the
// hashing fails (out of memory).
QString HashPassword(const QString& password);

// True when password is the one whose hash is stored. False for any text
// that is no hash of ours.
bool VerifyPassword(const QString& storedHash, const QString& password);

// The remembered login keeps a check value bound to the operator's name and
// stored password hash under a key of the station (never the password, and
// never the key beside it): without the station's key it cannot be made,
// and when the password changes (a new hash with a new salt) it stops
// working. storedHash is the operator's loginpwd ("" for null); stationKey
// holds StationKeyBytes bytes.
constexpr int StationKeyBytes = 32;
QByteArray NewStationKey();
QString MakeRememberedCheck(const QByteArray& stationKey, const QString& name, const QString& storedHash);
bool RememberedCheckMatches(
    const QString& check, const QByteArray& stationKey, const QString& name, const QString& storedHash);
