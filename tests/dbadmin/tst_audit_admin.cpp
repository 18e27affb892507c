// The operation log and jy_dbadmin: the upgrade gives an older database its log (and a column
// added later its place in it), the tool's own changes and imports are named, and purge-log
// deletes old entries only.
#include "dbadmin/AdminTool.h"
#include "dbadmin/LogPurge.h"
#include "dbadmin/SchemaUpgrader.h"
#include "common/OperatorContext.h"
#include "db/Connection.h"
#include "schema/AuditLog.h"
#include "schema/SchemaScripts.h"
#include "tests/support/TestDb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using db::Connection;

// Each test works on a fresh copy of the template database, made in init and dropped in cleanup,
// so tests may damage the schema freely and do not depend on one another's order.
class TstAuditAdmin : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;
    // Shared by all tests of the class; it holds the file to import and is removed together with
    // the test object.
    QTemporaryDir m_dir;
    QString m_out, m_err;
    // Valid only between init and cleanup, as it reaches through m_db.
    Connection& c() { return m_db->connection(); }

    // Runs the tool inside the test process while c() stays open, and returns its exit code. The
    // database path is put in right after the command, so args needs at least the command:
    // {"demo", "--scale", "1"} becomes {"demo", path, "--scale", "1"}.
    int tool(QStringList args) {
        args.insert(1, m_db->path());
        m_out.clear();
        m_err.clear();
        QTextStream o(&m_out), e(&m_err);
        const int code = admintool::run(args, o, e);
        // The streams buffer what is written; without the flush m_out and m_err could still lack
        // text when the caller looks at them.
        o.flush();
        e.flush();
        return code;
    }
    // Entries logged at these times (yyyy-MM-dd hh:mm).
    void logAt(const QStringList& times) {
        // Writes straight into the log table. The entries differ in key and time alone, so whether
        // one is purged can depend on nothing but its time.
        for (const QString& t : times)
            c().execute(QStringLiteral("INSERT INTO TAUDITLOG (AUTOID, LOGTIME, USERCODE, TABLENAME, RECKEY, ACTION) "
                                       "VALUES (GEN_ID(GEN_TAUDITLOG, 1), ?, 'U1', 'TCAR', '1', 'U')"),
                        {QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd hh:mm"))});
    }
    // Sorted by time and in the same text form logAt takes, so the result can be compared with the
    // literal list whatever the order of insertion.
    QStringList logTimes() {
        const db::RowSet r = c().select(QStringLiteral("SELECT LOGTIME FROM TAUDITLOG ORDER BY LOGTIME"));
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out.append(r.value(i, 0).toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")));
        return out;
    }

private slots:
    void init() {
        m_db = std::make_unique<TestDb>();
        if (!m_db->makeCopy())
            QSKIP("no template database");
    }
    void cleanup() { m_db.reset(); }

    // A database from before the log: the upgrade adds table, indexes, triggers and the right,
    // keeps every rule as it was, and changes nothing when run again.
    void upgradeAddsTheLog() {
        // The triggers have to go before the table: they write to TAUDITLOG, and the engine
        // refuses to drop a table that other objects depend on.
        for (const schema::audit::LoggedTable& t : schema::audit::tables())
            c().execute(QStringLiteral("DROP TRIGGER ") + schema::audit::triggerName(t.name));
        c().execute(QStringLiteral("DROP TABLE TAUDITLOG"));
        c().execute(QStringLiteral("DROP SEQUENCE GEN_TAUDITLOG"));
        c().execute(QStringLiteral("DELETE FROM TAUTHLIST WHERE CODE STARTING WITH '0605'"));
        c().execute(QStringLiteral("DELETE FROM TDICTIONARY WHERE CCODE = 'B901'"));
        // Inserted while no log trigger exists, so this vehicle leaves no entry. Its fixed key 5
        // is what the trip further down refers to.
        c().execute(QStringLiteral("INSERT INTO TCAR (AUTOID, CODE, STATUS, STOP) VALUES (5, '京A5', '可用', 0)"));
        // Reconnecting lets the upgrade start on a connection that has not itself run the drops.
        c().close();
        c().open(m_db->params());

        QStringList log;
        SchemaUpgrader up(c(), [&](const QString& line) { log.append(line); });
        // apply returns the number of changes it made, which is why the second upgrader below has
        // to return 0.
        QVERIFY(up.apply(schema::scripts()) > 0);
        QVERIFY(up.warnings().isEmpty());
        for (const QString& expected : {QStringLiteral("created table TAUDITLOG"), QStringLiteral("created index IX_TAUDITLOG_REC"),
                                        QStringLiteral("created index IX_TAUDITLOG_TIME"), QStringLiteral("created trigger TCCGL_LOG"),
                                        QStringLiteral("created trigger TJYGL_LOG"), QStringLiteral("created trigger TRUAUTH_LOG")})
            QVERIFY2(log.contains(expected), qPrintable(expected + QStringLiteral(" not in: ") + log.join(u'|')));
        QCOMPARE(c().scalar(QStringLiteral("SELECT NAME FROM TAUTHLIST WHERE CODE = '0605'")).toString(), QStringLiteral("操作日志"));
        // The parameter arrives with the value 0, the setting under which purge-log deletes
        // nothing.
        QCOMPARE(c().scalar(QStringLiteral("SELECT NAME FROM TDICTIONARY WHERE CCODE = 'B901' AND CODE = '-1'")).toString(), QStringLiteral("0"));
        SchemaUpgrader again(c());
        QCOMPARE(again.apply(schema::scripts()), 0);

        // the rules work as before, and their changes are logged
        OperatorContext::set(c(), QStringLiteral("U1"));
        // One statement, two entries: the trip has no SCDATE and is therefore open, so a rule sets
        // its vehicle to 出车, and that update of TCAR is logged beside the insert into TCCGL.
        c().execute(QStringLiteral("INSERT INTO TCCGL (CARID, DTDATE) VALUES (5, CURRENT_TIMESTAMP)"));
        QCOMPARE(c().scalar(QStringLiteral("SELECT STATUS FROM TCAR WHERE AUTOID = 5")).toString(), QStringLiteral("出车"));
        const db::RowSet r = c().select(QStringLiteral("SELECT TABLENAME, ACTION, USERCODE, CHANGES FROM TAUDITLOG ORDER BY TABLENAME"));
        QCOMPARE(r.rowCount(), 2);
        QCOMPARE(r.value(0, 0).toString(), QStringLiteral("TCAR"));
        QCOMPARE(r.value(0, 1).toString(), QStringLiteral("U"));
        QCOMPARE(r.value(0, 2).toString(), QStringLiteral("U1"));
        // Each changed column is written as name=old>new and closed by a bar. A value is led by
        // its length in characters, so 可用 becomes 2:可用.
        QCOMPARE(r.value(0, 3).toString(), QStringLiteral("STATUS=2:可用>2:出车|"));
        QCOMPARE(r.value(1, 0).toString(), QStringLiteral("TCCGL"));
        QCOMPARE(r.value(1, 1).toString(), QStringLiteral("I"));
    }

    // A column added to a logged table is logged once the upgrade has run.
    void addedColumnIsLoggedAfterUpgrade() {
        c().execute(QStringLiteral("ALTER TABLE TPJ ADD MAKER VARCHAR(100)"));
        c().close();
        c().open(m_db->params());
        QStringList log;
        SchemaUpgrader up(c(), [&](const QString& line) { log.append(line); });
        up.apply(schema::scripts());
        // The log trigger names the columns it compares, so a new column has to bring an updated
        // trigger with it; until then changes to MAKER would go unlogged.
        QVERIFY2(log.contains(QStringLiteral("updated trigger TPJ_LOG")), qPrintable(log.join(u'|')));
        // MAKER is left unset here, so its old value in the update below is null, which the log
        // writes as a dash: MAKER=->2:厂家|.
        c().execute(QStringLiteral("INSERT INTO TPJ (AUTOID, CODE, NAME) VALUES (3, 'P3', '滤芯')"));
        c().execute(QStringLiteral("UPDATE TPJ SET MAKER = '厂家' WHERE AUTOID = 3"));
        QCOMPARE(c().scalar(QStringLiteral("SELECT CHANGES FROM TAUDITLOG WHERE TABLENAME = 'TPJ' AND ACTION = 'U'")).toString(),
                 QStringLiteral("MAKER=->2:厂家|"));
    }

    // jy_dbadmin names itself in the log, its import as such.
    void toolAndImportAreNamed() {
        QCOMPARE(tool({QStringLiteral("demo"), QStringLiteral("--scale"), QStringLiteral("1")}), 0);
        // LIST joins the distinct names into one text, so a second name anywhere in the log would
        // make the comparison fail.
        QCOMPARE(c().scalar(QStringLiteral("SELECT LIST(DISTINCT USERCODE) FROM TAUDITLOG")).toString(), QStringLiteral("jy_dbadmin"));
        QCOMPARE(c().scalar(QStringLiteral("SELECT LIST(DISTINCT HOSTNAME) FROM TAUDITLOG")).toString(), OperatorContext::workstation());
        // Clears the entries of the demo data, so that the TFEE entries counted below come from
        // the import alone.
        c().execute(QStringLiteral("DELETE FROM TAUDITLOG"));

        const QString file = m_dir.filePath(QStringLiteral("fees.csv"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("车牌号,费用\r\n京Z1,停车费\r\n京Z2,过路费\r\n").toUtf8());
        f.close();
        // Each --map ties a database column to a column letter of the file: CARID is read from A,
        // the plate, and TYPEID from B, the kind of fee. The first line holds headings, so two
        // entries are expected.
        QCOMPARE(tool({QStringLiteral("import"), QStringLiteral("--kind"), QStringLiteral("fee"), QStringLiteral("--map"),
                       QStringLiteral("CARID=A"), QStringLiteral("--map"), QStringLiteral("TYPEID=B"), file}), 0);
        const db::RowSet r = c().select(QStringLiteral(
            "SELECT USERCODE, ACTION, IDENT FROM TAUDITLOG WHERE TABLENAME = 'TFEE' ORDER BY AUTOID"));
        QCOMPARE(r.rowCount(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(r.value(i, 0).toString(), QStringLiteral("jy_dbadmin import"));
            QCOMPARE(r.value(i, 1).toString(), QStringLiteral("I"));
        }
        // The entry identifies its record by the plate as it stands in the file, and the order by
        // AUTOID puts the first data line first.
        QVERIFY2(r.value(0, 2).toString().startsWith(QStringLiteral("京Z1")), qPrintable(r.value(0, 2).toString()));
    }

    // Entries before the day go, in batches; entries of the day and later stay.
    void purgeKeepsNewerEntries() {
        logAt({"2023-05-01 10:00", "2023-12-31 23:59", "2024-01-01 00:00", "2024-02-03 08:00"});
        // Adds eleven entries, from 2022-01-01 to 2022-01-11; the day is padded with a zero to two
        // digits so that it fits the format logAt reads.
        for (int i = 0; i < 11; ++i)
            logAt({QStringLiteral("2022-01-%1 12:00").arg(i + 1, 2, 10, QChar(u'0'))});
        // Batches of 5. Thirteen entries lie before 2024-01-01, the eleven above and two of 2023,
        // so the batches delete 5, 5 and 3, and the callback gets the running totals 5, 10 and 13.
        LogPurge purge(c(), 5);
        QList<qint64> steps;
        QCOMPARE(purge.before(QDate(2024, 1, 1), [&](qint64 n) { steps.append(n); }), 13);
        QCOMPARE(steps, (QList<qint64>{5, 10, 13}));
        // The bound itself is excluded: 2023-12-31 23:59 goes, while 2024-01-01 00:00 stays.
        QCOMPARE(logTimes(), (QStringList{"2024-01-01 00:00", "2024-02-03 08:00"}));
        QCOMPARE(purge.before(QDate(2024, 1, 1)), 0);
    }

    // A workstation in the middle of a change (its entry written, not committed) neither waits
    // for the purge nor makes it wait; its entry stays.
    void purgeDoesNotWaitForWorkstations() {
        logAt({"2022-01-01 10:00", "2022-01-02 10:00"});
        Connection station;
        station.open(m_db->params());
        station.startTransaction();
        station.execute(QStringLiteral("INSERT INTO TDEPARTMENT (CODE, NAME) VALUES ('D7', '车队')"));
        // Limits how long this connection waits for a lock, so a purge that ran into the station's
        // open transaction would not hang the test.
        c().setLockWait(1);
        QElapsedTimer t;
        t.start();
        QCOMPARE(LogPurge(c()).before(QDate(2023, 1, 1)), 2);
        QVERIFY(t.elapsed() < 1000);
        // The station writes again after the purge, in the same transaction, which would fail or
        // wait if the purge still held something it needs. Insert and update together make two
        // entries.
        station.execute(QStringLiteral("UPDATE TDEPARTMENT SET NAME = '后勤' WHERE CODE = 'D7'"));
        station.commit();
        QCOMPARE(c().scalar(QStringLiteral("SELECT COUNT(*) FROM TAUDITLOG WHERE TABLENAME = 'TDEPARTMENT'")).toInt(), 2);
        // The same total as for TDEPARTMENT alone: the two old entries are gone and no others were
        // added.
        QCOMPARE(c().scalar(QStringLiteral("SELECT COUNT(*) FROM TAUDITLOG")).toInt(), 2);
    }

    // The command: a date, or the months the parameter keeps; by default nothing goes.
    void purgeCommand_data() {
        QTest::addColumn<QString>("months");  // B901
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("kept");
        QTest::addColumn<QString>("said");
        // purgeCommand logs four entries: two of 2023, one thirteen months old and one of today.
        // The date takes the two of 2023.
        QTest::newRow("before a date") << "0" << QStringList{"--before", "2024-01-01"} << 0 << 2 << "deleted 2 operation log entries";
        QTest::newRow("keeps everything by default") << "0" << QStringList() << 0 << 4 << "keeps every entry";
        // Everything but today's entry is older than twelve months, so three go and one is kept.
        QTest::newRow("twelve months") << "12" << QStringList() << 0 << 1 << "deleted 3 operation log entries";
        // A setting that cannot be read as a number counts as keeping everything, so a typing
        // mistake deletes nothing.
        QTest::newRow("not a number") << "x" << QStringList() << 0 << 4 << "keeps every entry";
        // Month 13 does not exist. The three rows with a bad date expect exit code 2 and all four
        // entries still there.
        QTest::newRow("bad date") << "0" << QStringList{"--before", "2024-13-01"} << 2 << 4 << "yyyy-mm-dd";
        QTest::newRow("huge date text") << "0" << QStringList{"--before", QStringLiteral("2024-01-01").repeated(100000)} << 2 << 4 << "yyyy-mm-dd";
        // Has the right form, but Qt's calendar has no year 0, so the pattern alone is not enough
        // to accept a date.
        QTest::newRow("year 0") << "0" << QStringList{"--before", "0000-01-01"} << 2 << 4 << "yyyy-mm-dd";
        // The largest 32-bit number of months reaches back past any date the calendar can hold;
        // the outcome has to be the same as for keeping everything.
        QTest::newRow("more months than the calendar") << "2147483647" << QStringList() << 0 << 4 << "keeps every entry";
    }
    void purgeCommand() {
        QFETCH(QString, months);
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(int, kept);
        QFETCH(QString, said);
        c().execute(QStringLiteral("UPDATE TDICTIONARY SET NAME = ? WHERE CCODE = 'B901' AND CODE = '-1'"), {months});
        c().execute(QStringLiteral("DELETE FROM TAUDITLOG"));  // the setting's own entry
        // Taken from the server, so that the entries made relative to today do not depend on the
        // clock of the machine running the test.
        const QDate today = c().serverNow().date();
        logAt({"2023-05-01 10:00", "2023-12-31 23:59",
               today.addMonths(-13).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00"),
               today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00")});
        QCOMPARE(tool(QStringList{QStringLiteral("purge-log")} + args), code);
        // Refusals and results may come on different streams, so the text is looked for in both.
        QVERIFY2((m_out + m_err).contains(said), qPrintable(m_out + m_err));
        QCOMPARE(c().scalar(QStringLiteral("SELECT COUNT(*) FROM TAUDITLOG")).toInt(), kept);
    }
};

QTEST_GUILESS_MAIN(TstAuditAdmin)
#include "tst_audit_admin.moc"
