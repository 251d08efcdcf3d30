#pragma once
// Salted PBKDF2 (HMAC-SHA-256) password hashes for profiles.ini, in the form
// "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>". The password itself is never kept.

#include <QString>

class PasswordHash
{
public:
    static constexpr int DefaultIterations = 600000;

    // An empty string when no salt could be drawn.
    static QString Make(const QString& password, int iterations = DefaultIterations);
    // False for a wrong password and for a stored text that is not such a hash.
    static bool Verify(const QString& password, const QString& stored);
    static bool IsWellFormed(const QString& stored);
};
