// Hostile and careless files fed to `jy_dbadmin import` (fuel kind, a fresh database per file):
// what each one does to the exit status, the message, the records and the card's balance.
// Nothing is ever cut short, half-written or decoded into something else.
#include "dbadmin/AdminTool.h"
#include "db/Connection.h"
#include "tests/support/SheetFixtures.h"
#include "tests/support/TestDb.h"
#include "tests/support/XlsxPackage.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using fixtures::Cell;
using fixtures::Package;

namespace {

// A file made in a folder; returns its path.
using FileMaker = std::function<QString(const QDir& dir)>;

// Columns of the fuel rows: 标识, 车牌号, 日期, 油电卡号, 金额, 加油量, 备注.
const QStringList kMap{"YDFLAG=A", "CARID=B", "DTDATE=C", "YCODE=D", "MONEY=E", "ACOUNT=F", "MEMO=G"};
// The cells stand in the order of the letters in kMap: index 0 is column A, the flag, and index 6
// is column G, the memo. A row with fewer than seven texts leaves its last columns empty.
const QStringList kHeader{"标识", "车牌", "日期", "卡号", "金额", "数量", "备注"};

// A row that imports: flag 0, an amount of 100, paid with card YK1. Each one takes 100.00 off the
// card's 1000.00, so two good rows leave 800.00. The default plate is the one hostileFiles()
// inserts, so it does not show up among the new plates; pass another plate to expect a new
// vehicle.
QStringList good(const QString& plate = QStringLiteral("京A1")) {
    return {"0", plate, "2024-01-02", "YK1", "100", "10", ""};
}

// Joins the texts with commas and adds no quotes, so a case that needs a quoted field has to bring
// its own quotation marks. Each row ends in CR LF, the last one too, which the encoding cases
// below use to find where a row stops.
QByteArray csvBytes(const QList<QStringList>& rows) {
    QByteArray out;
    for (const QStringList& r : rows)
        out += r.join(u',').toUtf8() + "\r\n";
    return out;
}

// Nothing is written here: the returned maker holds copies of the name and the bytes, since it is
// called from hostileFiles(), long after the locals of the data function are gone.
FileMaker bytesFile(const QString& name, const QByteArray& bytes) {
    return [name, bytes](const QDir& dir) {
        const QString path = dir.filePath(name);
        fixtures::writeFile(path, bytes);
        return path;
    };
}

// The rows are turned into UTF-8 bytes while the table is being built; the file itself is written
// when the maker runs.
FileMaker csvFile(const QList<QStringList>& rows) {
    return bytesFile(QStringLiteral("fuel.csv"), csvBytes(rows));
}

// Inline-string cells of an Excel 2007+ sheet row.
QString xlsxRow(int row, const QStringList& cells, const QString& extra = QString()) {
    // An empty text writes no cell, so the reader meets a gap in the row. The column letter is 'A'
    // plus the index, which holds for up to 26 columns. The text goes in as the last argument, so
    // a percent sign inside it is not taken for a place marker.
    QString x = QStringLiteral("<row r=\"%1\">").arg(row);
    for (int c = 0; c < cells.size(); ++c)
        if (!cells[c].isEmpty())
            x += QStringLiteral("<c r=\"%1%2\" t=\"inlineStr\"><is><t>%3</t></is></c>")
                     .arg(QChar(u'A' + c))
                     .arg(row)
                     .arg(cells[c].toHtmlEscaped());
    // The extra text is raw XML put behind the cells, so a cell given there should lie to the
    // right of them, as XFD does.
    return x + extra + QStringLiteral("</row>");
}

// The change receives a package that already has the header and one good row. It can add to the
// sheet or replace the sheet or its strings, and the zip parts are built after it has run.
FileMaker xlsxFile(const std::function<void(Package&)>& change) {
    return [change](const QDir& dir) {
        Package p;
        p.sheetData = xlsxRow(1, kHeader) + xlsxRow(2, good());
        change(p);
        const QString path = dir.filePath(QStringLiteral("fuel.xlsx"));
        fixtures::writeZip(path, p.parts());
        return path;
    };
}

// Turns rows of texts into text cells counted from 1, so rows[0][0] becomes row 1, column 1. Empty
// texts give no cell, as in xlsxRow().
QList<Cell> cellsOf(const QList<QStringList>& rows) {
    QList<Cell> cells;
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty())
                cells << Cell::txt(r + 1, c + 1, rows[r][c]);
    return cells;
}

}  // namespace

