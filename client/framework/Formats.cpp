/*
 * Turns variant values into the text shown to the user. display() picks a fixed form for dates and
 * times and sends decimals, doubles and patterned integers through toDecimal() to number(), which
 * applies the pattern. The functions keep no state.
 */
#include "client/framework/Formats.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

namespace Formats {

bool isNumber(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return true;
    default:
        // The id of a registered type is not a compile-time constant, so Decimal cannot be a case
        // label above.
        return v.metaType() == QMetaType::fromType<db::Decimal>();
    }
}

db::Decimal toDecimal(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<db::Decimal>())
        return v.value<db::Decimal>();
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
        return db::Decimal::fromInt(v.toLongLong());
    case QMetaType::Double:
        // Doubles are taken to 8 places.
        return db::Decimal::fromDouble(v.toDouble(), 8);
    default:
        // Other types go through their text; text that does not parse gives a default Decimal, not
        // an error.
        return db::Decimal::parse(v.toString()).value_or(db::Decimal());
    }
}

QString number(const db::Decimal& value, const QString& patternIn) {
    QString pattern = patternIn.isEmpty() ? QStringLiteral("0.####") : patternIn;
    QString section = pattern;
    bool negativeSection = false;
    // Without a ';' a negative value uses the one section and gets its sign back at the end.
    const qsizetype semi = pattern.indexOf(u';');
    if (semi >= 0) {
        if (value < db::Decimal()) {
            section = pattern.mid(semi + 1);
            negativeSection = true;
        } else {
            section = pattern.left(semi);
        }
    }
    // Literal text before and after the digits (for example the "-" of a negative section).
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < section.size(); ++i)
        if (section[i] == u'0' || section[i] == u'#' || section[i] == u'.') {
            if (first < 0)
                first = i;
            last = i;
        }
    // A section without digit places is returned as plain text, and the value is not shown.
    if (first < 0)
        return section;
    const QString prefix = section.left(first);
    const QString suffix = section.mid(last + 1);
    const QString digits = section.mid(first, last - first + 1);
    const qsizetype point = digits.indexOf(u'.');
    const QString intPart = point >= 0 ? digits.left(point) : digits;
    const QString fracPart = point >= 0 ? digits.mid(point + 1) : QString();
    // Zeros set the least places and the whole length the most: "0.00##" gives 2 and 4, so 1.5
    // shows as "1.50".
    const int minPlaces = int(fracPart.count(u'0'));
    const int maxPlaces = int(fracPart.size());
    // The section brings its own minus sign: -1.5 with "0.00##;-0.00##" is formatted as 1.50
    // behind the prefix "-", where a second sign would give "--1.50".
    db::Decimal v = negativeSection ? -value : value;
    QString text = v.format(minPlaces, maxPlaces);
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    if (!intPart.contains(u'0') && text.startsWith(QStringLiteral("0.")))
        text.remove(0, 1);  // ".50"
    else if (!intPart.contains(u'0') && text == QStringLiteral("0"))
        text.clear();
    // The sign returns only if a nonzero digit is left, so a small negative rounded to zero shows
    // no minus.
    if (negative && text.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        text.prepend(u'-');
    return prefix + text + suffix;
}

QString display(const QVariant& v, const QString& pattern) {
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    // Binary data has no text form in a cell.
    case QMetaType::QByteArray:
        return QString();
    default:
        break;
    }
    if (v.metaType() == QMetaType::fromType<db::Decimal>() || v.metaType().id() == QMetaType::Double)
        return number(toDecimal(v), pattern);
    if (isNumber(v) && !pattern.isEmpty())
        return number(toDecimal(v), pattern);
    // Integers without a pattern, texts and other types show as they are.
    return v.toString();
}

}  // namespace Formats
