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

// The remembered login keeps a random token with a check value bound to
// the operator's name and stored password hash, never the password. When
// the password changes (a new hash with a new salt) the token stops
// working. storedHash is the operator's loginpwd ("" for null).
QString MakeRememberedSecret(const QString& name, const QString& storedHash);
bool RememberedSecretMatches(const QString& secret, const QString& name, const QString& storedHash);
