/*
 * Enciphers bytes with a running 16-bit key and writes each as two letters. Each step derives the
 * next key from the enciphered byte, so both directions must go through the data from the start
 * with the same constants.
 */
#include "common/TSecurity.h"

#include "common/Gbk.h"

QByteArray TSecurity::encryptBytes(const QByteArray& plain) {
    QByteArray out;
    out.reserve(plain.size() * 2);
    quint16 k = StartKey;
    for (char ch : plain) {
        const quint8 p = static_cast<quint8>(ch);
        // The first key's high byte is 0x4A, so "A" (0x41) gives 0x0B, or 11, written as "AL" (11
        // / 26 = 0, 11 % 26 = 11).
        const quint8 c = p ^ static_cast<quint8>(k >> 8);
        k = static_cast<quint16>((static_cast<quint32>(c) + k) * Multiplier + Addend);
        out.append(static_cast<char>('A' + c / 26));
        out.append(static_cast<char>('A' + c % 26));
    }
    return out;
}

QByteArray TSecurity::decryptBytes(const QByteArray& letters) {
    QByteArray out;
    out.reserve(letters.size() / 2);
    quint16 k = StartKey;
    for (qsizetype i = 0; i + 1 < letters.size(); i += 2) {
        const int a = static_cast<quint8>(letters[i]) - 'A';
        const int b = static_cast<quint8>(letters[i + 1]) - 'A';
        // The second % 256 brings negative values from characters below 'A' into range: "0A" gives
        // -442, then -186, then 70.
        const quint8 c = static_cast<quint8>(((a * 26 + b) % 256 + 256) % 256);
        out.append(static_cast<char>(c ^ static_cast<quint8>(k >> 8)));
        k = static_cast<quint16>((static_cast<quint32>(c) + k) * Multiplier + Addend);
    }
    return out;
}

QString TSecurity::Encrypt(const QString& text) const {
    return QString::fromLatin1(encryptBytes(gbk::encode(text)));
}

QString TSecurity::Decrypt(const QString& letters) const {
    // Letters outside Latin-1 cannot come from Encrypt; they still decode (to wrong bytes).
    QByteArray raw;
    raw.reserve(letters.size());
    for (QChar ch : letters)
        raw.append(static_cast<char>(ch.unicode() & 0xFF));
    return gbk::decode(decryptBytes(raw));
}
