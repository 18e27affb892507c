/*
 * Turns report values into printed text, applies number and date patterns, passes number patterns
 * on to spreadsheets and spells amounts in Chinese money capitals. formatValue picks the route by
 * the type of the value first and the letters of the pattern second, and falls back to toText
 * whenever the two don't fit together. Number patterns are split at ';' and each section is parsed
 * into a NumberSection, which both formatNumber and excelNumberFormat rely on. The functions keep
 * no state between calls, so they can be called in any order.
 */
#include "report/Format.h"

#include "db/Decimal.h"
#include "report/Expression.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>

namespace report {
namespace {

bool isDateLike(const QVariant& v) {
    const int t = v.metaType().id();
    return t == QMetaType::QDate || t == QMetaType::QDateTime || t == QMetaType::QTime;
}

// One section of a number pattern.
struct NumberSection {
    // Literal text around the digits, with its quotes already removed.
    QString prefix, suffix;
    bool hasDigits = false;
    // For "#,##0.0#" the parsed values are minInt 1, minDec 1, maxDec 2 and thousands true.
    int minInt = 0;
    int minDec = 0;
    int maxDec = 0;
    bool thousands = false;
};

// Splits at ';' outside quotes, so "0;'a;b'" gives two sections. Quotes stay in the text because
// parseSection needs them to tell literals from placeholders. The result has at least one entry,
// even for an empty pattern, which is why formatNumber may read sections[0] unchecked.
QStringList splitSections(const QString& pattern) {
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

NumberSection parseSection(const QString& s) {
    NumberSection n;
    // Literal text, with quotes removed; the number part is the run from the first to the last
    // digit placeholder ('0', '#', and '.' or ',' between them).
    int first = -1;
    QChar quote;
    // A '.' or ',' starts the number only when a digit placeholder follows directly, so the dot in
    // "No. 0" stays part of the prefix.
    for (int i = 0; i < s.size() && first < 0; ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'0' || c == u'#' ||
                   ((c == u'.' || c == u',') && i + 1 < s.size() && (s[i + 1] == u'0' || s[i + 1] == u'#'))) {
            first = i;
        }
    }
    auto literal = [](const QString& t) {
        QString r;
        QChar q;
        for (QChar c : t) {
            if (!q.isNull()) {
                if (c == q)
                    q = QChar();
                else
                    r += c;
            } else if (c == u'\'' || c == u'"') {
                q = c;
            } else {
                r += c;
            }
        }
        return r;
    };
    if (first < 0) {
        n.prefix = literal(s);
        return n;
    }
    // The number run ends at the first character after `first` that is not a placeholder.
    int end = first;
    while (end < s.size() && (s[end] == u'0' || s[end] == u'#' || s[end] == u'.' || s[end] == u','))
        ++end;
    n.hasDigits = true;
    n.prefix = literal(s.left(first));
    n.suffix = literal(s.mid(end));
    const QString num = s.mid(first, end - first);
    const int dot = num.indexOf(u'.');
    const QString whole = dot < 0 ? num : num.left(dot);
    const QString frac = dot < 0 ? QString() : num.mid(dot + 1);
    n.minInt = int(whole.count(u'0'));
    n.thousands = whole.contains(u',');
    // minDec is the position of the last '0', not the number of zeros: ".#0" forces two decimals,
    // ".0#" one.
    for (QChar c : frac) {
        if (c == u'0') {
            ++n.maxDec;
            n.minDec = n.maxDec;
        } else if (c == u'#') {
            ++n.maxDec;
        }
    }
    return n;
}

// Works on the unscaled integer, so no digit passes through a double. With "#,##0.00;(#,##0.00)"
// the value -1234.5 takes the second section, becomes 123450 at two decimals, splits into "1234"
// and "50", and prints as "(1,234.50)".
QString formatNumber(const db::Decimal& value, const QString& pattern) {
    const QStringList sections = splitSections(pattern);
    int which = 0;
    db::Decimal v = value;
    const bool negative = v.units() < 0;
    const NumberSection first = parseSection(sections[0]);
    // Which section: the zero section applies to a value that rounds to zero under the first.
    const bool zero = v.rescaled(first.hasDigits ? first.maxDec : 0).isZero();
    // An empty section counts as absent: the value then falls back to the first one.
    if (zero && sections.size() >= 3 && !sections[2].isEmpty())
        which = 2;
    else if (negative && !zero && sections.size() >= 2 && !sections[1].isEmpty())
        which = 1;
    const NumberSection sec = which == 0 ? first : parseSection(sections[which]);
    if (!sec.hasDigits)
        return sec.prefix;
    // The minus is added only under the first section; a section for negative values supplies its
    // own marking, such as brackets.
    const bool sign = negative && which == 0;
    db::Decimal a = negative ? -v : v;
    a = a.rescaled(sec.maxDec);
    QString digits = QString::number(a.units());
    // Pads to at least one digit more than the decimals, so the split below always finds a whole
    // part: 0.05 at two decimals is "5", then "005", giving "0" and "05".
    while (digits.size() <= sec.maxDec)
        digits.prepend(u'0');
    QString whole = digits.left(digits.size() - sec.maxDec);
    QString frac = digits.right(sec.maxDec);
    // Drops optional zeros only: under "0.0#", 1.50 keeps "5" and 2 keeps "0".
    while (frac.size() > sec.minDec && frac.endsWith(u'0'))
        frac.chop(1);
    // Leading zeros of the whole part down to the minimum digits.
    while (whole.size() > sec.minInt && whole.startsWith(u'0'))
        whole.remove(0, 1);
    while (whole.size() < sec.minInt)
        whole.prepend(u'0');
    if (sec.thousands && whole.size() > 3) {
        // Going from right to left keeps the remaining insert positions valid: "1234567" becomes
        // "1234,567", then "1,234,567".
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(i, u',');
    }
    QString out = whole;
    if (!frac.isEmpty())
        out += u'.' + frac;
    // Tested after rounding, so -0.004 under "0.00" prints "0.00" without a minus.
    const bool allZero = a.isZero();
    return sec.prefix + (sign && !allZero ? QStringLiteral("-") : QString()) + out + sec.suffix;
}

// The presence of "nn" marks the Pascal style; without it the pattern goes to Qt unchanged, where
// "mm" means minutes.
QString qtDatePattern(const QString& p) {
    if (!p.contains(QLatin1String("nn")))
        return p;
    // Pascal-style pattern: mm is the month, nn the minutes, hh the hour.
    QString r = p;
    // Months must be replaced before minutes, or the "mm" made from "nn" would turn into months
    // too. "yyyy-mm-dd hh:nn" becomes "yyyy-MM-dd HH:mm".
    r.replace(QLatin1String("mm"), QLatin1String("MM"));
    r.replace(QLatin1String("nn"), QLatin1String("mm"));
    r.replace(QLatin1String("hh"), QLatin1String("HH"));
    return r;
}

// Case matters, and one matching letter is enough, even inside quotes.
bool looksLikeDatePattern(const QString& p) {
    for (QChar c : p)
        if (c == u'y' || c == u'M' || c == u'd' || c == u'H' || c == u'h' || c == u'm' || c == u's')
            return true;
    return false;
}

}  // namespace

// Default text of a value when no pattern applies. Null and binary data give an empty string.
QString toText(const QVariant& v) {
    if (value::isNull(v))
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case QMetaType::QByteArray:
        return QString();
    case QMetaType::Double: {
        const double d = v.toDouble();
        return db::Decimal::fromDouble(d, 10).normalized().toString();
    }
    default:
        break;
    }
    // db::Decimal has no built-in type id to use as a case label, so it is tested here. The exact
    // type comparison keeps out values that are merely convertible to it.
    if (v.canConvert<db::Decimal>() && v.metaType() == QMetaType::fromType<db::Decimal>())
        return v.value<db::Decimal>().normalized().toString();
    return v.toString();
}

