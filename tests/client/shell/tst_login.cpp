/*
 * Drives the real login dialog against a copy of the template database and checks the message
 * shown or the session filled in. initTestCase() seeds users, staff, dictionary rows, the
 * connection settings and the date formats; attempt() then builds a dialog, fills it and clicks
 * its button. Tests share the database, the ini file and the formats file, so one that changes
 * them puts them back for those that follow. A fresh Tfm_DM for nearly every attempt keeps an
 * earlier session from colouring the result.
 */
#include "common/IniFile.h"
#include "common/OperatorContext.h"
#include "common/PasswordHash.h"
#include "platform/RegionalFormats.h"
#include "tests/support/ScriptedMessages.h"
#include "common/TSecurity.h"
#include "tests/support/TestDb.h"
#include "client/framework/Tfm_DM.h"
#include "client/shell/Tfm_Login.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Signing in: formats, connection, user by code, name or initials, passwords, stopped users,
// the login context and the remembered user.
class TestLogin : public QObject {
    Q_OBJECT
    TestDb m_db;
    QTemporaryDir m_dir;
    QString m_ini;

    // The test's own connection, apart from the one a Tfm_DM opens when signing in. It seeds rows
    // and reads back what a sign-in wrote.
    db::Connection& con() { return m_db.connection(); }

    void writeConnect(const QString& alias) {
        // Starting from no file also drops any remembered user, so the next dialog finds only the
        // connection settings.
        QFile::remove(m_ini);
        IniFile ini(m_ini);
        ini.writeString("Connect", "ServerName", "");
        ini.writeString("Connect", "UserName", "SYSDBA");
        ini.writeString("Connect", "PWD", "");
        ini.writeString("Connect", "DBAlias", alias);
    }
    // The formats the dialog accepts as they are. With others it sets these and asks for a restart
    // instead of signing in.
    void goodFormats() { RegionalFormats::write({"yyyy-MM-dd", "yyyy'年'M'月'd'日'", "HH:mm:ss"}); }

