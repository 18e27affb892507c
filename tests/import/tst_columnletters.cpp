/*
 * Checks the conversions between column letters and numbers in both directions from one table,
 * then the answers for bad input: 0 from columnNumber and an empty string from columnLetters. The
 * letters count in base 26 with no zero digit, so AA is 26 + 1 = 27.
 */
#include "import/Workbook.h"

#include <QtTest>

class TstColumnLetters : public QObject {
    Q_OBJECT
private slots:
    void lettersAndNumbers_data() {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<int>("number");
        QTest::newRow("A") << "A" << 1;
        QTest::newRow("Z") << "Z" << 26;
        QTest::newRow("AA") << "AA" << 27;
        QTest::newRow("AZ") << "AZ" << 52;
        QTest::newRow("BA") << "BA" << 53;
        QTest::newRow("ZZ") << "ZZ" << 702;
        QTest::newRow("AAA") << "AAA" << 703;
        // 24 x 676 + 6 x 26 + 4 = 16384.
        QTest::newRow("XFD, the last column") << "XFD" << 16384;
    }
    void lettersAndNumbers() {
        QFETCH(QString, letters);
        QFETCH(int, number);
        QCOMPARE(sheets::columnNumber(letters), number);
        // Lower case is read, but columnLetters gives upper case.
        QCOMPARE(sheets::columnNumber(letters.toLower()), number);
        QCOMPARE(sheets::columnLetters(number), letters);
    }

    void invalidLetters_data() {
        QTest::addColumn<QString>("letters");
        // XFE would be 16385, one past the last column; blanks are not trimmed.
        for (const char* bad : {"", " ", "1", "A1", "Ä", "XFE", "AAAA", "[A]", "A,B"})
            QTest::newRow(bad) << QString::fromUtf8(bad);
    }
    void invalidLetters() {
        QFETCH(QString, letters);
        QCOMPARE(sheets::columnNumber(letters), 0);
    }

    void numbersOutsideTheSheet() {
        QVERIFY(sheets::columnLetters(0).isEmpty());
        QVERIFY(sheets::columnLetters(-1).isEmpty());
        QVERIFY(sheets::columnLetters(16385).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstColumnLetters)
#include "tst_columnletters.moc"
