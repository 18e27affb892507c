#include "import/ImportValues.h"

#include "import/ColumnExpr.h"
#include "db/Decimal.h"

#include <QRegularExpression>

namespace imp {

namespace {

// No text means midnight, which lets a date stand without a time. The pattern checks the shape
// alone; "24:00" and "8:60" match it and are refused by QTime.
std::optional<QTime> parseTime(const QString& text) {
    if (text.isEmpty())
        return QTime(0, 0);
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
    if (!t.isValid())
        return std::nullopt;
    return t;
}

}  // namespace

std::optional<QDateTime> parseDateTimeText(const QString& input) {
    const QString text = input.trimmed();
    // The back-reference demands the same separator twice: "2024-3-5" matches, "2024-3/5" does
    // not.
    static const QRegularExpression separated(
        QStringLiteral("^(\\d{4})\\s*([-/.])\\s*(\\d{1,2})\\s*\\2\\s*(\\d{1,2})(?:\\s+(.*))?$"));
    // The day sign may be missing, and a time may follow it without a space, as in
    // "2024年3月5日8:30".
    static const QRegularExpression chinese(
        QStringLiteral("^(\\d{4})\\s*年\\s*(\\d{1,2})\\s*月\\s*(\\d{1,2})\\s*日?(?:\\s*(.*))?$"));
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})(?:\\s+(.*))?$"));
    int y = 0, mo = 0, d = 0;
    QString rest;
    if (const auto m = separated.match(text); m.hasMatch()) {
        y = m.captured(1).toInt();
        mo = m.captured(3).toInt();
        d = m.captured(4).toInt();
        rest = m.captured(5).trimmed();
    } else if (const auto c = chinese.match(text); c.hasMatch()) {
        y = c.captured(1).toInt();
        mo = c.captured(2).toInt();
        d = c.captured(3).toInt();
        rest = c.captured(4).trimmed();
    } else if (const auto k = compact.match(text); k.hasMatch()) {
        y = k.captured(1).toInt();
        mo = k.captured(2).toInt();
        d = k.captured(3).toInt();
        rest = k.captured(4).trimmed();
    } else {
        return std::nullopt;
    }
    // The patterns let through any digits, so QDate decides whether the day exists: 2023-02-29 and
    // month 13 are refused.
    const QDate date(y, mo, d);
    if (!date.isValid())
        return std::nullopt;
    // Trailing text that is not a time refuses the whole value instead of being dropped.
    const auto time = parseTime(rest);
    if (!time)
        return std::nullopt;
    return QDateTime(date, *time);
}

QString rawText(const QVariant& raw) {
    return cellText(raw);
}

std::optional<QVariant> convertValue(const QVariant& raw, ValueType type) {
    const int t = raw.typeId();
    const bool isDate = t == QMetaType::QDate || t == QMetaType::QDateTime;
    // Returned before the trimming and the empty test, so spaces are not trimmed here and an empty
    // text does not become null.
    if (type == ValueType::Text || type == ValueType::Key)
        return QVariant(rawText(raw));
    if (isDate) {
        const QDateTime dt = t == QMetaType::QDate ? QDateTime(raw.toDate(), QTime(0, 0)) : raw.toDateTime();
        // The time of day is dropped for a Date column: 2024-03-05 08:30 is bound as 2024-03-05.
        if (type == ValueType::Date)
            return QVariant(dt.date());
        if (type == ValueType::Timestamp)
            return QVariant(dt);
        return std::nullopt;  // a date in a numeric column
    }
    const QString text = raw.toString().trimmed();
    if (text.isEmpty())
        return QVariant();
    switch (type) {
    case ValueType::Integer: {
        const auto d = db::Decimal::parse(text);
        if (!d)
            return std::nullopt;
        // Rescaling to no decimals changes a value such as 12.5, so the comparison refuses it
        // instead of rounding. The units are then read from the rescaled copy, where they are the
        // whole number itself.
        const db::Decimal whole = d->rescaled(0);
        if (whole != *d)
            return std::nullopt;
        return QVariant(whole.units());
    }
    case ValueType::Number: {
        const auto d = db::Decimal::parse(text);
        if (!d)
            return std::nullopt;
        return QVariant::fromValue(*d);
    }
    case ValueType::Date: {
        const auto dt = parseDateTimeText(text);
        if (!dt)
            return std::nullopt;
        return QVariant(dt->date());
    }
    case ValueType::Timestamp: {
        const auto dt = parseDateTimeText(text);
        if (!dt)
            return std::nullopt;
        return QVariant(*dt);
    }
    default:
        return QVariant(text);
    }
}

}  // namespace imp
