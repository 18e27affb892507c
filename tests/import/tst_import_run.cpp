// The import's row loop against a copy of the template database, on sheets held in memory.
#include "tests/support/HeldChange.h"
#include "db/Connection.h"
#include "import/ImportKinds.h"
#include "import/ImportRun.h"
#include "import/ImportScheme.h"
#include "tests/import/MemorySheet.h"
#include "codes/NextCode.h"
#include "codes/Pinyin.h"
#include "tests/support/TestDb.h"

#include <QElapsedTimer>
#include <QtTest>

#include <thread>
#include <vector>

using namespace imp;

namespace {

// The day and time handed to the runs in place of the clock. Tests compare stored dates with them,
// such as the income records that map no date and the MKDATE of a request.
const QDate kToday(2024, 6, 18);
const QDateTime kNow(kToday, QTime(9, 30, 0));

// "COLUMN=EXPR|COLUMN=EXPR" by target column, turned into the kind's labels.
Scheme schemeFor(const KindDef& kind, const QString& mappings) {
    // Tests name the target column, while a scheme stores its mappings by label, so each column is
    // looked up in the kind first. The bar separates mappings and therefore cannot be part of an
    // expression.
    Scheme s;
    s.name = QStringLiteral("测试方案");
    s.kind = kind.kind;
    for (const QString& m : mappings.split(u'|', Qt::SkipEmptyParts)) {
        // The first equals sign divides the two sides; a later one stays in the expression.
        const qsizetype eq = m.indexOf(u'=');
        const Field* f = kind.field(m.left(eq));
        // A column the kind does not have, or one without a label, stops a debug build here and
        // not later as a missing value.
        Q_ASSERT(f && !f->label.isEmpty());
        s.setExpression(f->label, m.mid(eq + 1));
    }
    return s;
}

// Rows given as texts ("" = empty cell), under a header row.
MemorySheet sheetOf(const QList<QStringList>& rows) {
    // The header takes row 1, so rows[0] is row 2 of the sheet. The row numbers in the expected
    // logs count this way.
    MemorySheet sheet;
    sheet.addRow({QStringLiteral("表头")});
    for (const QStringList& r : rows) {
        // An empty text becomes a null value, which stands for a cell without content. The rest
        // stay texts, so numbers and dates are converted by the import; a test that needs typed
        // cells fills a MemorySheet itself.
        QVariantList v;
        for (const QString& t : r)
            v << (t.isEmpty() ? QVariant() : QVariant(t));
        sheet.addRow(v);
    }
    return sheet;
}

}  // namespace

// Each test works on its own copy of the template database, made in init() and dropped in
// cleanup(), so counts over whole tables are exact. The run() helpers cover the plain cases; tests
// that watch onLog or set other options build an ImportRun themselves.
class TestImportRun : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    db::Connection& con() { return m_db->connection(); }

    // Settings that are refused give a warning and the run goes on, so the reason stands in the
    // output above the failed comparison.
    RunResult run(const QString& kindName, Scheme s, const sheets::Sheet& sheet, int batch = 500) {
        const KindDef* kind = kindByName(kindName);
        Q_ASSERT(kind);
        const QString check = checkSettings(*kind, s);
        if (!check.isEmpty())
            qWarning() << "settings refused:" << check;
        RunOptions o;
        o.today = kToday;
        o.now = kNow;
        o.operatorName = QStringLiteral("管理员");
        // The number of rows per commit. The default of 500 is more than the rows of the tests
        // that leave it out, so those commit once at the end unless the run commits earlier by
        // itself.
        o.batchSize = batch;
        ImportRun r(con(), *kind, s, o);
        return r.run(sheet);
    }
    // The short form for rows of texts: mappings by target column and sheet rows from 2 on.
    RunResult run(const QString& kindName, const QString& mappings, const QList<QStringList>& rows, int batch = 500) {
        return run(kindName, schemeFor(*kindByName(kindName), mappings), sheetOf(rows), batch);
    }
    // Reads the first value of a query as a whole number, so it also serves to fetch an AUTOID. A
    // value that is no number reads as 0.
    qint64 count(const QString& sql, const QVariantList& params = {}) {
        return con().scalar(sql, params).toLongLong();
    }
    // Adds the RETURNING clause itself, so the statement must be an INSERT without one, into a
    // table with an AUTOID, and must not end in a semicolon.
    qint64 insert(const QString& sql, const QVariantList& params) {
        return con().scalar(sql + QStringLiteral(" RETURNING AUTOID"), params).toLongLong();
    }

private slots:
    void init();
    void cleanup();
    void failureKeepsEarlierRows_data();
    void failureKeepsEarlierRows();
    void logFollowsTheRows();
    void commitFailingAtABatch();
    void quotesInNamesAreValues();
    void emptyNumericCellsAreNull();
    void datesConvertedByTheClient_data();
    void datesConvertedByTheClient();
    void unconvertibleValueFailsItsRow();
    void lookupsCreatedOnceAndCached();
    void generatedCodesStepOverUsedOnes();
    void duplicateKeys_data();
    void duplicateKeys();
    void recordRowChecks_data();
    void recordRowChecks();
    void fuelCardAndConsumption();
    void sharedCardAtAnotherWorkstation_data();
    void sharedCardAtAnotherWorkstation();
    void importsAtOnceShareCards();
    void dictionaryCategories();
    void requestsFillTheirValues();
    void endDetectionAndLastRow_data();
    void endDetectionAndLastRow();
    void schemesSaveLoadDelete();
    void failedLookups();
    void maintenanceLeavesVehicleStates();
};

// QTest calls this before each data row as well as before each plain test, so the batch sizes and
// kinds in the data tables do not see one another's records.
void TestImportRun::init() {
    m_db = std::make_unique<TestDb>();
    if (!m_db->makeCopy())
        QSKIP("no template database");
}

void TestImportRun::cleanup() {
    m_db.reset();
}

// The failing row is the 39th of the data. With 500 nothing is committed when it comes; with 7,
// five batches (rows 2 to 36) are stored and rows 37 to 39 are still open; with 1, each row before
// it is stored. The outcome has to be the same.
void TestImportRun::failureKeepsEarlierRows_data() {
    QTest::addColumn<int>("batch");
    QTest::newRow("one batch") << 500;
    QTest::newRow("batches of 7") << 7;
    QTest::newRow("row by row") << 1;
}

// A row that cannot be written ends the run, but the rows before it are kept whatever the batch
// size, and the log says where to start again.
void TestImportRun::failureKeepsEarlierRows() {
    QFETCH(int, batch);
    QList<QStringList> rows;
    // r is the row in the sheet. r % 5 gives five plates, and row 40 carries a handler's name of
    // 300 characters, which the table refuses.
    for (int r = 2; r <= 60; ++r)
        rows << QStringList{QStringLiteral("0"), QStringLiteral("京A%1").arg(r % 5), QStringLiteral("2024-05-01"),
                            r == 40 ? QString(300, u'长') : QStringLiteral("张三")};
    QStringList lines;
    int reportedCount = -1;
    const KindDef* kind = kindByName(QStringLiteral("fuel"));
    Scheme s = schemeFor(*kind, QStringLiteral("YDFLAG=A|CARID=B|DTDATE=C|HANDLER=D"));
    // The settings themselves are in order, so the failure below comes from the row.
    QCOMPARE(checkSettings(*kind, s), QString());
    RunOptions o{kToday, kNow, QStringLiteral("管理员"), batch};
    ImportRun r(con(), *kind, s, o);
    // Receives the lines added since the last call and the number of rows imported so far.
    r.onLog = [&](const QStringList& l, int imported) {
        lines += l;
        reportedCount = imported;
    };
    const RunResult res = r.run(sheetOf(rows));
    QCOMPARE(res.outcome, RunResult::Failed);
    // Row 40 fails, and rows 2 to 39 are the 38 imported ones.
    QCOMPARE(res.failedRow, 40);
    QCOMPARE(res.imported, 38);
    QCOMPARE(reportedCount, 38);
    QVERIFY2(res.message.startsWith(QStringLiteral("对不起,写数据表失败\n\n")), qPrintable(res.message));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TJYGL")), 38);
    // 38 lines for the rows, one for the failure and one that says what was kept.
    QCOMPARE(res.log.size(), 40);
    QCOMPARE(res.log.first(), QStringLiteral("第〖2〗行加油充电记录〖车牌号：京A2〗已导入"));
    // The log counts from 0 and the data from row 2, so entry 37 is row 39; 39 % 5 = 4 gives the
    // plate.
    QCOMPARE(res.log.at(37), QStringLiteral("第〖39〗行加油充电记录〖车牌号：京A4〗已导入"));
    QCOMPARE(res.log.at(38), QStringLiteral("第〖40〗行导入失败"));
    QCOMPARE(res.log.last(), QStringLiteral("第〖40〗行之前的38条记录(第〖2〗至第〖39〗行)已经导入并保留;修改文件后请从第〖40〗行开始导入,以免重复。"));
    // The calls put together give the log exactly: no line is left out and none is told twice.
    QCOMPARE(lines, res.log);
    // After a failure the connection is free for other work, with nothing left open.
    QVERIFY(!con().inTransaction());
    // five plates, each created once
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TCAR")), 5);
}

