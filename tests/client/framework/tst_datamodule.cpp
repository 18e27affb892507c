/*
 * Tests rights, period start, rounding, the fleet condition, the clock and the removal of folders
 * on a database built in a temporary folder. The tests share one data module, whose session and
 * clock are changeable state, so those that change it first take a guard for their scope. Two
 * tests build a data module of their own: one needs it without an open database, the other needs
 * to see it destroyed.
 */
#include "tests/support/StateGuards.h"
#include "client/framework/Tfm_DM.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using db::Decimal;

// The data module's shared operations, on a small database of its own.
class TestDataModule : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Declared after m_dir so that it goes first, before the folder with its database is removed.
    std::unique_ptr<Tfm_DM> m_dm;

    db::Connection& con() { return m_dm->connection(); }

private slots:
    void initTestCase() {
        // The program folder (dashboard files, Config.ini) is this test's temporary folder.
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        // Created after the program folder is set, so that it never works with the real one.
        m_dm = std::make_unique<Tfm_DM>();
        db::ConnectionParams p;
        p.database = m_dir.filePath(QStringLiteral("dm.fdb"));
        p.user = QStringLiteral("SYSDBA");
        con().create(p);
        for (const char* sql : {
                 "CREATE TABLE TRUAUTH (AUTOID INTEGER, FLAG SMALLINT, PID VARCHAR(60), AUTHCODE VARCHAR(20), STATEINDEX SMALLINT)",
                 "CREATE TABLE TUSERROLE (CODE VARCHAR(60), ROLEID NUMERIC(15,0))",
                 "CREATE TABLE TCAR (AUTOID INTEGER, CODE VARCHAR(20), SSCD NUMERIC(15,0))"})
            con().execute(QString::fromLatin1(sql));
        // User U1 holds 0502 directly, partly 02 (state 3), and 0204 refused (state 1 is never stored,
        // but a stray row must not count). Role 7 grants 0507; U2 has role 7. Role 8 grants 0601 to nobody.
        const QList<QVariantList> grants = {
            {1, 2, "U1", "0502", 2}, {2, 2, "U1", "02", 3},   {3, 2, "U1", "0204", 1},
            {4, 1, "7", "0507", 2},  {5, 1, "8", "0601", 2},  {6, 2, "u1x", "0503", 2}};
        // Rows with FLAG 2 carry a user code in PID, those with FLAG 1 a role number written as
        // text.
        for (const auto& g : grants)
            con().execute(QStringLiteral("INSERT INTO TRUAUTH VALUES (?,?,?,?,?)"), g);
        con().execute(QStringLiteral("INSERT INTO TUSERROLE VALUES ('U2', 7)"));
        // U1 has grants of its own as well as role 7, so the test can show that the two add up.
        con().execute(QStringLiteral("INSERT INTO TUSERROLE VALUES ('U1', 7)"));
        // Car A has no fleet, and the others have one each.
        const QList<QVariantList> cars = {{1, "A", QVariant()}, {2, "B", 10}, {3, "C", 11}, {4, "D", 12}};
        for (const auto& c : cars)
            con().execute(QStringLiteral("INSERT INTO TCAR VALUES (?,?,?)"), c);
    }

    void rights_data() {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("granted");
        QTest::newRow("own grant") << false << "U1" << "0502" << true;
        // Both the user code and the right are trimmed before they are compared.
        QTest::newRow("own grant, blanks trimmed") << false << " U1 " << " 0502 " << true;
        // State 3 counts like state 2: whoever holds part of a group holds the group's own right.
        QTest::newRow("partly checked parent") << false << "U1" << "02" << true;
        QTest::newRow("other state not granted") << false << "U1" << "0204" << false;
        QTest::newRow("through a role") << false << "U2" << "0507" << true;
        QTest::newRow("own and role") << false << "U1" << "0507" << true;
        // Role 8 does grant 0601, but a role's grants count only for users listed under it, and
        // nobody has role 8.
        QTest::newRow("role not held") << false << "U2" << "0601" << false;
        QTest::newRow("nothing") << false << "U3" << "0502" << false;
        QTest::newRow("quote in code") << false << "U1' OR '1'='1" << "0502" << false;
        // ADMIN has no grant at all; the session flag alone decides.
        QTest::newRow("administrator") << true << "ADMIN" << "0601" << true;
    }
    void rights() {
        QFETCH(bool, admin);
        QFETCH(QString, user);
        QFETCH(QString, right);
        QFETCH(bool, granted);
        const ScopedUser signedIn(*m_dm);
        m_dm->changeSession([&](Session& s) { s.IsAdmin = admin; });
        QCOMPARE(m_dm->HasRight(user, right), granted);
    }

    // This module's connection was never opened, so the query fails and the right is refused. An
    // administrator is still let through, because the flag is enough without reading the database.
    void failingRightsQueryRefuses() {
        Tfm_DM other;
        QVERIFY(!other.HasRight(QStringLiteral("U1"), QStringLiteral("0502")));
        other.changeSession([&](Session& s) { s.IsAdmin = true; });
        QVERIFY(other.HasRight(QStringLiteral("U1"), QStringLiteral("0502")));
    }

    void defaultStartDate_data() {
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("length");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("expected");
        // Unit 1 counts months and unit 0 days, and both ends belong to the period. The start is
        // the day after the date moved back by the length: 31 March less a month is 28 February,
        // and the next day is 1 March.
        QTest::newRow("31 Mar, 1 month") << 1 << 1 << QDate(2026, 3, 31) << QDate(2026, 3, 1);
        QTest::newRow("31 Mar leap year") << 1 << 1 << QDate(2024, 3, 31) << QDate(2024, 3, 1);
        // 15 May less a month is 15 April, so the period starts on the 16th.
        QTest::newRow("15 May, 1 month") << 1 << 1 << QDate(2026, 5, 15) << QDate(2026, 4, 16);
        // The 25th to the 31st, both included, are seven days.
        QTest::newRow("7 days") << 0 << 7 << QDate(2026, 3, 31) << QDate(2026, 3, 25);
        QTest::newRow("3 months across a year") << 1 << 3 << QDate(2026, 1, 31) << QDate(2025, 11, 1);
        // An unknown unit gives a fixed early date rather than an invalid QDate.
        QTest::newRow("unknown unit") << 5 << 1 << QDate(2026, 3, 31) << QDate(1899, 12, 30);
    }
    void defaultStartDate() {
        QFETCH(int, unit);
        QFETCH(int, length);
        QFETCH(QDate, date);
        QFETCH(QDate, expected);
        const ScopedSession period(*m_dm, [&](Session& s) {
            s.QueryUnit = unit;
            s.QueryLength = length;
        });
        QCOMPARE(m_dm->DefaultStartDate(date), expected);
    }

    void roundTo() {
        // Halves are rounded away from zero, for negative amounts too. The values are parsed from
        // text because 2.345 has no exact binary form and might fall just below the half.
        QCOMPARE(Tfm_DM::RoundTo(2, *Decimal::parse("2.345")).toString(), QStringLiteral("2.35"));
        QCOMPARE(Tfm_DM::RoundTo(2, *Decimal::parse("-2.345")).toString(), QStringLiteral("-2.35"));
        QCOMPARE(Tfm_DM::RoundTo(4, *Decimal::parse("0.12345")).toString(), QStringLiteral("0.1235"));
        // Zeros at the end are dropped, so the result may have fewer places than asked for.
        QCOMPARE(Tfm_DM::RoundTo(2, *Decimal::parse("1.10000000")).toString(), QStringLiteral("1.1"));
    }

    void fleetCondition_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("plates");
        // Only ALL lifts the limit. An empty filter is the narrowest one, not a missing one.
        QTest::newRow("ALL sees everything") << "ALL" << QStringList{"A", "B", "C", "D"};
        QTest::newRow("empty sees only no fleet") << "" << QStringList{"A"};
        QTest::newRow("a list") << "(10,12)" << QStringList{"A", "B", "D"};
        QTest::newRow("one fleet") << "(11)" << QStringList{"A", "C"};
    }
    void fleetCondition() {
        QFETCH(QString, filter);
        QFETCH(QStringList, plates);
        const ScopedUser user(*m_dm);
        m_dm->changeSession([&](Session& s) { s.FleetFilter = filter; });
        // The 1=1 gives conditions something to follow and keeps the statement valid if none is
        // added.
        db::SqlWhere w(QStringLiteral("SELECT A.CODE FROM TCAR A WHERE 1=1"));
        w.add(m_dm->FleetCondition());
        // Has to come last, behind the condition. It also fixes the order that the comparison with
        // the plate list needs.
        w.add(QStringLiteral(" ORDER BY A.CODE"));
        db::RowSet r = con().select(w.text, w.params);
        QStringList got;
        for (int i = 0; i < r.rowCount(); ++i)
            got << r.value(i, 0).toString();
        QCOMPARE(got, plates);
    }

    void clockCanBeFixed() {
        const ScopedClock restored(m_dm->clock());
        const QDateTime at(QDate(2026, 3, 31), QTime(9, 0));
        m_dm->clock().fix(at);
        QCOMPARE(m_dm->today(), QDate(2026, 3, 31));
        QCOMPARE(m_dm->serverNow(), at);
        // After the release the real time counts again; two minutes of tolerance allow for a slow
        // run.
        m_dm->clock().release();
        QVERIFY(qAbs(m_dm->serverNow().secsTo(QDateTime::currentDateTime())) < 120);
    }

    void deleteFolderAndCleanup() {
        // Comes before anything is deleted: if the program folder were another one, the test would
        // end here and leave that folder alone.
        QCOMPARE(QDir(Tfm_DM::programDir()).absolutePath(), QDir(m_dir.path()).absolutePath());
        const QString dashboard = QDir(Tfm_DM::programDir()).filePath(QStringLiteral("dashboard"));
        // The nested folder with a file in it shows that the removal goes through all levels.
        QDir().mkpath(dashboard + QStringLiteral("/sub"));
        QFile f(dashboard + QStringLiteral("/sub/page.html"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Closed before the removal, because Windows does not delete a file that is still open.
        f.close();
        const QString temp = m_dir.filePath(QStringLiteral("dash.js"));
        QFile t(temp);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.close();
        {
            // Lives only in this block, since its destructor is what is being tested.
            Tfm_DM dm;
            dm.setDashboardFile(temp);
        }  // destruction clears both
        QVERIFY(!QFile::exists(temp));
        QVERIFY(!QFileInfo::exists(dashboard));
        // A path that does not exist gives false, while a plain file is accepted and deleted like
        // a folder.
        QVERIFY(!Tfm_DM::DeleteFolder(m_dir.filePath(QStringLiteral("nothing-here"))));
        QFile plain(m_dir.filePath(QStringLiteral("plain.txt")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QVERIFY(Tfm_DM::DeleteFolder(plain.fileName()));
        QVERIFY(!plain.exists());
    }

    void cleanupTestCase() {
        // Dropping needs the open connection, so it comes before the module is released.
        con().dropDatabase();
        m_dm.reset();
    }
};

QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_datamodule.moc"
