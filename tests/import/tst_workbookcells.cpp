// Cell values of real workbooks written on the spot, the same cases for every kind of file:
// Excel 97-2003 (our BIFF8 writer), Excel 2007+ with shared strings (libxlsxwriter) and with
// inline strings (libxlsxwriter's streaming mode).
#include "tests/support/SheetFixtures.h"
#include "import/Workbook.h"

#include <QTemporaryDir>
#include <QtTest>
#include <freexl.h>

using fixtures::Cell;

namespace {

// One line of the case table. The cell is built at position 0, 0, which is only a placeholder:
// fileFor() gives it the real row and column before it is written.
struct Case {
    const char* name;
    Cell cell;  // written to column B of its row; column A holds the case's name
    // Holds a QString, a QDate or a QDateTime. The type is part of the expectation, since
    // cellValue() compares it before the value: a number has to come back as text, not as a
    // double.
    QVariant expected;
};

// The position in this list is what ties the tests together: case i is written to row i + 2 by
// fileFor() and looked up there by addRows(), and layout() derives the last row from the list's
// size. Numbers are expected as plain text with 15 significant digits, without exponent and
// whatever their display format: 0.1 + 0.2 gives "0.3", and 110105199001011234 gives
// "110105199001011000". A date and time at midnight comes back as a plain date.
QList<Case> cases() {
    const QDate day(2024, 3, 15);
    return {
        {"phone number", Cell::num(0, 0, 13812345678.0), QStringLiteral("13812345678")},
        {"decimal", Cell::num(0, 0, 12.5), QStringLiteral("12.5")},
        {"negative", Cell::num(0, 0, -3), QStringLiteral("-3")},
        {"negative decimal", Cell::num(0, 0, -1234.56), QStringLiteral("-1234.56")},
        {"float noise", Cell::num(0, 0, 0.1 + 0.2), QStringLiteral("0.3")},
        {"fraction below one", Cell::num(0, 0, 0.000123), QStringLiteral("0.000123")},
        {"large integer", Cell::num(0, 0, 1e15), QStringLiteral("1000000000000000")},
        {"identity number digits", Cell::num(0, 0, 110105199001011234.0), QStringLiteral("110105199001011000")},
        {"zero", Cell::num(0, 0, 0), QStringLiteral("0")},
        {"number with two places shown", Cell::num(0, 0, 3.5).withFormat(QStringLiteral("0.00")), QStringLiteral("3.5")},
        {"number with grouping shown", Cell::num(0, 0, 1234567).withFormat(QStringLiteral("#,##0")), QStringLiteral("1234567")},
        {"plate", Cell::txt(0, 0, QStringLiteral("京A12345")), QStringLiteral("京A12345")},
        {"CJK name", Cell::txt(0, 0, QStringLiteral("张三丰")), QStringLiteral("张三丰")},
        {"leading zeros kept", Cell::txt(0, 0, QStringLiteral("00123")), QStringLiteral("00123")},
        {"spaces kept", Cell::txt(0, 0, QStringLiteral(" 可用 ")), QStringLiteral(" 可用 ")},
        {"text with comma and quote", Cell::txt(0, 0, QStringLiteral("a,\"b\"")), QStringLiteral("a,\"b\"")},
        {"multi-line text", Cell::txt(0, 0, QStringLiteral("第一行\n第二行")), QStringLiteral("第一行\n第二行")},
        {"rich text", Cell::rich(0, 0, QStringLiteral("车辆|管理|系统")), QStringLiteral("车辆管理系统")},
        {"date", Cell::date(0, 0, day), day},
        {"date in Chinese format", Cell::date(0, 0, day).withFormat(QStringLiteral("yyyy\"年\"m\"月\"d\"日\"")), day},
        {"date with slashes", Cell::date(0, 0, QDate(1999, 12, 31)).withFormat(QStringLiteral("yyyy/m/d")), QDate(1999, 12, 31)},
        {"date early in 1900", Cell::date(0, 0, QDate(1900, 3, 1)), QDate(1900, 3, 1)},
        {"date and time", Cell::dateTime(0, 0, QDateTime(day, QTime(8, 30, 15))), QDateTime(day, QTime(8, 30, 15))},
        {"date and time at midnight", Cell::dateTime(0, 0, QDateTime(day, QTime(0, 0))), day},
        {"time of day", Cell::time(0, 0, QTime(17, 45, 0)), QStringLiteral("17:45:00")},
        {"formula number", Cell::formulaNumber(0, 0, QStringLiteral("=1+2"), 3), QStringLiteral("3")},
        {"formula decimal", Cell::formulaNumber(0, 0, QStringLiteral("=10/4"), 2.5), QStringLiteral("2.5")},
        {"formula text", Cell::formulaText(0, 0, QStringLiteral("=\"合\"&\"计\""), QStringLiteral("合计")), QStringLiteral("合计")},
        {"boolean true", Cell::boolean(0, 0, true), QStringLiteral("TRUE")},
        {"boolean false", Cell::boolean(0, 0, false), QStringLiteral("FALSE")},
        {"error value", Cell::error(0, 0, QStringLiteral("#DIV/0!")), QStringLiteral("#DIV/0!")},
        {"not available", Cell::error(0, 0, QStringLiteral("#N/A")), QStringLiteral("#N/A")},
    };
}

// The numeric value travels through the int column of the test data, is the key of m_files and is
// part of the file name.
enum class Kind { Xls, Xlsx, XlsxInline };

// Both .xlsx kinds share a suffix, so the kind's number keeps their files apart: cells1.xlsx and
// cells2.xlsx.
QString suffixOf(Kind k) {
    return k == Kind::Xls ? QStringLiteral("xls") : QStringLiteral("xlsx");
}

}  // namespace