// Lines and the count follow the rows as they are done, before their batch is committed;
// with the default interval the window is told at most every 100 ms (and at each commit).
void TestImportRun::logFollowsTheRows() {
    QList<QStringList> rows;
    for (int r = 2; r <= 31; ++r)
        rows << QStringList{QStringLiteral("0"), QStringLiteral("京B%1").arg(r % 3), QStringLiteral("2024-05-01")};
    const KindDef* kind = kindByName(QStringLiteral("fuel"));
    const Scheme s = schemeFor(*kind, QStringLiteral("YDFLAG=A|CARID=B|DTDATE=C"));
    RunOptions o{kToday, kNow, QStringLiteral("管理员"), 500};
    // An interval of 0 asks for a call after each row, which makes the number of calls exact.
    o.showEveryMs = 0;
    ImportRun r(con(), *kind, s, o);
    // A second attachment. Inside the callback it counts the records others can see, which tells
    // shown rows from committed ones.
    db::Connection other;
    other.open(m_db->params());
    QList<int> counts;
    QList<int> stored;
    QStringList lines;
    r.onLog = [&](const QStringList& l, int imported) {
        lines += l;
        counts << imported;
        stored << other.scalar(QStringLiteral("SELECT COUNT(*) FROM TJYGL")).toInt();  // sees only commits
    };
    const RunResult res = r.run(sheetOf(rows));
    QCOMPARE(res.outcome, RunResult::Completed);
    QCOMPARE(res.imported, 30);
    QCOMPARE(lines, res.log);
    // One call for each of the 30 rows; the commit at the end brings no extra call, as it has no
    // new line to tell.
    QCOMPARE(counts.size(), 30);
    for (int i = 0; i < counts.size(); ++i)
        QCOMPARE(counts[i], i + 1);
    QCOMPARE(stored.first(), 0);  // shown before it was committed: one commit at the end
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TJYGL")), 30);

    // The default: calls bounded by the time taken, whatever the number of rows.
    QList<QStringList> many;
    // 2000 rows in batches of 500, which makes four commits.
    for (int r = 2; r <= 2001; ++r)
        many << QStringList{QStringLiteral("0"), QStringLiteral("京B%1").arg(r % 3), QStringLiteral("2024-05-02")};
    RunOptions d{kToday, kNow, QStringLiteral("管理员"), 500};
    ImportRun r2(con(), *kind, s, d);
    int calls = 0;
    QStringList all;
    r2.onLog = [&](const QStringList& l, int) {
        ++calls;
        all += l;
    };
    // Started right before the run and read after it, so the time covers at least the whole run.
    QElapsedTimer took;
    took.start();
    const RunResult res2 = r2.run(sheetOf(many));
    QCOMPARE(res2.imported, 2000);
    QCOMPARE(all, res2.log);
    // One call per 100 ms, four for the commits and two to spare. A run of one second may make 2 +
    // 10 + 4 = 16 calls, far below one for each of the 2000 rows.
    QVERIFY2(calls <= 2 + took.elapsed() / 100 + 4, qPrintable(QString::number(calls)));
}

// A commit that fails at a batch boundary: that batch is neither counted nor logged, the
// batches before it stay, and the run ends failed.
void TestImportRun::commitFailingAtABatch() {
    // The refusal comes from a database trigger that fires at commit. Where it cannot be created
    // the test is skipped, since a commit could not be made to fail this way.
    try {
        con().execute(QStringLiteral("CREATE EXCEPTION E_TEST_COMMIT 'commit refused by the test'"));
        // The trigger counts what the transaction sees. With batches of 7 the first commit finds 7
        // records and passes; the second finds 14, more than 10, and is refused.
        con().execute(QStringLiteral("CREATE TRIGGER T_TEST_COMMIT ON TRANSACTION COMMIT AS BEGIN "
                                     "IF ((SELECT COUNT(*) FROM TJYGL) > 10) THEN EXCEPTION E_TEST_COMMIT; END"));
    } catch (const db::DbError& e) {
        QSKIP(qPrintable(QStringLiteral("no commit trigger: ") + e.message()));
    }
    QList<QStringList> rows;
    // 20 rows, numbered 2 to 21, so the run would need three commits.
    for (int r = 2; r <= 21; ++r)
        rows << QStringList{QStringLiteral("0"), QStringLiteral("京C1"), QStringLiteral("2024-05-01")};
    const KindDef* kind = kindByName(QStringLiteral("fuel"));
    const Scheme s = schemeFor(*kind, QStringLiteral("YDFLAG=A|CARID=B|DTDATE=C"));
    ImportRun r(con(), *kind, s, RunOptions{kToday, kNow, QStringLiteral("管理员"), 7});
    int lastReported = -1;
    r.onLog = [&](const QStringList&, int imported) { lastReported = imported; };
    const RunResult res = r.run(sheetOf(rows));
    QCOMPARE(res.outcome, RunResult::Failed);
    // Rows 2 to 8, the first batch. The seven rows of the second one were written but are taken
    // back, so they do not count.
    QCOMPARE(res.imported, 7);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TJYGL")), 7);
    QVERIFY2(res.message.contains(QStringLiteral("commit refused by the test")), qPrintable(res.message));
    // Row 9 opens the refused batch and must not be reported as imported; row 8 closes the stored
    // one and is reported once.
    QVERIFY(!res.log.contains(QStringLiteral("第〖9〗行加油充电记录〖车牌号：京C1〗已导入")));
    QCOMPARE(res.log.count(QStringLiteral("第〖8〗行加油充电记录〖车牌号：京C1〗已导入")), 1);
    QVERIFY(!con().inTransaction());
    Q_UNUSED(lastReported);
}

// Texts with quotes and SQL in them are sent as a plate, a fee name, a unit and a scheme name;
// they have to come back letter for letter, with the tables still there.
void TestImportRun::quotesInNamesAreValues() {
    const QString plate = QStringLiteral("京A'1\"; DROP TABLE TFEE; --");
    const QString fee = QStringLiteral("O'Brien's 路桥费");
    // An expression in square brackets is a constant: the text between them is stored for each
    // row, here with a quote in it.
    const RunResult res = run(QStringLiteral("fee"), QStringLiteral("CARID=A|TYPEID=B|UNITNAME=C|MEMO=[它's]"),
                              {{plate, fee, QStringLiteral("'); DELETE FROM TCAR; --")}});
    QCOMPARE(res.outcome, RunResult::Completed);
    QCOMPARE(res.imported, 1);
    // The joins follow the ids in the record, so the one row found also shows that the vehicle and
    // the fee item were made and linked.
    const db::RowSet rs = con().select(QStringLiteral(
        "SELECT C.CODE, D.NAME, F.UNITNAME, F.MEMO FROM TFEE F JOIN TCAR C ON C.AUTOID=F.CARID JOIN TDICTIONARY D ON D.AUTOID=F.TYPEID"));
    QCOMPARE(rs.rowCount(), 1);
    QCOMPARE(rs.text(0, "CODE"), plate);
    QCOMPARE(rs.text(0, "NAME"), fee);
    QCOMPARE(rs.text(0, "UNITNAME"), QStringLiteral("'); DELETE FROM TCAR; --"));
    QCOMPARE(rs.text(0, "MEMO"), QStringLiteral("它's"));
    // a scheme name with quotes is a value too
    SchemeStore store(con());
    // The kind is given by its Chinese name here, the form in which schemes are stored and listed.
    store.create(QStringLiteral("张's 方案'--"), QStringLiteral("费用"));
    QVERIFY(store.exists(QStringLiteral("张's 方案'--")));
    QCOMPARE(store.names(QStringLiteral("费用")), QStringList{QStringLiteral("张's 方案'--")});
}