// QTest stores and fetches column values by their meta type, so the function type is declared as
// one. The macro has to stand outside the namespace and before addColumn and QFETCH use the type.
Q_DECLARE_METATYPE(FileMaker)

class TestImportHostile : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void hostileFiles_data();
    void hostileFiles();
};

// Builds the table of cases. The columns are streamed in the order they are added here, so a new
// column has to be given in the same place in each row of the table.
void TestImportHostile::hostileFiles_data() {
    QTest::addColumn<FileMaker>("file");
    // Put after the --map options and before the file's path.
    QTest::addColumn<QStringList>("options");  // more options of the run
    QTest::addColumn<int>("code");             // 0 done, 1 a row failed, 2 not run
    // Looked for in the normal and the error output together, of which the first 2000 characters
    // are kept.
    QTest::addColumn<QString>("said");         // a part of what the tool printed
    QTest::addColumn<int>("rows");             // fuel records afterwards
    // Given in the order of CODE, since the list it is compared with is read that way.
    QTest::addColumn<QStringList>("newPlates");
    QTest::addColumn<QStringList>("newCards");
    // Compared as text, so the two decimals belong to the value: 800.00, not 800.
    QTest::addColumn<QString>("balance");  // card YK1 afterwards (1000.00 before)

    // Also the balance after a row that did import but paid nothing from YK1, because it names no
    // card or another one.
    const QString untouched = QStringLiteral("1000.00");
    // --- text longer than the engine's 16-bit count
    QTest::newRow("a plate of 65,536 bytes more wraps to an existing plate")
        << csvFile({kHeader, {"0", QString(65536, u'x') + QStringLiteral("京A1"), "2024-01-02", "YK1", "100", "10", ""}}) << QStringList()
        << 1 << "TCAR.CODE" << 0 << QStringList() << QStringList() << untouched;
    // 65,536 is 2 to the power of 16, so its low 16 bits are 0 and a length kept in 16 bits would
    // read as an empty text. The row has to fail with the column named, and no vehicle may appear.
    QTest::newRow("a plate of 65,536 bytes wraps to nothing")
        << csvFile({kHeader, {"0", QString(65536, u'x'), "2024-01-02", "YK1", "100", "10", ""}}) << QStringList() << 1 << "TCAR.CODE" << 0
        << QStringList() << QStringList() << untouched;
    // The card cell is empty, so the balance would stay as it is in any case; here the count of 0
    // records shows that no shortened memo was stored.
    QTest::newRow("a memo longer than its column")
        << csvFile({kHeader, {"0", "京A1", "2024-01-02", "", "100", "10", QString(1001, u'备')}}) << QStringList() << 1 << "TJYGL.MEMO" << 0
        << QStringList() << QStringList() << untouched;
    // One field of 41,943,040 letters. Code 2 means the file is refused before a row is tried,
    // unlike the long texts above, which fail at their row with code 1.
    QTest::newRow("a text file of 40 MB") << csvFile({kHeader, {"0", QString(40 * 1024 * 1024, u'x')}}) << QStringList() << 2 << "过大"
                                          << 0 << QStringList() << QStringList() << untouched;

    // --- cells far away
    QTest::newRow("xlsx: a cell in column XFD on every row")
        << xlsxFile([](Package& p) {
               // The good row of the package is replaced: rows 2 and 3 are both good and both
               // carry the far cell, which is mapped to nothing. Both are imported, 1000 - 2 x 100
               // = 800.00.
               p.sheetData = xlsxRow(1, kHeader);
               for (int r = 2; r <= 3; ++r)
                   p.sheetData += xlsxRow(r, good(), QStringLiteral("<c r=\"XFD%1\"><v>1</v></c>").arg(r));
           })
        << QStringList() << 0 << "导入完成!" << 2 << QStringList() << QStringList() << "800.00";
    QTest::newRow("xls: a cell in column 65535")
        << FileMaker([](const QDir& dir) {
               // The same layout in the older format: the header and two good rows, with a number
               // in the far column of rows 2 and 3.
               QList<Cell> cells = cellsOf({kHeader, good(), good()});
               cells << Cell::num(2, 65535, 1) << Cell::num(3, 65535, 1);
               const QString path = dir.filePath(QStringLiteral("fuel.xls"));
               fixtures::writeXls(path, {{QStringLiteral("加油"), cells}});
               return path;
           })
        << QStringList() << 0 << "导入完成!" << 2 << QStringList() << QStringList() << "800.00";
    // The word stands in field 20,008 (7 + 20,000 + 1). The row still counts with its first seven
    // fields, and the ordinary row after it is read as usual.
    QTest::newRow("csv: a field after 20,000 commas")
        << csvFile({kHeader, good() + QStringList(20000, QString()) + QStringList{"far"}, good()}) << QStringList() << 0 << "导入完成!" << 2
        << QStringList() << QStringList() << "800.00";

    // --- parts that inflate without end
    const QString padding(40 * 1024 * 1024, u' ');
    // Blanks behind the last row change no cell, so the size of the part is what gets the file
    // refused, though its one row is good.
    QTest::newRow("xlsx: a sheet part inflating to 40 MB of blanks")
        << xlsxFile([padding](Package& p) { p.sheetData += padding; }) << QStringList() << 2 << "过大或已损坏" << 0 << QStringList()
        << QStringList() << untouched;
    QTest::newRow("xlsx: shared strings inflating to 40 MB")
        << xlsxFile([padding](Package& p) {
               // One real string, then the blanks before the closing tag. The sheet uses inline
               // texts and does not refer to this part, and still the whole file is refused.
               p.strings = QStringLiteral("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>x</t></si>") + padding +
                           QStringLiteral("</sst>");
           })
        << QStringList() << 2 << "过大或已损坏" << 0 << QStringList() << QStringList() << untouched;

    // --- text encodings
    QByteArray badUtf8 = csvBytes({kHeader, good(QStringLiteral("京U1")), good(QStringLiteral("京U2")), good(QStringLiteral("京U3"))});
    // The first character of the plate takes three bytes in UTF-8, so the bad byte lands between
    // it and U2. 0xFF occurs nowhere in valid UTF-8. The plate is on the second good row, which is
    // row 3 of the file.
    badUtf8.insert(badUtf8.indexOf("京U2") + 3, '\xFF');
    // Row 2 is well encoded, yet no record is expected: the encoding is judged for the file before
    // rows are written.
    QTest::newRow("UTF-8 with one bad byte") << bytesFile(QStringLiteral("fuel.csv"), badUtf8) << QStringList() << 2 << "第3行的文字编码" << 0
                                             << QStringList() << QStringList() << untouched;
    QStringEncoder gbk("GBK");
    // csvBytes() gives UTF-8, so the bytes are read back into text before they are encoded as GBK.
    const QByteArray gbkBytes = gbk(QString::fromUtf8(csvBytes({kHeader, good(QStringLiteral("京G1")), good(QStringLiteral("粤G2"))})));
    QTest::newRow("GBK") << bytesFile(QStringLiteral("fuel.csv"), gbkBytes) << QStringList() << 0 << "导入完成!" << 2
                         << QStringList{"京G1", "粤G2"} << QStringList() << "800.00";
    QByteArray gbkCut = gbkBytes;
    // The inner search finds the end of the header and the outer one, starting 2 bytes on, the end
    // of row 2. A CR is no valid second byte in GBK, so the lead byte stays incomplete and must
    // not swallow the line end.
    gbkCut.insert(gbkCut.indexOf("\r\n", gbkCut.indexOf("\r\n") + 2), '\xB0');  // a lead byte before row 2's line end
    QTest::newRow("GBK with a lead byte before a line end") << bytesFile(QStringLiteral("fuel.csv"), gbkCut) << QStringList() << 2
                                                            << "第2行的文字编码" << 0 << QStringList() << QStringList() << untouched;
    // The header and two good rows fill rows 1 to 3, so the quote opens on row 4 and runs over the
    // next line to the end of the file. The message names the row where it opened, and the two
    // good rows before it are not imported either.
    QTest::newRow("a quote never closed")
        << bytesFile(QStringLiteral("fuel.csv"), csvBytes({kHeader, good(), good()}) + "0,\"京A4,2024-01-02\r\n0,京A5,2024-01-03\r\n")
        << QStringList() << 2 << "第4行的引号没有结束" << 0 << QStringList() << QStringList() << untouched;

    // --- a row is all or nothing
    QTest::newRow("a row failing after making its vehicle and card")
        << csvFile({kHeader, good(), {"0", "京N9", "2024-01-02", "YKN", "100", "10", QString(1001, u'备')}}) << QStringList() << 1
        << "TJYGL.MEMO" << 1 << QStringList() << QStringList() << "900.00";

    // --- control characters and signs
    QTest::newRow("NUL in a card number") << csvFile({kHeader, {"0", "京A1", "2024-01-02", QStringLiteral("YK") + QChar(0) + u'N', "100"}})
                                          << QStringList() << 1 << "含有控制字符" << 0 << QStringList() << QStringList() << untouched;
    // The NUL is added as a QChar because a text taken from a plain literal would end at it. A
    // plate cut there would be another plate, so the row fails and no vehicle is made.
    QTest::newRow("NUL in a plate") << csvFile({kHeader, {"0", QStringLiteral("京") + QChar(0) + u'A', "2024-01-02", "YK1", "100"}})
                                    << QStringList() << 1 << "含有控制字符" << 0 << QStringList() << QStringList() << untouched;
    // Amounts are taken off the card, so a negative one would raise its balance. The row fails and
    // the balance stays at 1000.00.
    QTest::newRow("a negative amount") << csvFile({kHeader, {"0", "京A1", "2024-01-02", "YK1", "-9999999.99999999", "10"}}) << QStringList()
                                       << 1 << "不能为负数" << 0 << QStringList() << QStringList() << untouched;
    QTest::newRow("a negative quantity") << csvFile({kHeader, {"0", "京A1", "2024-01-02", "YK1", "100", "-5"}}) << QStringList() << 1
                                         << "不能为负数" << 0 << QStringList() << QStringList() << untouched;
    // The field brings its own quotes. The line break inside them does not end the row, so this is
    // one record, paid with 100.
    QTest::newRow("tab and line break are text") << csvFile({kHeader, {"0", "京A1", "2024-01-02", "YK1", "100", "10", "\"a\tb\nc\""}})
                                                 << QStringList() << 0 << "导入完成!" << 1 << QStringList() << QStringList() << "900.00";

    // --- markup declarations
    QTest::newRow("xlsx: an external entity in a cell")
        << xlsxFile([](Package& p) {
               // The shared string would take part of its text from a file on the machine. The
               // declaration alone gets the package refused, and the message has to name the DTD.
               p.strings = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY xxe SYSTEM \"file:///etc/hostname\">]>"
                                          "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>京&xxe;</t></si></sst>");
               // t="s" makes the value an index into the shared strings, so the plate in B2 is
               // string 0, the one with the entity.
               p.sheetData = xlsxRow(1, kHeader) + QStringLiteral("<row r=\"2\"><c r=\"A2\"><v>0</v></c><c r=\"B2\" t=\"s\"><v>0</v></c></row>");
           })
        << QStringList() << 2 << "DTD" << 0 << QStringList() << QStringList() << untouched;
    QTest::newRow("xlsx: entity expansion in the shared strings")
        << xlsxFile([](Package& p) {
               // The entities grow by steps: a is 10 letters, b is 8 x 10 = 80 and c is 8 x 80 =
               // 640. That is little text, so the refusal is for the DTD and not for the size.
               p.strings = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                                          "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                          "<si><t>&c;</t></si></sst>");
           })
        << QStringList() << 2 << "DTD" << 0 << QStringList() << QStringList() << untouched;

    // --- layouts that used to trip the reader
    QTest::newRow("xlsx over 2 MB with rows named in comments")
        << xlsxFile([](Package& p) {
               // Each comment holds 100,000 row tags of 13 characters, 1.3 million in all, and
               // there are three of them. The tags in comments must not count as rows: the three
               // real rows pay 300, which leaves 700.00.
               p.sheetData = xlsxRow(1, kHeader);
               for (int r = 2; r <= 4; ++r)
                   p.sheetData += QStringLiteral("<!-- %1 -->").arg(QStringLiteral("<row r=\"99\"> ").repeated(100000)) + xlsxRow(r, good());
           })
        << QStringList() << 0 << "导入完成!" << 3 << QStringList() << QStringList() << "700.00";

    // --- what passed before and must keep passing
    QTest::newRow("a truncated xlsx") << FileMaker([](const QDir& dir) {
        const QString whole = dir.filePath(QStringLiteral("whole.xlsx"));
        // A sound workbook is written first and half of its bytes are then copied to the file
        // under test. A zip keeps its directory at the end, so the half has lost it.
        fixtures::writeXlsx(whole, {{QStringLiteral("加油"), cellsOf({kHeader, good()})}});
        QFile f(whole);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        const QString path = dir.filePath(QStringLiteral("fuel.xlsx"));
        fixtures::writeFile(path, bytes.left(bytes.size() / 2));
        return path;
    }) << QStringList() << 2 << "已损坏" << 0 << QStringList() << QStringList() << untouched;
    QTest::newRow("xlsx: a shared string index out of range")
        << xlsxFile([](Package& p) {
               // Index 99 points at no string. The plate then reads as empty and the row is
               // skipped with a message, which counts as a run that was done: code 0 with no
               // record.
               p.sheetData = xlsxRow(1, kHeader) + QStringLiteral("<row r=\"2\"><c r=\"A2\"><v>0</v></c><c r=\"B2\" t=\"s\"><v>99</v></c></row>");
           })
        << QStringList() << 0 << "车牌号为空" << 0 << QStringList() << QStringList() << untouched;
    QTest::newRow("xlsx: a huge declared string count")
        << xlsxFile([](Package& p) {
               // The part claims two thousand million strings and holds one. The count is a claim
               // of the file, so the one string has to be read without room being made for the
               // rest.
               p.strings = QStringLiteral("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"2000000000\" "
                                          "uniqueCount=\"2000000000\"><si><t>京A1</t></si></sst>");
               // The row has a flag and a plate but no card and no amount, so it becomes a record
               // and the balance stays as it was.
               p.sheetData = xlsxRow(1, kHeader) + QStringLiteral("<row r=\"2\"><c r=\"A2\"><v>0</v></c><c r=\"B2\" t=\"s\"><v>0</v></c></row>");
           })
        << QStringList() << 0 << "导入完成!" << 1 << QStringList() << QStringList() << untouched;
    // These spellings are accepted by common number parsers, 1e308 even as a finite double, but an
    // amount has to be refused for them and the row fails.
    for (const char* number : {"1e308", "NaN", "inf"})
        QTest::addRow("the amount %s", number) << csvFile({kHeader, {"0", "京A1", "2024-01-02", "YK1", number, "10"}}) << QStringList() << 1
                                               << "不是有效的数字" << 0 << QStringList() << QStringList() << untouched;
    // 2024 is a leap year, so February ends on the 29th. The date must fail the row and not roll
    // over into March.
    QTest::newRow("an impossible date") << csvFile({kHeader, {"0", "京A1", "2024-02-30", "YK1", "100", "10"}}) << QStringList() << 1
                                        << "不是有效的日期" << 0 << QStringList() << QStringList() << untouched;
    // The text has to arrive in TCAR.CODE unchanged, as one new plate, and the quotes in the card
    // number likewise. The amount is booked on that new card, so YK1 keeps its 1000.00.
    const QString sql = QStringLiteral("京Q1'); DELETE FROM TYCARD; --");
    QTest::newRow("SQL in a plate and a card") << csvFile({kHeader, {"0", sql, "2024-01-02", "Y'K\"", "100", "10"}}) << QStringList() << 0
                                               << "导入完成!" << 1 << QStringList{sql} << QStringList{"Y'K\""} << untouched;
    // The option is refused before a row is tried, and the message repeats the name as it was
    // given.
    QTest::newRow("SQL in the sheet option") << csvFile({kHeader, good()}) << QStringList{"--sheet", "1'; DROP TABLE TCAR; --"} << 2
                                             << "DROP TABLE TCAR" << 0 << QStringList() << QStringList() << untouched;
}

