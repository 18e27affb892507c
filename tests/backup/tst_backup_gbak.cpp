/*
 * Drives the backup window through one scheduled run per test, against a database filled just
 * before, and judges it by its log text and the file it leaves. A test fills a database, writes
 * Config.ini through configure(), and lets backupOnce() run the window under a fixed clock. The
 * successful runs are then restored with gbak and compared through contents(). The clock, the
 * weekday and time in configure(), and the file name and log text in the tests depend on each
 * other, so they change together. The source connection is closed before each backup starts.
 */
#include "common/ConnectSettings.h"
#include "db/Connection.h"
#include "common/IniFile.h"
#include "tests/support/TestDb.h"
#include "backup/Tfm_Back.h"
#include "db/Transaction.h"

#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Real backups with the system's gbak: the backup program writes the file on schedule, and
// the file restored with "gbak -c" holds the rows of the database.
class TestBackupGbak : public QObject {
    Q_OBJECT
    static constexpr int Rows = 250;
    // Serves the skip check and the restore; the backup window is not given this path.
    const QString m_gbak = QStringLiteral("/usr/bin/gbak");

    // The table is created before the transaction opens, because Firebird accepts rows for a new
    // table only once its creation is committed. The inserts then share one transaction. CARID is
    // padded to five digits, so row 250 holds 京A00250 and 景辕车辆 250, the text the tests expect
    // back.
    static void fill(db::Connection& c) {
        c.execute(QStringLiteral("CREATE TABLE TCAR (AUTOID INTEGER NOT NULL PRIMARY KEY, CARID VARCHAR(20), NOTE VARCHAR(200))"));
        db::Transaction tx(c);
        for (int i = 1; i <= Rows; ++i)
            c.execute(QStringLiteral("INSERT INTO TCAR (AUTOID, CARID, NOTE) VALUES (?, ?, ?)"),
                      {i, QStringLiteral("京A%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("景辕车辆 %1").arg(i)});
        tx.commit();
    }

    // Rows and a digest of their texts.
    static QPair<qint64, QString> contents(const db::ConnectionParams& p) {
        db::Connection c;
        c.open(p);
        const qint64 n = c.scalar(QStringLiteral("SELECT COUNT(*) FROM TCAR")).toLongLong();
        // The last row stands for the rest: together with the count it shows that the file was not
        // cut short. A missing row gives an empty text, which fails the caller's comparison.
        const db::RowSet last = c.select(QStringLiteral("SELECT CARID, NOTE FROM TCAR WHERE AUTOID = ?"), {Rows});
        const QString text = last.isEmpty() ? QString() : last.text(0, QStringLiteral("CARID")) + last.text(0, QStringLiteral("NOTE"));
        c.close();
        return {n, text};
    }

    // Returns true only if gbak ended by itself within two minutes with exit code 0. With -c gbak
    // creates the database and refuses one that exists, so the target must be a new name.
    bool restore(const QString& backup, const QString& database, const db::ConnectionParams& account) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // gbak takes the account from these two variables, so it does not appear among the
        // arguments.
        env.insert(QStringLiteral("ISC_USER"), account.user);
        env.insert(QStringLiteral("ISC_PASSWORD"), account.password);
        p.setProcessEnvironment(env);
        // Errors and normal output arrive in one stream, so the warning below shows both.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(m_gbak, {QStringLiteral("-c"), backup, database});
        const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!ok)
            qWarning().noquote() << "gbak -c:" << p.readAll();
        return ok;
    }

    // Runs the backup program once at its scheduled time and returns its log.
    static QString backupOnce(const QString& programDir, const QString& autostartDir) {
        Tfm_Back::Options o;
        o.iniPath = QDir(programDir).filePath(QStringLiteral("Config.ini"));
        o.programDir = programDir;  // holds no gbak: the system's is used
        o.autostartMachineDir = autostartDir;
        o.autostartUserDir = autostartDir;
        // Sunday, 20 seconds into the minute that configure() schedules. The file name carries the
        // scheduled 0000, while the log line carries 00:00:20.
        o.now = [] { return QDateTime(QDate(2024, 6, 2), QTime(0, 0, 20)); };
        Tfm_Back w(o);
        w.checkSchedule();
        // Keeps the event loop running while the backup works. The wait also ends at once if no
        // backup was started, so only the log and the file prove that one ran.
        if (!QTest::qWaitFor([&] { return !w.isBackingUp(); }, 120000))
            return QStringLiteral("(still running)");
        // The full log is compared, so one extra line would fail the test; the text returned on a
        // timeout equals no expected log either.
        return w.mm_Log->toPlainText();
    }

    // Writes the connection and a weekly schedule for Sunday 00:00. The target folder bak is not
    // created by any test beforehand.
    static void configure(const QString& programDir, const ConnectSettings& c) {
        IniFile ini(QDir(programDir).filePath(QStringLiteral("Config.ini")));
        QVERIFY(c.save(ini));
        ini.writeString(QStringLiteral("AutoBack"), QStringLiteral("Mode"), QStringLiteral("按星期"));
        ini.writeString(QStringLiteral("AutoBack"), QStringLiteral("Week"), QStringLiteral("星期日"));
        ini.writeInteger(QStringLiteral("AutoBack"), QStringLiteral("Hour"), 0);
        ini.writeInteger(QStringLiteral("AutoBack"), QStringLiteral("Minute"), 0);
        ini.writeString(QStringLiteral("AutoBack"), QStringLiteral("Path"), QDir(programDir).filePath(QStringLiteral("bak")));
    }

private slots:
    // A skip here skips every test of the class.
    void initTestCase() {
        if (!QFileInfo(m_gbak).isExecutable())
            QSKIP("gbak (firebird3.0-utils) is not installed");
    }

    void embeddedDatabase() {
        QTemporaryDir dir;
        const QString programDir = dir.filePath(QStringLiteral("prog"));
        QDir().mkpath(programDir);
        db::ConnectionParams p;
        p.database = QDir(programDir).filePath(QStringLiteral("jy_clgl.fdb"));
        p.user = QStringLiteral("SYSDBA");
        {
            // The scope ends the connection before the backup opens the same file.
            db::Connection c;
            c.create(p);
            fill(c);
            c.close();
        }
        // No server: the file named by DBAlias, beside the program.
        configure(programDir, ConnectSettings{QString(), QStringLiteral("SYSDBA"), QString(), QStringLiteral("jy_clgl.fdb")});

        const QString backup = QDir(programDir).filePath(QStringLiteral("bak/jy_clgl_DJ_AT_202406020000"));
        const QString log = backupOnce(programDir, dir.filePath(QStringLiteral("autostart")));
        QCOMPARE(log, backup + QStringLiteral("备份成功!.......2024-06-02 00:00:20"));
        QVERIFY(QFileInfo(backup).size() > 0);
        // the backup is the whole database: nothing for others to read, whatever the umask
        QVERIFY(!(QFile::permissions(backup) & (QFileDevice::ReadOther | QFileDevice::WriteOther)));
        // Config.ini holds the connection account, so it must be closed to others as well.
        QVERIFY(!(QFile::permissions(QDir(programDir).filePath(QStringLiteral("Config.ini"))) & QFileDevice::ReadOther));

        db::ConnectionParams restored = p;
        restored.database = dir.filePath(QStringLiteral("restored.fdb"));
        QVERIFY(restore(backup, restored.database, restored));
        const auto got = contents(restored);
        QCOMPARE(got.first, qint64(Rows));
        QCOMPARE(got.second, QStringLiteral("京A00250景辕车辆 250"));
    }

    void embeddedDatabaseMissing() {
        QTemporaryDir dir;
        const QString programDir = dir.filePath(QStringLiteral("prog"));
        QDir().mkpath(programDir);
        // none.fdb is never created, so the run has to log a failure and leave no file under the
        // backup's name.
        configure(programDir, ConnectSettings{QString(), QStringLiteral("SYSDBA"), QString(), QStringLiteral("none.fdb")});
        const QString backup = QDir(programDir).filePath(QStringLiteral("bak/jy_clgl_DJ_AT_202406020000"));
        QCOMPARE(backupOnce(programDir, dir.filePath(QStringLiteral("autostart"))),
                 backup + QStringLiteral("备份失败!.......2024-06-02 00:00:20"));
        QVERIFY(!QFileInfo::exists(backup));
    }

    void serverDatabase() {
        if (!TestDb::serverAvailable())
            QSKIP("no Firebird server started for this run (JY_TEST_SERVER)");
        QTemporaryDir dir;
        const QString programDir = dir.filePath(QStringLiteral("prog"));
        QDir().mkpath(programDir);
        const db::ConnectionParams p = TestDb::serverParams(QStringLiteral("back_source.fdb"));
        db::Connection source;
        source.create(p);
        fill(source);
        source.close();

        // The account comes from Config.ini (password enciphered there), not from this process.
        configure(programDir, ConnectSettings{p.server, p.user, p.password, p.database});
        const QByteArray user = qgetenv("ISC_USER"), password = qgetenv("ISC_PASSWORD");
        // With the variables gone, the backup can succeed only with the account in Config.ini.
        qunsetenv("ISC_USER");
        qunsetenv("ISC_PASSWORD");
        const QString log = backupOnce(programDir, dir.filePath(QStringLiteral("autostart")));
        // Put back before the first comparison, since a failing QCOMPARE leaves the method and the
        // environment belongs to the whole process.
        qputenv("ISC_USER", user);
        qputenv("ISC_PASSWORD", password);

        const QString backup = QDir(programDir).filePath(QStringLiteral("bak/jy_clgl_DJ_AT_202406020000"));
        QCOMPARE(log, backup + QStringLiteral("备份成功!.......2024-06-02 00:00:20"));

        const db::ConnectionParams restored = TestDb::serverParams(QStringLiteral("back_restored.fdb"));
        // A server database is named by its connection string, where the embedded test passes a
        // plain file path.
        QVERIFY(restore(backup, restored.connectionString(), restored));
        const auto got = contents(restored);
        QCOMPARE(got.first, qint64(Rows));
        QCOMPARE(got.second, QStringLiteral("京A00250景辕车辆 250"));

        // These databases are not in the temporary folder, so its removal does not take them
        // along.
        for (const auto& params : {p, restored}) {
            db::Connection c;
            c.open(params);
            c.dropDatabase();
        }
    }

    void serverRefusesAWrongPassword() {
        if (!TestDb::serverAvailable())
            QSKIP("no Firebird server started for this run (JY_TEST_SERVER)");
        QTemporaryDir dir;
        const QString programDir = dir.filePath(QStringLiteral("prog"));
        QDir().mkpath(programDir);
        const db::ConnectionParams p = TestDb::serverParams(QStringLiteral("back_wrongpw.fdb"));
        db::Connection source;
        source.create(p);
        fill(source);
        source.close();
        // The database exists and is filled, so the password is the only wrong part of these
        // settings.
        configure(programDir, ConnectSettings{p.server, p.user, QStringLiteral("not-the-password"), p.database});
        const QString backup = QDir(programDir).filePath(QStringLiteral("bak/jy_clgl_DJ_AT_202406020000"));
        QCOMPARE(backupOnce(programDir, dir.filePath(QStringLiteral("autostart"))),
                 backup + QStringLiteral("备份失败!.......2024-06-02 00:00:20"));
        QVERIFY(!QFileInfo::exists(backup));
        // Opened again with the right account, just to drop the database.
        source.open(p);
        source.dropDatabase();
    }
};

// The log is a QPlainTextEdit, which needs a full QApplication.
QTEST_MAIN(TestBackupGbak)
#include "tst_backup_gbak.moc"