// An empty cell must not become 0 in a number column: unknown price and quantity stay NULL, while
// an empty text column gets an empty text.
void TestImportRun::emptyNumericCellsAreNull() {
    const RunResult res = run(QStringLiteral("fuel"),
                              QStringLiteral("YDFLAG=A|CARID=B|PRICE=C|MONEY=D|ACOUNT=E|JYLC=F|MEMO=G|HANDLER=H|DTDATE=I"),
                              {{QStringLiteral("0"), QStringLiteral("京B1"), QString(), QStringLiteral("300"), QString(), QString(),
                                QString(), QStringLiteral("李四"), QString()}});
    QCOMPARE(res.outcome, RunResult::Completed);
    const db::RowSet rs = con().select(QStringLiteral("SELECT PRICE, MONEY, ACOUNT, JYLC, MEMO, DTDATE, YH, JYFS FROM TJYGL"));
    QCOMPARE(rs.rowCount(), 1);
    QVERIFY(rs.isNull(0, rs.indexOf("PRICE")));
    QVERIFY(rs.isNull(0, rs.indexOf("ACOUNT")));
    QVERIFY(rs.isNull(0, rs.indexOf("JYLC")));
    QVERIFY(rs.isNull(0, rs.indexOf("DTDATE")));  // mapped and empty: no date
    QVERIFY(!rs.isNull(0, rs.indexOf("MEMO")));   // text: an empty text
    QCOMPARE(rs.text(0, "MEMO"), QString());
    QCOMPARE(rs.value(0, "MONEY").value<db::Decimal>(), db::Decimal::fromInt(300));
    // YH is not mapped and there is neither a quantity nor a trip to work it out from, so it gets
    // its default of 0.
    QCOMPARE(rs.value(0, "YH").value<db::Decimal>(), db::Decimal::fromInt(0));
    // The way of paying is not mapped and no card is given, so the record is booked as cash.
    QCOMPARE(rs.text(0, "JYFS"), QStringLiteral("现金"));
}

// The same day in the forms a sheet may hold it: real date cells and several spellings as text. An
// invalid date in the second column marks the case where the row is skipped.
void TestImportRun::datesConvertedByTheClient_data() {
    QTest::addColumn<QVariant>("cell");
    QTest::addColumn<QDate>("stored");
    const QDate d(2024, 3, 5);
    QTest::newRow("date cell") << QVariant(d) << d;
    // The target holds a date, so the 14:00 is dropped.
    QTest::newRow("date-time cell") << QVariant(QDateTime(d, QTime(14, 0))) << d;
    QTest::newRow("iso") << QVariant(QStringLiteral("2024-03-05")) << d;
    QTest::newRow("slashes") << QVariant(QStringLiteral("2024/3/5")) << d;
    QTest::newRow("dots") << QVariant(QStringLiteral("2024.3.5")) << d;
    QTest::newRow("chinese") << QVariant(QStringLiteral("2024年3月5日")) << d;
    QTest::newRow("compact") << QVariant(QStringLiteral("20240305")) << d;
    QTest::newRow("empty cell") << QVariant() << QDate();
}

void TestImportRun::datesConvertedByTheClient() {
    QFETCH(QVariant, cell);
    QFETCH(QDate, stored);
    // Filled by hand, because sheetOf() would give texts and the date cells would not be tested.
    MemorySheet sheet;
    sheet.addRow({QStringLiteral("表头")});
    sheet.addRow({QStringLiteral("京C1"), QStringLiteral("A1234"), cell, QStringLiteral("2025-03-05")});
    const RunResult res =
        run(QStringLiteral("inspection"), schemeFor(*kindByName(QStringLiteral("inspection")), QStringLiteral("CARID=A|NJZH=B|DTDATE=C|YXQX=D")),
            sheet);
    if (!stored.isValid()) {  // an empty inspection date is refused by the row check
        // A row skipped by a check is not a failure: the run is completed with the reason in the
        // log and no record.
        QCOMPARE(res.outcome, RunResult::Completed);
        QCOMPARE(res.log, QStringList{QStringLiteral("第〖2〗行年检日期为空,不导入")});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TNJGL")), 0);
        return;
    }
    QCOMPARE(res.outcome, RunResult::Completed);
    QCOMPARE(res.imported, 1);
    const db::RowSet rs = con().select(QStringLiteral("SELECT DTDATE, YXQX FROM TNJGL"));
    QCOMPARE(rs.value(0, "DTDATE").toDate(), stored);
    // The second date is a text in each case, so both columns are shown to be converted on their
    // own.
    QCOMPARE(rs.value(0, "YXQX").toDate(), QDate(2025, 3, 5));
}

// A text that is no date or no number fails its row with the field's label, the value and the row
// in the message. It is not stored as NULL.
void TestImportRun::unconvertibleValueFailsItsRow() {
    const RunResult res = run(QStringLiteral("inspection"), QStringLiteral("CARID=A|DTDATE=B|YXQX=C|MONEY=D"),
                              {{QStringLiteral("京D1"), QStringLiteral("2024-01-02"), QStringLiteral("2025-01-02"), QStringLiteral("12")},
                               {QStringLiteral("京D2"), QStringLiteral("2024-01-03"), QStringLiteral("明年"), QStringLiteral("12")},
                               {QStringLiteral("京D3"), QStringLiteral("2024-01-04"), QStringLiteral("2025-01-04"), QStringLiteral("12")}});
    QCOMPARE(res.outcome, RunResult::Failed);
    QCOMPARE(res.failedRow, 3);
    // Row 2 is kept, row 3 fails, and row 4, though correct, is not tried.
    QCOMPARE(res.imported, 1);
    QCOMPARE(res.message, QStringLiteral("对不起,第〖3〗行\"到期日期（日期）\"的值〖明年〗不是有效的日期!"));
    // With a single row kept, the span in the last line starts and ends at the same row.
    QCOMPARE(res.log.mid(res.log.size() - 2),
             (QStringList{QStringLiteral("第〖3〗行导入失败"),
                          QStringLiteral("第〖3〗行之前的1条记录(第〖2〗至第〖2〗行)已经导入并保留;修改文件后请从第〖3〗行开始导入,以免重复。")}));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TNJGL")), 1);

    // A second run in the same database, now with an amount that is no number. It fails at the
    // first data row, so this run keeps nothing.
    const RunResult money = run(QStringLiteral("inspection"), QStringLiteral("CARID=A|DTDATE=B|YXQX=C|MONEY=D"),
                                {{QStringLiteral("京D4"), QStringLiteral("2024-01-02"), QStringLiteral("2025-01-02"), QStringLiteral("十二元")}});
    QCOMPARE(money.outcome, RunResult::Failed);
    QCOMPARE(money.message, QStringLiteral("对不起,第〖2〗行\"年检费用（数字）\"的值〖十二元〗不是有效的数字!"));
}

