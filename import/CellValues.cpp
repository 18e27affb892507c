/*
 * Turns the numbers stored in cells into the values the import hands out, and keeps a worksheet's
 * cells in sparse rows. numberValue picks the path: a plain number goes to numberText, a date or
 * time to serialDate, which falls back to numberText for a serial it cannot place in the calendar.
 * The choice comes from shownBy, which scans a defined format code or else looks up the built-in
 * id. GridSheet::cell finds values by binary search, so GridSheet::set must keep each row in
 * column order.
 */
#include "import/CellValues.h"

#include <algorithm>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace sheets {

QString numberText(double value) {
    if (!std::isfinite(value))
        return {};
    if (value == 0)
        return QStringLiteral("0");
    // Whole numbers below 10^15 (phone numbers, counts, most amounts) are exact already.
    if (std::fabs(value) < 1e15 && std::trunc(value) == value)
        return QString::number(static_cast<qint64>(value));
    // The shortest text that reads back as the same double, when it has at most 15
    // significant digits ("12.5", "0.000123"); 0.30000000000000004 has more and is rounded.
    char shortest[400];
    const auto res = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::fixed);
    if (res.ec == std::errc()) {
        int significant = 0;
        bool leading = true;
        for (const char* p = shortest; p < res.ptr; ++p) {
            if (*p < '0' || *p > '9')
                continue;
            // Zeros before the first other digit only place the point: 0.000123 has three
            // significant digits, not seven.
            if (leading && *p == '0')
                continue;
            leading = false;
            ++significant;
        }
        // Trailing zeros of a whole number are no significant digits of the fraction.
        if (significant <= 15)
            return QString::fromLatin1(shortest, res.ptr - shortest);
    }
    // 15 significant digits in scientific form, then written out in full.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    QByteArray digits;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits.append(*p);
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
    if (digits == "0")
        return QStringLiteral("0");
    QByteArray out;
    if (negative)
        out.append('-');
    // The exponent places the point: 1234.5678901234567 is printed as 1.23456789012346e+03, so
    // four digits go before it and the result is 1234.56789012346. Digits that run out early are
    // padded, as for 1e20 with its one digit and 20 zeros.
    if (exponent >= 0) {
        const int intDigits = exponent + 1;
        if (digits.size() <= intDigits) {
            out.append(digits);
            out.append(QByteArray(intDigits - digits.size(), '0'));
        } else {
            out.append(digits.left(intDigits));
            out.append('.');
            out.append(digits.mid(intDigits));
        }
    } else {
        out.append("0.");
        out.append(QByteArray(-exponent - 1, '0'));
        out.append(digits);
    }
    return QString::fromLatin1(out);
}

// Splits the serial into whole days and a fraction turned into seconds: 44927.5 in the 1900 system
// is 44927 days and 43200 seconds, so 2023-01-01 12:00.
QVariant serialDate(double serial, bool date1904, bool timeOnly) {
    // 2958466 is the day after 9999-12-31 in the 1900 system. The 1904 system gets there at a
    // smaller serial, which the year check below catches, along with a last day rounded up.
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466.0)
        return numberText(serial);
    qint64 days = static_cast<qint64>(std::floor(serial));
    qint64 seconds = std::llround((serial - static_cast<double>(days)) * 86400.0);
    // Rounding can fill the day: 2.999999 gives 86400 seconds, which QTime::addSecs would wrap to
    // midnight of the same day, so the day moves on to 3.
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    const QTime time = QTime(0, 0).addSecs(static_cast<int>(seconds));
    if (timeOnly && days == 0)
        return time.toString(QStringLiteral("HH:mm:ss"));
    // The counted leap day shifts the base by one: 59 is 1900-02-28 counted from 1899-12-31, and
    // 61 is 1900-03-01 counted from 1899-12-30.
    QDate date;
    if (date1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days >= 61)
        date = QDate(1899, 12, 30).addDays(days);
    else if (days == 60)  // the 29th of February 1900 that Excel counts but never was
        date = QDate(1900, 2, 28);
    else
        date = QDate(1899, 12, 31).addDays(days);
    if (!date.isValid() || date.year() > 9999)
        return numberText(serial);
    if (seconds == 0)
        return date;
    return QDateTime(date, time);
}

