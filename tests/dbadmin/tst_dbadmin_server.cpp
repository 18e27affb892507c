// The same database, created by jy_dbadmin on the Firebird server, keeps its rules when
// reached over the network.
#include "dbadmin/AdminTool.h"
#include "db/Connection.h"
#include "tests/support/TestDb.h"

#include <QtTest>

// Qt Test runs the slots in declaration order on one object, so the upgrade rows work on the
// database that rulesOverTheNetwork has already filled, through the same m_params.
class TstDbAdminServer : public QObject {
    Q_OBJECT

    db::ConnectionParams m_params;

private slots:
    // A skip or failure here keeps the test functions from running, but cleanupTestCase is still
    // called.
    void initTestCase() {
        if (!TestDb::serverAvailable())
            QSKIP("no Firebird server for tests (JY_TEST_SERVER)");
        // The file name is fixed, so a run that stopped before its cleanup can leave a database
        // under it; hence --replace below.
        m_params = TestDb::serverParams(QStringLiteral("jy_dbadmin_server_test.fdb"));
        QString out, err;
        QTextStream o(&out), e(&err);
        // The password comes from the environment (ISC_USER / ISC_PASSWORD), not the command line.
        const int rc = admintool::run({QStringLiteral("create"), QStringLiteral("--server"), m_params.server, m_params.database,
                                       QStringLiteral("--replace")},
                                      o, e);
        e.flush();
        QVERIFY2(rc == admintool::Ok, qPrintable(err));
    }

    void rulesOverTheNetwork() {
        db::Connection c;
        c.open(m_params);
        // RETURNING makes the INSERT yield a row, so it goes through select() to read the key that
        // the database assigned.
        const qint64 car = c.select(QStringLiteral("INSERT INTO TCAR (CODE,STATUS,STOP) VALUES ('京S00001','可用',0) RETURNING AUTOID")).int64(0, QStringLiteral("AUTOID"));
        const qint64 req = c.select(QStringLiteral("INSERT INTO TUSEQUESTION (BILLNO,MKDATE,DEPTID,USERCODE,DTDATE,STATUS,STOP) "
                                                   "VALUES (1,CURRENT_TIMESTAMP,-1,'00001',CURRENT_TIMESTAMP,1,0) RETURNING AUTOID")).int64(0, QStringLiteral("AUTOID"));
        // Only TCCGL is written here. The new car status and the CCDID link checked next must
        // therefore come from the database's own rules.
        const qint64 trip = c.select(QStringLiteral("INSERT INTO TCCGL (CARID,DTDATE,APPID) VALUES (?,CURRENT_TIMESTAMP,?) RETURNING AUTOID"), {car, req}).int64(0, QStringLiteral("AUTOID"));
        QCOMPARE(c.scalar(QStringLiteral("SELECT STATUS FROM TCAR WHERE AUTOID=?"), {car}).toString(), QStringLiteral("出车"));
        QCOMPARE(c.scalar(QStringLiteral("SELECT CCDID FROM TUSEQUESTION WHERE AUTOID=?"), {req}).toLongLong(), trip);
        c.execute(QStringLiteral("UPDATE TCCGL SET SCDATE=CURRENT_TIMESTAMP, SCLC=10 WHERE AUTOID=?"), {trip});
        QCOMPARE(c.scalar(QStringLiteral("SELECT STATUS FROM TCAR WHERE AUTOID=?"), {car}).toString(), QStringLiteral("可用"));
        // YE is not given for the card, so the balance of 100 read below results from the TCZJL
        // row with FSE 100.
        c.execute(QStringLiteral("INSERT INTO TYCARD (CODE,DTDATE,STOP,ZKFLAG,YDFLAG) VALUES ('S1',CURRENT_DATE,0,0,0)"));
        c.execute(QStringLiteral("INSERT INTO TCZJL (CODE,FSE,FKFS,ZKCODE) VALUES ('S1',100,'现金','')"));
        QCOMPARE(c.scalar(QStringLiteral("SELECT YE FROM TYCARD WHERE CODE='S1'")).value<db::Decimal>().toDouble(), 100.0);
        // Adding a month must stop at the month's end: 31 January 2024 gives 29 February in a leap
        // year, where adding 31 days would give 2 March. RDB$DATABASE serves as a one-row table.
        QCOMPARE(c.scalar(QStringLiteral("SELECT ADDMONTH(CAST('2024-01-31' AS DATE),1) FROM RDB$DATABASE")).toDate(), QDate(2024, 2, 29));
        // An older database may hold the visit rule switched off; the registration window
        // switches it on again over the network.
        const auto ruleOff = [&c] {
            // Firebird stores 0 here for an active trigger and 1 for an inactive one.
            return c.scalar(QStringLiteral("SELECT RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME='TWXGL_BI0'")).toInt();
        };
        QCOMPARE(ruleOff(), 0);
        c.execute(QStringLiteral("ALTER TRIGGER TWXGL_BI0 INACTIVE"));
        QCOMPARE(ruleOff(), 1);
        c.execute(QStringLiteral("ALTER TRIGGER TWXGL_BI0 ACTIVE"));
        QCOMPARE(ruleOff(), 0);
        // With the rule on, a visit without a collection date puts the vehicle into the workshop.
        c.execute(QStringLiteral("INSERT INTO TWXGL (CARID,DTDATE,FLAG) VALUES (?,CURRENT_DATE,0)"), {car});
        // The finished trip had put the car back to 可用, so this status can only come from the
        // visit just inserted.
        QCOMPARE(c.scalar(QStringLiteral("SELECT STATUS FROM TCAR WHERE AUTOID=?"), {car}).toString(), QStringLiteral("维修"));
    }

    // The server and the database as one argument, in both of Firebird's forms, or the server
    // (with or without its port) as --server.
    void upgradeOverTheNetworkChangesNothing_data() {
        QTest::addColumn<QStringList>("target");
        // Data functions run after initTestCase, so m_params is filled. The host must carry no
        // port of its own, because two rows append /3050, Firebird's default.
        const QString host = m_params.server;
        QTest::newRow("--server HOST") << QStringList{QStringLiteral("--server"), host, m_params.database};
        QTest::newRow("--server HOST/PORT") << QStringList{QStringLiteral("--server"), host + QStringLiteral("/3050"), m_params.database};
        QTest::newRow("HOST:PATH") << QStringList{host + u':' + m_params.database};
        QTest::newRow("HOST/PORT:PATH") << QStringList{host + QStringLiteral("/3050:") + m_params.database};
    }

    void upgradeOverTheNetworkChangesNothing() {
        QFETCH(QStringList, target);
        QString out, err;
        QTextStream o(&out), e(&err);
        const int rc = admintool::run(QStringList{QStringLiteral("upgrade")} + target, o, e);
        o.flush();
        e.flush();
        QVERIFY2(rc == int(admintool::Ok), qPrintable(out + err));
        // The return code alone would not tell an upgrade with nothing to do from one that made
        // changes, so the text is checked too.
        QVERIFY(out.contains(QStringLiteral("up to date")));
    }

    void cleanupTestCase() {
        // After a skip m_params was never filled, so there is nothing to connect to or drop.
        if (!TestDb::serverAvailable())
            return;
        db::Connection c;
        // A database that cannot be opened or dropped, for example because create failed, does not
        // add a failure of its own.
        try {
            c.open(m_params);
            c.dropDatabase();
        } catch (const db::DbError&) {
        }
    }
};

// The guiless main builds a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TstDbAdminServer)
#include "tst_dbadmin_server.moc"