void TestImportRun::lookupsCreatedOnceAndCached() {
    // One income item exists beforehand, with code 007 in category 016; the other name in the rows
    // is unknown.
    insert(QStringLiteral("INSERT INTO TDICTIONARY (CCODE,CODE,NAME,STOP) VALUES ('016','007','租金',0)"), {});
    const qint64 plate = insert(QStringLiteral("INSERT INTO TCAR (CODE,STATUS,STOP) VALUES (?,'可用',0)"), {QStringLiteral("京E1")});
    QList<QStringList> rows;
    // Odd turns use the known plate and even ones the new plate; the first three rows use the new
    // item and the last three the known one. So each plate and each item belongs to three records.
    for (int i = 0; i < 6; ++i)
        rows << QStringList{i % 2 ? QStringLiteral("京E1") : QStringLiteral("京E2"), i < 3 ? QStringLiteral("广告收入") : QStringLiteral("租金"),
                            QStringLiteral("100")};
    const RunResult res = run(QStringLiteral("income"), QStringLiteral("CARID=A|TYPEID=B|MONEY=C"), rows);
    QCOMPARE(res.outcome, RunResult::Completed);
    QCOMPARE(res.imported, 6);
    // the new income item: created once, with the next code of its category and its initials
    const db::RowSet item = con().select(QStringLiteral("SELECT AUTOID, CODE, PY FROM TDICTIONARY WHERE CCODE='016' AND NAME=?"),
                                         {QStringLiteral("广告收入")});
    QCOMPARE(item.rowCount(), 1);
    // The highest code in use in the category is 007, so the new item gets 008.
    QCOMPARE(item.text(0, "CODE"), QStringLiteral("008"));
    QCOMPARE(item.text(0, "PY"), PinyinInitials(QStringLiteral("广告收入")));
    // All three rows point at the one item, so the second and third found what the first had made.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TSRGL WHERE TYPEID=?"), {item.int64(0, "AUTOID")}), 3);
    // the new plate: created once as an available vehicle; the known one is found
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TCAR WHERE CODE=? AND STATUS='可用' AND STOP=0"), {QStringLiteral("京E2")}), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TSRGL WHERE CARID=?"), {plate}), 3);
    // Neither the mode nor the date is mapped: both come from the defaults, the date from the day
    // given in the options.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TSRGL WHERE MODE='一次收' AND DTDATE=?"), {kToday}), 6);
}

void TestImportRun::generatedCodesStepOverUsedOnes() {
    // the newest staff code is 00005, but 00006 and 00008 are taken already
    insert(QStringLiteral("INSERT INTO TDRIVER (CODE,NAME,DEPTID,STOP) VALUES ('00006','甲',-1,0)"), {});
    insert(QStringLiteral("INSERT INTO TDRIVER (CODE,NAME,DEPTID,STOP) VALUES ('00008','乙',-1,0)"), {});
    // Inserted last on purpose: numbering starts from the newest record, not from the highest
    // code, so the order of these inserts matters.
    insert(QStringLiteral("INSERT INTO TDRIVER (CODE,NAME,DEPTID,STOP) VALUES ('00005','丙',-1,0)"), {});
    // departments: newest 002, 003 in use
    insert(QStringLiteral("INSERT INTO TDEPARTMENT (CODE,NAME,STOP) VALUES ('003','车队',0)"), {});
    // The same for departments: the newest is 002 and 003 is taken, so the new one must get 004.
    insert(QStringLiteral("INSERT INTO TDEPARTMENT (CODE,NAME,STOP) VALUES ('002','办公室',0)"), {});
    Scheme s = schemeFor(*kindByName(QStringLiteral("staff")), QStringLiteral("NAME=A|DEPTID=B"));
    // With this set the codes are made by the import, so no CODE is mapped.
    s.generate = true;
    const RunResult res = run(QStringLiteral("staff"), s,
                              sheetOf({{QStringLiteral("王一"), QStringLiteral("财务部")},
                                       {QStringLiteral("王二"), QStringLiteral("办公室")},
                                       {QStringLiteral("王三"), QStringLiteral("财务部")}}));
    QCOMPARE(res.outcome, RunResult::Completed);
    // From 00005 the next would be 00006, which is taken, so 00007 is used. Then 00008 is taken
    // and 00009 follows, and then 00010.
    QCOMPARE(res.log, (QStringList{QStringLiteral("第〖2〗行职员编码〖00007〗已导入"), QStringLiteral("第〖3〗行职员编码〖00009〗已导入"),
                                   QStringLiteral("第〖4〗行职员编码〖00010〗已导入")}));
    const db::RowSet dept = con().select(QStringLiteral("SELECT AUTOID, CODE FROM TDEPARTMENT WHERE NAME=?"), {QStringLiteral("财务部")});
    QCOMPARE(dept.rowCount(), 1);
    QCOMPARE(dept.text(0, "CODE"), QStringLiteral("004"));
    // The first and third row name the same new department: it is made once and both point at it.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TDRIVER WHERE DEPTID=?"), {dept.int64(0, "AUTOID")}), 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TDRIVER WHERE CODE='00009' AND NAME='王二' AND STOP=0 AND SJFLAG=0")), 1);
}

void TestImportRun::duplicateKeys_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("mappings");
    // 0 skips a row whose key exists, 1 gives it the next free code.
    QTest::addColumn<int>("duplicate");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("check");  // SQL counting the rows expected
    QTest::addColumn<int>("expected");
    // The three are the vehicle there before, row 3 and row 4. An empty plate is not treated as a
    // duplicate and goes in, while row 5 repeats a plate that this same run has stored.
    QTest::newRow("vehicle plate exists") << "vehicle" << "CODE=A|PPNAME=B" << 0
                                          << QStringList{"第〖2〗行车牌号〖京F1〗重复,不导入", "第〖3〗行车牌号〖京F2〗已导入",
                                                         "第〖4〗行车牌号〖〗已导入", "第〖5〗行车牌号〖京F2〗重复,不导入"}
                                          << "SELECT COUNT(*) FROM TCAR WHERE STATUS='可用' AND STOP=0 AND DEPTNAME2=''" << 3;
    // The same rows as staff: the old record, row 3 and the row without a code make three.
    QTest::newRow("staff duplicate skipped") << "staff" << "CODE=A|NAME=B|DEPTID=[总部]" << 0
                                             << QStringList{"第〖2〗行职员编码〖京F1〗重复,不导入", "第〖3〗行职员编码〖京F2〗已导入",
                                                            "第〖4〗行职员编码〖〗已导入", "第〖5〗行职员编码〖京F2〗重复,不导入"}
                                             << "SELECT COUNT(*) FROM TDRIVER" << 3;
    // Each clash moves on to the next free number: F1 exists and becomes F2, so the sheet's own F2
    // becomes F3 and the last one F4. With the old record and the empty code that makes five.
    QTest::newRow("staff duplicate renumbered") << "staff" << "CODE=A|NAME=B|DEPTID=[总部]" << 1
                                                << QStringList{"第〖2〗行职员编码〖京F2〗已导入", "第〖3〗行职员编码〖京F3〗已导入",
                                                               "第〖4〗行职员编码〖〗已导入", "第〖5〗行职员编码〖京F4〗已导入"}
                                                << "SELECT COUNT(*) FROM TDRIVER" << 5;
}

void TestImportRun::duplicateKeys() {
    QFETCH(QString, kind);
    QFETCH(QString, mappings);
    QFETCH(int, duplicate);
    QFETCH(QStringList, log);
    QFETCH(QString, check);
    QFETCH(int, expected);
    // The key is taken in both tables, so the same four rows serve for vehicles and staff.
    insert(QStringLiteral("INSERT INTO TCAR (CODE,STATUS,STOP,DEPTNAME2) VALUES ('京F1','可用',0,'')"), {});
    insert(QStringLiteral("INSERT INTO TDRIVER (CODE,NAME,DEPTID,STOP) VALUES ('京F1','旧',-1,0)"), {});
    Scheme s = schemeFor(*kindByName(kind), mappings);
    s.duplicate = duplicate;
    s.endColumn = QStringLiteral("B");  // column A has an empty key on row 4
    const RunResult r2 = run(kind, s,
                             sheetOf({{QStringLiteral("京F1"), QStringLiteral("一")},
                                      {QStringLiteral("京F2"), QStringLiteral("二")},
                                      {QString(), QStringLiteral("三")},
                                      {QStringLiteral("京F2"), QStringLiteral("四")}}));
    QCOMPARE(r2.outcome, RunResult::Completed);
    QCOMPARE(r2.log, log);
    QCOMPARE(count(check), expected);
}

