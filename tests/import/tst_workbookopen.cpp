// Opening workbooks: the reader chosen by content, sheets by number and name, the messages for
// files that cannot be read, comma-separated text in its encodings, and Excel 2007+ packages
// laid out the ways other programs write them.
#include "import/ReadErrors.h"
#include "tests/support/SheetFixtures.h"
#include "tests/support/XlsxPackage.h"
#include "import/Workbook.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>
#include <random>

using fixtures::Cell;
using fixtures::Package;

namespace {

using Expectations = QList<QPair<QString, QVariant>>;  // cell reference ("B2"), value

}  // namespace

// Test data columns are typed through Qt's meta-type system, which has to know both types. The
// macro specialises a Qt template and therefore stands outside the unnamed namespace and the
// class.
Q_DECLARE_METATYPE(Package)
Q_DECLARE_METATYPE(Expectations)

class TstWorkbookOpen : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Shared by newPath() and csv() and raised before each use, so two tests do not write to the
    // same numbered file.
    int m_counter = 0;

    // Only makes up a name, f1.xls, f2.xlsx and so on; the caller creates the file.
    QString newPath(const QString& suffix) { return m_dir.filePath(QStringLiteral("f%1.%2").arg(++m_counter).arg(suffix)); }

    // Splits a reference at the end of its letters and asks for row before column: "B12" is cut at
    // 1 into "B" and "12" and becomes cell(12, columnNumber("B")).
    static QVariant at(const sheets::Sheet& sheet, const QString& ref) {
        int i = 0;
        while (i < ref.size() && ref.at(i).isLetter())
            ++i;
        return sheet.cell(ref.mid(i).toInt(), sheets::columnNumber(ref.left(i)));
    }

    // Each call writes a new file. The content equals that of twoSheetXls(), so one set of
    // expectations serves both formats.
    QString twoSheetXlsx() {
        const QString path = newPath(QStringLiteral("xlsx"));
        fixtures::writeXlsx(path, {{QStringLiteral("车辆"), {Cell::txt(1, 1, QStringLiteral("车辆表"))}},
                                   {QStringLiteral("Sheet2"), {Cell::txt(1, 1, QStringLiteral("第二张"))}}});
        return path;
    }
    // Keep the names and texts in step with twoSheetXlsx(); several tests run the same checks on
    // both. One sheet name is Chinese and one plain ASCII, so both sorts are read back.
    QString twoSheetXls() {
        const QString path = newPath(QStringLiteral("xls"));
        fixtures::writeXls(path, {{QStringLiteral("车辆"), {Cell::txt(1, 1, QStringLiteral("车辆表"))}},
                                  {QStringLiteral("Sheet2"), {Cell::txt(1, 1, QStringLiteral("第二张"))}}});
        return path;
    }

