/*
 * Runs a small business list as a real window and compares the rows it shows after loading,
 * clearing dates, searching a plate, using the query dialog and limiting the fleets. FuelList
 * supplies only the dataset, the columns and the dialog's criteria; the behaviour under test comes
 * from its base class. All expected rows follow from the five fuel records and the fixed clock set
 * up in initTestCase. The last test leaves the window aside and applies the date condition
 * directly to another table.
 */
#include "tests/support/CheckedCast.h"
#include "client/framework/DateBox.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/SignIn.h"
#include "tests/support/StateGuards.h"
#include "tests/support/TestDb.h"
#include "client/framework/Tfm_BaseFilter.h"
#include "client/framework/Tfm_BaseOperate.h"
#include "client/framework/Tfm_DM.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {
// A business list over the fuel records, with a query dialog on the station name.
class FuelList : public Tfm_BaseOperate {
public:
    explicit FuelList(QWidget* p = nullptr) : Tfm_BaseOperate(p) {
        setObjectName("fm_TestFuel");
        // The query dialog builds its own title from this one, as plateAndQueryDialog checks.
        setWindowTitle(QStringLiteral("加油充电"));
        RightCode = "0202";
    }
    QString datasetName() const override { return "dst_JYGL"; }
    // The footer tests address columns by position, the count in 0 and the sum in 2, so the order
    // matters.
    QList<ListColumn> listColumns() const override {
        return {ListColumn::text("CARNO", QStringLiteral("车牌号")).count(), ListColumn::text("DTDATE", QStringLiteral("日期")),
                ListColumn::number("MONEY", QStringLiteral("金额"), "0.00##;-0.00##").sum(".00##")};
    }
    // "edt_Unit" is the name under which the test finds the input field again. The A. prefix needs
    // a table of that alias in the list's query.
    Tfm_BaseFilter* createQueryDialog() override {
        return new Tfm_BaseFilter(windowTitle(), {{QStringLiteral("油 气 站："), Tfm_BaseFilter::Criterion::Contains,
                                                   "A.UNITNAME", "edt_Unit"}},
                                  "A.DTDATE", this);
    }
};
}  // namespace

// Business-record lists: default period, dates, plate, fleets, the query dialog.
class TestBusinessList : public QObject {
    Q_OBJECT
    TestDb m_db;
    QTemporaryDir m_dir;
    // Declared after the database and the folder, so it is destroyed before either of them.
    std::unique_ptr<Tfm_DM> m_dm;
    db::Connection& con() { return m_dm->connection(); }
    qint64 m_car1 = 0, m_car2 = 0, m_fleet = 0;

