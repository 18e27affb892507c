/*
 * Does exact decimal arithmetic on a 64-bit count of units plus a number of decimal places: 12.34
 * is 1234 units at scale 2. Sums, products, quotients and comparisons are worked out in 128-bit
 * integers, and fit brings arithmetic results back to 64 bits. It gives up decimal places before
 * magnitude, so a result may carry a smaller scale than its operands had or the caller asked for.
 */
#include "db/Decimal.h"

#include <cmath>
#include <limits>

namespace db {
namespace {

using i128 = __int128;

constexpr qint64 kPow10[] = {1LL,
                             10LL,
                             100LL,
                             1000LL,
                             10000LL,
                             100000LL,
                             1000000LL,
                             10000000LL,
                             100000000LL,
                             1000000000LL,
                             10000000000LL,
                             100000000000LL,
                             1000000000000LL,
                             10000000000000LL,
                             100000000000000LL,
                             1000000000000000LL,
                             10000000000000000LL,
                             100000000000000000LL,
                             1000000000000000000LL};
// 10^18 is the largest power of ten a qint64 holds, so kPow10 ends there and this limit cannot
// grow without a wider type.
constexpr int kMaxScale = 18;

// Computed instead of read from kPow10, because the shift in dividedBy can exceed 18.
i128 pow10(int n) {
    i128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// Divides rounding half away from zero.
i128 divRound(i128 a, i128 b) {
    const bool neg = (a < 0) != (b < 0);
    i128 ua = a < 0 ? -a : a;
    i128 ub = b < 0 ? -b : b;
    i128 q = ua / ub;
    // Doubling the remainder finds the half without fractions: -25 / 10 leaves 2 remainder 5, 10
    // >= 10 raises it to 3, and the sign makes it -3.
    if ((ua % ub) * 2 >= ub)
        ++q;
    return neg ? -q : q;
}

qint64 clamp64(i128 v) {
    if (v > std::numeric_limits<qint64>::max())
        return std::numeric_limits<qint64>::max();
    if (v < std::numeric_limits<qint64>::min())
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(v);
}

// Brings the result of an operation to a scale where it fits 64 bits (dropping places).
Decimal fit(i128 units, int scale) {
    while (scale > 0 && (units > std::numeric_limits<qint64>::max() || units < std::numeric_limits<qint64>::min())) {
        units = divRound(units, 10);
        --scale;
    }
    // Still too large at scale 0, the value saturates at the qint64 limit instead of wrapping
    // round.
    return Decimal(clamp64(units), scale);
}

}  // namespace

std::optional<Decimal> Decimal::parse(const QString& input) {
    const QString t = input.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    int i = 0;
    bool neg = false;
    if (t[0] == u'-' || t[0] == u'+') {
        neg = t[0] == u'-';
        ++i;
    }
    i128 units = 0;
    int scale = 0;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c >= u'0' && c <= u'9') {
            digits = true;
            if (point) {
                // Later digits are cut off, not rounded, but still have to be digits for the text
                // to be accepted.
                if (scale >= kMaxScale)
                    continue;  // further places are dropped
                ++scale;
            }
            units = units * 10 + (c - u'0');
            if (units > std::numeric_limits<qint64>::max())
                return std::nullopt;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    // Refuses a lone sign or point, while "5." and ".5" pass.
    if (!digits)
        return std::nullopt;
    return Decimal(static_cast<qint64>(neg ? -units : units), scale);
}

Decimal Decimal::fromDouble(double v, int scale) {
    if (!std::isfinite(v))
        return Decimal(0, scale);
    // Through the shortest exact text of the double, so that 0.1 stays 0.1.
    auto d = parse(QString::number(v, 'f', std::min(scale + 2, kMaxScale)));
    if (!d)
        return Decimal(clamp64(static_cast<i128>(std::llround(v * std::pow(10.0, scale)))), scale);
    return d->rescaled(scale);
}

Decimal Decimal::rescaled(int scale) const {
    scale = std::clamp(scale, 0, kMaxScale);
    if (scale == m_scale)
        return *this;
    // Widening may stop short: 5000000000 asked for at scale 10 needs 5 * 10^19 units, so it comes
    // back at scale 9.
    if (scale > m_scale)
        return fit(static_cast<i128>(m_units) * pow10(scale - m_scale), scale);
    return Decimal(clamp64(divRound(m_units, pow10(m_scale - scale))), scale);
}

Decimal Decimal::normalized() const {
    qint64 u = m_units;
    int s = m_scale;
    while (s > 0 && u % 10 == 0) {
        u /= 10;
        --s;
    }
    return Decimal(u, s);
}

QString Decimal::toString() const {
    const bool neg = m_units < 0;
    // Widened first, since the lowest qint64 has no positive counterpart in 64 bits.
    i128 u = m_units;
    if (neg)
        u = -u;
    QString digits;
    if (u == 0)
        digits = QStringLiteral("0");
    while (u > 0) {
        digits.prepend(QChar(u'0' + static_cast<int>(u % 10)));
        u /= 10;
    }
    if (m_scale > 0) {
        // Leaves at least one digit before the point: -5 units at scale 2 become "005", then
        // "0.05", then "-0.05".
        while (digits.size() <= m_scale)
            digits.prepend(u'0');
        digits.insert(digits.size() - m_scale, u'.');
    }
    if (neg)
        digits.prepend(u'-');
    return digits;
}

QString Decimal::format(int minPlaces, int maxPlaces) const {
    Decimal r = rescaled(maxPlaces);
    qint64 u = r.m_units;
    // Taken from the result, as rescaled may return fewer places than maxPlaces. With places 2 to
    // 4, 1.5 becomes 15000 units and is trimmed to "1.50".
    int s = r.m_scale;
    while (s > minPlaces && u % 10 == 0) {
        u /= 10;
        --s;
    }
    if (u == 0)
        return Decimal(0, s).toString();
    return Decimal(u, s).toString();
}

double Decimal::toDouble() const {
    return static_cast<double>(m_units) / static_cast<double>(kPow10[std::clamp(m_scale, 0, kMaxScale)]);
}

// Integer division drops the fraction towards zero, so -1.99 gives -1.
qint64 Decimal::toInt64() const {
    return m_units / kPow10[std::clamp(m_scale, 0, kMaxScale)];
}

Decimal operator+(const Decimal& a, const Decimal& b) {
    const int s = std::max(a.m_scale, b.m_scale);
    return fit(static_cast<i128>(a.m_units) * pow10(s - a.m_scale) + static_cast<i128>(b.m_units) * pow10(s - b.m_scale), s);
}

Decimal operator-(const Decimal& a, const Decimal& b) {
    return a + (-b);
}

Decimal operator*(const Decimal& a, const Decimal& b) {
    int s = a.m_scale + b.m_scale;
    i128 u = static_cast<i128>(a.m_units) * b.m_units;
    while (s > kMaxScale) {
        u = divRound(u, 10);
        --s;
    }
    return fit(u, s);
}

// Rounds once, on the full quotient: 2.500 / 2 to one place has shift -2, so 2500 / 200 gives 13
// units, 1.3. A zero divisor yields nullopt.
std::optional<Decimal> Decimal::dividedBy(const Decimal& b, int places) const {
    if (b.m_units == 0)
        return std::nullopt;
    places = std::clamp(places, 0, kMaxScale);
    // (a / 10^sa) / (b / 10^sb) * 10^places = a * 10^(sb + places - sa) / b
    const int shift = b.m_scale + places - m_scale;
    i128 num = m_units;
    i128 den = b.m_units;
    if (shift >= 0)
        num *= pow10(shift);
    else
        den *= pow10(-shift);
    return fit(divRound(num, den), places);
}

// Compares by value, not by representation: 1.5 and 1.50 both become 150 units and are equal.
int compare(const Decimal& a, const Decimal& b) {
    const int s = std::max(a.m_scale, b.m_scale);
    const i128 x = static_cast<i128>(a.m_units) * pow10(s - a.m_scale);
    const i128 y = static_cast<i128>(b.m_units) * pow10(s - b.m_scale);
    return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace db
