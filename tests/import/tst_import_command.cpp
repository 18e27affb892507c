// `jy_dbadmin import`: the engine without a window, its printed log and its exit codes.
#include "dbadmin/AdminTool.h"
#include "db/Connection.h"
#include "tests/support/SheetFixtures.h"
#include "tests/support/TestDb.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Runs the import command inside the test process, through tool(), against a database copy that
// init() makes anew for each test and each data row. A test writes its input with csv() or the
// workbook fixtures, then compares the exit code, the two captured outputs and the rows found in
// the tables.
class TestImportCommand : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    // Lives as long as the test object, so a file name used again overwrites the earlier file.
    QTemporaryDir m_dir;
    QString m_out, m_err;

    // The database path goes in right after the command name, so args must already start with
    // "import". Both outputs are emptied first, so that a test calling this twice sees only the
    // later run.
    int tool(QStringList args) {
        args.insert(1, m_db->path());
        m_out.clear();
        m_err.clear();
        QTextStream o(&m_out), e(&m_err);
        const int code = admintool::run(args, o, e);
        o.flush();
        e.flush();
        return code;
    }
    // Fields are joined with plain commas and no quoting, so they must not contain commas, quotes
    // or line breaks. The file is closed on return, before the command opens it.
    QString csv(const QString& name, const QList<QStringList>& rows) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        for (const QStringList& r : rows)
            f.write(r.join(u',').toUtf8() + "\r\n");
        return path;
    }
    qint64 count(const QString& sql) { return m_db->connection().scalar(sql).toLongLong(); }

private slots:
    void init();
    void cleanup();
    void exitCodes_data();
    void exitCodes();
    void failedRowKeepsEarlierRows();
    void checkListsEveryProblemAndWritesNothing();
    void storedSchemeAndWorkbooks_data();
    void storedSchemeAndWorkbooks();
};

void TestImportCommand::init() {
    m_db = std::make_unique<TestDb>();
    // Without a template the test is skipped, not failed.
    if (!m_db->makeCopy())
        QSKIP("no template database");
}

void TestImportCommand::cleanup() {
    m_db.reset();
}

// arguments after the database ("FILE" = a good csv file) → exit code, imported rows, output fragment
void TestImportCommand::exitCodes_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("said");
    const QString good = QStringLiteral("FILE");
    // Row 3 of the file has a plate but no fee name. It is left out with a note and is no failure:
    // the code stays 0 and rows 2 and 4 go in.
    QTest::newRow("read to the end") << QStringList{"--kind", "fee", "--map", "车牌号（字符）=A", "--map", "费用名称（字符）=B", good} << 0 << 2
                                     << "第〖3〗行费用名称为空,不导入";
    // A database column name works in place of the label, in upper or lower case.
    QTest::newRow("target columns as labels") << QStringList{"--kind", "fee", "--map", "CARID=A", "--map", "typeid=B", good} << 0 << 2
                                              << "共导入2条";
    // Row 1 is the header and is passed over by default, so a last row of 2 leaves a single
    // record.
    QTest::newRow("last row") << QStringList{"--kind", "fee", "--map", "CARID=A", "--map", "TYPEID=B", "--last-row", "2", good} << 0 << 1
                              << "导入完成!";
    // From here on the request itself is refused: code 2, no fee stored, and a message naming what
    // was wrong.
    QTest::newRow("unknown kind") << QStringList{"--kind", "boats", "--map", "CARID=A", good} << 2 << 0 << "--kind";
    QTest::newRow("no mapping") << QStringList{"--kind", "fee", good} << 2 << 0 << "--scheme";
    QTest::newRow("unknown label") << QStringList{"--kind", "fee", "--map", "颜色=A", good} << 2 << 0 << "颜色";
    QTest::newRow("required mapping missing") << QStringList{"--kind", "fee", "--map", "CARID=A", good} << 2 << 0
                                              << "对不起,\"费用名称\"对应的EXCEL列不能为空!";
    // The comma promises another part that never comes, which makes the expression invalid.
    QTest::newRow("bad expression") << QStringList{"--kind", "fee", "--map", "CARID=A,", "--map", "TYPEID=B", good} << 2 << 0 << "有误";
    QTest::newRow("unknown scheme") << QStringList{"--kind", "fee", "--scheme", "没有", good} << 2 << 0 << "没有";
    QTest::newRow("missing file") << QStringList{"--kind", "fee", "--map", "CARID=A", "--map", "TYPEID=B", "/nonexistent/x.xlsx"} << 2
                                  << 0 << "/nonexistent/x.xlsx";
    QTest::newRow("no file") << QStringList{"--kind", "fee", "--map", "CARID=A"} << 2 << 0 << "a database and a file";
    QTest::newRow("bad first row") << QStringList{"--kind", "fee", "--first-row", "x", good} << 2 << 0 << "--first-row";
    QTest::newRow("no such sheet") << QStringList{"--kind", "fee", "--map", "CARID=A", "--map", "TYPEID=B", "--sheet", "3", good} << 2
                                   << 0 << "3";
}