private slots:
    // The data functions write files too, and they run only after this check has passed.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // ------------------------------------------------------------------------------------------
    void sheetsByNumberAndName_data() {
        QTest::addColumn<QString>("path");
        // The workbook is written while the data row is built, before the test body runs, and the
        // body gets only its path.
        QTest::newRow("xls") << twoSheetXls();
        QTest::newRow("xlsx") << twoSheetXlsx();
    }
    void sheetsByNumberAndName() {
        QFETCH(QString, path);
        QString error;
        auto book = sheets::openWorkbook(path, &error);
        QVERIFY2(book, qPrintable(error));
        const QStringList names{QStringLiteral("车辆"), QStringLiteral("Sheet2")};
        QCOMPARE(book->sheetNames(), names);
        // Checks that order, name and content of a sheet belong together; swapped sheets would
        // show in the name as well as in the cell.
        for (int i = 0; i < 2; ++i) {
            auto sheet = book->sheet(i, &error);
            QVERIFY2(sheet, qPrintable(error));
            QCOMPARE(sheet->name(), names.at(i));
            QCOMPARE(sheet->cell(1, 1), QVariant(i == 0 ? QStringLiteral("车辆表") : QStringLiteral("第二张")));
        }
        // The sheet named "Sheet2" found through the names, as the import finds a sheet by name.
        auto byName = book->sheet(int(book->sheetNames().indexOf(QStringLiteral("Sheet2"))), &error);
        // Had the name not been found, indexOf() would have given -1, and sheet() answers that
        // with null, as missingSheet() shows.
        QVERIFY(byName);
        QCOMPARE(byName->cell(1, 1), QVariant(QStringLiteral("第二张")));
        // A name the workbook does not have: the message the import shows for it.
        QCOMPARE(book->sheetNames().indexOf(QStringLiteral("Sheet3")), -1);
        // Asked for by name, the message has the name between the brackets; asked for by index, it
        // has the number, as in missingSheet_data().
        QCOMPARE(sheets::messages::missingSheet(QStringLiteral("Sheet3")), QStringLiteral("对不起,EXCEL表〔Sheet3〕不存在!"));
        // Reopening a sheet reads it again.
        QCOMPARE(book->sheet(0, &error)->cell(1, 1), QVariant(QStringLiteral("车辆表")));
    }

    // The index counts from 0 and the message from 1, as a user counts sheets: index 2 is reported
    // as 〔3〕.
    void missingSheet_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("message");
        QTest::newRow("xls, third sheet") << twoSheetXls() << 2 << QStringLiteral("对不起,EXCEL表〔3〕不存在!");
        QTest::newRow("xlsx, third sheet") << twoSheetXlsx() << 2 << QStringLiteral("对不起,EXCEL表〔3〕不存在!");
        // A negative index is refused with the same message, and the same + 1 turns -1 into 〔0〕.
        QTest::newRow("xlsx, negative") << twoSheetXlsx() << -1 << QStringLiteral("对不起,EXCEL表〔0〕不存在!");
        // Comma-separated text opens as a workbook with one sheet, so index 1 is already past the
        // end.
        const QString csv = newPath(QStringLiteral("csv"));
        fixtures::writeFile(csv, "a,b\r\n");
        QTest::newRow("csv, second sheet") << csv << 1 << QStringLiteral("对不起,EXCEL表〔2〕不存在!");
    }
    // The workbook itself opens without trouble; the refusal comes from sheet(), as a null result
    // together with the message.
    void missingSheet() {
        QFETCH(QString, path);
        QFETCH(int, index);
        QFETCH(QString, message);
        QString error;
        auto book = sheets::openWorkbook(path, &error);
        QVERIFY2(book, qPrintable(error));
        QVERIFY(!book->sheet(index, &error));
        QCOMPARE(error, message);
    }

    // Many texts: the shared string table runs over several records (.xls) and the cells
    // find their texts by number.
    void manySharedStrings_data() {
        // Only the suffix is passed, as the body builds the content itself and picks the writer by
        // it.
        QTest::addColumn<QString>("suffix");
        QTest::newRow("xls") << QStringLiteral("xls");
        QTest::newRow("xlsx") << QStringLiteral("xlsx");
    }
    void manySharedStrings() {
        QFETCH(QString, suffix);
        fixtures::SheetSpec sheet{QStringLiteral("Sheet1"), {}};
        // Mixes Chinese and ASCII texts: text(3) is "driver-3", text(4) is "驾驶员4号". It depends on
        // i alone, so the checks below can work out each expected text again.
        auto text = [](int i) {
            return i % 3 ? QStringLiteral("驾驶员%1号").arg(i) : QStringLiteral("driver-%1").arg(i);
        };
        // Column 1 has 3000 different texts and column 2 repeats one of them, so a lookup that is
        // off by one shows in the first column and a mix-up between the columns in the second.
        for (int i = 1; i <= 3000; ++i)
            sheet.cells << Cell::txt(i, 1, text(i)) << Cell::txt(i, 2, text(1));
        // Texts longer than a record, in one and two bytes a character, and rich text.
        QString longWide, longNarrow;
        // The wide text runs through U+4E00 to U+6187, each a single QChar. Its 6000 characters
        // take 12000 bytes at two bytes each, more than the 8224 bytes a BIFF8 record can hold, so
        // it has to go on in a following record.
        for (int i = 0; i < 6000; ++i) {
            longWide += QChar(0x4E00 + i % 5000);
            longNarrow += QChar(u'a' + i % 26);
        }
        // The bars part the runs of the rich text and are not in the value read back: the four
        // runs "首", "次", "保养" and the long one come back as one joined text.
        sheet.cells << Cell::txt(3001, 1, longWide) << Cell::txt(3001, 2, longNarrow)
                    << Cell::rich(3001, 3, QStringLiteral("首|次|保养|") + longWide.left(5000));
        const QString path = newPath(suffix);
        QVERIFY(suffix == u"xls" ? fixtures::writeXls(path, {sheet}) : fixtures::writeXlsx(path, {sheet}));
        QString error;
        auto book = sheets::openWorkbook(path, &error);
        QVERIFY2(book, qPrintable(error));
        auto s = book->sheet(0, &error);
        QVERIFY2(s, qPrintable(error));
        // 3000 rows of short texts and the one row of long texts.
        QCOMPARE(s->rowCount(), 3001);
        for (int i = 1; i <= 3000; ++i) {
            QCOMPARE(s->cell(i, 1), QVariant(text(i)));
            QCOMPARE(s->cell(i, 2), QVariant(text(1)));
        }
        QCOMPARE(s->cell(3001, 1), QVariant(longWide));
        QCOMPARE(s->cell(3001, 2), QVariant(longNarrow));
        // The last run is 5000 characters long, so runs have to be joined correctly for a long
        // text as well.
        QCOMPARE(s->cell(3001, 3), QVariant(QStringLiteral("首次保养") + longWide.left(5000)));
    }

    // A big sheet (its part is read in pieces side by side): every cell in its place.
    void bigSheet_data() {
        // Again only the suffix: the body writes the 160000 cells straight to the file through the
        // grid writers.
        QTest::addColumn<QString>("suffix");
        QTest::newRow("xls") << QStringLiteral("xls");
        QTest::newRow("xlsx") << QStringLiteral("xlsx");
    }
    void bigSheet() {
        QFETCH(QString, suffix);
        // Large enough to make reading in pieces worthwhile, and below the 65536 rows an .xls
        // sheet can have, so one size serves both formats.
        const int rows = 40000;
        // The value follows from row and column alone. The check at the end can therefore
        // recompute it, and no list of 160000 expected values has to be kept.
        auto make = [](int row, int column) -> Cell {
            switch (column) {
            case 1: return Cell::txt(0, 0, QStringLiteral("京A%1").arg(row));
            // Alternates between fractions and whole numbers: row 3 gives 4.5, row 4 gives 6.
            case 2: return Cell::num(0, 0, row * 1.5);
            // The dates start again every 1000 rows: row 999 is the last of the series, row 1000
            // is 2020-01-01 again.
            case 3: return Cell::date(0, 0, QDate(2020, 1, 1).addDays(row % 1000));
            default: return Cell::txt(0, 0, QStringLiteral("备注%1").arg(row % 7));
            }
        };
        const QString path = newPath(suffix);
        QVERIFY(suffix == u"xls" ? fixtures::writeXlsGrid(path, QStringLiteral("大表"), rows, 4, make)
                                 : fixtures::writeXlsxGrid(path, QStringLiteral("大表"), rows, 4, make));
        QString error;
        auto book = sheets::openWorkbook(path, &error);
        QVERIFY2(book, qPrintable(error));
        auto s = book->sheet(0, &error);
        QVERIFY2(s, qPrintable(error));
        QCOMPARE(s->rowCount(), rows);
        QCOMPARE(s->columnCount(), 4);
        // Each cell is checked, not a sample, because a piece put in the wrong place may shift
        // only a few rows.
        for (int r = 1; r <= rows; ++r) {
            QCOMPARE(s->cell(r, 1), QVariant(QStringLiteral("京A%1").arg(r)));
            // The number of decimals follows the row: an odd r ends in .5 and needs one ("4.5" for
            // 3), an even r is whole and must come without ".0" ("6" for 4).
            QCOMPARE(s->cell(r, 2), QVariant(sheets::columnLetters(0) + QString::number(r * 1.5, 'f', r % 2 ? 1 : 0)));
            QCOMPARE(s->cell(r, 3), QVariant(QDate(2020, 1, 1).addDays(r % 1000)));
            QCOMPARE(s->cell(r, 4), QVariant(QStringLiteral("备注%1").arg(r % 7)));
        }
    }

    // An Excel 5/95 workbook, its texts in GBK: read by FreeXL.
    void excel95() {
        const QString path = newPath(QStringLiteral("xls"));
        // The options at the end are given by position, so they depend on the order of the fields
        // in XlsOptions; a field inserted before them changes what this test writes.
        QVERIFY(fixtures::writeXls(path,
                                   {{QStringLiteral("车辆"),
                                     {Cell::txt(1, 1, QStringLiteral("车牌号")), Cell::txt(2, 1, QStringLiteral("京A12345")),
                                      Cell::num(2, 2, 13812345678.0), Cell::num(2, 3, 12.5), Cell::date(2, 4, QDate(2024, 3, 15))}},
                                    {QStringLiteral("职员"), {Cell::txt(3, 2, QStringLiteral("张三"))}}},
                                   {false, false, true}));
        QString error;
        auto book = sheets::openWorkbook(path, &error);
        QVERIFY2(book, qPrintable(error));
        // The names too have to be decoded from GBK, not only the cell texts.
        QCOMPARE(book->sheetNames(), (QStringList{QStringLiteral("车辆"), QStringLiteral("职员")}));
        auto s = book->sheet(0, &error);
        QVERIFY2(s, qPrintable(error));
        QCOMPARE(s->cell(1, 1), QVariant(QStringLiteral("车牌号")));
        QCOMPARE(s->cell(2, 1), QVariant(QStringLiteral("京A12345")));
        // Numbers and dates follow the same rules as in the newer formats: eleven digits without
        // exponent, and a date as a QDate.
        QCOMPARE(s->cell(2, 2), QVariant(QStringLiteral("13812345678")));
        QCOMPARE(s->cell(2, 3), QVariant(QStringLiteral("12.5")));
        QCOMPARE(s->cell(2, 4), QVariant(QDate(2024, 3, 15)));
        // The size is that of the first sheet alone: two rows and four columns, although the
        // second sheet reaches row 3.
        QCOMPARE(s->rowCount(), 2);
        QCOMPARE(s->columnCount(), 4);
        auto second = book->sheet(1, &error);
        QVERIFY2(second, qPrintable(error));
        // The only cell of this sheet stands away from the corner, so its place has to come from
        // the file and not from its being the first one.
        QCOMPARE(second->cell(3, 2), QVariant(QStringLiteral("张三")));
        // This reader too answers an index past the end with null and the common message.
        QVERIFY(!book->sheet(2, &error));
        QCOMPARE(error, QStringLiteral("对不起,EXCEL表〔3〕不存在!"));
    }

    // A small workbook whose Workbook stream lies in the compound document's mini stream, as
    // programs other than Excel write them.
    void xlsInMiniStream() {
        // In a compound document, streams shorter than 4096 bytes are normally kept in small
        // sectors inside a mini stream, with an allocation table of their own. A reader that
        // follows only the ordinary sectors finds nothing useful there.
        fixtures::XlsOptions small;
        small.miniStream = true;
        const QString path = newPath(QStringLiteral("xls"));
        QVERIFY(fixtures::writeXls(path, {{QStringLiteral("小表"), {Cell::txt(1, 1, QStringLiteral("京A1")), Cell::num(1, 2, 7.25)}}},
                                   small));
        // Checks the fixture rather than the reader: if the writer padded the stream to full size,
        // the test would pass without touching the mini stream.
        QVERIFY(QFileInfo(path).size() < 4096);  // no stream of 4096 bytes in it
        QString error;
        auto book = sheets::openWorkbook(path, &error);
        QVERIFY2(book, qPrintable(error));
        QCOMPARE(book->sheetNames(), QStringList{QStringLiteral("小表")});
        auto s = book->sheet(0, &error);
        QVERIFY2(s, qPrintable(error));
        QCOMPARE(s->cell(1, 1), QVariant(QStringLiteral("京A1")));
        QCOMPARE(s->cell(1, 2), QVariant(QStringLiteral("7.25")));
    }

    // Dates of a workbook in the 1904 date system (Excel for Mac).
    void xlsDates1904() {
        // With this flag, day numbers count from 1904-01-01. They are 1462 lower than in the 1900
        // system, so 2024-03-15 is stored as 43904 instead of 45366.
        fixtures::XlsOptions mac;
        mac.date1904 = true;
        const QString path = newPath(QStringLiteral("xls"));
        // The second date is day 1.25 of the 1904 system. Read without the flag it would fall in
        // 1900, more than four years too early.
        QVERIFY(fixtures::writeXls(path,
                                   {{QStringLiteral("Sheet1"),
                                     {Cell::date(1, 1, QDate(2024, 3, 15)), Cell::dateTime(2, 1, QDateTime(QDate(1904, 1, 2), QTime(6, 0))),
                                      Cell::num(3, 1, 100)}}},
                                   mac));
        QString error;
        auto book = sheets::openWorkbook(path, &error);
        QVERIFY2(book, qPrintable(error));
        auto s = book->sheet(0, &error);
        QVERIFY2(s, qPrintable(error));
        QCOMPARE(s->cell(1, 1), QVariant(QDate(2024, 3, 15)));
        QCOMPARE(s->cell(2, 1), QVariant(QDateTime(QDate(1904, 1, 2), QTime(6, 0))));
        // Without a date format the number stays as it is; the date system must not shift it.
        QCOMPARE(s->cell(3, 1), QVariant(QStringLiteral("100")));
    }

    // ------------------------------------------------------------------------------------------
    void unreadableFiles_data() {
        // Each row prepares one unreadable file and the exact message for it. Most names come from
        // newPath() and are numbered, so the message is put together from the path.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");

        // The file is never created. The message shows the file name without its folder.
        QTest::newRow("missing") << m_dir.filePath(QStringLiteral("无此文件.xls"))
                                 << QStringLiteral("对不起,数据源文件〔无此文件.xls〕不存在!");
        QTest::newRow("empty path") << QString() << QStringLiteral("对不起,数据源文件〔〕不存在!");
        const QString folder = m_dir.filePath(QStringLiteral("目录.xls"));
        // A folder exists, so it must be told apart from a missing file, although its name ends in
        // .xls.
        QDir().mkpath(folder);
        QTest::newRow("a folder") << folder << QStringLiteral("对不起,数据源文件〔目录.xls〕无法读取!");

        const QString empty = newPath(QStringLiteral("xls"));
        // No content at all under an .xls name counts as damaged, while an empty .csv is a valid
        // workbook without rows, as csv_data() expects.
        fixtures::writeFile(empty, {});
        QTest::newRow("empty .xls") << empty << QStringLiteral("对不起,数据源文件〔%1〕已损坏,无法打开!").arg(QFileInfo(empty).fileName());

        QFile whole(twoSheetXlsx());
        whole.open(QIODevice::ReadOnly);
        const QByteArray xlsxBytes = whole.readAll();
        const QString cut = newPath(QStringLiteral("xlsx"));
        // A ZIP archive has its directory at the end, so the first half still starts like a
        // package but can't be listed.
        fixtures::writeFile(cut, xlsxBytes.left(xlsxBytes.size() / 2));
        QTest::newRow("cut .xlsx") << cut << QStringLiteral("对不起,数据源文件〔%1〕已损坏,无法打开!").arg(QFileInfo(cut).fileName());

        QFile xlsWhole(twoSheetXls());
        xlsWhole.open(QIODevice::ReadOnly);
        const QByteArray xlsBytes = xlsWhole.readAll();
        const QString cutXls = newPath(QStringLiteral("xls"));
        // The header of a compound document takes 512 bytes. With 600 the file is still recognised
        // as one, but the sectors the header points to are cut off.
        fixtures::writeFile(cutXls, xlsBytes.left(600));
        QTest::newRow("cut .xls") << cutXls << QStringLiteral("对不起,数据源文件〔%1〕已损坏,无法打开!").arg(QFileInfo(cutXls).fileName());

        const QString badXml = newPath(QStringLiteral("xlsx"));
        Package p;
        p.sheetData = QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
        // A copy of the part list, so that one part can be replaced while the others stay whole.
        auto parts = p.parts();
        // Index 2 is the workbook part in the order parts() returns them; changing that order
        // means changing this line. The archive itself is intact, and the XML inside it is what
        // fails. As the list of sheets stands here, already openWorkbook() refuses the file.
        parts[2].second = "<workbook><sheets><sheet name=\"x\"";  // the workbook part cut short
        fixtures::writeZip(badXml, parts);
        QTest::newRow("damaged workbook part") << badXml << QStringLiteral("对不起,数据源文件〔%1〕已损坏,无法打开!").arg(QFileInfo(badXml).fileName());

        const QString locked = newPath(QStringLiteral("xls"));
        fixtures::XlsOptions withPassword;
        // A protected workbook needs its own message, since the user can put this right in Excel,
        // unlike a damaged file.
        withPassword.password = true;
        fixtures::writeXls(locked, {{QStringLiteral("Sheet1"), {Cell::txt(1, 1, QStringLiteral("x"))}}}, withPassword);
        QTest::newRow("xls with password")
            << locked << QStringLiteral("对不起,数据源文件〔%1〕设有密码,请在Excel中取消密码并保存后再导入!").arg(QFileInfo(locked).fileName());

        // Excel keeps a password-protected .xlsx as a compound document: the encryption
        // information and the enciphered package.
        const QString lockedX = newPath(QStringLiteral("xlsx"));
        // Both streams hold only repeated filler bytes, so the names of the streams are what can
        // tell the reader that this is an encrypted workbook.
        fixtures::writeFile(lockedX, fixtures::compoundDocument({{QStringLiteral("EncryptionInfo"), QByteArray(200, '\x04')},
                                                                 {QStringLiteral("EncryptedPackage"), QByteArray(5000, '\x7F')}}));
        QTest::newRow("xlsx with password")
            << lockedX << QStringLiteral("对不起,数据源文件〔%1〕设有密码,请在Excel中取消密码并保存后再导入!").arg(QFileInfo(lockedX).fileName());

        const QString word = newPath(QStringLiteral("xls"));
        // A valid compound document, but with no workbook stream. The answer is "not an Excel
        // file", not "damaged", and it must hold against the .xls name.
        fixtures::writeFile(word, fixtures::compoundDocument({{QStringLiteral("WordDocument"), QByteArray(5000, 'w')}}));
        QTest::newRow("a Word document named .xls")
            << word << QStringLiteral("对不起,数据源文件〔%1〕不是EXCEL文件(.xls、.xlsx)或CSV文件!").arg(QFileInfo(word).fileName());

        const QString docx = newPath(QStringLiteral("xlsx"));
        // The package is well formed and names its main part with the same relationship type a
        // workbook uses. Only what that part is, a word/document.xml with a w:document root, tells
        // it from a workbook.
        fixtures::writeZip(docx, {{QStringLiteral("_rels/.rels"),
                                   "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                   "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
                                   "</Relationships>"},
                                  {QStringLiteral("word/document.xml"),
                                   "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body/></w:document>"}});
        QTest::newRow("a Word 2007 document named .xlsx")
            << docx << QStringLiteral("对不起,数据源文件〔%1〕不是EXCEL文件(.xls、.xlsx)或CSV文件!").arg(QFileInfo(docx).fileName());

        const QString zip = newPath(QStringLiteral("xlsx"));
        // A readable archive without any relationships: again another kind of file, not a damaged
        // workbook.
        fixtures::writeZip(zip, {{QStringLiteral("readme.txt"), "hello"}});
        QTest::newRow("a zip without workbook")
            << zip << QStringLiteral("对不起,数据源文件〔%1〕不是EXCEL文件(.xls、.xlsx)或CSV文件!").arg(QFileInfo(zip).fileName());

        const QString html = newPath(QStringLiteral("xls"));
        // The byte-order mark and the two spaces before the tag have to be skipped before the
        // content can be recognised. The literal is split after \xAC because a hex escape takes in
        // all hex digits that follow, and "A1" would become part of it.
        fixtures::writeFile(html, "\xEF\xBB\xBF  <html><body><table><tr><td>\xE4\xBA\xAC" "A1</td></tr></table></body></html>");
        QTest::newRow("a web page named .xls")
            << html << QStringLiteral("对不起,数据源文件〔%1〕是网页或XML格式的表格,请在Excel中另存为Excel工作簿后再导入!").arg(QFileInfo(html).fileName());
        const QString xml = newPath(QStringLiteral("xls"));
        // Excel's single-file XML format gets the same advice as a web page: save it as a workbook
        // first.
        fixtures::writeFile(xml, "<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"/>");
        QTest::newRow("an XML spreadsheet named .xls")
            << xml << QStringLiteral("对不起,数据源文件〔%1〕是网页或XML格式的表格,请在Excel中另存为Excel工作簿后再导入!").arg(QFileInfo(xml).fileName());
        const QString textXls = newPath(QStringLiteral("xls"));
        // Plain text isn't read as comma-separated when the file is named .xls; it is reported as
        // damaged.
        fixtures::writeFile(textXls, "plate\tbrand\r\n");
        QTest::newRow("text named .xls") << textXls << QStringLiteral("对不起,数据源文件〔%1〕已损坏,无法打开!").arg(QFileInfo(textXls).fileName());

        const QString pdf = newPath(QStringLiteral("pdf"));
        // Here the answer differs from the text above: a file that is neither named nor built like
        // a workbook is called the wrong kind of file, not a damaged one.
        fixtures::writeFile(pdf, "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
        QTest::newRow("a PDF") << pdf << QStringLiteral("对不起,数据源文件〔%1〕不是EXCEL文件(.xls、.xlsx)或CSV文件!").arg(QFileInfo(pdf).fileName());
    }
    // The whole message is compared, file name included, so changing a wording means changing the
    // table as well.
    void unreadableFiles() {
        QFETCH(QString, path);
        QFETCH(QString, message);
        QString error;
        QVERIFY(!sheets::openWorkbook(path, &error));
        QCOMPARE(error, message);
    }

    // Damaged files (bytes changed at random places, files cut short) end in a message or in
    // a sheet, never in a crash or a hang; a sheet that opens answers for all its cells.
    void damagedBytes_data() {
        // The undamaged files only serve as a source of bytes; the damage is done to copies.
        QTest::addColumn<QString>("path");
        QTest::newRow("xls") << twoSheetXls();
        QTest::newRow("xlsx") << twoSheetXlsx();
    }
    void damagedBytes() {
        QFETCH(QString, path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray good = f.readAll();
        // A fixed seed gives the same damage in each run with the same standard library, so a
        // failing round number can be tried again. The distributions may give other numbers with
        // another library.
        std::mt19937 rng(20241215u);
        int opened = 0, refused = 0;
        for (int round = 0; round < 300; ++round) {
            // Each round starts from the good bytes, so damage doesn't pile up and a failure
            // belongs to its own round.
            QByteArray bad = good;
            if (round % 3 == 0) {
                // The upper bound is size - 1, so at least one byte is cut; the lower bound 0
                // allows an empty file.
                bad.truncate(std::uniform_int_distribution<qsizetype>(0, good.size() - 1)(rng));
            } else {
                // Changes one to eight bytes, by round number: round 1 changes 2, round 7 changes
                // 8. A byte may be hit twice or get its old value, so a file that still opens is a
                // valid result.
                for (int k = 0; k < 1 + round % 8; ++k)
                    bad[std::uniform_int_distribution<qsizetype>(0, bad.size() - 1)(rng)] =
                        static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
            }
            // One name for all rounds, overwritten each time. The workbook of the round before has
            // gone out of scope by then. The suffix stays that of the source, since it can
            // influence the message.
            const QString damaged = m_dir.filePath(QStringLiteral("damaged.") + QFileInfo(path).suffix());
            QVERIFY(fixtures::writeFile(damaged, bad));
            QString error;
            auto book = sheets::openWorkbook(damaged, &error);
            if (!book) {
                // Which message comes depends on where the damage fell, so only the common
                // beginning is checked. The round number in the failure text leads back to the
                // damage.
                QVERIFY2(error.startsWith(QStringLiteral("对不起,")), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(error)));
                ++refused;
                continue;
            }
            // A list of sheets that can be read says nothing about the sheets themselves, so each
            // one is opened in turn.
            for (int i = 0; i < book->sheetNames().size(); ++i) {
                // Without this, a text left from an earlier sheet could stand in for a message
                // this sheet failed to give.
                error.clear();
                auto sheet = book->sheet(i, &error);
                if (!sheet) {
                    QVERIFY2(error.startsWith(QStringLiteral("对不起,")),
                             qPrintable(QStringLiteral("round %1, sheet %2: %3").arg(round).arg(i + 1).arg(error)));
                    // A sheet refused with a message is an accepted end; the next sheet is still
                    // tried.
                    continue;
                }
                // The values are of no interest, only that each call returns. The columns are
                // capped at 50 so that a sheet with a very large width after damage doesn't slow
                // down the 300 rounds.
                for (int r = 1; r <= sheet->rowCount(); ++r)
                    for (int c = 1; c <= std::min(sheet->columnCount(), 50); ++c)
                        (void)sheet->cell(r, c);
            }
            // Counts the workbook as opened even if some of its sheets were refused.
            ++opened;
        }
        // Had no round been refused, the damage would not have reached the readers and the test
        // would prove nothing.
        QVERIFY(refused > 0);
        // Each round ends in exactly one of the two counts.
        QCOMPARE(opened + refused, 300);
    }

    // A workbook is read by its content: an .xlsx named .xls and an .xls named .xlsx open.
    void contentDecidesTheReader_data() {
        // The second column is the file name the copy gets, with the suffix of the other format.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("misnamed");
        QTest::newRow("xlsx named .xls") << twoSheetXlsx() << "really-xlsx.xls";
        QTest::newRow("xls named .xlsx") << twoSheetXls() << "really-xls.xlsx";
    }
    void contentDecidesTheReader() {
        QFETCH(QString, source);
        QFETCH(QString, misnamed);
        const QString path = m_dir.filePath(misnamed);
        // QFile::copy() doesn't overwrite an existing file and would return false.
        QFile::remove(path);
        QVERIFY(QFile::copy(source, path));
        QString error;
        auto book = sheets::openWorkbook(path, &error);
        QVERIFY2(book, qPrintable(error));
        auto sheet = book->sheet(0, &error);
        QVERIFY2(sheet, qPrintable(error));
        // Both sources have the same text in A1, so one comparison serves both rows.
        QCOMPARE(sheet->cell(1, 1), QVariant(QStringLiteral("车辆表")));
    }

    // ------------------------------------------------------------------------------------------
    void csv_data() {
        // Raw bytes and not text, because the encoding is part of what is tested.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QStringList>>("rows");  // an empty string: an empty cell

        // One text with the difficult cases together: a comma within quotes, doubled quotes, an
        // empty field and a line break within quotes. It is then encoded in several ways that must
        // all give the same rows.
        const QString text = QStringLiteral("车牌号,品牌,备注\r\n京A12345,\"大众,帕萨特\",\"他说\"\"好\"\"\"\r\n粤B00001,,\"两行\n文字\"\r\n");
        // The outer quotes go and each doubled quote becomes one: the last field of the second
        // line comes back as 他说"好". The line break in the third line stays in the cell and starts
        // no new row.
        const QList<QStringList> expected{{QStringLiteral("车牌号"), QStringLiteral("品牌"), QStringLiteral("备注")},
                                          {QStringLiteral("京A12345"), QStringLiteral("大众,帕萨特"), QStringLiteral("他说\"好\"")},
                                          {QStringLiteral("粤B00001"), QString(), QStringLiteral("两行\n文字")}};
        QTest::newRow("UTF-8") << text.toUtf8() << expected;
        QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << expected;
        QStringEncoder gbk("GBK");
        // Whether this encoding is offered depends on how Qt was built. A failure here is clearer
        // than one about wrong cells later.
        QVERIFY(gbk.isValid());
        const QByteArray gbkBytes = gbk(text);
        // Makes sure that the bytes really differ from UTF-8, or the row would repeat the first
        // one.
        QVERIFY(gbkBytes != text.toUtf8());
        QTest::newRow("GBK") << gbkBytes << expected;
        QStringEncoder utf16(QStringEncoder::Utf16LE);
        // The encoder writes no byte-order mark by default, so it is put in front by hand.
        QTest::newRow("UTF-16 with byte-order mark") << QByteArray("\xFF\xFE") + QByteArray(utf16(text)) << expected;
        // The last row counts although no line end follows it.
        QTest::newRow("LF line ends, no last line end")
            << QByteArray("a,b\nc,d") << QList<QStringList>{{"a", "b"}, {"c", "d"}};
        QTest::newRow("CR line ends") << QByteArray("a,b\rc,d\r") << QList<QStringList>{{"a", "b"}, {"c", "d"}};
        // No field is turned into a number: the leading 0 of the phone number and the last 0 of
        // 1.50 would be lost.
        QTest::newRow("spaces kept, numbers as text")
            << QByteArray(" 1 ,013812345678,1.50\r\n") << QList<QStringList>{{" 1 ", "013812345678", "1.50"}};
        // Empty lines and lines of bare commas keep their place, so "d" stands in row 4. The three
        // empty strings for the blank line only make the test look at three cells there.
        QTest::newRow("empty lines and fields")
            << QByteArray("a,,c\r\n\r\n,,\r\nd\r\n")
            << QList<QStringList>{{"a", "", "c"}, {"", "", ""}, {"", "", ""}, {"d"}};
        // Within quotes the line end is data and is kept as both characters, not shortened to LF.
        QTest::newRow("quoted line break CR LF") << QByteArray("\"x\r\ny\",z\r\n") << QList<QStringList>{{"x\r\ny", "z"}};
        // A quote opens a quoted field only at the field's start; after the 5 it is an ordinary
        // character, and the comma still separates.
        QTest::newRow("quote inside an unquoted field") << QByteArray("5\"寸,b\r\n")
                                                        << QList<QStringList>{{QStringLiteral("5\"寸"), "b"}};
        // Opens as a sheet with 0 rows and 0 columns instead of being refused.
        QTest::newRow("empty file") << QByteArray() << QList<QStringList>{};
    }
    void csv() {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QStringList>, rows);
        const QString path = m_dir.filePath(QStringLiteral("车辆清单%1.csv").arg(++m_counter));
        QVERIFY(fixtures::writeFile(path, bytes));
        QString error;
        auto book = sheets::openWorkbook(path, &error);
        QVERIFY2(book, qPrintable(error));
        // The sheet of a comma-separated file is named after the file, without folder and suffix.
        const QString name = QFileInfo(path).completeBaseName();
        QCOMPARE(book->sheetNames(), QStringList{name});
        auto sheet = book->sheet(0, &error);
        QVERIFY2(sheet, qPrintable(error));
        QCOMPARE(sheet->name(), name);
        // The expected size is worked out from the cells that have content. For the "empty lines
        // and fields" row it is 4 rows, from "d", and 3 columns, from "c"; a trailing row of empty
        // fields would not count.
        int lastRow = 0, lastColumn = 0;
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c) {
                const QVariant v = sheet->cell(r + 1, c + 1);
                const QString where = QStringLiteral("row %1 column %2: ").arg(r + 1).arg(c + 1);
                if (rows[r][c].isEmpty()) {
                    // An empty field is a null variant and not an empty string, the same as an
                    // unwritten cell of a workbook.
                    QVERIFY2(v.isNull(), qPrintable(where + v.toString()));
                } else {
                    QVERIFY2(v == QVariant(rows[r][c]), qPrintable(where + v.toString() + QStringLiteral(" instead of ") + rows[r][c]));
                    lastRow = std::max(lastRow, r + 1);
                    lastColumn = std::max(lastColumn, c + 1);
                }
            }
        QCOMPARE(sheet->rowCount(), lastRow);
        QCOMPARE(sheet->columnCount(), lastColumn);
    }

    // ------------------------------------------------------------------------------------------
    void packageLayouts_data() {
        // Each block sets only the fields in which its package differs from the defaults of
        // Package, and lists the cells that matter. An expected QVariant() stands for an empty
        // cell.
        QTest::addColumn<Package>("package");
        QTest::addColumn<Expectations>("cells");

        {
            Package p;  // as openpyxl writes: absolute targets from the package root
            p.sheetTarget = QStringLiteral("/xl/worksheets/sheet1.xml");
            p.stylesTarget = QStringLiteral("/xl/styles.xml");
            p.stringsTarget = QStringLiteral("/xl/sharedStrings.xml");
            p.strings = QString::fromUtf8("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>绝对路径</t></si></sst>");
            // With t="s" the value is a position in the shared strings, so the 0 in A1 means the
            // first text and not the number. B1 has no t and is a number.
            p.sheetData = QString::fromUtf8("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>42</v></c></row>");
            QTest::newRow("absolute targets") << p << Expectations{{"A1", QStringLiteral("绝对路径")}, {"B1", QStringLiteral("42")}};
        }
        {
            Package p;  // a target meant from the package root though written without "/"
            // By the usual rule this target is relative to the xl folder and would give
            // xl/xl/worksheets/sheet1.xml, which isn't in the package. The sheet is found only if
            // the reader also tries the path from the root.
            p.sheetTarget = QStringLiteral("xl/worksheets/sheet1.xml");
            p.sheetData = QString::fromUtf8("<row r=\"1\"><c r=\"A1\"><v>9</v></c></row>");
            QTest::newRow("target from the root without /") << p << Expectations{{"A1", QStringLiteral("9")}};
        }
        {
            Package p;  // a sheet in another folder, reached with "../"
            // Starting from the xl folder, ".." leads to the root and the path becomes
            // data/sheet9.xml, which is where sheetPart stores the sheet.
            p.sheetTarget = QStringLiteral("../data/sheet9.xml");
            p.sheetPart = QStringLiteral("data/sheet9.xml");
            p.sheetData = QString::fromUtf8("<row r=\"3\"><c r=\"C3\"><v>7</v></c></row>");
            QTest::newRow("relative target with ..") << p << Expectations{{"C3", QStringLiteral("7")}};
        }
        {
            Package p;  // inline strings, plain and rich
            // The runs of B1 are joined without a separator, and the spaces around 辆 belong to the
            // text: "车" and " 辆 " give "车 辆 ".
            p.sheetData = QString::fromUtf8(
                "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>行内文字</t></is></c>"
                "<c r=\"B1\" t=\"inlineStr\"><is><r><t>车</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\"> 辆 </t></r></is></c></row>");
            QTest::newRow("inline strings") << p << Expectations{{"A1", QStringLiteral("行内文字")}, {"B1", QStringLiteral("车 辆 ")}};
        }
        {
            Package p;  // cells and rows without r: they follow the previous ones
            // A cell without a reference takes the column after the previous cell, also after a
            // jump: A1, B1, then E1 by its reference, then F1. Rows work alike: the second is row
            // 2, then row 5 by its number, then row 6, where B6 leaves A6 empty.
            p.sheetData = QString::fromUtf8(
                "<row><c t=\"inlineStr\"><is><t>a</t></is></c><c><v>1</v></c><c r=\"E1\"><v>5</v></c><c><v>6</v></c></row>"
                "<row><c><v>2</v></c></row><row r=\"5\"><c><v>3</v></c></row><row><c r=\"B6\"><v>4</v></c></row>");
            QTest::newRow("cells without r")
                << p << Expectations{{"A1", QStringLiteral("a")}, {"B1", QStringLiteral("1")}, {"C1", QVariant()},
                                     {"E1", QStringLiteral("5")}, {"F1", QStringLiteral("6")}, {"A2", QStringLiteral("2")},
                                     {"A5", QStringLiteral("3")}, {"A6", QVariant()}, {"B6", QStringLiteral("4")}};
        }
        {
            Package p;  // the 1904 date system (Excel for Mac)
            p.workbookPr = QString::fromUtf8("<workbookPr date1904=\"1\"/>");
            // The s of a cell is a position in cellXfs, counted from 0: s="1" leads to format 14,
            // a date, and s="2" to format 22, a date with time.
            p.styles = QString::fromUtf8(
                "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"22\"/></cellXfs></styleSheet>");
            // Day 0 is 1904-01-01 itself, 43904 is 2024-03-15, and the fraction .75 is 18:00. D1
            // has the same number as B1 but no date style, and stays a number.
            p.sheetData = QString::fromUtf8("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c><c r=\"B1\" s=\"1\"><v>43904</v></c><c r=\"C1\" s=\"2\"><v>43904.75</v></c><c r=\"D1\"><v>43904</v></c></row>");
            QTest::newRow("1904 dates")
                << p << Expectations{{"A1", QDate(1904, 1, 1)}, {"B1", QDate(2024, 3, 15)},
                                     {"C1", QDateTime(QDate(2024, 3, 15), QTime(18, 0))}, {"D1", QStringLiteral("43904")}};
        }
        {
            Package p;  // the 1900 date system, written as "true" by some programs: off
            p.workbookPr = QString::fromUtf8("<workbookPr date1904=\"false\"/>");
            p.styles = QString::fromUtf8(
                "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>");
            // The same day as B1 in the 1904 package, here as 45366, which is 1462 higher.
            p.sheetData = QString::fromUtf8("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45366</v></c></row>");
            QTest::newRow("1900 dates") << p << Expectations{{"A1", QDate(2024, 3, 15)}};
        }
        {
            Package p;  // number formats: custom and built-in date formats among others
            // Whether a number is a date must be read from the format code, with quoted text and
            // bracketed parts set aside: the "d" in [Red] makes no date, while the dddd after
            // [$-804] does. Formats 31, 49 and 20 are built in and have no code in the file, so
            // the reader has to know them by number.
            p.styles = QString::fromUtf8(
                "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts count=\"5\">"
                "<numFmt numFmtId=\"176\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
                "<numFmt numFmtId=\"177\" formatCode=\"0.00&quot;天&quot;\"/>"
                "<numFmt numFmtId=\"178\" formatCode=\"[$-804]dddd\"/>"
                "<numFmt numFmtId=\"179\" formatCode=\"[Red]#,##0.00;[Blue]\\-#,##0.00\"/>"
                "<numFmt numFmtId=\"180\" formatCode=\"[h]:mm:ss\"/>"
                "</numFmts><cellXfs count=\"8\"><xf numFmtId=\"0\"/><xf numFmtId=\"176\"/><xf numFmtId=\"177\"/><xf numFmtId=\"178\"/>"
                "<xf numFmtId=\"179\"/><xf numFmtId=\"31\"/><xf numFmtId=\"49\"/><xf numFmtId=\"20\"/></cellXfs></styleSheet>");
            // G1 uses format 20, a time, so half a day is 12:00:00. F1 has the text format 49 and
            // keeps 0.25. H1 asks for style 99 where only eight exist, and is read as a plain
            // number.
            p.sheetData = QString::fromUtf8(
                "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45366</v></c><c r=\"B1\" s=\"2\"><v>3.5</v></c><c r=\"C1\" s=\"3\"><v>45366</v></c>"
                "<c r=\"D1\" s=\"4\"><v>-1234.5</v></c><c r=\"E1\" s=\"5\"><v>45366</v></c><c r=\"F1\" s=\"6\"><v>0.25</v></c>"
                "<c r=\"G1\" s=\"7\"><v>0.5</v></c><c r=\"H1\" s=\"99\"><v>8</v></c></row>");
            QTest::newRow("number formats")
                << p << Expectations{{"A1", QDate(2024, 3, 15)}, {"B1", QStringLiteral("3.5")}, {"C1", QDate(2024, 3, 15)},
                                     {"D1", QStringLiteral("-1234.5")}, {"E1", QDate(2024, 3, 15)}, {"F1", QStringLiteral("0.25")},
                                     {"G1", QStringLiteral("12:00:00")}, {"H1", QStringLiteral("8")}};
        }
        {
            Package p;  // shared strings: rich runs joined, phonetic runs left out, escaped characters
            // The phonetic run holds the reading of 东京 and isn't part of the text. _x000D_ is how
            // the format writes a carriage return, so the third text has CR LF between its lines.
            p.strings = QString::fromUtf8(
                "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"3\" uniqueCount=\"3\">"
                "<si><r><t>北京</t></r><r><rPr><b/></rPr><t>分公司</t></r></si>"
                "<si><t>东京</t><rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh><phoneticPr fontId=\"1\"/></si>"
                "<si><t>第一行_x000D_\n第二行</t></si><si><t/></si></sst>");
            // D1 points to an empty text and E1 to position 99 in a table of four. Both count as
            // empty cells, and neither may keep the sheet from opening.
            p.sheetData = QString::fromUtf8(
                "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c>"
                "<c r=\"D1\" t=\"s\"><v>3</v></c><c r=\"E1\" t=\"s\"><v>99</v></c></row>");
            QTest::newRow("shared strings")
                << p << Expectations{{"A1", QStringLiteral("北京分公司")}, {"B1", QStringLiteral("东京")},
                                     {"C1", QStringLiteral("第一行\r\n第二行")}, {"D1", QVariant()}, {"E1", QVariant()}};
        }
        {
            Package p;  // formulas with cached values of every type; a formula never calculated
            p.styles = QString::fromUtf8(
                "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>");
            // The stored result is read and no formula is calculated, so F1, which has a formula
            // but no value, is empty. The type of the result is in t: str for text, b for a flag,
            // e for an error, d for a date written out in ISO form. E1 is a date through its style
            // only.
            p.sheetData = QString::fromUtf8(
                "<row r=\"1\"><c r=\"A1\"><f>1+2</f><v>3</v></c><c r=\"B1\" t=\"str\"><f>\"合\"&amp;\"计\"</f><v>合计</v></c>"
                "<c r=\"C1\" t=\"b\"><f>1=1</f><v>1</v></c><c r=\"D1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
                "<c r=\"E1\" s=\"1\"><f>DATE(2024,3,15)</f><v>45366</v></c><c r=\"F1\"><f>A1*2</f></c>"
                "<c r=\"G1\" t=\"b\"><v>0</v></c><c r=\"H1\" t=\"d\"><v>2024-03-15T08:30:00</v></c></row>");
            QTest::newRow("formulas and other types")
                << p << Expectations{{"A1", QStringLiteral("3")}, {"B1", QStringLiteral("合计")}, {"C1", QStringLiteral("TRUE")},
                                     {"D1", QStringLiteral("#DIV/0!")}, {"E1", QDate(2024, 3, 15)}, {"F1", QVariant()},
                                     {"G1", QStringLiteral("FALSE")}, {"H1", QDateTime(QDate(2024, 3, 15), QTime(8, 30))}};
        }
        {
            Package p;  // no shared strings and no styles parts at all
            // The folder name "none" is a signal to packageLayouts(), which takes the parts below
            // it out of the package. The relationships then lead to parts that aren't there.
            p.stringsTarget = QStringLiteral("none/sharedStrings.xml");
            p.stylesTarget = QStringLiteral("none/styles.xml");
            p.sheetData = QString::fromUtf8("<row r=\"2\"><c r=\"B2\"><v>1.25</v></c></row>");
            QTest::newRow("no styles, no strings") << p << Expectations{{"B2", QStringLiteral("1.25")}, {"A1", QVariant()}};
        }
    }
    void packageLayouts() {
        QFETCH(Package, package);
        QFETCH(Expectations, cells);
        // A copy, as the fetched package is const in use here and the list may be shortened before
        // it is written.
        auto parts = package.parts();
        // Only the "no styles, no strings" row meets this. The targets are relative to the xl
        // folder, so its two parts are stored below xl/none and both are removed at once.
        if (package.stylesTarget.startsWith(u"none"))
            parts.erase(std::remove_if(parts.begin(), parts.end(), [](const auto& p) { return p.first.startsWith(u"xl/none"); }),
                        parts.end());
        const QString path = newPath(QStringLiteral("xlsx"));
        QVERIFY(fixtures::writeZip(path, parts));
        QString error;
        auto book = sheets::openWorkbook(path, &error);
        QVERIFY2(book, qPrintable(error));
        // This is the sheet name Package gives by default; the rows above don't set it.
        QCOMPARE(book->sheetNames(), QStringList{QStringLiteral("数据")});
        auto sheet = book->sheet(0, &error);
        QVERIFY2(sheet, qPrintable(error));
        for (const auto& [ref, expected] : cells) {
            const QVariant got = at(*sheet, ref);
            // Compared before the value, with the cell reference in the message. It tells a QDate
            // from a QDateTime, and an expected QVariant() from a cell that holds an empty string.
            QVERIFY2(got.metaType() == expected.metaType(), qPrintable(ref + QStringLiteral(": ") + got.toString()));
            QVERIFY2(got == expected, qPrintable(ref + QStringLiteral(": ") + got.toString() + QStringLiteral(" instead of ") +
                                                 expected.toString()));
        }
    }

    // A sheet part that is missing or damaged: the sheet cannot be read, with its name.
    void damagedSheetPart() {
        Package p;
        // Archive and workbook part are whole, so the file opens and its sheets are listed. The
        // break shows only when the sheet is read, and sheet() then returns null.
        p.sheetData = QString::fromUtf8("<row r=\"1\"><c r=\"A1\"><v>1</v></c>");  // row never closed
        const QString path = newPath(QStringLiteral("xlsx"));
        QVERIFY(fixtures::writeZip(path, p.parts()));
        QString error;
        auto book = sheets::openWorkbook(path, &error);
        QVERIFY2(book, qPrintable(error));
        QVERIFY(!book->sheet(0, &error));
        // The message names the sheet and not the file, unlike the messages of openWorkbook().
        QCOMPARE(error, QStringLiteral("对不起,EXCEL表〔数据〕读取失败,文件可能已损坏!"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The class is defined in this
// .cpp, which is why its moc output is included after it.
QTEST_GUILESS_MAIN(TstWorkbookOpen)
#include "tst_workbookopen.moc"
