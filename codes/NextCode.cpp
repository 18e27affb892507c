#include "codes/NextCode.h"

QString NextCode(const QString& code) {
    if (code.isEmpty())
        return {};
    QString next = code;
    bool carried = false;
    for (qsizetype i = next.size() - 1; i >= 0; --i) {
        const char16_t c = next.at(i).unicode();
        if (c == u'-')
            continue;
        if ((c >= u'0' && c < u'9') || (c >= u'a' && c < u'z') || (c >= u'A' && c < u'Z')) {
            next[i] = QChar(static_cast<char16_t>(c + 1));
            return next;
        }
        if (c == u'9' || c == u'z' || c == u'Z') {
            next[i] = QChar(c == u'9' ? u'0' : c == u'z' ? u'a' : u'A');
            carried = true;
            continue;
        }
        if (!carried)
            return {};
        // Any other character after a carry is passed over, like "-".
    }
    // Every place carried (or was passed over): widen the code by one place in front.
    switch (next.at(0).unicode()) {
    case u'0':
        return QLatin1Char('1') + next;
    case u'a':
        return QLatin1Char('a') + next;
    case u'A':
        return QLatin1Char('A') + next;
    default:
        return {};
    }
}