void TestImportCommand::exitCodes() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(int, rows);
    QFETCH(QString, said);
    const QString file = csv(QStringLiteral("fees.csv"), {{"车牌号", "费用"}, {"京A1", "停车费"}, {"京A2", ""}, {"京A2", "过路费"}});
    // The table is built before the file exists, so its path is filled in here. The anchors limit
    // this to an argument that is exactly FILE.
    args.replaceInStrings(QRegularExpression(QStringLiteral("^FILE$")), file);
    args.prepend(QStringLiteral("import"));
    QCOMPARE(tool(args), code);
    // Depending on the case the text is in the log or in the error output, so both are searched; a
    // failure prints them whole.
    QVERIFY2((m_out + m_err).contains(said), qPrintable(m_out + m_err));
    // An absolute count, which relies on the template holding no fees.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TFEE")), rows);
}

void TestImportCommand::failedRowKeepsEarlierRows() {
    QList<QStringList> rows{{"标识", "车牌", "经手人"}};
    // r is the row number in the file, the header being row 1. Row 9 gets a handler name of 250
    // characters, too long to be stored.
    for (int r = 2; r <= 12; ++r)
        rows << QStringList{"0", QStringLiteral("京B%1").arg(r), r == 9 ? QString(250, u'张') : QStringLiteral("李")};
    const QString file = csv(QStringLiteral("fuel.csv"), rows);
    // Code 1 tells a run that stopped at a bad row from a request refused at the start, which
    // gives 2.
    QCOMPARE(tool({"import", "--kind", "fuel", "--map", "YDFLAG=A", "--map", "CARID=B", "--map", "HANDLER=C", file}), 1);
    // Rows 2 to 8 stay, and rows 10 to 12 are not tried after the failure, although they are good.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TJYGL")), 7);
    // the log ends by saying plainly which rows stay and where to start again
    QVERIFY2(m_out.contains(QStringLiteral("第〖8〗行加油充电记录〖车牌号：京B8〗已导入\n第〖9〗行导入失败\n"
                                           "第〖9〗行之前的7条记录(第〖2〗至第〖8〗行)已经导入并保留;修改文件后请从第〖9〗行开始导入,以免重复。\n共导入7条")),
             qPrintable(m_out));
    // The reason goes to the error output, while the advice on where to resume is in the log.
    QVERIFY2(m_err.startsWith(QStringLiteral("对不起,写数据表失败")), qPrintable(m_err));
}

