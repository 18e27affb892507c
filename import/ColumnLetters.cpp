/*
 * Converts between column letters and column numbers from 1 to 16384, giving 0 or an empty text
 * for input outside that range.
 */
#include "import/Workbook.h"

namespace sheets {

int columnNumber(const QString& letters) {
    const QString t = letters.trimmed().toUpper();
    if (t.isEmpty() || t.size() > 3)  // XFD (16384) is the widest column of a workbook
        return 0;
    int n = 0;
    for (const QChar ch : t) {
        if (ch < u'A' || ch > u'Z')
            return 0;
        n = n * 26 + (ch.unicode() - u'A' + 1);
    }
    return n <= 16384 ? n : 0;
}

QString columnLetters(int column) {
    QString out;
    if (column < 1 || column > 16384)
        return out;
    // The letters have no zero digit, hence the minus one: 28 gives B, then 27 / 26 = 1 gives A,
    // so AB.
    while (column > 0) {
        const int r = (column - 1) % 26;
        out.prepend(QChar(u'A' + r));
        column = (column - 1) / 26;
    }
    return out;
}

}  // namespace sheets
