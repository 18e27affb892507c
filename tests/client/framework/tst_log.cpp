/*
 * Provokes real database failures through a list window and through the message queue, then reads
 * the log file back as text and compares it with what the user was shown. The slots share one
 * temporary directory and one process-wide log target, set in initTestCase(); the slot that
 * redirects the target points it back at client.log when it is done. Each of the two database
 * slots makes its own copy call and sign-in. The last slots need no database and look at file
 * turnover, category levels and the default path.
 */
#include "common/Log.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/SignIn.h"
#include "client/framework/SmsQueue.h"
#include "tests/support/TestDb.h"
#include "client/framework/Tfm_BaseOperate.h"
#include "client/framework/Tfm_DM.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A fuel list whose own condition names a column the table does not have, bound to a value
// that must never reach the log (a mobile number).
class BrokenList : public Tfm_BaseOperate {
public:
    BrokenList() {
        setObjectName("fm_TestBroken");
        setWindowTitle(QStringLiteral("加油充电"));
        RightCode = "0202";
    }
    QString datasetName() const override { return "dst_JYGL"; }
    QList<ListColumn> listColumns() const override { return {ListColumn::text("CARNO", QStringLiteral("车牌号"))}; }
    Tfm_BaseFilter* createQueryDialog() override { return nullptr; }
    // Keeps the inherited conditions and appends one that is well-formed but names an unknown
    // column, so it is the server that refuses the statement. The number travels as the value of
    // the "?", which is why finding it in the log would mean that parameters were written out.
    db::SqlWhere panelConditions() const override {
        db::SqlWhere w = Tfm_BaseOperate::panelConditions();
        w.add(QStringLiteral(" AND A.NOPE=?"), {QStringLiteral("13800001111")});
        return w;
    }
};

// Gives an empty string when the file cannot be opened. A missing log would therefore satisfy a
// "does not contain" check, so the database slots look for expected text in the same string first.
QString contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
}  // namespace

// The log: a failed read leaves the server's message, its codes and the statement in the
// user's log file (never the bound values), the file turns over at its size, and the level
// follows the logging rules.
class TestLog : public QObject {
    Q_OBJECT
    TestDb m_db;
    QTemporaryDir m_dir;
    // Declared after m_db and m_dir and so destroyed before them, even when a failed check leaves
    // a slot ahead of its reset().
    std::unique_ptr<Tfm_DM> m_dm;

private slots:
    void initTestCase() {
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        Log::install(m_dir.filePath(QStringLiteral("client.log")));
        QCOMPARE(Log::currentPath(), m_dir.filePath(QStringLiteral("client.log")));
    }

