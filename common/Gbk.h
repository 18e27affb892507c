#pragma once
#include <QByteArray>
#include <QString>

// The system's texts live in GBK wherever bytes count: Config.ini on disk, the
// settings cipher's input, and the width limits of text columns.
namespace gbk {
// Text to GBK bytes; a character GBK cannot hold becomes '?'.
QByteArray encode(const QString& text);
// GBK bytes to text; an invalid sequence becomes U+FFFD.
QString decode(const QByteArray& bytes);
// Number of GBK bytes of the text (a Chinese character counts 2).
int byteLength(const QString& text);
// The longest prefix of the text that fits in maxBytes GBK bytes.
QString truncated(const QString& text, int maxBytes);
}
