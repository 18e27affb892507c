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
// Number of GBK bytes of the text (a Chinese character counts 2). A character GBK cannot hold
// (an emoji, a rare character of CJK Extension B) counts as its GB18030 form, 4 bytes: the
// database keeps it unchanged, and width limits treat it like any other character, never as
// the one byte of its '?'.
int byteLength(const QString& text);
// The longest prefix of the text that fits in maxBytes GBK bytes (counted as byteLength does);
// a character is never split.
QString truncated(const QString& text, int maxBytes);
}