    // Runs one attempt; returns whether the dialog accepted.
    bool attempt(Tfm_DM& dm, const QString& code, const QString& pwd, bool remember = false) {
        // The dialog is never shown or executed: click() runs the login before it returns, so
        // result() can be read at once. A new QDialog's result is already Rejected, so an attempt
        // that merely stays open also counts as refused. The fields are set after construction and
        // so replace what the constructor filled in for a remembered user.
        Tfm_Login dlg(dm, m_ini);
        dlg.edt_Code->setText(code);
        dlg.edt_PWD->setText(pwd);
        dlg.chk_PWD->setChecked(remember);
        dlg.sbtnLogin->click();
        return dlg.result() == QDialog::Accepted;
    }

private slots:
    void initTestCase() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
        m_ini = m_dir.filePath("Config.ini");
        // Has to come before goodFormats(), so that the formats are written to a file in the
        // test's folder.
        qputenv("JY_FORMATS_FILE", m_dir.filePath("formats.ini").toUtf8());
        // RETURNING hands back the generated key, which the staff rows below need as their DEPTID.
        const qint64 dept = con().select("INSERT INTO TDEPARTMENT (CODE,NAME,STOP) VALUES ('01','调度科',0) RETURNING AUTOID")
                                .int64(0, "AUTOID");
        auto staff = [&](const QString& code, const QString& name, const QString& py, const QString& sex) {
            con().execute("INSERT INTO TDRIVER (CODE,NAME,PY,SEX,DEPTID,STOP) VALUES (?,?,?,?,?,0)", {code, name, py, sex, dept});
        };
        staff("D01", QStringLiteral("张三"), "ZS", QStringLiteral("男"));
        staff("D02", QStringLiteral("李四"), "LS", QStringLiteral("女"));
        staff("D03", QStringLiteral("王五"), "WW", QStringLiteral("男"));
        staff("admin", QStringLiteral("管理员张"), "GLYZ", QStringLiteral("男"));
        // A user row holds the password and the flags, while the staff row with the same code
        // holds name, initials, sex and department. The template may already have such a user, in
        // whatever case, so it is deleted first.
        auto user = [&](const QString& code, const QString& stored, int admin, int stop) {
            con().execute("DELETE FROM TUSER WHERE UPPER(CODE)=UPPER(?)", {code});
            con().execute("INSERT INTO TUSER (CODE,PWD,\"ADMIN\",STOP) VALUES (?,?,?,?)", {code, stored, admin, stop});
        };
        user("D01", PasswordHash::make("Abc123"), 0, 0);
        user("D02", QString(), 0, 0);
        user("D03", PasswordHash::make("x"), 0, 1);
        user("ADMIN", QString(), 1, 0);
        user("D04", TSecurity().Encrypt("OLD"), 0, 0);  // an older enciphered password
        // With every '020' row gone no fleet exists, which the "ALL" filter expected for D01
        // relies on.
        con().execute("DELETE FROM TDICTIONARY WHERE CCODE IN ('A999','B999','B804','020')");
        con().execute("INSERT INTO TDICTIONARY (CCODE,CODE,NAME,STOP) VALUES ('A999','-1',?,0)", {QStringLiteral("景辕物流公司")});
        con().execute("INSERT INTO TDICTIONARY (CCODE,CODE,NAME,STOP) VALUES ('B999','-1','0.35',0)");
        // The blanks around the address are deliberate: the session is expected to hold it
        // trimmed.
        con().execute("INSERT INTO TDICTIONARY (CCODE,CODE,NAME,STOP) VALUES ('B804','-1',' gps.example.org ',0)");
        writeConnect(m_db.path());
        goodFormats();
    }

    void failures_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("pwd");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty user") << "  " << "" << QStringLiteral("对不起,用户名不能为空!");
        QTest::newRow("unknown") << "nobody" << "" << QStringLiteral("对不起,该用户不存在!");
        QTest::newRow("wrong password") << "D01" << "abc124" << QStringLiteral("对不起,密码错误!");
        QTest::newRow("empty against a set password") << "D01" << "" << QStringLiteral("对不起,密码错误!");
        QTest::newRow("password against empty") << "D02" << "x" << QStringLiteral("对不起,密码错误!");
        // The password is right apart from its case, so the refusal can only come from the STOP
        // flag.
        QTest::newRow("stopped") << "D03" << "X" << QStringLiteral("对不起,该用户已停用!");
        // Taken as a plain value, the whole text matches no code, name or initials.
        QTest::newRow("quote in code") << "D01' OR '1'='1" << "" << QStringLiteral("对不起,该用户不存在!");
    }
    void failures() {
        QFETCH(QString, code);
        QFETCH(QString, pwd);
        QFETCH(QString, message);
        ScriptedMessages msgs;
        Tfm_DM dm;
        QVERIFY(!attempt(dm, code, pwd));
        // Exactly one message is expected. QCOMPARE leaves the function on a mismatch, so front()
        // below is reached only when there is one.
        QCOMPARE(msgs.texts(), QStringList{message});
        QCOMPARE(msgs.shown().front().title, QStringLiteral("提示"));
    }

    // Each row has to lead to the same user, D01, whose session is then checked field by field.
    void signInByCodeNameOrInitials_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pwd");
        QTest::newRow("code") << "D01" << "Abc123";
        QTest::newRow("code lower case, password any case") << "d01" << "aBC123";
        QTest::newRow("name") << QStringLiteral(" 张三 ") << " abc123 ";
        QTest::newRow("initials any case") << "zs" << "ABC123";
    }
    void signInByCodeNameOrInitials() {
        QFETCH(QString, typed);
        QFETCH(QString, pwd);
        ScriptedMessages msgs;
        Tfm_DM dm;
        QVERIFY2(attempt(dm, typed, pwd), qPrintable(msgs.texts().join("|")));
        QCOMPARE(dm.session().UserCode, QStringLiteral("D01"));
        QCOMPARE(dm.session().UserName, QStringLiteral("张三"));
        QCOMPARE(dm.session().UserSex, QStringLiteral("男"));
        QCOMPARE(dm.session().UserDeptName, QStringLiteral("调度科"));
        QVERIFY(!dm.session().UserDeptID.isEmpty());
        QVERIFY(!dm.session().IsAdmin);
        QCOMPARE(dm.session().CompanyName, QStringLiteral("景辕物流公司"));
        QCOMPARE(dm.session().CommissionRate.toString(), QStringLiteral("0.35"));
        QCOMPARE(dm.session().GPSWebAddress, QStringLiteral("gps.example.org"));
        QCOMPARE(dm.session().FleetFilter, QStringLiteral("ALL"));  // no fleet defined at all
        QVERIFY(msgs.texts().isEmpty());
    }

    void adminAndEmptyPassword() {
        ScriptedMessages msgs;
        Tfm_DM dm;
        QVERIFY(attempt(dm, "admin", ""));
        QCOMPARE(dm.session().UserName, QStringLiteral("admin"));  // whatever the staff record says
        QVERIFY(dm.session().IsAdmin);
        Tfm_DM dm2;
        QVERIFY(attempt(dm2, "D02", "   "));  // blanks are the empty password
    }

    // Signed in, the connection names the user (by code, however it was typed) and this
    // workstation to the operation log; a refused sign-in names nobody.
    void signedInChangesNameTheUser() {
        ScriptedMessages msgs;
        Tfm_DM refused;
        QVERIFY(!attempt(refused, "D01", "wrong"));
        // The query also shows that the connection stays open after a refusal. RDB$GET_CONTEXT
        // gives NULL for a variable that was never set.
        QVERIFY(refused.connection().scalar("SELECT RDB$GET_CONTEXT('USER_SESSION', 'JY_USER') FROM RDB$DATABASE").isNull());
        Tfm_DM dm;
        QVERIFY(attempt(dm, QStringLiteral("张三"), "Abc123"));
        // Clears what earlier statements logged, so that only the two updates below are counted.
        // The second restores the name that other tests expect.
        dm.connection().execute("DELETE FROM TAUDITLOG");
        dm.connection().execute("UPDATE TDEPARTMENT SET NAME = '调度室' WHERE CODE = '01'");
        dm.connection().execute("UPDATE TDEPARTMENT SET NAME = '调度科' WHERE CODE = '01'");
        // Two updates should collapse into one row here; a second row would mean that user or
        // workstation differed between them.
        const db::RowSet r = con().select("SELECT DISTINCT USERCODE, HOSTNAME FROM TAUDITLOG WHERE TABLENAME = 'TDEPARTMENT'");
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.text(0, "USERCODE"), QStringLiteral("D01"));
        QCOMPARE(r.text(0, "HOSTNAME"), OperatorContext::workstation());
    }

    void olderPasswordIsReplacedByAHash() {
        ScriptedMessages msgs;
        Tfm_DM dm;
        QVERIFY(attempt(dm, "D04", "old"));
        const QString stored = con().scalar("SELECT PWD FROM TUSER WHERE CODE='D04'").toString();
        QVERIFY(stored.startsWith("$argon2"));
        Tfm_DM dm2;
        // This attempt is checked against the new hash, and in the other letter case than the
        // first, so the replacement must not have made the password case-sensitive.
        QVERIFY(attempt(dm2, "D04", "OLD"));
    }

    void fleets() {
        con().execute("INSERT INTO TDICTIONARY (CCODE,CODE,NAME,STOP) VALUES ('020','01',?,0)", {QStringLiteral("一车队")});
        // Read straight after the insert, the highest key is that of the row just added.
        const qint64 f1 = con().scalar("SELECT MAX(AUTOID) FROM TDICTIONARY WHERE CCODE='020'").toLongLong();
        con().execute("INSERT INTO TDICTIONARY (CCODE,CODE,NAME,STOP) VALUES ('020','02',?,0)", {QStringLiteral("二车队")});
        const qint64 f2 = con().scalar("SELECT MAX(AUTOID) FROM TDICTIONARY WHERE CCODE='020'").toLongLong();
        // The later fleet is granted first, so grant order and fleet order differ. With f1 = 101
        // and f2 = 102 the filter must read "(102,101)".
        con().execute("INSERT INTO TRUCDAUTH (CODE,SSCD) VALUES ('D01',?)", {f2});
        con().execute("INSERT INTO TRUCDAUTH (CODE,SSCD) VALUES ('D01',?)", {f1});
        ScriptedMessages msgs;
        Tfm_DM a, b, c;
        QVERIFY(attempt(a, "D01", "abc123"));
        QCOMPARE(a.session().FleetFilter, QStringLiteral("(%1,%2)").arg(f2).arg(f1));  // in key order of the grants
        QVERIFY(attempt(b, "D02", ""));
        QCOMPARE(b.session().FleetFilter, QString());  // no grant: only records without a fleet
        QVERIFY(attempt(c, "ADMIN", ""));
        QCOMPARE(c.session().FleetFilter, QStringLiteral("ALL"));
        // Without grants and fleets, later sign-ins get the "ALL" filter again.
        con().execute("DELETE FROM TRUCDAUTH");
        con().execute("DELETE FROM TDICTIONARY WHERE CCODE='020'");
    }

    void remembersUserAndPassword() {
        ScriptedMessages msgs;
        Tfm_DM dm;
        QVERIFY(attempt(dm, " D01 ", "abc123", true));
        IniFile ini(m_ini);
        QCOMPARE(ini.readString("SysSet", "UserName"), QStringLiteral("D01"));
        QVERIFY(ini.readBool("SysSet", "PWDFlag"));
        // Only constructed, never clicked: the fields are filled from the ini file by the
        // constructor.
        Tfm_Login next(dm, m_ini);
        QCOMPARE(next.edt_Code->text(), QStringLiteral("D01"));
        QCOMPARE(next.edt_PWD->text(), QStringLiteral("ABC123"));  // filled upper-cased
        QVERIFY(next.chk_PWD->isChecked());
        // Unchecking keeps the stored password but no longer fills it.
        Tfm_DM dm2;
        QVERIFY(attempt(dm2, "D01", "abc123", false));
        QVERIFY(!ini.readString("SysSet", "UserPWD").isEmpty());
        Tfm_Login after(dm2, m_ini);
        QCOMPARE(after.edt_PWD->text(), QString());
    }

    void unreachableDatabaseIsReportedFirst() {
        ScriptedMessages msgs;
        writeConnect(m_dir.filePath("missing/none.fdb"));
        Tfm_DM dm;
        // With the user left empty too, a check of the input before the connection would show the
        // empty-user message instead.
        QVERIFY(!attempt(dm, "", ""));
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,连接数据库失败!")});
        // Later tests sign in through the same ini file, so it must point to the real database
        // again.
        writeConnect(m_db.path());
    }

    void otherFormatsAreSetAndTheProgramEnds() {
        ScriptedMessages msgs;
        // These differ from the accepted formats only in padding and separator: 5 March 2024 is
        // 2024/3/5 here and 2024-03-05 there.
        RegionalFormats::write({"yyyy/M/d", "yyyy'年'M'月'd'日'", "H:mm:ss"});
        Tfm_DM dm;
        Tfm_Login dlg(dm, m_ini);
        dlg.edt_Code->setText("D01");
        dlg.edt_PWD->setText("abc123");
        dlg.sbtnLogin->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("修改系统日期时间格式成功,请重新运行软件!")});
        QVERIFY(dlg.terminateRequested());
        // The result is the same as for a cancelled login; terminateRequested() is what tells the
        // two apart.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(RegionalFormats::current().shortDate, QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(RegionalFormats::current().time, QStringLiteral("HH:mm:ss"));
        QVERIFY(!dm.connection().isOpen());  // nothing else happened
        // The next start signs in normally.
        Tfm_DM dm2;
        // goodFormats() is not called in between, so this succeeds only because the first dialog
        // stored the accepted formats.
        QVERIFY(attempt(dm2, "D01", "abc123"));
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