// Dates are handled before numbers, and a pattern of the wrong kind is ignored rather than
// applied. Texts that read as numbers take the number route, so the text "12.5" under "0.00"
// prints "12.50".
QString formatValue(const QVariant& v, const QString& pattern) {
    if (pattern.isEmpty() || value::isNull(v))
        return toText(v);
    const bool numberPattern = pattern.contains(u'0') || pattern.contains(u'#');
    if (isDateLike(v)) {
        if (numberPattern || !looksLikeDatePattern(pattern))
            return toText(v);
        const QString p = qtDatePattern(pattern);
        switch (v.metaType().id()) {
        case QMetaType::QDate:
            return v.toDate().toString(p);
        case QMetaType::QTime:
            return v.toTime().toString(p);
        default:
            return v.toDateTime().toString(p);
        }
    }
    if (auto d = value::toDecimal(v))
        return numberPattern ? formatNumber(*d, pattern) : toText(v);
    // Reached only by texts that don't read as a number: "2024-01-05" under "yyyy/MM/dd" gives
    // "2024/01/05".
    if (v.metaType().id() == QMetaType::QString && looksLikeDatePattern(pattern)) {
        // a timestamp kept as text
        const QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODate);
        if (dt.isValid())
            return dt.toString(qtDatePattern(pattern));
    }
    return toText(v);
}

