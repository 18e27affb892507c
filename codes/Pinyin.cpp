#include "codes/Pinyin.h"

#include <QChar>
#include <QList>
#include <QList>

namespace {

#include "pinyin_table.inc"

static_assert(sizeof(kPinyinTable) - 1 == kPinyinTableLast - kPinyinTableFirst + 1,
              "pinyin table does not cover its range");

// The upper-case initial of a Chinese character, or 0 when it has none.
char initialOf(char32_t cp) {
    // Compatibility ideographs (some are in GBK) read as the unified character they stand for.
    if (cp >= 0xF900 && cp <= 0xFAFF && QChar::decompositionTag(cp) == QChar::Canonical) {
        const QString unified = QChar::decomposition(cp);
        if (unified.size() == 1)
            cp = unified.at(0).unicode();
    }
    if (cp < kPinyinTableFirst || cp > kPinyinTableLast)
        return 0;
    const char c = kPinyinTable[cp - kPinyinTableFirst];
    return c == '-' ? 0 : c;
}

bool isAsciiAlnum(char32_t cp) {
    return (cp >= '0' && cp <= '9') || (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
}

}  // namespace

QString PinyinInitials(const QString& text) {
    QString result;
    const QString trimmed = text.trimmed();
    result.reserve(trimmed.size());
    for (const uint u : trimmed.toUcs4()) {
        const char32_t cp = u;
        if (isAsciiAlnum(cp) || cp == '(' || cp == ')' || cp == '[' || cp == ']') {
            result.append(QChar(static_cast<char16_t>(cp)).toUpper());
        } else if ((cp >= 0xFF10 && cp <= 0xFF19) || (cp >= 0xFF21 && cp <= 0xFF3A) ||
                   (cp >= 0xFF41 && cp <= 0xFF5A)) {
            // Full-width digits and letters: the ASCII form is 0xFEE0 below.
            result.append(QChar(static_cast<char16_t>(cp - 0xFEE0)).toUpper());
        } else if (const char c = initialOf(cp)) {
            result.append(QLatin1Char(c));
        }
    }
    return result;
}
