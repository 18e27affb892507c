/*
 * Hashes and checks passwords with libsodium. make() and verify() both pass the typed text through
 * normalise(), so a change there would invalidate stored hashes. verify() tells the stored forms
 * apart by content, and needsRehash() tells a caller when to store a new result of make().
 */
#include "common/PasswordHash.h"

#include "common/TSecurity.h"

#include <sodium.h>

#include <stdexcept>

namespace PasswordHash {
namespace {
void ensureInit() {
    // Runs once; sodium_init returns 1 if the library was already initialised, hence >= 0.
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw std::runtime_error("libsodium could not be initialised");
}
// Interactive limits: a sign-in takes a fraction of a second.
constexpr unsigned long long kOps = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMem = crypto_pwhash_MEMLIMIT_INTERACTIVE;

bool isHash(const QString& s) {
    return s.startsWith(QStringLiteral("$argon2"));
}
}  // namespace

QString normalise(const QString& typed) {
    return typed.trimmed().toUpper();
}

QString make(const QString& typed) {
    ensureInit();
    const QByteArray pw = normalise(typed).toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()), kOps, kMem) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool verify(const QString& stored, const QString& typed) {
    const QString s = stored.trimmed();
    const QString pw = normalise(typed);
    // Must come before the other forms: an empty value matches only blank input.
    if (s.isEmpty())
        return pw.isEmpty();
    if (isHash(s)) {
        ensureInit();
        const QByteArray h = s.toLatin1();
        const QByteArray p = pw.toUtf8();
        return crypto_pwhash_str_verify(h.constData(), p.constData(), static_cast<unsigned long long>(p.size())) == 0;
    }
    // This cipher has no salt, so enciphering the typed text again gives the same letters.
    return TSecurity().Encrypt(pw).trimmed() == s;
}

bool needsRehash(const QString& stored) {
    const QString s = stored.trimmed();
    if (s.isEmpty())
        return false;
    if (!isHash(s))
        return true;
    ensureInit();
    const QByteArray h = s.toLatin1();
    // Raising kOps or kMem makes hashes with the old limits return true here; so does a malformed
    // hash.
    return crypto_pwhash_str_needs_rehash(h.constData(), kOps, kMem) != 0;
}

}  // namespace PasswordHash