    void failedReadIsLogged() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
        m_dm = signInAdmin(m_db.params());
        ScriptedMessages msgs;
        BrokenList w;
        // The list is read while it is being shown, so the message collector has to exist before
        // this call.
        w.show();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,读取数据表失败!")});  // the user sees the system's text
        const QString log = contents(Log::currentPath());
        QVERIFY2(log.contains(QStringLiteral("[jy.ui] warning:")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("NOPE")), qPrintable(log));            // the server's message
        QVERIFY2(log.contains(QStringLiteral("SQLCODE -206")), qPrintable(log));    // its codes
        QVERIFY2(log.contains(QStringLiteral("statement: SELECT")) && log.contains(QStringLiteral("A.NOPE=?")), qPrintable(log));
        QVERIFY2(!log.contains(QStringLiteral("13800001111")), "a bound value reached the log");
        m_dm.reset();
    }

    // A refused write inside a transaction (the message queue) is logged under its module
    // with the statement, and the queue stays empty.
    void failedWriteIsLogged() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
        m_dm = signInAdmin(m_db.params());
        db::Connection& con = m_dm->connection();
        // The exception must exist before the trigger that names it. The insert itself is valid;
        // the trigger refuses it, which gives a failure in the middle of the queue's own
        // transaction.
        con.execute(QStringLiteral("CREATE EXCEPTION LOG_TEST_REFUSED 'queue refused by test'"));
        con.execute(QStringLiteral("CREATE TRIGGER LOG_TEST_REFUSE FOR TSMSTASK BEFORE INSERT AS BEGIN "
                                   "EXCEPTION LOG_TEST_REFUSED; END"));
        ScriptedMessages msgs;
        const SmsQueue::Outcome o = SmsQueue::queue(QList<SmsQueue::Message>{{QStringLiteral("13900002222"), QStringLiteral("出车通知")}});
        QCOMPARE(o, SmsQueue::Outcome::WriteFailed);
        QCOMPARE(msgs.texts().size(), 1);
        QVERIFY(msgs.texts().first().startsWith(QStringLiteral("对不起,写数据表失败")));
        QVERIFY(!con.inTransaction());
        QCOMPARE(con.scalar(QStringLiteral("SELECT COUNT(*) FROM TSMSTASK")).toInt(), 0);
        // This is still the file the previous slot wrote to, so the checks look for the module,
        // the exception text and the INSERT that belong to this failure.
        const QString log = contents(Log::currentPath());
        QVERIFY2(log.contains(QStringLiteral("[jy.dispatch] warning: ")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("queue refused by test")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("statement: INSERT INTO TSMSTASK")), qPrintable(log));
        QVERIFY2(!log.contains(QStringLiteral("13900002222")) && !log.contains(QStringLiteral("出车通知")),
                 "a bound value reached the log");
        m_dm.reset();
    }

    void fileTurnsOverAtItsSize() {
        const QString path = m_dir.filePath(QStringLiteral("big.log"));
        Log::install(path);
        const QString line(1000, u'x');
        // Writes about four times the turnover size: a limit of 1,000,000 bytes would give 4000
        // lines of 1000 characters, plus their prefixes. Without noquote() the text would be
        // logged in quotation marks and the later search for "warning: xxx" would not match.
        for (int i = 0; i < 4 * Log::kRotateBytes / 1000; ++i)
            qCWarning(lcImport()).noquote() << line;
        // The slack of 2000 bytes leaves room for one more line with its prefix beyond the limit.
        QVERIFY(QFileInfo(path).size() < Log::kRotateBytes + 2000);
        for (int n = 1; n <= Log::kKeptFiles; ++n)
            QVERIFY2(QFileInfo::exists(path + u'.' + QString::number(n)), qPrintable(QString::number(n)));
        // Numbering stops at kKeptFiles, so a higher suffix would mean that old files pile up.
        QVERIFY(!QFileInfo::exists(path + u'.' + QString::number(Log::kKeptFiles + 1)));
        QVERIFY(contents(path).contains(QStringLiteral("[jy.import] warning: xxx")));
        Log::install(m_dir.filePath(QStringLiteral("client.log")));
    }

    void levelFollowsTheRules() {
        qCDebug(lcDb()) << "hidden-debug-line";
        QVERIFY(!contents(Log::currentPath()).contains(QStringLiteral("hidden-debug-line")));
        QLoggingCategory::setFilterRules(QStringLiteral("jy.db.debug=true"));
        qCDebug(lcDb()) << "shown-debug-line";
        // Filter rules apply to the whole process. They are cleared before the check because a
        // failing QVERIFY returns at once and would leave debug output switched on.
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(contents(Log::currentPath()).contains(QStringLiteral("[jy.db] debug: shown-debug-line")));
    }

    void defaultPathIsPerUserAndProgram() {
        qputenv("XDG_STATE_HOME", m_dir.path().toUtf8());
        QCOMPARE(Log::defaultPath(QStringLiteral("Back")), m_dir.filePath(QStringLiteral("jy-clgl/Back.log")));
        qunsetenv("XDG_STATE_HOME");
        // Only the end is compared because the home directory differs per user. The folder stays
        // jy-clgl while the file takes the program's name, as in jy-clgl/Back.log above.
        QVERIFY(Log::defaultPath(QStringLiteral("jy_clgl")).endsWith(QStringLiteral("/.local/state/jy-clgl/jy_clgl.log")));
    }
};

QTEST_MAIN(TestLog)
#include "tst_log.moc"
