// How the readers turn stored numbers into cell values: number texts as a General cell shows
// them, serial days as dates, and which number formats show dates.
#include "import/CellValues.h"

#include <QtTest>
#include <cmath>

// Table-driven checks of the sheets conversion functions, followed by direct checks of GridSheet,
// the cell store. The tables pin exact output, down to the type inside the QVariant, because a
// serial number may come back as a date, a date with time or a text.
class TstCellValues : public QObject {
    Q_OBJECT
private slots:
    void numberText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("phone number") << 13812345678.0 << "13812345678";
        QTest::newRow("decimal") << 12.5 << "12.5";
        QTest::newRow("negative") << -3.0 << "-3";
        QTest::newRow("negative decimal") << -0.75 << "-0.75";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        // In binary the sum is 0.30000000000000004; fifteen significant digits bring it back to
        // 0.3. The next two rows lose their noise the same way.
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << "0.3";
        QTest::newRow("1.1 * 3") << 1.1 * 3 << "3.3";
        QTest::newRow("money sum noise") << 100.1 + 200.2 << "300.3";
        QTest::newRow("small") << 0.000123 << "0.000123";
        QTest::newRow("very small, no exponent") << 1.5e-10 << "0.00000000015";
        QTest::newRow("15 digits kept") << 123456789.012345 << "123456789.012345";
        // Fifteen digits are counted from the first significant one: ten before the point leave
        // five after it, so .1234567 becomes .12346.
        QTest::newRow("16th digit rounded") << 1234567890.1234567 << "1234567890.12346";
        QTest::newRow("10^15") << 1e15 << "1000000000000000";
        // Past fifteen digits the whole part is padded with zeros: the last three, 234, become
        // 000.
        QTest::newRow("18-digit identity number as Excel keeps it") << 110105199001011234.0 << "110105199001011000";
        QTest::newRow("large, no exponent") << 1.5e20 << "150000000000000000000";
        QTest::newRow("rounding carries over") << 9.9999999999999999 << "10";
        QTest::newRow("2/3") << 2.0 / 3.0 << "0.666666666666667";
        QTest::newRow("-1/3") << -1.0 / 3.0 << "-0.333333333333333";
    }
    void numberText() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(sheets::numberText(value), text);
    }

    void serialDate_data() {
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<bool>("timeOnly");
        QTest::addColumn<QVariant>("value");
        const QDate day(2024, 3, 15);
        QTest::newRow("1900: a day") << 45366.0 << false << false << QVariant(day);
        QTest::newRow("1900: with time") << 45366.5 << false << false << QVariant(QDateTime(day, QTime(12, 0)));
        // The time is 08:30:15.4, and the fraction of a second is rounded away.
        QTest::newRow("1900: seconds rounded") << 45366.0 + (8 * 3600 + 30 * 60 + 15 + 0.4) / 86400.0 << false << false
                                               << QVariant(QDateTime(day, QTime(8, 30, 15)));
        // 1e-9 of a day is less than a tenth of a millisecond. Rounding to seconds must carry into
        // the day, and the midnight it gives comes back as a plain QDate, not as a QDateTime.
        QTest::newRow("1900: a hair before midnight is the next day") << 45366.0 - 1e-9 << false << false << QVariant(day);
        // The 1900 system counts a 29 February 1900 that never existed, as serial 60. Serials from
        // 61 on therefore count from 30 December 1899, and those below 60 from 31 December 1899;
        // this row and the next two stand on both sides of the gap.
        QTest::newRow("1900: 1 March 1900") << 61.0 << false << false << QVariant(QDate(1900, 3, 1));
        QTest::newRow("1900: 28 February 1900") << 59.0 << false << false << QVariant(QDate(1900, 2, 28));
        QTest::newRow("1900: 1 January 1900") << 1.0 << false << false << QVariant(QDate(1900, 1, 1));
        QTest::newRow("1900: last day") << 2958465.0 << false << false << QVariant(QDate(9999, 12, 31));
        QTest::newRow("1904: day 0") << 0.0 << true << false << QVariant(QDate(1904, 1, 1));
        // The same day as 45366 in the 1900 system; the two systems lie 1462 days apart.
        QTest::newRow("1904: a day") << 43904.0 << true << false << QVariant(day);
        // With no whole day there is no date to give, so the time comes back as text: 0.75 x 24 =
        // 18 hours.
        QTest::newRow("time alone") << 0.75 << false << true << QVariant(QStringLiteral("18:00:00"));
        // A whole part of 1 or more keeps its date even under a time-only format.
        QTest::newRow("time format with a date part") << 45366.75 << false << true << QVariant(QDateTime(day, QTime(18, 0)));
        // Serials outside the calendar are not lost: they come back as the text of their number.
        // The highest serial with a date is 2958465, tested above.
        QTest::newRow("negative: its number") << -1.0 << false << false << QVariant(QStringLiteral("-1"));
        QTest::newRow("beyond 9999: its number") << 3e6 << false << false << QVariant(QStringLiteral("3000000"));
    }
    void serialDate() {
        QFETCH(double, serial);
        QFETCH(bool, date1904);
        QFETCH(bool, timeOnly);
        QFETCH(QVariant, value);
        const QVariant got = sheets::serialDate(serial, date1904, timeOnly);
        // Comparing the types first makes a date returned as text, or as a QDateTime, fail with
        // the type named.
        QCOMPARE(got.metaType(), value.metaType());
        QCOMPARE(got, value);
    }

    void formatCodes_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("date");
        QTest::addColumn<bool>("timeOnly");
        QTest::newRow("General") << "General" << false << false;
        QTest::newRow("0.00") << "0.00" << false << false;
        QTest::newRow("#,##0.00") << "#,##0.00" << false << false;
        QTest::newRow("text @") << "@" << false << false;
        QTest::newRow("scientific") << "0.00E+00" << false << false;
        QTest::newRow("yyyy-mm-dd") << "yyyy-mm-dd" << true << false;
        // The quoted characters are literal text; the y, m and d outside the quotes make it a
        // date.
        QTest::newRow("Chinese date") << "yyyy\"年\"m\"月\"d\"日\"" << true << false;
        QTest::newRow("upper-case") << "YYYY/MM/DD" << true << false;
        QTest::newRow("date and time") << "yyyy-mm-dd hh:mm:ss" << true << false;
        QTest::newRow("locale prefix") << "[$-804]yyyy\"年\"m\"月\"" << true << false;
        // An m with no hours or seconds beside it is a month, so this is a date, while the mm in
        // hh:mm:ss is minutes and leaves that code time-only.
        QTest::newRow("month alone") << "mmm" << true << false;
        QTest::newRow("time") << "hh:mm:ss" << true << true;
        QTest::newRow("time with AM/PM") << "h:mm AM/PM" << true << true;
        // Brackets cannot simply be skipped: [h] is a time, while the locale, colour, condition
        // and currency brackets in other rows say nothing about dates.
        QTest::newRow("elapsed hours") << "[h]:mm" << true << true;
        QTest::newRow("elapsed hours alone") << "[h]" << true << true;
        // The d, a and y here are literal, quoted in this row and escaped by backslashes in the
        // next, so neither is a date.
        QTest::newRow("quoted letters") << "0.0\"days\"" << false << false;
        QTest::newRow("escaped letters") << "0\\d\\a\\y" << false << false;
        QTest::newRow("colour and condition") << "[Red][<=100]0;[Blue]0" << false << false;
        // The first section, the one for positive numbers, decides.
        QTest::newRow("date only in the second section") << "0.00;yyyy" << false << false;
        QTest::newRow("padding and fill") << "_(* #,##0_);_(* (#,##0)" << false << false;
        QTest::newRow("currency in brackets") << "[$¥-804]#,##0.00" << false << false;
    }
    void formatCodes() {
        QFETCH(QString, code);
        QFETCH(bool, date);
        QFETCH(bool, timeOnly);
        QCOMPARE(sheets::isDateFormatCode(code), date);
        // The timeOnly column counts only for date codes; in the number rows it is a filler.
        if (date)
            QCOMPARE(sheets::isTimeOnlyFormatCode(code), timeOnly);
    }

    void builtinFormats() {
        // The ids taken as dates, compared as one list so a wrong id is named.
        QList<int> dates, expected;
        // Running on to 199 also proves that no id above 58 is taken as a date.
        for (int id = 0; id < 200; ++id) {
            if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
                expected << id;
            if (sheets::isBuiltinDateFormat(id))
                dates << id;
        }
        QCOMPARE(dates, expected);
        // With no code given, the id alone decides.
        QCOMPARE(sheets::shownBy(14, nullptr), sheets::Shown::Date);
        QCOMPARE(sheets::shownBy(22, nullptr), sheets::Shown::Date);
        QCOMPARE(sheets::shownBy(21, nullptr), sheets::Shown::Time);
        QCOMPARE(sheets::shownBy(4, nullptr), sheets::Shown::Number);
        // A workbook may give a built-in id a code of its own; the code decides.
        const QString plain = QStringLiteral("0.00");
        QCOMPARE(sheets::shownBy(14, &plain), sheets::Shown::Number);
        const QString date = QStringLiteral("yyyy/m/d");
        // 180 is not among the built-in date ids, so the answer comes from the code.
        QCOMPARE(sheets::shownBy(180, &date), sheets::Shown::Date);
    }

    void gridSheet() {
        sheets::GridSheet s(QStringLiteral("表"));
        QCOMPARE(s.rowCount(), 0);
        QCOMPARE(s.columnCount(), 0);
        s.set(3, 2, QStringLiteral("x"));
        s.set(5, 7, QString());         // an empty text leaves the cell empty
        s.set(6, 9, QVariant());        // so does a null value
        s.set(1, 4, QDate(2024, 1, 2));
        // Height and width are separate maxima: row 3 comes from (3, 2) and column 4 from (1, 4).
        // Had the two empty values counted, the sizes would be 6 and 9.
        QCOMPARE(s.rowCount(), 3);
        QCOMPARE(s.columnCount(), 4);
        QCOMPARE(s.cell(3, 2), QVariant(QStringLiteral("x")));
        QCOMPARE(s.cell(1, 4), QVariant(QDate(2024, 1, 2)));
        QVERIFY(s.cell(5, 7).isNull());
        QVERIFY(s.cell(2, 2).isNull());
        QVERIFY(s.cell(3, 1).isNull());
        QVERIFY(s.cell(99, 99).isNull());
    }

    // A cell far to the right costs what a near one does, cells come back whatever order they
    // were set in, and a sheet past its budget takes no more cells and says so.
    void gridSheetIsSparseAndBounded() {
        sheets::GridSheet s(QStringLiteral("表"));
        s.setBudget(64LL * 1024 * 1024);
        for (int r = 1; r <= 100000; ++r)
            s.set(r, 16384, QStringLiteral("XFD"));  // dense rows would need 100,000 x 16,384 cells
        QVERIFY(!s.full());
        QCOMPARE(s.columnCount(), 16384);
        QCOMPARE(s.cell(77777, 16384), QVariant(QStringLiteral("XFD")));
        QVERIFY(s.cell(77777, 16383).isNull());
        // Columns 3 and 1 arrive after 16384, so the row has to find cells by column and not by
        // the order of arrival.
        s.set(5, 3, QStringLiteral("c"));
        s.set(5, 1, QStringLiteral("a"));
        s.set(5, 3, QStringLiteral("c2"));  // replaces
        QCOMPARE(s.cell(5, 1), QVariant(QStringLiteral("a")));
        QCOMPARE(s.cell(5, 3), QVariant(QStringLiteral("c2")));
        QCOMPARE(s.cell(5, 16384), QVariant(QStringLiteral("XFD")));

        sheets::GridSheet small(QStringLiteral("小"));
        small.setBudget(10000);
        int kept = 0;
        for (int r = 1; r <= 1000; ++r) {
            small.set(r, 1, QStringLiteral("京A%1").arg(r));
            // The loop goes on setting cells after the sheet is full. kept counts those set before
            // full() turned true, which also makes it the number of the last row stored.
            if (!small.full())
                ++kept;
        }
        QVERIFY(small.full());
        // A loose range, so that a change in the cost of a cell does not break the test: 11 to 199
        // cells for a budget of 10000.
        QVERIFY2(kept > 10 && kept < 200, qPrintable(QString::number(kept)));
        // The cell that broke the budget was itself not stored.
        QVERIFY(small.cell(kept + 1, 1).isNull());

        // columns past the limit are not kept
        sheets::GridSheet limited(QStringLiteral("限"), 8);
        limited.set(1, 8, QStringLiteral("h"));
        limited.set(1, 9, QStringLiteral("i"));
        QCOMPARE(limited.cell(1, 8), QVariant(QStringLiteral("h")));
        QVERIFY(limited.cell(1, 9).isNull());
        QCOMPARE(limited.columnCount(), 8);
    }
};

QTEST_GUILESS_MAIN(TstCellValues)
#include "tst_cellvalues.moc"
