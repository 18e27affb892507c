#pragma once
#include <QString>

// Users' passwords in TUSER.PWD. Passwords are not case-sensitive: the text is trimmed and
// upper-cased before it is hashed or checked. A stored value is a salted argon2id hash; an
// empty stored value is the empty password; a value of capital letters only is accepted as the
// older enciphered form (settings cipher) so that such databases keep working.
namespace PasswordHash {
// The normalised form of a typed password (trimmed, upper case).
QString normalise(const QString& typed);
// A new salted hash of the typed password (the empty password too).
QString make(const QString& typed);
bool verify(const QString& stored, const QString& typed);
// True when the stored value is an older form that should be replaced by a hash.
bool needsRehash(const QString& stored);
}  // namespace PasswordHash