// kind, mappings, rows ("," separated cells), expected log, expected imported
void TestImportRun::recordRowChecks_data() {
    // The first cell of each row is a filler. Column A is where the end of the data is looked for,
    // so without it a row with empty cells could end the sheet before its check is reached.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("mappings");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("log");
    QTest::newRow("fuel") << "fuel" << "YDFLAG=B|CARID=C|MONEY=D"
                          << QStringList{"x,2,京G1,10", "x,,京G1,10", "x,0,,10", "x,1,京G1,10"}
                          << QStringList{"第〖2〗行标识值错误(注:只能为0或1),不导入", "第〖3〗行标识值错误(注:只能为0或1),不导入",
                                         "第〖4〗行车牌号为空,不导入", "第〖5〗行加油充电记录〖车牌号：京G1〗已导入"};
    // The plate is checked before the name of the fee, and each missing value skips its row with
    // its own message.
    QTest::newRow("fees") << "fee" << "CARID=B|TYPEID=C"
                          << QStringList{"x,,停车费", "x,京G1,", "x,京G1,停车费"}
                          << QStringList{"第〖2〗行车牌号为空,不导入", "第〖3〗行费用名称为空,不导入", "第〖4〗行费用记录〖车牌号：京G1〗已导入"};
    QTest::newRow("inspections") << "inspection" << "CARID=B|DTDATE=C|YXQX=D"
                                 << QStringList{"x,京G1,,2025-01-01", "x,京G1,2024-01-01,", "x,京G1,2024-01-01,2025-01-01"}
                                 << QStringList{"第〖2〗行年检日期为空,不导入", "第〖3〗行到期日期为空,不导入",
                                                "第〖4〗行年检记录〖车牌号：京G1〗已导入"};
    // The kind of insurance and the insurer are constants in brackets, so the rows vary just in
    // the plate and the two dates.
    QTest::newRow("insurance") << "insurance" << "CARID=B|DTDATE=C|XZNAME=[交强险]|UNITNAME=[人保]|YXQX=D"
                               << QStringList{"x,,2024-01-01,2025-01-01", "x,京G1,,2025-01-01", "x,京G1,2024-01-01,",
                                              "x,京G1,2024-01-01,2025-01-01"}
                               << QStringList{"第〖2〗行车牌号为空,不导入", "第〖3〗行投保日期为空,不导入", "第〖4〗行到期日期为空,不导入",
                                              "第〖5〗行保险记录〖车牌号：京G1〗已导入"};
    // An empty flag and a flag outside 0 and 1 have different messages. The last two rows use both
    // valid flags, which file their categories in different places.
    QTest::newRow("maintenance") << "maintenance" << "CARID=B|FLAG=C|TYPEID=D"
                                 << QStringList{"x,京G1,,换油", "x,京G1,1,", "x,京G1,3,换油", "x,京G1,1,换油", "x,京G1,0,补胎"}
                                 << QStringList{"第〖2〗行维保标志为空,不导入", "第〖3〗行维保类别为空,不导入",
                                                "第〖4〗行维保标志的值不为0或1,不导入", "第〖5〗行维保记录〖车牌号：京G1〗已导入",
                                                "第〖6〗行维保记录〖车牌号：京G1〗已导入"};
    // The item is needed for an income record; the row without it is skipped and the next one goes
    // in.
    QTest::newRow("income") << "income" << "CARID=B|TYPEID=C"
                            << QStringList{"x,京G1,", "x,京G1,租金"}
                            << QStringList{"第〖2〗行收入项目为空,不导入", "第〖3〗行收入记录〖车牌号：京G1〗已导入"};
}

void TestImportRun::recordRowChecks() {
    QFETCH(QString, kind);
    QFETCH(QString, mappings);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, log);
    QList<QStringList> cells;
    // split() keeps empty parts, so two commas in a row give an empty cell in its place.
    for (const QString& r : rows)
        cells << r.split(u',');
    const RunResult res = run(kind, mappings, cells);
    QCOMPARE(res.outcome, RunResult::Completed);
    QCOMPARE(res.log, log);
    // The lines of skipped rows end in other words, so filtering for this one counts the imported
    // rows; the rest of the log must be the skipped ones.
    const int imported = int(log.filter(QStringLiteral("已导入")).size());
    QCOMPARE(res.imported, imported);
    QCOMPARE(res.skipped, int(log.size()) - imported);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ") + kindByName(kind)->table), imported);
    // The rows name the plate several times, skipped ones too, and still there is one vehicle.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TCAR WHERE CODE='京G1'")), 1);
    if (kind == QLatin1String("maintenance")) {
        // the category follows the flag: 1 maintenance (012), 0 repair (009)
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TDICTIONARY WHERE CCODE='012' AND NAME='换油' AND CODE='001'")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TDICTIONARY WHERE CCODE='009' AND NAME='补胎'")), 1);
    }
}

void TestImportRun::sharedCardAtAnotherWorkstation_data() {
    // With 500 the rows before the wait are still uncommitted when the card is found locked; with
    // 1 nothing of the import is open at that moment.
    QTest::addColumn<int>("batch");
    QTest::newRow("one batch") << 500;
    QTest::newRow("row by row") << 1;
}

// Another workstation books the same fuel card while the import runs (its record not yet
// committed): the row that meets the card waits, the rows before it are committed, and the row
// is tried again on the committed balance. Every row is imported once and the card pays
// exactly for all of them.
void TestImportRun::sharedCardAtAnotherWorkstation() {
    QFETCH(int, batch);
    const qint64 car = insert(QStringLiteral("INSERT INTO TCAR (CODE,STATUS,STOP) VALUES ('京H9','可用',0)"), {});
    insert(QStringLiteral("INSERT INTO TYCARD (CODE,DTDATE,STOP,YDFLAG,YE) VALUES ('S-1',current_date,0,0,100)"), {});
    // Kept so that the connection gets its former wait back once the run is over.
    const int savedWait = con().lockWait();
    con().setLockWait(5);
    HeldChange other(m_db->params());
    // The other workstation books 30 on the card and holds its transaction open, which locks the
    // card's balance.
    other.execute(QStringLiteral("INSERT INTO TJYGL (CARID,DTDATE,YDFLAG,JYFS,YCODE,MONEY) VALUES (?,?,0,?,'S-1',30)"),
                  {car, kToday, QStringLiteral("油卡")});
    // Has to be started before the run: the commit comes later in the background, while the import
    // waits. wait() below makes sure it is done before the records are counted.
    other.commitAfter(300);
    QList<QStringList> rows;
    for (int i = 0; i < 3; ++i)
        rows << QStringList{QStringLiteral("0"), QStringLiteral("京H9"), QStringLiteral("S-1"), QStringLiteral("油卡"), QStringLiteral("10")};
    const RunResult res = run(QStringLiteral("fuel"), QStringLiteral("YDFLAG=A|CARID=B|YCODE=C|JYFS=D|MONEY=E"), rows, batch);
    other.wait();
    con().setLockWait(savedWait);
    QCOMPARE(res.outcome, RunResult::Completed);
    QCOMPARE(res.imported, 3);
    // Shows that the run did meet the held card. Without this, a run that came too late would pass
    // without trying the case.
    QVERIFY(res.conflictsRetried >= 1);
    // One line per row: the row that was tried again is not reported twice.
    QCOMPARE(res.log, (QStringList{QStringLiteral("第〖2〗行加油充电记录〖车牌号：京H9〗已导入"),
                                   QStringLiteral("第〖3〗行加油充电记录〖车牌号：京H9〗已导入"),
                                   QStringLiteral("第〖4〗行加油充电记录〖车牌号：京H9〗已导入")}));
    // Three records from the import and one from the other workstation.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TJYGL WHERE YCODE='S-1'")), 4);
    // 100 - 30 for the other booking - 3 x 10 for the import = 40. A balance reckoned from the
    // value before the other commit would give 70.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TYCARD WHERE CODE='S-1' AND YE=40")), 1);
}