    // Gives plate@month-day in the order shown, so one comparison covers both the choice of rows
    // and their sorting. The year is left out; the test records all lie in 2026.
    QStringList rows(FuelList& w) {
        QStringList out;
        for (int r = 0; r < w.rowCount(); ++r)
            out << w.model()->value(r, "CARNO").toString() + "@" + w.model()->value(r, "DTDATE").toDate().toString("MMdd");
        return out;
    }

private slots:
    void initTestCase() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
        // Set before signing in, so that the data module finds this test's folder from the start.
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        m_dm = signInAdmin(m_db.params());
        // The default period is counted back from today; with the real date the expected rows
        // would change from day to day.
        m_dm->clock().fix(QDateTime(QDate(2026, 3, 31), QTime(10, 0)));
        // RETURNING hands back a row with the new key, which is why the insert goes through
        // select().
        m_fleet = con().select("INSERT INTO TDICTIONARY (CCODE,CODE,NAME,STOP) VALUES ('020','01','F',0) RETURNING AUTOID").int64(0, "AUTOID");
        m_car1 = con().select("INSERT INTO TCAR (CODE,STATUS,STOP) VALUES ('A-001',?,0) RETURNING AUTOID", {QStringLiteral("可用")}).int64(0, "AUTOID");
        // Only this car belongs to a fleet; the first has none. The fleet test rests on that
        // difference.
        m_car2 = con().select("INSERT INTO TCAR (CODE,STATUS,STOP,SSCD) VALUES ('B-002',?,0,?) RETURNING AUTOID", {QStringLiteral("可用"), m_fleet}).int64(0, "AUTOID");
        // Three records fall in March 2026, and one each in February and January, outside the
        // default period.
        const QList<QVariantList> fuel = {{m_car1, QDate(2026, 2, 28), "S1", "10"}, {m_car1, QDate(2026, 3, 1), "S2", "20.5"},
                                          {m_car2, QDate(2026, 3, 15), "S1", "30"},  {m_car1, QDate(2026, 3, 31), "S3", "40"},
                                          {m_car2, QDate(2026, 1, 10), "S9", "5"}};
        for (const auto& f : fuel)
            con().execute("INSERT INTO TJYGL (CARID,DTDATE,UNITNAME,MONEY,YDFLAG) VALUES (?,?,?,?,0)", f);
    }

    void defaultPeriodOldestFirst() {
        FuelList w;
        w.show();
        QCOMPARE(w.dt_Begin->date(), QDate(2026, 3, 1));
        QCOMPARE(w.dt_End->date(), QDate(2026, 3, 31));
        QCOMPARE(rows(w), (QStringList{"A-001@0301", "B-002@0315", "A-001@0331"}));
        QCOMPARE(w.model()->footerText(0), QStringLiteral("记录数:3"));
        // 20.5 + 30 + 40 = 90.5, shown with the two fixed decimals of the sum format.
        QCOMPARE(w.model()->footerText(2), QStringLiteral("90.50"));
    }

    void datesCanBeCleared() {
        FuelList w;
        w.show();
        // An empty date box sets no limit on its side, so with both empty all five records appear.
        w.dt_Begin->clear();
        w.dt_End->clear();
        w.LoadList();
        QCOMPARE(w.rowCount(), 5);
        w.dt_End->setDate(QDate(2026, 2, 28));
        w.LoadList();
        // The January record was inserted last but comes first, which shows the sorting by date.
        // The end day itself is included.
        QCOMPARE(rows(w), (QStringList{"B-002@0110", "A-001@0228"}));
    }

    void plateAndQueryDialog() {
        ScriptedMessages msgs;
        FuelList w;
        w.show();
        // Set up before the dialog is opened, because openQueryDialog returns only once the dialog
        // has been answered.
        ExpectDialog dialog1([](QDialog* d) {
            auto* f = checkedCast<Tfm_BaseFilter>(d);
            QCOMPARE(f->windowTitle(), QStringLiteral("加油充电『查询』"));
            // The dialog starts with the list's own period. Clearing only the begin date leaves 31
            // March as the end.
            QCOMPARE(f->dt_Begin->date(), QDate(2026, 3, 1));
            f->dt_Begin->clear();
            f->criterionField("edt_Unit")->setText("S1");
            f->btn_OK->click();
        }, &w);
        w.openQueryDialog();
        QCOMPARE(rows(w), (QStringList{"A-001@0228", "B-002@0315"}));  // S1 up to the 31st
        // The dialog's conditions now hold instead of the list's dates, so the boxes are emptied.
        QVERIFY(w.dt_Begin->isEmpty());
        QVERIFY(w.dt_End->isEmpty());
        // Typing a plate drops the dialog's conditions and applies the plate with the empty dates.
        w.edt_CarNo->setText("a-0");
        w.searchPlate();
        // Part of a plate is enough and case does not matter. The February row shows that no
        // period applies, and the S2 and S3 records that the station is forgotten.
        QCOMPARE(rows(w), (QStringList{"A-001@0228", "A-001@0301", "A-001@0331"}));
        // A cancelled dialog keeps the list as it is.
        ExpectDialog dialog2([](QDialog* d) { checkedCast<Tfm_BaseFilter>(d)->btn_Exit->click(); }, &w);
        w.openQueryDialog();
        QCOMPARE(w.rowCount(), 3);
        QVERIFY(msgs.texts().isEmpty());
    }

    // Cars without a fleet appear under every filter; the filter only decides which fleet cars
    // join them.
    void fleetScopes_data() {
        QTest::addColumn<QString>("filter");  // "%1" stands for the fleet's key
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all fleets") << "ALL" << QStringList{"A-001@0301", "B-002@0315", "A-001@0331"};
        QTest::newRow("no fleet") << "" << QStringList{"A-001@0301", "A-001@0331"};
        QTest::newRow("the fleet") << "(%1)" << QStringList{"A-001@0301", "B-002@0315", "A-001@0331"};
        QTest::newRow("another fleet") << "(999999)" << QStringList{"A-001@0301", "A-001@0331"};
    }
    void fleetScopes() {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        const ScopedUser user(*m_dm);
        // The key is known only at run time. arg() is called just for the row with a placeholder,
        // since Qt warns when there is none.
        m_dm->changeSession([&](Session& s) { s.FleetFilter = filter.contains(QLatin1String("%1")) ? filter.arg(m_fleet) : filter; });
        FuelList w;
        w.show();
        QCOMPARE(rows(w), expected);
    }

    void endDayIncludesItsTimes() {
        // A timestamp on the last day of the period is listed.
        con().execute("DELETE FROM TBSJ");
        con().execute("INSERT INTO TBSJ (CARID,DTDATE,SJDATE,FLAG) VALUES (-1,'2026-03-31 18:30:00','2026-04-01 08:00:00',0)");
        db::SqlWhere w("SELECT COUNT(*) FROM TBSJ A WHERE 1=1");
        // Compared with the bare date, 18:30 on 31 March would lie after the end, because a date
        // means midnight.
        w.add(Tfm_BaseFilter::dateRange("A.DTDATE", QDate(2026, 3, 1), QDate(2026, 3, 31)));
        QCOMPARE(con().scalar(w.text, w.params).toInt(), 1);
    }

    void cleanupTestCase() { m_dm.reset(); }
};

QTEST_MAIN(TestBusinessList)
#include "tst_businesslist.moc"
