/*
 * Tries to delete one fresh record per data row through its list window, after running statements
 * that make other tables refer to it. A lookup by window class name supplies the record's table
 * and insert statement, and the expected refusal decides the branch: empty text means the record
 * goes, anything else means it stays. The tables are emptied before every row, so the fixed codes
 * never collide and a reference can only come from that row's own statements.
 */
#include "client/fleet/FleetWindows.h"
#include "client/masterdata/MasterDataWindows.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/SignIn.h"
#include "tests/support/TestDb.h"
#include "client/framework/Tfm_BaseList.h"
#include "client/framework/WindowRegistry.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// A record still used elsewhere is not deleted: the list names the first place that uses it, in
// the order its window checks them, and keeps the record; a record used nowhere is deleted after
// the question. One row per window and place of use.
class TestUsageChecks : public QObject {
    Q_OBJECT
    TestDb m_db;
    // Members are destroyed in reverse order, so the data module goes first, then this directory,
    // then the database copy.
    QTemporaryDir m_dir;
    std::unique_ptr<Tfm_DM> m_dm;
    db::Connection& con() { return m_dm->connection(); }

    // Where each window's records live and what a fresh record of it is.
    struct Kind {
        // Put into the SQL text of the checks, so it has to be a plain table name.
        QString table;
        QString insert;  // returns AUTOID
    };
    // The codes used here (X2, T1, C1, U1, F1) are repeated in the statements and messages of the
    // data rows; a change has to be made in both places.
    static Kind kind(const QString& window) {
        if (window == QLatin1String("Tfm_Department"))
            return {"TDEPARTMENT", "INSERT INTO TDEPARTMENT (CODE,NAME,STOP) VALUES ('X2','B',0) RETURNING AUTOID"};
        if (window == QLatin1String("Tfm_ETC"))
            return {"TETC", "INSERT INTO TETC (CODE,DTDATE,YE,STOP) VALUES ('T1','2024-01-01',0,0) RETURNING AUTOID"};
        if (window == QLatin1String("Tfm_YCard"))
            return {"TYCARD", "INSERT INTO TYCARD (CODE,DTDATE,YDFLAG,ZKFLAG,YE,STOP) VALUES ('C1','2024-01-01',0,0,0,0) RETURNING AUTOID"};
        if (window == QLatin1String("Tfm_Driver"))
            return {"TDRIVER", "INSERT INTO TDRIVER (CODE,NAME,SJFLAG,STOP) VALUES ('U1','A',1,0) RETURNING AUTOID"};
        if (window == QLatin1String("Tfm_Car"))
            return {"TCAR", "INSERT INTO TCAR (CODE,STOP) VALUES ('F1',0) RETURNING AUTOID"};
        // An unknown window gives an empty table name, which the test rejects before it runs any
        // SQL.
        return {};
    }

private slots:
    void initTestCase() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        // Must come before the test, which creates its windows by class name.
        registerMasterDataWindows();
        registerFleetWindows();
        m_dm = signInAdmin(m_db.params());
    }

    void init() {
        // Trips, fuel records, leave, top-ups and images go before the vehicles, vehicles before
        // staff and cards, and staff before departments.
        for (const char* t : {"TCCGL", "TJYGL", "TBSJ", "TCZJL", "TETCCZJL", "TCARIMAGE", "TCAR", "TUSER", "TDRIVER",
                              "TDEPARTMENT", "TETC", "TYCARD"}) {
            // The administrator's row is kept, however its code is capitalised; other users are
            // removed because a leftover U1 would block the staff rows.
            if (QLatin1String(t) == QLatin1String("TUSER"))
                con().execute("DELETE FROM TUSER WHERE upper(CODE)<>'ADMIN'");
            else
                con().execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        }
    }

    void deleteChecksUsage_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("uses");  // statements run after the record is made; ? is its key
        QTest::addColumn<QString>("refusal");   // empty: the record is deleted
        // Helper vehicle for uses that need a CARID. TCAR is empty before each data row, so
        // selecting from it yields just this vehicle and adds exactly one trip or fuel record.
        const QString car = QStringLiteral("INSERT INTO TCAR (CODE,STOP) VALUES ('V9',0)");

        QTest::newRow("department of a staff member")
            << "Tfm_Department" << QStringList{"INSERT INTO TDRIVER (CODE,NAME,DEPTID,STOP) VALUES ('S1','S',?,0)"}
            << QStringLiteral("部门编码:X2在〖职员信息〗中已被使用,不能删除!");
        QTest::newRow("department used nowhere") << "Tfm_Department" << QStringList{} << QString();

        // Cards are referred to by their code, not their key, so these statements contain T1 or C1
        // and no question mark.
        QTest::newRow("ETC card of a vehicle")
            << "Tfm_ETC" << QStringList{"INSERT INTO TCAR (CODE,ETC,STOP) VALUES ('V1','T1',0)"}
            << QStringLiteral("ETC卡号:T1在〖车辆档案〗中已被使用,不能删除!");
        QTest::newRow("ETC card topped up")
            << "Tfm_ETC" << QStringList{"INSERT INTO TETCCZJL (CODE,FSE) VALUES ('T1',1)"}
            << QStringLiteral("ETC卡号:T1在〖ETC充值〗中已被使用,不能删除!");
        QTest::newRow("ETC card on a trip")
            << "Tfm_ETC"
            << QStringList{car, "INSERT INTO TCCGL (CARID,DTDATE,ETC,SCDATE) SELECT AUTOID,'2024-01-01','T1','2024-01-02' FROM TCAR"}
            << QStringLiteral("ETC卡号:T1在〖出车记录〗中已被使用,不能删除!");
        QTest::newRow("ETC card used nowhere") << "Tfm_ETC" << QStringList{} << QString();

        QTest::newRow("fuel card of a vehicle")
            << "Tfm_YCard" << QStringList{"INSERT INTO TCAR (CODE,YCODE,STOP) VALUES ('V1','C1',0)"}
            << QStringLiteral("油电卡号:C1在〖车辆档案〗中已被使用,不能删除!");
        // YCODE and DCODE are separate columns of the same table, and a card found in either gives
        // the same refusal.
        QTest::newRow("charging card of a vehicle")
            << "Tfm_YCard" << QStringList{"INSERT INTO TCAR (CODE,DCODE,STOP) VALUES ('V2','C1',0)"}
            << QStringLiteral("油电卡号:C1在〖车辆档案〗中已被使用,不能删除!");
        QTest::newRow("card topped up")
            << "Tfm_YCard" << QStringList{"INSERT INTO TCZJL (CODE,FSE,ZKCODE) VALUES ('C1',1,'')"}
            << QStringLiteral("油电卡号:C1在〖油电充值〗中已被使用,不能删除!");
        // The top-up belongs to C9, and C1 appears only in ZKCODE. The refusal therefore has to
        // come from the main card column.
        QTest::newRow("main card of a top-up")
            << "Tfm_YCard"
            << QStringList{"INSERT INTO TYCARD (CODE,DTDATE,YDFLAG,ZKFLAG,YE,STOP) VALUES ('C9','2024-01-01',0,0,0,0)",
                           "INSERT INTO TCZJL (CODE,FSE,ZKCODE) VALUES ('C9',1,'C1')"}
            << QStringLiteral("油电卡号:C1在〖油电充值〗中已被使用,不能删除!");
        QTest::newRow("card paid a fuel record")
            << "Tfm_YCard"
            << QStringList{car, "INSERT INTO TJYGL (CARID,DTDATE,YCODE,MONEY) SELECT AUTOID,'2024-01-01','C1',0 FROM TCAR"}
            << QStringLiteral("油电卡号:C1在〖加油充电〗中已被使用,不能删除!");
        QTest::newRow("card used nowhere") << "Tfm_YCard" << QStringList{} << QString();

        // Users come first, then vehicles, then leave.
        QTest::newRow("staff member with a user")
            << "Tfm_Driver"
            << QStringList{"INSERT INTO TUSER (CODE,\"ADMIN\",STOP) VALUES ('U1',0,0)",
                           "INSERT INTO TCAR (CODE,DRIVERID) VALUES ('X1',?)"}
            << QStringLiteral("职员编码:U1在〖用户设置〗中已被使用,不能删除!");
        // Used by a vehicle and by a leave record; the vehicle is the one reported.
        QTest::newRow("driver of a vehicle")
            << "Tfm_Driver" << QStringList{"INSERT INTO TCAR (CODE,DRIVERID) VALUES ('X2',?)", "INSERT INTO TBSJ (DRIVERID) VALUES (?)"}
            << QStringLiteral("职员编码:U1在〖车辆档案〗中已被使用,不能删除!");
        QTest::newRow("staff member on leave")
            << "Tfm_Driver" << QStringList{"INSERT INTO TBSJ (DRIVERID) VALUES (?)"}
            << QStringLiteral("职员编码:U1在〖病事假记录〗中已被使用,不能删除!");
        QTest::newRow("staff member used nowhere") << "Tfm_Driver" << QStringList{} << QString();

        // Fuel records come before leave records.
        QTest::newRow("vehicle with fuel records")
            << "Tfm_Car" << QStringList{"INSERT INTO TJYGL (CARID) VALUES (?)"}
            << QStringLiteral("车牌号:F1在〖加油记录〗中已被使用,不能删除!");
        // The leave record is inserted first, yet the fuel record is reported: the order of the
        // checks counts, not the order of the rows.
        QTest::newRow("vehicle with leave and fuel records")
            << "Tfm_Car" << QStringList{"INSERT INTO TBSJ (CARID) VALUES (?)", "INSERT INTO TJYGL (CARID) VALUES (?)"}
            << QStringLiteral("车牌号:F1在〖加油记录〗中已被使用,不能删除!");
        QTest::newRow("vehicle used nowhere") << "Tfm_Car" << QStringList{} << QString();
    }
    void deleteChecksUsage() {
        QFETCH(QString, window);
        QFETCH(QStringList, uses);
        QFETCH(QString, refusal);
        const Kind k = kind(window);
        QVERIFY(!k.table.isEmpty());
        const qint64 key = con().select(k.insert).int64(0, "AUTOID");
        // The key is bound only where the statement has a placeholder; the others run with no
        // values.
        for (const QString& use : uses)
            con().execute(use, use.contains(u'?') ? QVariantList{key} : QVariantList{});

        ScriptedMessages msgs;
        // The pointer owns the window. The cast below only gives a view of the same object as a
        // list, so the one test serves every window class.
        std::unique_ptr<Tfm_BaseForm> form(Windows::create(window));
        auto* list = qobject_cast<Tfm_BaseList*>(form.get());
        QVERIFY(list);
        list->show();
        QVERIFY(list->selectKey(key));
        const QString count = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE AUTOID=?").arg(k.table);
        if (refusal.isEmpty()) {
            msgs.answer(true);
            // Read before the deletion, since the row is gone afterwards.
            const QString code = con().scalar(QStringLiteral("SELECT CODE FROM %1 WHERE AUTOID=?").arg(k.table), {key}).toString();
            list->deleteRecords();
            // Exactly two messages: the question and the report of success.
            QCOMPARE(msgs.texts().size(), 2);
            // the question names the record that goes
            QVERIFY2(msgs.texts().first().startsWith(QStringLiteral("请确认是否删除当前选中的［1］条记录：\n")), qPrintable(msgs.texts().first()));
            // Takes what follows the first line break and splits it at double spaces. The code has
            // to be a whole part, so T1 inside a longer text such as T10 would not count.
            QVERIFY2(msgs.texts().first().section(u'\n', 1).split(QStringLiteral("  ")).contains(code), qPrintable(msgs.texts().first()));
            QCOMPARE(msgs.texts().last(), QStringLiteral("删除记录成功!"));
            QCOMPARE(con().scalar(count, {key}).toInt(), 0);
        } else {
            // No answer is queued, because the refusal must come without a question; the single
            // expected message checks that.
            list->deleteRecords();
            QCOMPARE(msgs.texts(), QStringList{refusal});
            QCOMPARE(con().scalar(count, {key}).toInt(), 1);
        }
    }
};

// The class is declared in a source file, so the generated moc code has to be included after it.
QTEST_MAIN(TestUsageChecks)
#include "tst_usagechecks.moc"