// Several workstations import fuel records at the same moment, all paying with the same three
// cards: every booking that meets another's uncommitted one waits, is tried again on what was
// committed, and every import brings in all its rows; each card pays exactly for its records.
void TestImportRun::importsAtOnceShareCards() {
    // 6 x 30 = 180 records in all, with a commit after ten rows, so the cards are locked for
    // several rows at a time.
    const int workstations = 6, rowsEach = 30, batch = 10;
    insert(QStringLiteral("INSERT INTO TCAR (CODE,STATUS,STOP) VALUES ('京H8','可用',0)"), {});
    for (int c = 1; c <= 3; ++c)
        insert(QStringLiteral("INSERT INTO TYCARD (CODE,DTDATE,STOP,YDFLAG,YE) VALUES (?,current_date,0,0,10000)"),
               {QStringLiteral("S-%1").arg(c)});
    QList<QStringList> rows;
    // The cards take turns, so each import books ten records on each card, and a batch of ten
    // touches all three.
    for (int i = 0; i < rowsEach; ++i)
        rows << QStringList{QStringLiteral("0"), QStringLiteral("京H8"), QStringLiteral("S-%1").arg(i % 3 + 1), QStringLiteral("油卡"),
                            QStringLiteral("10")};
    const KindDef* kind = kindByName(QStringLiteral("fuel"));
    const Scheme scheme = schemeFor(*kind, QStringLiteral("YDFLAG=A|CARID=B|YCODE=C|JYFS=D|MONEY=E"));
    // One slot for each thread, made before they start. No thread writes to another's slot and the
    // vectors do not grow meanwhile, so no lock is needed.
    std::vector<RunResult> results(workstations);
    std::vector<QString> failures(workstations);
    std::vector<std::thread> threads;
    // The number w is captured as a copy because the loop changes it; the rest is shared by
    // reference and is not changed by the threads.
    for (int w = 0; w < workstations; ++w)
        threads.emplace_back([&, w] {
            // An exception that leaves a thread's function ends the program, so it is kept as text
            // and checked in the main thread.
            try {
                // Each workstation has a connection of its own, opened in its thread, as separate
                // programs would.
                db::Connection c;
                c.open(m_db->params());
                c.setLockWait(10);
                RunOptions o;
                o.today = kToday;
                o.now = kNow;
                o.operatorName = QStringLiteral("管理员");
                o.batchSize = batch;
                ImportRun r(c, *kind, scheme, o);
                results[w] = r.run(sheetOf(rows));
            } catch (const db::DbError& e) {
                failures[w] = e.message();
            }
        });
    // All threads have to end before the results are read, and before the locals they refer to go
    // out of scope.
    for (std::thread& t : threads)
        t.join();
    int retried = 0;
    for (int w = 0; w < workstations; ++w) {
        QVERIFY2(failures[w].isEmpty(), qPrintable(failures[w]));
        QCOMPARE(results[w].outcome, RunResult::Completed);
        QCOMPARE(results[w].imported, rowsEach);
        retried += results[w].conflictsRetried;
    }
    // Told but not checked: how many bookings meet depends on how the threads happen to run.
    qInfo("%d conflicts tried again", retried);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TJYGL")), qint64(workstations * rowsEach));
    // 180 records over 3 cards are 60 for each, at 10 apiece: 10000 - 600 = 9400. A booking lost
    // or made twice would show as a difference of 10.
    for (int c = 1; c <= 3; ++c)
        QCOMPARE(con().scalar(QStringLiteral("SELECT YE FROM TYCARD WHERE CODE=?"), {QStringLiteral("S-%1").arg(c)}).value<db::Decimal>(),
                 db::Decimal::fromInt(10000 - workstations * rowsEach / 3 * 10));
}

void TestImportRun::fuelCardAndConsumption() {
    // A known card with flag 1, the flag of electric cards. Y-1 is left out on purpose, so that
    // the import has to make it.
    insert(QStringLiteral("INSERT INTO TYCARD (CODE,DTDATE,STOP,YDFLAG) VALUES ('D-1',current_date,0,1)"), {});
    // Row 2 makes card Y-1 with the row's flag 0. Rows 3 and 5 use a card whose flag differs from
    // the row's: D-1 with 0, then Y-1 with 1, which shows that a card made in this run is checked
    // as well.
    const RunResult res = run(QStringLiteral("fuel"), QStringLiteral("YDFLAG=A|CARID=B|YCODE=C|ACOUNT=D|BCXC=E|JYFS=F|MONEY=G"),
                              {{QStringLiteral("0"), QStringLiteral("京H1"), QStringLiteral("Y-1"), QStringLiteral("45"), QStringLiteral("600"),
                                QStringLiteral("现金"), QStringLiteral("300")},
                               {QStringLiteral("0"), QStringLiteral("京H1"), QStringLiteral("D-1"), QStringLiteral("45"), QStringLiteral("600"),
                                QString(), QStringLiteral("10")},
                               {QStringLiteral("1"), QStringLiteral("京H1"), QStringLiteral("D-1"), QStringLiteral("30"), QStringLiteral("0"),
                                QString(), QStringLiteral("20")},
                               {QStringLiteral("1"), QStringLiteral("京H1"), QStringLiteral("Y-1"), QStringLiteral("1"), QStringLiteral("1"),
                                QString(), QStringLiteral("20")},
                               {QStringLiteral("0"), QStringLiteral("京H1"), QString(), QStringLiteral("10"), QStringLiteral("200"),
                                QStringLiteral("微信"), QStringLiteral("80")}});
    QCOMPARE(res.outcome, RunResult::Completed);
    QCOMPARE(res.log, (QStringList{QStringLiteral("第〖2〗行加油充电记录〖车牌号：京H1〗已导入"),
                                   QStringLiteral("第〖3〗行的标识值与油电卡号的标识值不一致,不导入"),
                                   QStringLiteral("第〖4〗行加油充电记录〖车牌号：京H1〗已导入"),
                                   QStringLiteral("第〖5〗行的标识值与油电卡号的标识值不一致,不导入"),
                                   QStringLiteral("第〖6〗行加油充电记录〖车牌号：京H1〗已导入")}));
    // the unknown card was made as a fuel card (the row's flag)
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TYCARD WHERE CODE='Y-1' AND YDFLAG=0")), 1);
    // Read in the order they were stored: sheet rows 2, 4 and 6, as rows 3 and 5 were skipped.
    const db::RowSet rs = con().select(QStringLiteral("SELECT YCODE, JYFS, YH FROM TJYGL ORDER BY AUTOID"));
    QCOMPARE(rs.rowCount(), 3);
    QCOMPARE(rs.text(0, "JYFS"), QStringLiteral("油卡"));  // the card decides, over the mapped 现金
    QCOMPARE(rs.value(0, "YH").value<db::Decimal>(), db::Decimal(75, 1));  // 45 over 600 km: 7.5
    QCOMPARE(rs.text(1, "JYFS"), QStringLiteral("电卡"));
    QCOMPARE(rs.value(1, "YH").value<db::Decimal>(), db::Decimal::fromInt(0));  // no trip: the default
    // No card is given, so the mapped way of paying stays.
    QCOMPARE(rs.text(2, "JYFS"), QStringLiteral("微信"));
    // 10 over 200 km is 5 per 100 km.
    QCOMPARE(rs.value(2, "YH").value<db::Decimal>(), db::Decimal::fromInt(5));
}

void TestImportRun::dictionaryCategories() {
    // Gives category 017 a last code of 0003, four digits wide; the codes made for it go on in
    // that width.
    insert(QStringLiteral("INSERT INTO TDICTIONARY (CCODE,CODE,NAME,STOP) VALUES ('017','0003','火车站',0)"), {});
    // The category is mapped by its name, which the import turns into its code before the entry is
    // numbered within it.
    Scheme s = schemeFor(*kindByName(QStringLiteral("dictionary")), QStringLiteral("NAME=A|CCODE=B"));
    s.generate = true;
    s.endColumn = QStringLiteral("A");
    const RunResult res = run(QStringLiteral("dictionary"), s,
                              sheetOf({{QStringLiteral("机场"), QStringLiteral("目的地")},
                                       {QStringLiteral("汉族"), QStringLiteral("民族")},
                                       {QStringLiteral("码头"), QStringLiteral("目 的 地")},
                                       {QStringLiteral("某某"), QStringLiteral("汽车")},
                                       {QStringLiteral("不到"), QStringLiteral("民族")}}));
    // A wrong category ends the run instead of skipping the row, so row 6 is not tried although it
    // is correct.
    QCOMPARE(res.outcome, RunResult::Failed);
    QCOMPARE(res.failedRow, 5);
    QCOMPARE(res.message, QStringLiteral("对不起,\"所属分类\"值错误,只能为规定值"));
    // Numbering is kept apart by category: 017 goes on with 0004 and 0005 while 001 starts at
    // 0001.
    QCOMPARE(res.log, (QStringList{QStringLiteral("第〖2〗行编码〖0004〗已导入"), QStringLiteral("第〖3〗行编码〖0001〗已导入"),
                                   QStringLiteral("第〖4〗行编码〖0005〗已导入"), QStringLiteral("第〖5〗行导入失败"),
                                   QStringLiteral("第〖5〗行之前的3条记录(第〖2〗至第〖4〗行)已经导入并保留;修改文件后请从第〖5〗行开始导入,以免重复。")}));
    // The entry there before and the two from rows 2 and 4.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TDICTIONARY WHERE CCODE='017'")), 3);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TDICTIONARY WHERE CCODE='001' AND NAME='汉族' AND STOP=0")), 1);
}