// Runs one case from start to end: prepare a database with one vehicle and one card, write the
// file, call the tool as the command line would, then open the database again and compare what is
// stored.
void TestImportHostile::hostileFiles() {
    QFETCH(FileMaker, file);
    QFETCH(QStringList, options);
    QFETCH(int, code);
    QFETCH(QString, said);
    QFETCH(int, rows);
    QFETCH(QStringList, newPlates);
    QFETCH(QStringList, newCards);
    QFETCH(QString, balance);

    TestDb db;
    if (!db.makeCopy())
        QSKIP("no template database");
    db::Connection& con = db.connection();
    con.execute(QStringLiteral("INSERT INTO TCAR (CODE, STATUS, STOP) VALUES ('京A1', '可用', 0)"));
    con.execute(QStringLiteral("INSERT INTO TYCARD (CODE, STOP, YDFLAG) VALUES ('YK1', 0, 0)"));
    // The card is filled through the procedure and not by writing YE in the insert above; this
    // gives the 1000.00 the balances are reckoned from.
    con.execute(QStringLiteral("EXECUTE PROCEDURE JY_YCARD_ADD('YK1', 1000)"));
    auto codes = [&con](const QString& table) {
        QStringList out;
        const db::RowSet rs = con.select(QStringLiteral("SELECT CODE FROM %1 ORDER BY CODE").arg(table));
        for (int i = 0; i < rs.rowCount(); ++i)
            out << rs.text(i, QStringLiteral("CODE"));
        return out;
    };
    // The copy may bring plates and cards of its own, so the lists are taken before the run and
    // only additions are compared afterwards.
    const QStringList platesBefore = codes(QStringLiteral("TCAR"));
    const QStringList cardsBefore = codes(QStringLiteral("TYCARD"));

    // A folder for this case alone, since most makers use the same file names.
    QTemporaryDir dir;
    const QString path = file(QDir(dir.path()));
    // The tool's arguments in their order: command, database, kind, mappings, the case's own
    // options and the file last.
    QStringList args{QStringLiteral("import"), db.path(), QStringLiteral("--kind"), QStringLiteral("fuel")};
    for (const QString& m : kMap)
        args << QStringLiteral("--map") << m;
    args << options << path;
    QString out, err;
    QTextStream o(&out), e(&err);
    // The test lets go of the database before the tool opens it by its path. What is read
    // afterwards comes from a new attachment, so it is what the tool committed.
    db.connection().close();
    const int exit = admintool::run(args, o, e);
    // A text stream may still hold text in its buffer; without flushing, the strings could lack
    // the message looked for.
    o.flush();
    e.flush();
    // Keeps a failure readable when the message repeats a value of 65,536 letters. The text in
    // "said" has to lie within this part.
    const QString printed = (out + err).left(2000);
    QVERIFY2(exit == code, qPrintable(QStringLiteral("exit %1: ").arg(exit) + printed));
    QVERIFY2(printed.contains(said), qPrintable(printed));

    // The same connection object as con above, opened once more.
    db::Connection& after = db.connection();
    after.open(db.params());
    // The count is not compared with one from before the run, so the template must hold no fuel
    // records.
    QCOMPARE(after.scalar(QStringLiteral("SELECT COUNT(*) FROM TJYGL")).toInt(), rows);
    // The codes now in the table that were not there before, in the order of CODE.
    auto added = [&](const QString& table, const QStringList& before) {
        QStringList now;
        const db::RowSet rs = after.select(QStringLiteral("SELECT CODE FROM %1 ORDER BY CODE").arg(table));
        for (int i = 0; i < rs.rowCount(); ++i)
            if (!before.contains(rs.text(i, QStringLiteral("CODE"))))
                now << rs.text(i, QStringLiteral("CODE"));
        return now;
    };
    QCOMPARE(added(QStringLiteral("TCAR"), platesBefore), newPlates);
    QCOMPARE(added(QStringLiteral("TYCARD"), cardsBefore), newCards);
    // Read as a Decimal and turned into text, so the scale is compared too and no rounding of a
    // double comes in.
    QCOMPARE(after.scalar(QStringLiteral("SELECT YE FROM TYCARD WHERE CODE='YK1'")).value<db::Decimal>().toString(), balance);
}

QTEST_GUILESS_MAIN(TestImportHostile)
#include "tst_import_hostile.moc"