// cellValue() runs once for each pair of kind and case, layout() once for each kind, and
// freeXlAgrees() on the .xls file alone. They share the files that fileFor() writes on first
// demand, so no test may change one of them.
class TstWorkbookCells : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Kind as int to the path of its finished file. Only a successful write adds an entry.
    QHash<int, QString> m_files;

    // One file per kind: case i in row i + 2 (row 1 holds captions), an empty row after them,
    // then a last row with a text in column C.
    QString fileFor(Kind kind) {
        // cellValue() asks for the file once per case; without this the same workbook would be
        // written again for each data row.
        if (m_files.contains(int(kind)))
            return m_files.value(int(kind));
        fixtures::SheetSpec sheet{QStringLiteral("车辆"), {}};
        sheet.cells << Cell::txt(1, 1, QStringLiteral("用例")) << Cell::txt(1, 2, QStringLiteral("值"));
        const QList<Case> all = cases();
        for (int i = 0; i < all.size(); ++i) {
            // A copy, because the table is const and its cell still has the placeholder position.
            Cell c = all[i].cell;
            c.row = i + 2;
            c.column = 2;
            sheet.cells << Cell::txt(i + 2, 1, QString::fromUtf8(all[i].name)) << c;
        }
        // With 32 cases they fill rows 2 to 33, row 34 stays empty and this text lands in row 35.
        // It is also the only text in column C and so sets the sheet's width.
        sheet.cells << Cell::txt(int(all.size()) + 3, 3, QStringLiteral("末行"));
        const QString path = m_dir.filePath(QStringLiteral("cells%1.%2").arg(int(kind)).arg(suffixOf(kind)));
        bool ok = false;
        switch (kind) {
        case Kind::Xls:
            ok = fixtures::writeXls(path, {sheet});
            break;
        case Kind::Xlsx:
            ok = fixtures::writeXlsx(path, {sheet});
            break;
        case Kind::XlsxInline:
            // The last argument selects the streaming mode, in which the texts stand in the cells
            // instead of in a shared table.
            ok = fixtures::writeXlsx(path, {sheet}, true);
            break;
        }
        // An empty path tells the caller that writing failed. Nothing is cached then, so the next
        // data row tries again.
        if (!ok)
            return {};
        m_files.insert(int(kind), path);
        return path;
    }

    // Crosses the three kinds with the cases, 3 × 32 = 96 data rows. No workbook is written here;
    // that happens when the first cellValue() of a kind runs. The row names, such as "xls: zero",
    // show kind and case in a failure.
    void addRows() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("row");
        QTest::addColumn<QVariant>("expected");
        const QList<Case> all = cases();
        const QList<QPair<Kind, const char*>> kinds = {
            {Kind::Xls, "xls"}, {Kind::Xlsx, "xlsx"}, {Kind::XlsxInline, "xlsx inline strings"}};
        for (const auto& k : kinds)
            for (int i = 0; i < all.size(); ++i)
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(k.second, all[i].name)))
                    << int(k.first) << i + 2 << all[i].expected;
    }