void TestImportRun::requestsFillTheirValues() {
    // Gives the newest request the number 41, so those from the sheet become 42 and 43.
    insert(QStringLiteral("INSERT INTO TUSEQUESTION (BILLNO,MKDATE,DEPTID,USERCODE,DTDATE,STATUS,STOP) VALUES (41,current_timestamp,-1,'x',current_timestamp,0,0)"),
           {});
    // A known person with the newest staff code; an unknown requester is added behind it, as
    // 00032.
    insert(QStringLiteral("INSERT INTO TDRIVER (CODE,NAME,DEPTID,STOP) VALUES ('00031','赵六',-1,0)"), {});
    Scheme s = schemeFor(*kindByName(QStringLiteral("request")),
                         QStringLiteral("DEPTNAME=A|USENAME=B|DTDATE=C|CAUSE=D|CARID=E|STATUS=F"));
    s.generate = true;
    // The cause is filled in each row, while other columns have gaps that would end the data too
    // early.
    s.endColumn = QStringLiteral("D");
    // Row 2 is complete, row 3 has just a requester and a cause, and row 4 lacks the requester,
    // which ends the run.
    const RunResult res = run(QStringLiteral("request"), s,
                              sheetOf({{QStringLiteral("销售部"), QStringLiteral("赵六"), QStringLiteral("2024-06-20 08:00"), QStringLiteral("送货"),
                                        QStringLiteral("轿车"), QStringLiteral("1")},
                                       {QString(), QStringLiteral("钱七"), QString(), QStringLiteral("接人"), QString(), QString()},
                                       {QStringLiteral("销售部"), QString(), QString(), QStringLiteral("开会"), QString(), QString()}}));
    // Unlike the record kinds, which skip a row with a missing value, a request without a
    // requester fails.
    QCOMPARE(res.outcome, RunResult::Failed);
    QCOMPARE(res.message, QStringLiteral("对不起,用车人不能为空!"));
    QCOMPARE(res.log, (QStringList{QStringLiteral("第〖2〗行编码〖42〗已导入"), QStringLiteral("第〖3〗行编码〖43〗已导入"),
                                   QStringLiteral("第〖4〗行导入失败"),
                                   QStringLiteral("第〖4〗行之前的2条记录(第〖2〗至第〖3〗行)已经导入并保留;修改文件后请从第〖4〗行开始导入,以免重复。")}));
    // Leaves out the request inserted above, so the rows are the two imported ones in the order of
    // their numbers.
    const db::RowSet rs = con().select(QStringLiteral(
        "SELECT BILLNO, DEPTID, DEPTNAME, USERCODE, USENAME, DTDATE, MKDATE, OPTNAME, STATUS, DDCHECK, STOP, CARID FROM TUSEQUESTION "
        "WHERE BILLNO > 41 ORDER BY BILLNO"));
    QCOMPARE(rs.rowCount(), 2);
    const qint64 dept = count(QStringLiteral("SELECT AUTOID FROM TDEPARTMENT WHERE NAME='销售部' AND CODE='001'"));
    // count() gives 0 when it finds nothing, so this makes sure that the department exists before
    // its id is compared.
    QVERIFY(dept > 0);
    QCOMPARE(rs.int64(0, "DEPTID"), dept);
    QCOMPARE(rs.text(0, "DEPTNAME"), QStringLiteral("销售部"));
    // The person is found by name and the known code is used; no second staff record is needed.
    QCOMPARE(rs.text(0, "USERCODE"), QStringLiteral("00031"));
    // This column keeps the time of day, read here from a text without seconds.
    QCOMPARE(rs.value(0, "DTDATE").toDateTime(), QDateTime(QDate(2024, 6, 20), QTime(8, 0)));
    QCOMPARE(rs.value(0, "MKDATE").toDateTime(), kNow);
    QCOMPARE(rs.text(0, "OPTNAME"), QStringLiteral("管理员"));
    QCOMPARE(rs.int64(0, "STATUS"), 1);
    // In a request this column holds the id of a dictionary entry, the type of vehicle asked for,
    // and not that of a vehicle.
    QCOMPARE(rs.int64(0, "CARID"), count(QStringLiteral("SELECT AUTOID FROM TDICTIONARY WHERE CCODE='008' AND NAME='轿车'")));
    // second row: no department, a new requester, no time, no state
    QCOMPARE(rs.int64(1, "DEPTID"), -1);
    QCOMPARE(rs.text(1, "USERCODE"), QStringLiteral("00032"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TDRIVER WHERE CODE='00032' AND NAME='钱七' AND SJFLAG=0")), 1);
    // A request without a time gets the time of the run. In the inspection rows, an empty date
    // skips the row.
    QCOMPARE(rs.value(1, "DTDATE").toDateTime(), kNow);
    QCOMPARE(rs.int64(1, "STATUS"), 0);
    QCOMPARE(rs.int64(1, "DDCHECK"), 0);
    QCOMPARE(rs.int64(1, "STOP"), 0);
    QVERIFY(rs.isNull(1, rs.indexOf("CARID")));
}

// The sheet has data in rows 2 to 8. Each case says where to begin, where to stop and which column
// tells the end.
void TestImportRun::endDetectionAndLastRow_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("endColumn");
    QTest::addColumn<int>("imported");
    // A last row of 0 sets no limit. Column A is empty on row 6, so rows 2 to 5 go in.
    QTest::newRow("to the first empty A") << 2 << 0 << "A" << 4;
    // The last row is included, so this gives rows 2 to 5 as well.
    QTest::newRow("last row 5") << 2 << 5 << "A" << 4;
    QTest::newRow("last row 3") << 2 << 3 << "A" << 2;
    // Starting later does not move the end: rows 4 and 5 remain before the gap.
    QTest::newRow("from row 4") << 4 << 0 << "A" << 2;
    // Column B has its gap on row 8, so rows 2 to 7 go in. Row 6 is among them, as an empty A no
    // longer ends the data.
    QTest::newRow("end column B") << 2 << 0 << "B" << 6;
}

void TestImportRun::endDetectionAndLastRow() {
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, endColumn);
    QFETCH(int, imported);
    QList<QStringList> rows;
    // Entry i is sheet row i + 2, so the gaps at 4 and 6 fall on rows 6 and 8.
    for (int i = 0; i < 7; ++i)  // A empty on row 6; B empty on row 8
        rows << QStringList{i == 4 ? QString() : QStringLiteral("a"), i == 6 ? QString() : QStringLiteral("京J%1").arg(i),
                            QStringLiteral("租金")};
    // The constant memo marks the records of this run, so they can be counted by it below.
    Scheme s = schemeFor(*kindByName(QStringLiteral("income")), QStringLiteral("CARID=B|TYPEID=C|MEMO=[可用]"));
    s.firstRow = first;
    s.lastRow = last;
    s.endColumn = endColumn;
    const RunResult res = run(QStringLiteral("income"), s, sheetOf(rows));
    QCOMPARE(res.outcome, RunResult::Completed);
    QCOMPARE(res.message, QStringLiteral("导入完成!"));
    QCOMPARE(res.imported, imported);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TSRGL WHERE MEMO='可用'")), imported);
}