// 检查 (--check): every row through the conversions and look-ups, every failing row listed at
// once, rows like stored records warned of, and nothing written; the import after it runs as before.
void TestImportCommand::checkListsEveryProblemAndWritesNothing() {
    QList<QStringList> rows{{"标识", "车牌", "经手人", "金额", "日期"}};
    rows << QStringList{"0", "京C1", "李", "100", "2024-01-02"}        // row 2: like the stored record
         << QStringList{"0", "京C2", QString(250, u'张'), "100", "2024-01-02"}  // row 3: handler too long
         << QStringList{"0", "京C3", "王", "-5", "2024-01-02"}          // row 4: negative amount
         << QStringList{"0", "京C4", "赵", "80", "2024-02-30"}          // row 5: no such date
         << QStringList{"0", "京C5", "钱", "90", "2024-01-03"};         // row 6: fine
    const QString file = csv(QStringLiteral("check.csv"), rows);
    db::Connection& con = m_db->connection();
    // The fuel record refers to its vehicle by key, so the vehicle is stored first and its AUTOID
    // taken from the insert.
    const qint64 car = con.select(QStringLiteral("INSERT INTO TCAR (CODE,STATUS,STOP) VALUES ('京C1','可用',0) RETURNING AUTOID")).int64(0, "AUTOID");
    // Agrees with row 2 in plate, date and amount, the three values named in the warning.
    con.execute(QStringLiteral("INSERT INTO TJYGL (CARID,DTDATE,YDFLAG,MONEY) VALUES (?,'2024-01-02',0,100)"), {car});
    // Counted after the insert above, so it includes 京C1. The other four plates have not been
    // inserted here, and an import would have to deal with them.
    const qint64 carsBefore = count(QStringLiteral("SELECT COUNT(*) FROM TCAR"));
    const QStringList map{"--map", "YDFLAG=A", "--map", "CARID=B", "--map", "HANDLER=C", "--map", "MONEY=D", "--map", "DTDATE=E"};
    // Rows 3, 4 and 5 make the code 1; the likeness of row 2 to a stored record is only a warning.
    QCOMPARE(tool(QStringList{"import", "--kind", "fuel", "--check"} + map + QStringList{file}), 1);
    QVERIFY2(m_out.contains(QStringLiteral("第〖2〗行与已有记录相同(车牌号、日期、金额),可能已经导入过")), qPrintable(m_out));
    QVERIFY2(m_out.contains(QStringLiteral("第〖6〗行加油充电记录〖车牌号：京C5〗可以导入")), qPrintable(m_out));
    // The log of a check must not claim that a row was imported. The warning for row 2 does not
    // trip this, as it reads 已经导入, with a character in between.
    QVERIFY2(!m_out.contains(QStringLiteral("已导入")), qPrintable(m_out));
    // The text that is too long is reported with its table and column, without a write having been
    // kept.
    QVERIFY2(m_out.contains(QStringLiteral("第〖3〗行不能导入:")) && m_out.contains(QStringLiteral("TJYGL.HANDLER")), qPrintable(m_out));
    QVERIFY2(m_out.contains(QStringLiteral("第〖4〗行不能导入:对不起,第〖4〗行\"金额（数字）\"的值〖-5〗不能为负数!")), qPrintable(m_out));
    QVERIFY2(m_out.contains(QStringLiteral("第〖5〗行不能导入:")), qPrintable(m_out));
    QVERIFY2(!m_out.contains(QStringLiteral("第〖6〗行不能导入")), qPrintable(m_out));
    // Five rows are checked, 2 to 6. With failures the summary goes to the error output; for the
    // clean file below it is the last line of the log.
    QCOMPARE(m_err.trimmed(), QStringLiteral("检查完成:共检查5行,有3行不能导入(见日志),请修改后再导入;有1行与已有记录相同,可能已经导入过。数据库未作任何修改。"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TJYGL")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TCAR")), carsBefore);  // no vehicle made either
    // a clean file checks clean
    const QString clean = csv(QStringLiteral("clean.csv"), {rows.at(0), rows.at(5)});
    // Only the header and the good row are left, so the same options now give 0.
    QCOMPARE(tool(QStringList{"import", "--kind", "fuel", "--check"} + map + QStringList{clean}), 0);
    QCOMPARE(m_out.trimmed().section(u'\n', -1), QStringLiteral("检查完成:共检查1行,未发现不能导入的行。数据库未作任何修改。"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TJYGL")), 1);
}

void TestImportCommand::storedSchemeAndWorkbooks_data() {
    QTest::addColumn<QString>("format");
    QTest::newRow("csv") << "csv";
    QTest::newRow("xlsx") << "xlsx";
    QTest::newRow("xls") << "xls";
}

void TestImportCommand::storedSchemeAndWorkbooks() {
    QFETCH(QString, format);
    db::Connection& con = m_db->connection();
    // The scheme takes the place of the --map options and the row limits. With it the import
    // begins at row 3, below a title and a header. The sheet is given as 1 for the csv file, which
    // has no sheet names, and by name for the workbooks.
    con.execute(QStringLiteral("INSERT INTO tDRFA (name,sheet,qsh,jsh,zdflag,cfflag,endcol,ccode) VALUES ('年检表',?,3,0,0,-1,'B','年检')"),
                {format == QLatin1String("csv") ? QStringLiteral("1") : QStringLiteral("年检")});
    // The last expression joins column A, a literal hyphen and column B, so the first record's
    // memo becomes 1-京C1.
    for (const auto& [label, expr] : QList<std::pair<QString, QString>>{{"车牌号（字符）", "B"}, {"年检日期（日期）", "C"}, {"到期日期（日期）", "D"},
                                                                        {"备注（字符）", "A,[-],B"}})
        con.execute(QStringLiteral("INSERT INTO tDRDetail (name,DBField,ExcelCol) VALUES ('年检表',?,?)"), {label, expr});
    // The dates are written in four ways, which must all be read alike. The last row has no
    // inspection date and is to be left out.
    const QList<QStringList> rows{{"年检记录"}, {"序号", "车牌", "日期", "到期"}, {"1", "京C1", "2024-03-05", "2025/3/5"},
                                  {"2", "京C2", "2024年3月6日", "20250306"}, {"3", "京C3", "", "2025-03-07"}};
    QString file;
    if (format == QLatin1String("csv")) {
        file = csv(QStringLiteral("nj.csv"), rows);
    } else {
        // texts, the first inspection date as a date cell and the numbers as numbers
        fixtures::SheetSpec sheet{QStringLiteral("年检"), {}};
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows.at(r).size(); ++c) {
                const QString& t = rows.at(r).at(c);
                // r and c count from 0 and cells from 1, so this is C3. As a real date cell it
                // must give the same result as the text in the csv file.
                if (r == 2 && c == 2)
                    sheet.cells << fixtures::Cell::date(r + 1, c + 1, QDate(2024, 3, 5));
                else if (r >= 2 && c == 0)
                    sheet.cells << fixtures::Cell::num(r + 1, c + 1, t.toDouble());
                else if (!t.isEmpty())
                    sheet.cells << fixtures::Cell::txt(r + 1, c + 1, t);
            }
        // The cover sheet comes first, so a reader that ignored the sheet name in the scheme would
        // find no records.
        const QList<fixtures::SheetSpec> book{fixtures::SheetSpec{QStringLiteral("封面"), {fixtures::Cell::txt(1, 1, QStringLiteral("说明"))}},
                                              sheet};
        file = m_dir.filePath(QStringLiteral("nj.") + format);
        QVERIFY(format == QLatin1String("xlsx") ? fixtures::writeXlsx(file, book) : fixtures::writeXls(file, book));
    }
    QCOMPARE(tool({"import", "--kind", "inspection", "--scheme", "年检表", file}), 0);
    // One expected log for all three formats: the kind of file must not show in the result.
    QCOMPARE(m_out, QStringLiteral("第〖3〗行年检记录〖车牌号：京C1〗已导入\n第〖4〗行年检记录〖车牌号：京C2〗已导入\n"
                                   "第〖5〗行年检日期为空,不导入\n共导入2条\n导入完成!\n"));
    const db::RowSet rs = con.select(QStringLiteral("SELECT DTDATE, YXQX, MEMO FROM TNJGL ORDER BY AUTOID"));
    // Checked before any value is read. Row 1 of the result is the second record, 京C2, whose dates
    // came in the two less usual forms.
    QCOMPARE(rs.rowCount(), 2);
    QCOMPARE(rs.value(1, "DTDATE").toDate(), QDate(2024, 3, 6));
    QCOMPARE(rs.value(1, "YXQX").toDate(), QDate(2025, 3, 6));
    QCOMPARE(rs.text(0, "MEMO"), QStringLiteral("1-京C1"));
}

QTEST_GUILESS_MAIN(TestImportCommand)
#include "tst_import_command.moc"
