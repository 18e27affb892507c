/*
 * Converts between Qt text and GBK bytes with iconv, and measures text by its width in GBK. Pure
 * ASCII takes a short cut; other text goes through convert, which shares one descriptor per
 * direction and puts a replacement where a sequence will not convert. byteLength and truncated
 * both take their widths from widthOf, so a change there affects the counting and the cutting
 * alike.
 */
#include "common/Gbk.h"

#include <QList>

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace gbk {
namespace {

// One converter per direction; iconv descriptors are not thread-safe, so each use holds a lock.
struct Converter {
    iconv_t cd;
    std::mutex lock;
    Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    ~Converter() {
        // iconv_open reports failure with this value, which is no descriptor and must not be
        // closed.
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
    }
};

Converter& toGbk() {
    static Converter c("GBK", "UTF-8");
    return c;
}
Converter& fromGbk() {
    static Converter c("UTF-8", "GBK");
    return c;
}

// Converts as much as possible; on an unconvertible or invalid sequence, writes the
// replacement and skips `skip` bytes of input (for UTF-8 input: one whole character).
QByteArray convert(Converter& c, const QByteArray& in, const QByteArray& replacement, bool utf8Input) {
    std::lock_guard<std::mutex> guard(c.lock);
    QByteArray out;
    out.reserve(in.size() * 2 + 4);
    // Puts the shared descriptor back into its initial state, so nothing left from an earlier
    // conversion reaches this one.
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = static_cast<size_t>(in.size());
    char buf[4096];
    while (srcLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        size_t r = iconv(c.cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, static_cast<int>(dst - buf));
        if (r == static_cast<size_t>(-1)) {
            // Only the output buffer was full. iconv has already moved src and srcLeft past what
            // it converted, so the next round goes on from there.
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL: replace one character and go on.
            out.append(replacement);
            size_t skip = 1;
            if (utf8Input) {
                unsigned char b = static_cast<unsigned char>(*src);
                // The lead byte tells the length of the UTF-8 character. An emoji starts with F0,
                // so its 4 bytes are skipped together and yield one replacement, not four.
                skip = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            } else {
                unsigned char b = static_cast<unsigned char>(*src);
                // A lead byte takes the byte after it along, so a bad pair yields one replacement.
                // Other bytes, or a lead byte at the very end, are skipped alone.
                skip = (b >= 0x81 && b <= 0xFE && srcLeft >= 2) ? 2 : 1;
            }
            // srcLeft is unsigned: subtracting more than is left would wrap round and send the
            // loop past the end of the input.
            if (skip > srcLeft)
                skip = srcLeft;
            src += skip;
            srcLeft -= skip;
        }
    }
    return out;
}

bool isAscii(const QString& text) {
    for (QChar ch : text)
        if (ch.unicode() >= 0x80)
            return false;
    return true;
}

}  // namespace

QByteArray encode(const QString& text) {
    if (isAscii(text))
        return text.toLatin1();
    return convert(toGbk(), text.toUtf8(), QByteArray("?"), true);
}

QString decode(const QByteArray& bytes) {
    bool ascii = true;
    for (char b : bytes)
        if (static_cast<unsigned char>(b) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return QString::fromLatin1(bytes);
    return QString::fromUtf8(convert(fromGbk(), bytes, QByteArray("\xEF\xBF\xBD"), false));
}

namespace {
// GBK bytes of one character; 4 (its GB18030 length) when GBK cannot hold it.
int widthOf(char32_t cp) {
    if (cp < 0x80)
        return 1;
    if (cp > 0xFFFF)
        return 4;
    // The empty replacement makes a character that GBK cannot hold come out as no bytes, which
    // tells it apart from a real "?" of width 1.
    const QByteArray b = convert(toGbk(), QString(QChar(static_cast<char16_t>(cp))).toUtf8(), QByteArray(), true);
    return b.isEmpty() ? 4 : int(b.size());
}
}  // namespace

int byteLength(const QString& text) {
    if (isAscii(text))
        return int(text.size());
    int n = 0;
    for (const char32_t cp : text.toUcs4())
        n += widthOf(cp);
    return n;
}

QString truncated(const QString& text, int maxBytes) {
    int n = 0;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is measured and stepped over as one character, so the cut cannot fall
        // between its halves.
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const char32_t cp = pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
        n += widthOf(cp);
        // For "车队A" and a limit of 3, 车 brings n to 2 and 队 to 4, so the result is "车".
        if (n > maxBytes)
            return text.left(i);
        i += pair ? 2 : 1;
    }
    return text;
}

}  // namespace gbk