private slots:
    // If this fails, Qt Test runs none of the test functions, which would all need the folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void cellValue_data() { addRows(); }
    void cellValue() {
        QFETCH(int, kind);
        QFETCH(int, row);
        QFETCH(QVariant, expected);
        const QString path = fileFor(Kind(kind));
        QVERIFY(!path.isEmpty());
        QString error;
        auto book = sheets::openWorkbook(path, &error);
        QVERIFY2(book, qPrintable(error));
        auto sheet = book->sheet(0, &error);
        QVERIFY2(sheet, qPrintable(error));
        const QVariant got = sheet->cell(row, 2);
        // Checked on its own so that a wrong type is reported as such. The midnight case, for one,
        // needs a QDate and not a QDateTime at 00:00.
        QCOMPARE(got.metaType(), expected.metaType());
        QCOMPARE(got, expected);
    }

    void layout_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("xls") << int(Kind::Xls);
        QTest::newRow("xlsx") << int(Kind::Xlsx);
        QTest::newRow("xlsx inline strings") << int(Kind::XlsxInline);
    }
    void layout() {
        QFETCH(int, kind);
        const QString path = fileFor(Kind(kind));
        QVERIFY(!path.isEmpty());
        QString error;
        auto book = sheets::openWorkbook(path, &error);
        QVERIFY2(book, qPrintable(error));
        QCOMPARE(book->sheetNames(), QStringList{QStringLiteral("车辆")});
        auto sheet = book->sheet(0, &error);
        QVERIFY2(sheet, qPrintable(error));
        // Must follow the same sum as fileFor(): 32 cases + 3 = row 35.
        const int last = int(cases().size()) + 3;
        QCOMPARE(sheet->name(), QStringLiteral("车辆"));
        QCOMPARE(sheet->rowCount(), last);
        // The captions and cases use columns A and B only; the third column comes from the text in
        // the last row.
        QCOMPARE(sheet->columnCount(), 3);
        QCOMPARE(sheet->cell(1, 1), QVariant(QStringLiteral("用例")));
        QCOMPARE(sheet->cell(last, 3), QVariant(QStringLiteral("末行")));
        // Empty: the row between the cases and the last row, a column never written, and
        // everything outside the used range.
        QVERIFY(sheet->cell(last - 1, 1).isNull());
        QVERIFY(sheet->cell(last - 1, 2).isNull());
        // C2 lies inside the used range, as column C is opened by the last row, yet nothing was
        // written there.
        QVERIFY(sheet->cell(2, 3).isNull());
        QVERIFY(sheet->cell(last + 1, 1).isNull());
        QVERIFY(sheet->cell(1, 4).isNull());
        // Rows and columns count from 1, so 0 is outside the range just like one past the end.
        QVERIFY(sheet->cell(0, 1).isNull());
        QVERIFY(sheet->cell(1, 0).isNull());
    }

    // FreeXL, read on its own, finds the same texts, numbers and dates in the .xls file:
    // the file is what Excel 97-2003 files are, not only what our reader expects.
    void freeXlAgrees() {
        const QString path = fileFor(Kind::Xls);
        QVERIFY(!path.isEmpty());
        QString error;
        auto book = sheets::openWorkbook(path, &error);
        QVERIFY2(book, qPrintable(error));
        auto sheet = book->sheet(0, &error);
        QVERIFY2(sheet, qPrintable(error));
        const void* handle = nullptr;
        // FreeXL takes the path as bytes, so it is converted to the encoding the system uses for
        // file names.
        const QByteArray native = QFile::encodeName(path);
        QCOMPARE(freexl_open(native.constData(), &handle), FREEXL_OK);
        // Set up once the open has succeeded. The QCOMPARE and QVERIFY macros return from the
        // function on failure, and the guard closes the handle on those ways out too.
        auto closer = qScopeGuard([&] { freexl_close(handle); });
        QCOMPARE(freexl_select_active_worksheet(handle, 0), FREEXL_OK);
        unsigned int rows = 0;
        unsigned short columns = 0;
        QCOMPARE(freexl_worksheet_dimensions(handle, &rows, &columns), FREEXL_OK);
        QCOMPARE(int(rows), sheet->rowCount());
        QCOMPARE(int(columns), sheet->columnCount());
        int compared = 0;
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                QCOMPARE(freexl_get_cell_value(handle, r, c, &v), FREEXL_OK);
                // FreeXL counts rows and columns from 0, our reader from 1.
                const QVariant ours = sheet->cell(int(r) + 1, c + 1);
                const QString where = QStringLiteral("row %1 column %2").arg(r + 1).arg(c + 1);
                switch (v.type) {
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    QVERIFY2(ours == QVariant(QString::fromUtf8(v.value.text_value)), qPrintable(where));
                    break;
                case FREEXL_CELL_INT: {
                    // FreeXL gives booleans and error values as their numbers.
                    const QString t = ours.toString();
                    const bool flagOrError = t == u"TRUE" || t == u"FALSE" || t.startsWith(u'#');
                    // A formula-free 3 compares as number, while a flag or an error is recognised
                    // by its text, as "#N/A" has no number to compare.
                    QVERIFY2(t.toLongLong() == v.value.int_value || flagOrError, qPrintable(where));
                    break;
                }
                case FREEXL_CELL_DOUBLE:
                    // Our text is rounded to 15 digits, so 0.1 + 0.2 is "0.3" here and a slightly
                    // larger double in FreeXL; exact equality would fail.
                    QVERIFY2(qFuzzyCompare(ours.toString().toDouble(), v.value.double_value), qPrintable(where));
                    break;
                case FREEXL_CELL_DATE:
                    QVERIFY2(ours.toDate() == QDate::fromString(QString::fromLatin1(v.value.text_value), Qt::ISODate), qPrintable(where));
                    break;
                case FREEXL_CELL_DATETIME:
                    // A cell our reader gives as a plain date converts to that day at 00:00:00, so
                    // the midnight case still matches.
                    QVERIFY2(ours.toDateTime() == QDateTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                             qPrintable(where));
                    break;
                case FREEXL_CELL_TIME:
                    QVERIFY2(ours == QVariant(QString::fromLatin1(v.value.text_value)), qPrintable(where));
                    break;
                default:
                    // Continues the column loop, not the switch, so cells skipped here, empty ones
                    // included, are not counted.
                    continue;  // FreeXL leaves formulas out
                }
                ++compared;
            }
        // Guards against a run in which nearly everything took the default branch. The names,
        // captions and last text alone are 32 + 2 + 1 = 35 cells.
        QVERIFY(compared > int(cases().size()));
    }
};

QTEST_GUILESS_MAIN(TstWorkbookCells)
#include "tst_workbookcells.moc"