namespace {

// What the first section of a format code shows.
struct FormatParts {
    bool date = false;  // y or d
    bool time = false;  // h or s (or an elapsed [h], [m], [s])
    bool month = false; // m: a month, or minutes beside h or s
};

// Reads up to the first semicolon and skips literal parts; an unclosed quote or bracket ends the
// scan with what was found so far. yyyy-mm-dd sets date and month, mm:ss sets time and month, mmm
// sets month alone.
FormatParts scanFormat(const QString& code) {
    FormatParts parts;
    const int n = code.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = code.at(i);
        if (c == u';')
            break;
        if (c == u'"') {
            const int end = code.indexOf(u'"', i + 1);
            if (end < 0)
                break;
            i = end;
            continue;
        }
        if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
            continue;
        }
        if (c == u'[') {
            const int end = code.indexOf(u']', i + 1);
            if (end < 0)
                break;
            // Of the bracketed parts only those made wholly of h, m or s count: [hh] is elapsed
            // time, while the d in [Red] must not pass for a day.
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            bool elapsed = !inner.isEmpty();
            for (const QChar x : inner)
                elapsed = elapsed && (x == u'h' || x == u'm' || x == u's');
            if (elapsed)
                parts.time = true;
            i = end;
            continue;
        }
        switch (c.toLower().unicode()) {
        case u'y':
        case u'd':
            parts.date = true;
            break;
        case u'h':
        case u's':
            parts.time = true;
            break;
        case u'm':
            parts.month = true;
            break;
        default:
            break;
        }
    }
    return parts;
}

}  // namespace

bool isDateFormatCode(const QString& code) {
    const FormatParts p = scanFormat(code);
    return p.date || p.time || p.month;
}

// The month flag is left out because it can mean minutes: h:mm is time only, while mmm sets no
// time flag and stays a date.
bool isTimeOnlyFormatCode(const QString& code) {
    const FormatParts p = scanFormat(code);
    return p.time && !p.date;
}

bool isBuiltinDateFormat(int id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

Shown shownBy(int formatId, const QString* definedCode) {
    if (definedCode) {
        if (!isDateFormatCode(*definedCode))
            return Shown::Number;
        return isTimeOnlyFormatCode(*definedCode) ? Shown::Time : Shown::Date;
    }
    // An id added to the time-only list below must also lie in the ranges of isBuiltinDateFormat,
    // or it is shown as a number here.
    if (!isBuiltinDateFormat(formatId))
        return Shown::Number;
    const int id = formatId;
    const bool timeOnly = (id >= 18 && id <= 21) || (id >= 45 && id <= 47) || (id >= 32 && id <= 35) || id == 55 || id == 56;
    return timeOnly ? Shown::Time : Shown::Date;
}

QVariant numberValue(double value, Shown shown, bool date1904) {
    if (shown == Shown::Number)
        return numberText(value);
    return serialDate(value, date1904, shown == Shown::Time);
}

QVariant GridSheet::cell(int row, int column) const {
    if (row < 1 || column < 1 || row > static_cast<int>(m_rows.size()))
        return {};
    const auto& cells = m_rows[row - 1];
    const auto it = std::lower_bound(cells.begin(), cells.end(), column, [](const Cell& c, int col) { return c.column < col; });
    return it != cells.end() && it->column == column ? it->value : QVariant();
}

void GridSheet::set(int row, int column, QVariant value) {
    if (row < 1 || column < 1 || value.isNull() || m_full)
        return;
    if (m_columnLimit > 0 && column > m_columnLimit)
        return;
    // In Qt 6 a QVariant holding an empty QString is not null, so the null test above lets it
    // through.
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return;
    // What the cell costs: its place in the row, the text's characters, and the row's own place.
    qint64 cost = static_cast<qint64>(sizeof(Cell)) + 16;
    if (value.typeId() == QMetaType::QString)
        cost += 2 * value.toString().size() + 24;
    // Rows skipped on the way down take room too: a first cell at row 1,000,000 is charged for a
    // million row vectors, and the budget is tested before the resize allocates them.
    if (row > static_cast<int>(m_rows.size()))
        cost += static_cast<qint64>(sizeof(std::vector<Cell>)) * (row - static_cast<qint64>(m_rows.size()));
    // m_full stays set from here on, and later cells are refused even if they would fit, so a full
    // sheet is incomplete.
    if (m_bytes + cost > m_budget) {
        m_full = true;
        return;
    }
    m_bytes += cost;
    if (row > static_cast<int>(m_rows.size())) {
        // grow by at least half again, so a sheet read row by row does not copy its rows each time
        if (static_cast<size_t>(row) > m_rows.capacity())
            m_rows.reserve(std::max<size_t>(static_cast<size_t>(row), m_rows.capacity() + m_rows.capacity() / 2));
        m_rows.resize(row);
    }
    auto& cells = m_rows[row - 1];
    // Cells that come left to right are appended; a column that comes late is inserted at its
    // place, and a repeated one replaces the earlier value.
    if (cells.empty() || cells.back().column < column) {
        cells.push_back(Cell{column, std::move(value)});
    } else {
        const auto it = std::lower_bound(cells.begin(), cells.end(), column, [](const Cell& c, int col) { return c.column < col; });
        if (it != cells.end() && it->column == column)
            it->value = std::move(value);
        else
            cells.insert(it, Cell{column, std::move(value)});
    }
    if (row > m_rowCount)
        m_rowCount = row;
    if (column > m_columnCount)
        m_columnCount = column;
}

}  // namespace sheets
