#pragma once
#include <QMetaType>
#include <QString>

#include <optional>

namespace db {

// An exact fixed-point number: units × 10^-scale. Money and quantities travel between the
// database and the screen in this form, never as binary floating point.
class Decimal {
public:
    constexpr Decimal() = default;
    constexpr Decimal(qint64 units, int scale) : m_units(units), m_scale(scale) {}
    static constexpr Decimal fromInt(qint64 v) { return Decimal(v, 0); }
    // "12", "-0.5", "+3.25", " 7 " (blanks trimmed); nullopt for anything else or overflow.
    static std::optional<Decimal> parse(const QString& text);
    // The double rounded half away from zero to `scale` places.
    static Decimal fromDouble(double v, int scale);

    qint64 units() const { return m_units; }
    int scale() const { return m_scale; }
    bool isZero() const { return m_units == 0; }

    // The same value with `scale` places, rounded half away from zero when places are dropped.
    Decimal rescaled(int scale) const;
    // Rounded to `places` places, half away from zero, keeping at most `places` places.
    Decimal rounded(int places) const { return rescaled(places).normalized(); }
    // Trailing zero places removed.
    Decimal normalized() const;

    // Plain text with every stored place ("12.50" for units 1250 scale 2).
    QString toString() const;
    // The display pattern "0.##…": rounded to maxPlaces, trailing zeros dropped but at least
    // minPlaces kept ("0.##" is (0, 2), "0.00" is (2, 2)).
    QString format(int minPlaces, int maxPlaces) const;
    double toDouble() const;
    // Whole part (truncated toward zero).
    qint64 toInt64() const;

    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    Decimal operator-() const { return Decimal(-m_units, m_scale); }
    // Division rounded half away from zero to `places`; nullopt for division by zero.
    std::optional<Decimal> dividedBy(const Decimal& b, int places) const;
    friend int compare(const Decimal& a, const Decimal& b);
    friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
    friend bool operator<(const Decimal& a, const Decimal& b) { return compare(a, b) < 0; }
    friend bool operator>(const Decimal& a, const Decimal& b) { return compare(a, b) > 0; }
    friend bool operator<=(const Decimal& a, const Decimal& b) { return compare(a, b) <= 0; }
    friend bool operator>=(const Decimal& a, const Decimal& b) { return compare(a, b) >= 0; }

private:
    qint64 m_units = 0;
    int m_scale = 0;
};

}  // namespace db

Q_DECLARE_METATYPE(db::Decimal)
