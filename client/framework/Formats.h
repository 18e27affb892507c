#pragma once
#include "db/Decimal.h"

#include <QString>
#include <QVariant>

// Display of values in lists, footers and edit fields.
namespace Formats {
// A number through a display pattern of the system: "0.##", "0.00##;-0.00##", ".00##", "0.####",
// "0" (places: '0' always shown, '#' shown when not zero; no '0' before the point leaves out a
// zero whole part; a second section after ';' is used for negative values).
QString number(const db::Decimal& value, const QString& pattern);
// Any value as shown in a grid cell: dates "yyyy-MM-dd", timestamps "yyyy-MM-dd HH:mm:ss",
// times "HH:mm:ss", decimals through `pattern` (default "0.####"), NULL as empty.
QString display(const QVariant& value, const QString& pattern = QString());
// A QVariant holding a number (int, qint64, double or Decimal) as a Decimal.
db::Decimal toDecimal(const QVariant& value);
bool isNumber(const QVariant& value);
}  // namespace Formats
