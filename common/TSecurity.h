#pragma once
#include <QByteArray>
#include <QString>

// The settings cipher: turns a byte string into capital letters (two per byte) and back.
// Used for the passwords kept in Config.ini. Stateless; the three constants are shared by
// every program of the system, so the client and the backup program read each other's file.
class TSecurity {
public:
    static constexpr quint16 StartKey = 0x4A73;
    static constexpr quint16 Multiplier = 0x6B2D;
    static constexpr quint16 Addend = 0x2F19;

    // Bytes -> letters 'A'..'Z', exactly twice as long.
    static QByteArray encryptBytes(const QByteArray& plain);
    // Letters -> bytes. Pairs are read from the start, an odd last letter is ignored, and
    // no check is made on the letters: wrong input gives wrong bytes, never an error.
    static QByteArray decryptBytes(const QByteArray& letters);

    // Text forms: the text is enciphered as its GBK bytes.
    QString Encrypt(const QString& text) const;
    QString Decrypt(const QString& letters) const;
};
