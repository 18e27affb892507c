/*
 * Checks db::Decimal from the outside: text goes in through parse, an operation is applied, and
 * the result is largely compared as text, so that the number of decimal places counts as well as
 * the value. The parse, rounding and format tests are Qt data-driven pairs, where the _data slot
 * fills a table and the slot of the same name runs once per row, fetching its columns by name. The
 * arithmetic slot stands alone and runs once.
 */
#include "db/Decimal.h"

#include <QtTest>

using db::Decimal;

class TestDecimal : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("value");
        QTest::newRow("integer") << "12" << true << "12";
        QTest::newRow("places") << "12.50" << true << "12.50";
        QTest::newRow("negative") << "-0.5" << true << "-0.5";
        QTest::newRow("plus and blanks") << " +3.25 " << true << "3.25";
        QTest::newRow("leading point") << ".5" << true << "0.5";
        // Rows with ok false carry an empty value just to fill the column; parse() does not look
        // at it for them.
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("letters") << "12a" << false << "";
        QTest::newRow("two points") << "1.2.3" << false << "";
        QTest::newRow("sign only") << "-" << false << "";
        QTest::newRow("overflow") << "99999999999999999999" << false << "";
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, value);
        auto d = Decimal::parse(text);
        // A failed QCOMPARE leaves the slot, so the dereference below is reached with a value
        // present.
        QCOMPARE(d.has_value(), ok);
        if (ok)
            QCOMPARE(d->toString(), value);
    }

    // Rounding is half away from zero on the decimal value, never through binary floating point.
    void rounding_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("expected");
        QTest::newRow("half up") << "2.345" << 2 << "2.35";
        QTest::newRow("half away negative") << "-2.345" << 2 << "-2.35";
        // The whole fraction decides at once: rounding digit by digit would turn 2.344999 into
        // 2.345 and then wrongly into 2.35.
        QTest::newRow("below half") << "2.344999" << 2 << "2.34";
        // The double nearest to 1.005 lies slightly below it, so a detour through double would
        // give 1.00 here.
        QTest::newRow("1.005 stays exact") << "1.005" << 2 << "1.01";
        QTest::newRow("to integer") << "0.5" << 0 << "1";
        QTest::newRow("negative to integer") << "-0.5" << 0 << "-1";
        // Rounding to 4 places gives 3.1 and not 3.1000, whereas parse keeps the places it was
        // given, as 12.50 shows.
        QTest::newRow("trailing zeros dropped") << "3.10000000" << 4 << "3.1";
        QTest::newRow("no change") << "7" << 2 << "7";
    }
    void rounding() {
        QFETCH(QString, value);
        QFETCH(int, places);
        QFETCH(QString, expected);
        // The optional is dereferenced unchecked, so each value in the table has to be parsable.
        QCOMPARE(Decimal::parse(value)->rounded(places).toString(), expected);
    }

    void format_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("minPlaces");
        QTest::addColumn<int>("maxPlaces");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0.## whole") << "12.00000000" << 0 << 2 << "12";
        QTest::newRow("0.## one place") << "12.50000000" << 0 << 2 << "12.5";
        QTest::newRow("0.## rounds") << "0.12567" << 0 << 2 << "0.13";
        QTest::newRow("0.#### ") << "1.23456789" << 0 << 4 << "1.2346";
        QTest::newRow("0.00 keeps zeros") << "5" << 2 << 2 << "5.00";
        QTest::newRow("zero") << "0.001" << 0 << 2 << "0";
        QTest::newRow("negative") << "-1.5" << 0 << 2 << "-1.5";
    }
    void format() {
        QFETCH(QString, value);
        QFETCH(int, minPlaces);
        QFETCH(int, maxPlaces);
        QFETCH(QString, expected);
        QCOMPARE(Decimal::parse(value)->format(minPlaces, maxPlaces), expected);
    }

    void arithmetic() {
        const Decimal a = *Decimal::parse("0.1");
        const Decimal b = *Decimal::parse("0.2");
        QCOMPARE((a + b).toString(), QString("0.3"));
        // Equality goes by value and not by the number of places: 0.3 equals 0.30.
        QVERIFY(a + b == *Decimal::parse("0.30"));
        QCOMPARE((b - a * Decimal::fromInt(3)).toString(), QString("-0.1"));
        QCOMPARE((*Decimal::parse("12.5") * *Decimal::parse("0.08")).normalized().toString(), QString("1"));
        QCOMPARE(Decimal::fromInt(10).dividedBy(Decimal::fromInt(3), 4)->toString(), QString("3.3333"));
        QCOMPARE(Decimal::fromInt(2).dividedBy(Decimal::fromInt(3), 2)->toString(), QString("0.67"));
        QVERIFY(!Decimal::fromInt(1).dividedBy(Decimal(), 2).has_value());
        QVERIFY(*Decimal::parse("1.5") > *Decimal::parse("1.49999"));
        QVERIFY(*Decimal::parse("-2") < Decimal());
        QCOMPARE(Decimal::fromDouble(0.1, 8).toString(), QString("0.10000000"));
        // As a double, 2.675 is slightly less than 2.675, yet 2.68 is expected, so the conversion
        // has to go by the decimal reading.
        QCOMPARE(Decimal::fromDouble(2.675, 2).toString(), QString("2.68"));
        // The fraction is cut off towards zero; rounding down would give -8.
        QCOMPARE(Decimal::parse("-7.9")->toInt64(), qint64(-7));
    }
};

QTEST_GUILESS_MAIN(TestDecimal)
#include "tst_decimal.moc"