// Follows a scheme through its life: made with defaults, filled and saved, read back, saved with
// fewer mappings and removed, with a second scheme beside it that must stay.
void TestImportRun::schemesSaveLoadDelete() {
    SchemeStore store(con());
    store.create(QStringLiteral("油卡方案"), QStringLiteral("加油"));
    store.create(QStringLiteral("另一个"), QStringLiteral("费用"));
    QCOMPARE(store.names(QStringLiteral("加油")), QStringList{QStringLiteral("油卡方案")});
    QVERIFY(store.exists(QStringLiteral("另一个")));  // names are unique over every kind
    auto fresh = store.load(QStringLiteral("油卡方案"));
    QVERIFY(fresh);
    // A scheme just made points at sheet 1, starts below a header row and has no last row.
    QCOMPARE(fresh->sheet, QStringLiteral("1"));
    QCOMPARE(fresh->firstRow, 2);
    QCOMPARE(fresh->lastRow, 0);
    QCOMPARE(fresh->generate, false);
    // -1 stands for no choice made yet: it is neither skipping (0) nor renumbering (1).
    QCOMPARE(fresh->duplicate, -1);
    QCOMPARE(fresh->endColumn, QStringLiteral("A"));
    QCOMPARE(fresh->kind, QStringLiteral("加油"));
    QVERIFY(fresh->mappings.isEmpty());

    const KindDef& fuel = *kindByName(QStringLiteral("fuel"));
    Scheme s = *fresh;
    s.sheet = QStringLiteral("加油表");
    s.firstRow = 3;
    s.lastRow = 99;
    s.endColumn = QStringLiteral("b");
    // Each field is given an empty expression first, as a filled-in form would hand over the whole
    // list. Empty ones are not stored, so the three set below are what the table holds.
    for (const Field* f : fuel.mappingRows())
        s.setExpression(f->label, QString());
    // Given with blanks around it; it comes back without them.
    s.setExpression(fuel.field(QStringLiteral("YDFLAG"))->label, QStringLiteral(" A "));
    s.setExpression(fuel.field(QStringLiteral("CARID"))->label, QStringLiteral("B"));
    s.setExpression(fuel.field(QStringLiteral("MEMO"))->label, QStringLiteral("C,[号]"));
    store.save(s);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tDRDetail WHERE name=?"), {s.name}), 3);
    const auto back = store.load(s.name);
    QVERIFY(back);
    QCOMPARE(back->sheet, QStringLiteral("加油表"));
    QCOMPARE(back->firstRow, 3);
    QCOMPARE(back->lastRow, 99);
    // The letter comes back as it was given and is not turned into a capital.
    QCOMPARE(back->endColumn, QStringLiteral("b"));
    QCOMPARE(back->expression(fuel.field(QStringLiteral("YDFLAG"))->label), QStringLiteral("A"));
    // Labels are found without regard to case.
    QCOMPARE(back->expression(fuel.field(QStringLiteral("MEMO"))->label.toLower()), QStringLiteral("C,[号]"));
    // A field without a stored mapping reads as an empty expression, just as if it had been saved
    // empty.
    QCOMPARE(back->expression(fuel.field(QStringLiteral("PRICE"))->label), QString());
    // saving again replaces the mappings
    Scheme t = *back;
    // Emptying a mapping and saving takes its row away, which leaves two; the earlier rows are
    // replaced, not added to.
    t.setExpression(fuel.field(QStringLiteral("MEMO"))->label, QString());
    store.save(t);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tDRDetail WHERE name=?"), {s.name}), 2);
    store.remove(s.name);
    QVERIFY(!store.exists(s.name));
    QVERIFY(!store.load(s.name));
    // The mappings go with their scheme.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tDRDetail WHERE name=?"), {s.name}), 0);
    QVERIFY(store.exists(QStringLiteral("另一个")));
}

// A registered repair normally sets its vehicle to the repair state. Imported records are past
// events, so the import must leave the states alone, without switching the rule off for others or
// for later work.
void TestImportRun::maintenanceLeavesVehicleStates() {
    const qint64 car = insert(QStringLiteral("INSERT INTO TCAR (CODE,STATUS,STOP) VALUES ('京K1','可用',0)"), {});
    insert(QStringLiteral("INSERT INTO TCAR (CODE,STATUS,STOP) VALUES ('京K2','可用',0)"), {});
    QList<QStringList> rows;
    // Repairs (flag 0) without an end date, six for each vehicle: the kind of record that would
    // change the state.
    for (int i = 0; i < 12; ++i)  // QCDATE mapped to an empty column: open visits
        rows << QStringList{i % 2 ? QStringLiteral("京K1") : QStringLiteral("京K2"), QStringLiteral("0"), QStringLiteral("补胎"), QString()};
    // Batches of 5 make three commits for the 12 rows, so the states have to hold over more than
    // one transaction.
    const RunResult res = run(QStringLiteral("maintenance"), QStringLiteral("CARID=A|FLAG=B|TYPEID=C|QCDATE=D"), rows, 5);
    QCOMPARE(res.outcome, RunResult::Completed);
    QCOMPARE(res.imported, 12);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TWXGL WHERE QCDATE IS NULL")), 12);
    // Both vehicles are still available; the template must bring no available vehicles of its own
    // for this count.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TCAR WHERE STATUS='可用'")), 2);
    // the rule is never switched off
    QCOMPARE(count(QStringLiteral("SELECT RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME='TWXGL_BI0'")), 0);
    // a registration on another attachment still changes the vehicle's state
    db::Connection other;
    other.open(m_db->params());
    other.execute(QStringLiteral("INSERT INTO TWXGL (CARID,FLAG,DTDATE) VALUES (?,0,?)"), {car, kToday});
    // Read on the import's connection, which sees the change the other one committed.
    QCOMPARE(con().scalar(QStringLiteral("SELECT STATUS FROM TCAR WHERE AUTOID=?"), {car}).toString(), QStringLiteral("维修"));
    // and so does one on the import's own connection after the run
    const qint64 car2 = count(QStringLiteral("SELECT AUTOID FROM TCAR WHERE CODE='京K2'"));
    // What kept the rule quiet during the import has ended with it: the same connection now
    // changes the state again.
    con().execute(QStringLiteral("INSERT INTO TWXGL (CARID,FLAG,DTDATE) VALUES (?,0,?)"), {car2, kToday});
    QCOMPARE(con().scalar(QStringLiteral("SELECT STATUS FROM TCAR WHERE AUTOID=?"), {car2}).toString(), QStringLiteral("维修"));
    // Closed before cleanup() drops the database.
    other.close();
}

// A failed look-up ends the run, except the vehicles' card numbers: their failure is logged and
// the run goes on.
void TestImportRun::failedLookups() {
    // A name too long for the dictionary, so looking it up or adding it fails at row 3.
    const QString longName(500, u'费');
    const RunResult fee = run(QStringLiteral("fee"), QStringLiteral("CARID=A|TYPEID=B"),
                              {{QStringLiteral("京M1"), QStringLiteral("停车费")}, {QStringLiteral("京M1"), longName},
                               {QStringLiteral("京M1"), QStringLiteral("停车费")}});
    QCOMPARE(fee.outcome, RunResult::Failed);
    QCOMPARE(fee.failedRow, 3);
    // The message speaks of reading, not of writing as in failureKeepsEarlierRows(): the row fails
    // while its values are gathered, before its record is written.
    QVERIFY2(fee.message.startsWith(QStringLiteral("对不起,读取数据表失败\n\n")), qPrintable(fee.message));
    // Row 2 is kept; row 4 has a good name but comes after the failure.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TFEE")), 1);

    const QString longCard(100, u'9');
    // Row 2 has a card number too long for the card table and a usable fuel card; row 3 names the
    // same fuel card and no other.
    const RunResult car = run(QStringLiteral("vehicle"), QStringLiteral("CODE=A|DCODE=B|YCODE=C"),
                              {{QStringLiteral("京M2"), longCard, QStringLiteral("Y-9")}, {QStringLiteral("京M3"), QString(), QStringLiteral("Y-9")}});
    QCOMPARE(car.outcome, RunResult::Completed);
    QCOMPARE(car.imported, 2);
    // One line for the card that failed and one for each vehicle. The card's line comes first, as
    // cards are seen to before the vehicle is stored.
    QCOMPARE(car.log.size(), 3);
    QVERIFY2(car.log.at(0).startsWith(QStringLiteral("第〖2〗行卡号〖") + longCard + QStringLiteral("〗:对不起,读取数据表失败")),
             qPrintable(car.log.at(0)));
    QCOMPARE(car.log.at(1), QStringLiteral("第〖2〗行车牌号〖京M2〗已导入"));
    // The vehicle keeps the number in full although no card could be made for it.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TCAR WHERE CHAR_LENGTH(DCODE)=100")), 1);
    // the fuel card was made once, as a fuel card
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TYCARD WHERE CODE='Y-9' AND YDFLAG=0")), 1);
}

// Runs the tests with a core application and no windows, so no display is needed.
QTEST_GUILESS_MAIN(TestImportRun)
#include "tst_import_run.moc"
