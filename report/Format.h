#pragma once
#include <QString>
#include <QVariant>

namespace report {

// The text of a value without a pattern: exact numbers without trailing zeros, dates
// "yyyy-MM-dd", times "HH:mm:ss", timestamps "yyyy-MM-dd HH:mm:ss" (seconds dropped when 0),
// true/false as "是"/"否", NULL and blobs as "".
QString toText(const QVariant& v);

// The text of a value with a display pattern:
//  - numbers: "0.##", "0.00", "#,##0.00", ".00##", "0.00##;-0.00##", "记录数:0" — sections for
//    positive;negative;zero, '0' a digit always shown, '#' a digit shown when not 0, ',' in the
//    whole part groups thousands, anything else (or text in quotes) is copied;
//  - dates and times: Qt's patterns ("yyyy-MM-dd HH:mm"); "yyyy-mm-dd hh:nn:ss" is also
//    understood (minutes as "nn");
//  - texts are numbers when they read as one, otherwise shown as they are.
// An empty pattern gives toText().
QString formatValue(const QVariant& v, const QString& pattern);

// The number pattern as an Excel number format, or empty when Excel's "General" shows the
// number as well (patterns whose decimals are all optional).
QString excelNumberFormat(const QString& pattern);

// Amount in Chinese capital figures: 1234.5 → "壹仟贰佰叁拾肆元伍角整".
QString chineseMoney(const QVariant& v);

}  // namespace report
