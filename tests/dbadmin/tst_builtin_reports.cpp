/*
 * Checks that a new database already holds the shipped report templates as rows of TREPORT, and
 * that installBuiltinReports later mends that table. The slots share one copy of the template
 * database, so their order counts: the last one overwrites and deletes rows and has to stay behind
 * those that expect the delivered state.
 */
#include "dbadmin/BuiltinReports.h"
#include "report/BuiltinTemplates.h"
#include "tests/support/TestDb.h"

#include <QtTest>

// The shipped report templates as rows of TREPORT.
class TestBuiltinReports : public QObject {
    Q_OBJECT
    TestDb m_db;

private slots:
    void initTestCase() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
    }

    // One row per template, named by its code, so a failure names the report concerned.
    void everyTemplateIsInANewDatabase_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("version");
        QTest::addColumn<QByteArray>("content");
        for (const auto& t : report::builtinTemplates())
            QTest::newRow(qPrintable(t.code)) << t.code << t.version << t.content;
    }
    void everyTemplateIsInANewDatabase() {
        QFETCH(QString, code);
        QFETCH(int, version);
        QFETCH(QByteArray, content);
        const db::RowSet r = m_db.connection().select("SELECT VER, FLAG, REPORT FROM TREPORT WHERE CODE=?", {code});
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, "REPORT").toByteArray(), content);
        QCOMPARE(r.value(0, "VER").toInt(), version);
        QCOMPARE(r.value(0, "FLAG").toInt(), 0);
    }

    void newDatabaseNeedsNoInstall() {
        // A lower bound, so adding a template does not break the test while losing one below 27
        // does.
        QVERIFY(report::builtinTemplates().size() >= 27);
        QCOMPARE(installBuiltinReports(m_db.connection()), 0);  // nothing left to do
    }

    void olderBuiltInsAreReplacedUploadsKept() {
        db::Connection& c = m_db.connection();
        // Four cases follow: 02002 is older than the shipped version and is replaced; 02003 is
        // just as old but kept because of FLAG 99; 02005 has a higher version and is kept; 02006
        // is missing and is put back. Hence 2 installed.
        c.execute("UPDATE TREPORT SET VER=0, REPORT=? WHERE CODE='02002'", {QByteArray("old")});
        c.execute("UPDATE TREPORT SET VER=0, FLAG=99, REPORT=? WHERE CODE='02003'", {QByteArray("centre")});
        c.execute("UPDATE TREPORT SET VER=50, REPORT=? WHERE CODE='02005'", {QByteArray("uploaded")});
        c.execute("DELETE FROM TREPORT WHERE CODE='02006'");
        QCOMPARE(installBuiltinReports(c), 2);
        QVERIFY(c.scalar("SELECT REPORT FROM TREPORT WHERE CODE='02002'").toByteArray() != QByteArray("old"));
        QCOMPARE(c.scalar("SELECT REPORT FROM TREPORT WHERE CODE='02003'").toByteArray(), QByteArray("centre"));
        QCOMPARE(c.scalar("SELECT REPORT FROM TREPORT WHERE CODE='02005'").toByteArray(), QByteArray("uploaded"));
        QCOMPARE(c.scalar("SELECT COUNT(*) FROM TREPORT WHERE CODE='02006'").toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestBuiltinReports)
#include "tst_builtin_reports.moc"
