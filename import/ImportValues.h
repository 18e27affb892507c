#pragma once
// Turning the values read from a workbook into the values bound to the insert: the client
// converts numbers and dates itself, so an empty cell of a numeric or date column becomes
// NULL and a value that cannot be converted is reported with its row, label and text.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace imp {

enum class ValueType {
    Text,       // bound as text (an empty value as an empty text)
    Integer,    // whole number → qint64
    Number,     // exact decimal → db::Decimal
    Date,       // → QDate
    Timestamp,  // → QDateTime
    Key,        // the text is replaced by a look-up's key
};

// Dates as people type them in China: 2024-03-05, 2024/3/5, 2024.3.5, 2024年3月5日, 20240305,
// each optionally followed by a time of day (" 8:30" or " 08:30:15"). nullopt otherwise.
std::optional<QDateTime> parseDateTimeText(const QString& text);

// The value to bind for `raw` (a QString, or a QDate / QDateTime of a date cell) in a column of
// `type`. Empty text → NULL for every type but Text. nullopt when the text is not a value of
// the type. Key columns keep their text (the look-up converts them).
std::optional<QVariant> convertValue(const QVariant& raw, ValueType type);

// The text of a raw value (a date cell as yyyy-MM-dd).
QString rawText(const QVariant& raw);

}  // namespace imp