// Returns the pattern only if every section can be handed over as it stands. One unsuitable
// section, including an empty one, gives an empty result for the whole pattern, since dropping
// just that section would shift the meaning of those after it.
QString excelNumberFormat(const QString& pattern) {
    if (pattern.isEmpty())
        return QString();
    const QStringList sections = splitSections(pattern);
    QStringList out;
    for (const QString& s : sections) {
        const NumberSection n = parseSection(s);
        if (!n.hasDigits)
            return QString();  // a literal section: leave the number as it is
        if (n.maxDec > n.minDec && n.minDec == 0)
            return QString();  // "0.##": Excel would show "12." for whole numbers
        out << s;
    }
    return out.join(u';');
}

// Spells an amount, rounded to two decimals, in groups of four digits. 10050.30 splits into the
// groups 1 and 50 and gives 壹万零伍拾元叁角整. A value that isn't a number gives an empty string.
QString chineseMoney(const QVariant& v) {
    auto d = value::toDecimal(v);
    if (!d)
        return QString();
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString units[] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};
    static const QString groups[] = {QString(), QStringLiteral("万"), QStringLiteral("亿"), QStringLiteral("万亿")};
    db::Decimal a = d->rescaled(2);
    // The sign is read after rounding, so an amount that rounds to zero gets no 负. The digits are
    // then taken from the magnitude, because % on a negative number gives negative remainders.
    const bool neg = a.units() < 0;
    qint64 cents = neg ? -a.units() : a.units();
    qint64 yuan = cents / 100;
    const int jiao = int((cents / 10) % 10);
    const int fen = int(cents % 10);
    QString out;
    if (yuan > 0) {
        // groups of four digits from the right
        QList<int> parts;
        for (qint64 y = yuan; y > 0; y /= 10000)
            parts.prepend(int(y % 10000));
        bool zeroPending = false;
        for (int g = 0; g < parts.size(); ++g) {
            const int part = parts[g];
            const int groupIndex = int(parts.size()) - 1 - g;
            if (part == 0) {
                // An empty group writes neither digits nor its group name, but leaves a 零 owed to
                // the next non-empty group: 100000001 gives 壹亿零壹元整. If no such group follows, the
                // 零 is never written, as in 壹万元整.
                zeroPending = !out.isEmpty();
                continue;
            }
            // A group below 1000 has a gap at its front, which also needs 零. Joining both
            // conditions writes just one.
            if (zeroPending || (!out.isEmpty() && part < 1000))
                out += digits[0];
            zeroPending = false;
            bool innerZero = false;
            bool started = false;
            for (int pos = 3; pos >= 0; --pos) {
                int p10 = 1;
                for (int i = 0; i < pos; ++i)
                    p10 *= 10;
                const int dgt = (part / p10) % 10;
                if (dgt == 0) {
                    // Zeros ahead of the group's first digit were dealt with above. Later ones are
                    // held back until another digit follows, so 1005 gives 壹仟零伍 and 1500 gives
                    // 壹仟伍佰.
                    if (started)
                        innerZero = true;
                    continue;
                }
                if (innerZero)
                    out += digits[0];
                innerZero = false;
                started = true;
                out += digits[dgt] + units[pos];
            }
            out += groups[std::min(groupIndex, 3)];
        }
        out += QStringLiteral("元");
    }
    if (jiao == 0 && fen == 0) {
        if (out.isEmpty())
            out = QStringLiteral("零元");
        out += QStringLiteral("整");
    } else {
        // If jiao is zero here, fen is not. The gap is marked only after a yuan part: 5.03 gives
        // 伍元零叁分, but 0.03 gives 叁分.
        if (jiao > 0)
            out += digits[jiao] + QStringLiteral("角");
        else if (!out.isEmpty())
            out += digits[0];
        if (fen > 0)
            out += digits[fen] + QStringLiteral("分");
        else
            out += QStringLiteral("整");
    }
    return (neg ? QStringLiteral("负") : QString()) + out;
}

}  // namespace report
