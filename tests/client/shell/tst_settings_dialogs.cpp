/*
 * Drives the settings, SQL console, password, organisation and about dialogs as a user would, by
 * filling their widgets and clicking their buttons, then checks the messages, the dialog result,
 * the INI file and the database rows. Every test signs in through a Tfm_DM that holds the session
 * and the dialogs' connection, while the fixture prepares and inspects rows through a connection
 * of its own. Scripted messages stand in for message boxes and must exist before a dialog whose
 * constructor may report something. The database copy is shared by all tests, so each one first
 * resets the rows it depends on, while INI paths are fresh per test. The two rights granted in
 * initTestCase hold for the whole run.
 */
#include "common/IniFile.h"
#include "common/PasswordHash.h"
#include "tests/support/ScriptedMessages.h"
#include "common/TSecurity.h"
#include "tests/support/TestDb.h"
#include "client/shell/Tfm_About.h"
#include "client/shell/Tfm_ChangePWD.h"
#include "client/shell/Tfm_Company.h"
#include "client/framework/Tfm_DM.h"
#include "client/shell/Tfm_ExecSQL.h"
#include "client/shell/Tfm_SysSet.h"
#include "client/framework/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

// Called before each lookup in windowsAreRegistered, so it runs once per data row and has to
// tolerate being repeated in one process.
void registerSettingsWindows();

using Params = QMap<QString, QString>;

// System settings with the SQL console, password change, organisation information, about.
class TestSettingsDialogs : public QObject {
    Q_OBJECT
    TestDb m_db;
    // Holds the INI files of all tests and is removed from disk together with the test object.
    QTemporaryDir m_dir;
    // Raised before use, so the first file is Config1.ini. It is never reset; that keeps one
    // test's saved options out of the next test's defaults.
    int m_iniSerial = 0;

    // The fixture's connection, used to prepare rows and to look at results. The dialogs work
    // through the connection inside Tfm_DM, so a check made here does not rely on the dialog's own
    // view of the data.
    db::Connection& con() { return m_db.connection(); }

    // A fresh, empty Config.ini path for one test.
    QString freshIni() { return m_dir.filePath(QStringLiteral("Config%1.ini").arg(++m_iniSerial)); }

    // Opens a second connection to the copied database and fills the session. The dialogs are not
    // handed this object, yet they follow its session and connection, so the caller must keep the
    // pointer for as long as a dialog lives. Declaring it before the dialog gives that order,
    // since locals are destroyed in reverse.
    std::unique_ptr<Tfm_DM> signedIn(const QString& user, bool admin) {
        auto dm = std::make_unique<Tfm_DM>();
        dm->connection().open(m_db.params());
        // The session is changed through a callback, here and in the tests that adjust single
        // fields later. Code and name are the same text because the tests only need to tell users
        // apart.
        dm->changeSession([&](Session& s) {
            s.UserCode = user;
            s.UserName = user;
            s.IsAdmin = admin;
            s.FleetFilter = QStringLiteral("ALL");
        });
        return dm;
    }

    // Adds one right for a user and leaves earlier ones in place. The table is emptied once in
    // initTestCase, so a user without a call here, such as NORIGHT, has no right at all.
    void grant(const QString& user, const QString& code) {
        con().execute("INSERT INTO TRUAUTH (FLAG,PID,AUTHCODE,STATEINDEX) VALUES (2,?,?,2)", {user, code});
    }

    // The eight system parameters as stored (CCODE -> NAME); doubled rows would show as "#".
    Params parameters() {
        // A code without a row leaves no key in the map, so comparing two maps reveals missing
        // rows as well as changed ones. A second or third row for the same code turns its value
        // into "#", which no expected map contains.
        Params p;
        const db::RowSet r = con().select(
            "SELECT CCODE,NAME FROM TDICTIONARY WHERE CCODE IN ('B999','B801','B802','B803','B804','B805','B806','B807')");
        for (int i = 0; i < r.rowCount(); ++i) {
            const QString code = r.text(i, "CCODE");
            p.insert(code, p.contains(code) ? QStringLiteral("#") : r.text(i, "NAME"));
        }
        return p;
    }
    // Replaces the whole set: all eight codes are deleted first, then the given ones inserted. An
    // empty map therefore leaves none of them, which is how the first-save test starts. Other
    // codes in the table, B901 for one, are not touched.
    void setParameters(const Params& p) {
        con().execute("DELETE FROM TDICTIONARY WHERE CCODE IN ('B999','B801','B802','B803','B804','B805','B806','B807')");
        for (auto it = p.begin(); it != p.end(); ++it)
            con().execute("INSERT INTO TDICTIONARY (CODE,NAME,CCODE,STOP) VALUES ('-1',?,?,0)", {it.value(), it.key()});
    }
    // A complete set with the GPS switch B801 on, so the GPS fields open filled and enabled. B806
    // is stored enciphered because the dialog deciphers it for display; a plain text here would
    // not come back as "gpspass".
    Params someParameters() {
        return {{"B999", "0.3"},
                {"B801", "1"},
                {"B802", "10.0.0.8"},
                {"B803", "77"},
                {"B804", "http://gps.example.org"},
                {"B805", "gpsuser"},
                {"B806", TSecurity().Encrypt("gpspass")},
                {"B807", "8080"}};
    }

    // Returns the raw column text. Tests compare it directly to prove that a row was not
    // rewritten, or pass it to PasswordHash::verify to learn which password it accepts.
    QString storedPassword(const QString& code) {
        return con().scalar("SELECT PWD FROM TUSER WHERE CODE=?", {code}).toString();
    }
    // Recreates the user with a salted hash and no administrator flag. The delete ignores case, so
    // a leftover "p01" cannot stay beside "P01" and make a lookup that ignores case ambiguous.
    void setUser(const QString& code, const QString& typedPassword) {
        con().execute("DELETE FROM TUSER WHERE UPPER(CODE)=UPPER(?)", {code});
        con().execute("INSERT INTO TUSER (CODE,PWD,\"ADMIN\",STOP) VALUES (?,?,0,0)",
                      {code, PasswordHash::make(typedPassword)});
    }

private slots:
    // Runs before all tests. A skip here makes Qt Test skip every test of the class, so none of
    // them has to check for the database itself.
    void initTestCase() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
        // Rights that came with the template are dropped, otherwise the refusals expected for
        // NORIGHT and the limits of CLERK would depend on the template's contents.
        con().execute("DELETE FROM TRUAUTH");
        grant("CLERK", "060302");  // may save the settings, is no administrator
        grant("CLERK", "050602");  // may save the organisation's name
    }

    // ---- system settings: workstation options ----

    void optionDefaultsOnAnEmptyFile() {
        // Pins the value each option takes when its key is absent. These defaults matter beyond
        // display, because a save writes options the user never touched.
        auto dm = signedIn("ADMIN", true);
        // Starts from false so that the true found at the end can only have been put there by
        // opening the dialog.
        dm->changeSession([&](Session& s) { s.SoundAlert = false; });
        Tfm_SysSet dlg(nullptr, freshIni());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("系统参数设置"));
        QCOMPARE(dlg.edt_RefreshFrequency->value(), 20);
        QVERIFY(dlg.chk_ShowDRVSTAT->isChecked());
        QCOMPARE(dlg.edt_QuerySL->value(), 1);
        QCOMPARE(dlg.cmb_QueryDW->currentIndex(), 1);
        QCOMPARE(dlg.cmb_QueryDW->currentText(), QStringLiteral("月"));
        QVERIFY(!dlg.chk_OutBill->isChecked());
        QVERIFY(!dlg.chk_PRSKD->isChecked());
        QVERIFY(!dlg.chk_ShowNote->isChecked());
        QCOMPARE(dlg.edt_NoteDays->value(), 7);
        QVERIFY(dlg.chk_ShowToolBar->isChecked());
        QVERIFY(dlg.chk_ShowCarStatus->isChecked());
        QCOMPARE(dlg.edt_XDPL->value(), 60);
        QCOMPARE(dlg.edt_GPL->value(), 180);
        QVERIFY(dlg.chk_XDSY->isChecked());
        QVERIFY(dlg.chk_UNG->isChecked());
        QVERIFY(dm->session().SoundAlert);  // "声音提醒" is copied into the login context on show
    }

    // Two different fallbacks are covered. Text that is no number gives the option's default,
    // while a number that is too low is raised to the lowest allowed value: AnomalyPercent "abc"
    // shows 30 but "0" shows 1. For XDPL and GPL the two coincide at 60 and 180. RefreshFrequency
    // 3 and 7 both end at 10, since the field itself accepts nothing lower.
    void storedOptionsAreBounded_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("shown");
        QTest::newRow("refresh not a number") << "RefreshFrequency" << "abc" << "edt_RefreshFrequency" << 20;
        QTest::newRow("refresh below 5") << "RefreshFrequency" << "3" << "edt_RefreshFrequency" << 10;
        QTest::newRow("refresh below the field's 10") << "RefreshFrequency" << "7" << "edt_RefreshFrequency" << 10;
        QTest::newRow("refresh kept") << "RefreshFrequency" << "45" << "edt_RefreshFrequency" << 45;
        QTest::newRow("request notice not a number") << "XDPL" << "x1" << "edt_XDPL" << 60;
        QTest::newRow("request notice below 60") << "XDPL" << "30" << "edt_XDPL" << 60;
        QTest::newRow("request notice kept") << "XDPL" << "120" << "edt_XDPL" << 120;
        QTest::newRow("gps below 180") << "GPL" << "100" << "edt_GPL" << 180;
        QTest::newRow("gps not a number") << "GPL" << "" << "edt_GPL" << 180;
        QTest::newRow("gps kept") << "GPL" << "600" << "edt_GPL" << 600;
        QTest::newRow("note days negative") << "NoteDays" << "-3" << "edt_NoteDays" << 0;
        QTest::newRow("note days kept") << "NoteDays" << "12" << "edt_NoteDays" << 12;
        QTest::newRow("anomaly threshold not a number") << "AnomalyPercent" << "abc" << "edt_AnomalyPercent" << 30;
        QTest::newRow("anomaly threshold 0") << "AnomalyPercent" << "0" << "edt_AnomalyPercent" << 1;
        QTest::newRow("anomaly threshold kept") << "AnomalyPercent" << "45" << "edt_AnomalyPercent" << 45;
        QTest::newRow("query length") << "QuerySL" << "3" << "edt_QuerySL" << 3;
    }
    // Writes a single key to a fresh file, so the other options keep their defaults and cannot
    // influence the result.
    void storedOptionsAreBounded() {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, field);
        QFETCH(int, shown);
        auto dm = signedIn("ADMIN", true);
        const QString ini = freshIni();
        IniFile(ini).writeString("SysSet", key, stored);
        Tfm_SysSet dlg(nullptr, ini);
        // The lookup goes by Qt object name, so each spin box must carry its member's name as
        // objectName. The check that follows stops the test before a null pointer is used.
        auto* box = dlg.findChild<QSpinBox*>(field);
        QVERIFY(box);
        QCOMPARE(box->value(), shown);
    }

    // Index 5 lies past the entries for day (0) and month (1). The box then shows no selection
    // instead of falling back to month, and the save refuses until the user picks a unit.
    void aStoredUnitOutOfRangeIsNoUnit() {
        ScriptedMessages msgs;
        auto dm = signedIn("ADMIN", true);
        const QString ini = freshIni();
        IniFile(ini).writeInteger("SysSet", "QueryDW", 5);
        Tfm_SysSet dlg(nullptr, ini);
        QCOMPARE(dlg.cmb_QueryDW->currentIndex(), -1);
        dlg.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,默认查询时长(天、月)不能为空!")});
    }

    // The save checks the right first, then the length, then the unit, and stops at the first
    // failure. Rows with two faults fix that order: NORIGHT with length 0 and no unit gets only
    // the message about the right, CLERK with length 0 and no unit only the one about the length.
    void saveChecks_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("message");
        QTest::newRow("no right") << "NORIGHT" << 1 << 1 << QStringLiteral("对不起,您无该项操作权限!");
        QTest::newRow("no right comes first") << "NORIGHT" << 0 << -1 << QStringLiteral("对不起,您无该项操作权限!");
        QTest::newRow("length 0") << "CLERK" << 0 << 0 << QStringLiteral("对不起,默认查询时长不能为空!");
        QTest::newRow("length before unit") << "CLERK" << 0 << -1 << QStringLiteral("对不起,默认查询时长不能为空!");
        QTest::newRow("no unit") << "CLERK" << 2 << -1 << QStringLiteral("对不起,默认查询时长(天、月)不能为空!");
    }
    void saveChecks() {
        QFETCH(QString, user);
        QFETCH(int, length);
        QFETCH(int, unit);
        QFETCH(QString, message);
        ScriptedMessages msgs;
        auto dm = signedIn(user, false);
        const QString ini = freshIni();
        Tfm_SysSet dlg(nullptr, ini);
        // Zero is accepted by the spin box and is what the save treats as an empty length.
        dlg.edt_QuerySL->setValue(length);
        dlg.cmb_QueryDW->setCurrentIndex(unit);
        dlg.btn_Save->click();
        // Comparing the whole list also proves that no second message followed the first.
        QCOMPARE(msgs.texts(), QStringList{message});
        QVERIFY(!QFile::exists(ini));  // nothing written
        // A QDialog's result is Rejected from the start, so this shows that the refused save did
        // not accept the dialog.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    // CLERK holds the right to save but is no administrator. The save must then succeed for the
    // INI file and leave the database parameters alone, even though their fields were edited in
    // the dialog.
    void nonAdministratorSavesOnlyTheWorkstationOptions() {
        setParameters(someParameters());
        // Snapshot for the comparison at the end; it would differ if the edited commission or the
        // cleared GPS switch were written.
        const Params before = parameters();
        ScriptedMessages msgs;
        auto dm = signedIn("CLERK", false);
        // The opposite of the value expected after the save, so the later check sees a real change
        // in the session.
        dm->changeSession([&](Session& s) { s.SoundAlert = true; });
        const QString ini = freshIni();
        Tfm_SysSet dlg(nullptr, ini);
        QVERIFY(!dlg.grp_Admin->isEnabled());
        QVERIFY(!dlg.chk_GPS->isEnabled());
        // The parameters are shown even when they cannot be changed.
        QCOMPARE(dlg.edt_Commission->text(), QStringLiteral("0.3"));
        QCOMPARE(dlg.edt_GPSWeb->text(), QStringLiteral("http://gps.example.org"));

        // Each value differs from the default of an empty file, so a key that was not written or
        // was mixed up with another one shows up below.
        dlg.edt_RefreshFrequency->setValue(30);
        dlg.chk_ShowDRVSTAT->setChecked(false);
        dlg.edt_QuerySL->setValue(2);
        dlg.cmb_QueryDW->setCurrentIndex(0);
        dlg.chk_OutBill->setChecked(true);
        dlg.chk_PRSKD->setChecked(true);
        dlg.chk_ShowNote->setChecked(true);
        dlg.edt_NoteDays->setValue(15);
        dlg.edt_AnomalyPercent->setValue(25);
        dlg.chk_ShowToolBar->setChecked(false);
        dlg.chk_ShowCarStatus->setChecked(false);
        dlg.edt_XDPL->setValue(90);
        dlg.chk_XDSY->setChecked(false);
        dlg.chk_UNG->setChecked(false);
        dlg.edt_Commission->setText("9.9");  // not written: no administrator
        dlg.chk_GPS->setChecked(false);
        dlg.btn_Save->click();

        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("设置参数成功!")});
        QCOMPARE(msgs.shown().first().title, QStringLiteral("提示"));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        IniFile f(ini);
        // Read back as raw text to fix the stored format: check boxes become "1" or "0", and the
        // unit is kept as the index of the combo box, here 0 for day.
        QCOMPARE(f.readString("SysSet", "RefreshFrequency"), QStringLiteral("30"));
        QCOMPARE(f.readString("SysSet", "ShowDRVSTAT"), QStringLiteral("0"));
        QCOMPARE(f.readInteger("SysSet", "QuerySL"), 2);
        QCOMPARE(f.readString("SysSet", "QueryDW"), QStringLiteral("0"));
        QCOMPARE(f.readString("SysSet", "OutBill"), QStringLiteral("1"));
        QCOMPARE(f.readString("SysSet", "PRSKD"), QStringLiteral("1"));
        QCOMPARE(f.readString("SysSet", "ShowNote"), QStringLiteral("1"));
        QCOMPARE(f.readInteger("SysSet", "NoteDays"), 15);
        QCOMPARE(f.readInteger("SysSet", "AnomalyPercent"), 25);
        QCOMPARE(f.readString("SysSet", "ShowToolBar"), QStringLiteral("0"));
        QCOMPARE(f.readString("SysSet", "ShowCarStatus"), QStringLiteral("0"));
        QCOMPARE(f.readString("SysSet", "XDPL"), QStringLiteral("90"));
        // Not edited above, so this is the default of 180. The save writes every option, including
        // those left as shown.
        QCOMPARE(f.readString("SysSet", "GPL"), QStringLiteral("180"));
        QCOMPARE(f.readString("SysSet", "XDSY"), QStringLiteral("0"));
        QCOMPARE(f.readString("SysSet", "UNG"), QStringLiteral("0"));
        // The sound option is the exception that reaches the running session at once; the length,
        // unit and slip printing below keep their old values although the file already holds new
        // ones.
        QVERIFY(!dm->session().SoundAlert);
        // The other context values wait for the next login.
        QCOMPARE(dm->session().QueryLength, 1);
        QCOMPARE(dm->session().QueryUnit, 1);
        QVERIFY(!dm->session().PrintDispatchSlip);
        QCOMPARE(parameters(), before);

        // Reopened, the dialog shows what was saved.
        Tfm_SysSet again(nullptr, ini);
        QCOMPARE(again.edt_RefreshFrequency->value(), 30);
        QCOMPARE(again.cmb_QueryDW->currentIndex(), 0);
        QCOMPARE(again.edt_NoteDays->value(), 15);
        QVERIFY(!again.chk_ShowToolBar->isChecked());
        QVERIFY(again.chk_OutBill->isChecked());
    }

    // ---- system settings: parameters ----

    void administratorSavesTheParameters() {
        setParameters(someParameters());
        ScriptedMessages msgs;
        // ADMIN has no row in the rights table. The administrator flag of the session alone is
        // enough to save and to enable the parameter group.
        auto dm = signedIn("ADMIN", true);
        const QString ini = freshIni();
        {
            Tfm_SysSet dlg(nullptr, ini);
            QVERIFY(dlg.grp_Admin->isEnabled());
            QVERIFY(dlg.chk_GPS->isChecked());
            QVERIFY(dlg.pnl_GPS->isEnabled());
            QCOMPARE(dlg.edt_GPSPWD->text(), QStringLiteral("gpspass"));  // shown deciphered
            QCOMPARE(dlg.edt_GPSPort->value(), 8080);
            QCOMPARE(dlg.edt_GPSServerIP->text(), QStringLiteral("10.0.0.8"));
            // The blanks around these values must be gone in the table, where " 0.45 " is expected
            // as "0.45". They matter for addresses and numbers that are later used as they are
            // stored.
            dlg.edt_Commission->setText(" 0.45 ");
            dlg.edt_GPSWeb->setText("  http://track.example.net/map  ");
            dlg.edt_GPSServerIP->setText(" 192.168.1.20 ");
            dlg.edt_GPSServerID->setText(" 12 ");
            dlg.edt_GPSUser->setText(QStringLiteral(" 调度 "));
            // Mixes Chinese and Latin characters, so enciphering, storing and deciphering must all
            // keep characters outside ASCII intact.
            dlg.edt_GPSPWD->setText(QStringLiteral("密码Ab1"));
            dlg.edt_GPSPort->setValue(9000);
            dlg.btn_Save->click();
            QCOMPARE(msgs.texts(), QStringList{QStringLiteral("设置参数成功!")});
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        const Params p = parameters();
        QCOMPARE(p.value("B999"), QStringLiteral("0.45"));
        QCOMPARE(p.value("B801"), QStringLiteral("1"));
        QCOMPARE(p.value("B802"), QStringLiteral("192.168.1.20"));
        QCOMPARE(p.value("B803"), QStringLiteral("12"));
        QCOMPARE(p.value("B804"), QStringLiteral("http://track.example.net/map"));
        QCOMPARE(p.value("B805"), QStringLiteral("调度"));
        // Comparing with a second encryption works because the same text has to give the same
        // cipher. If a random part were ever added to it, this check would have to decipher the
        // stored value instead.
        QCOMPARE(p.value("B806"), TSecurity().Encrypt(QStringLiteral("密码Ab1")));
        QCOMPARE(p.value("B807"), QStringLiteral("9000"));
        QCOMPARE(p.size(), 8);
        // The login context's values wait for the next login.
        QVERIFY(dm->session().GPSWebAddress.isEmpty());

        Tfm_SysSet again(nullptr, ini);
        QCOMPARE(again.edt_Commission->text(), QStringLiteral("0.45"));
        QCOMPARE(again.edt_GPSPWD->text(), QStringLiteral("密码Ab1"));
        QCOMPARE(again.edt_GPSWeb->text(), QStringLiteral("http://track.example.net/map"));
    }

    // How many months the operation log keeps: 0 (everything) until set, then as saved.
    void logRetentionIsSaved() {
        // B901 is not among the eight parameters, so neither this call nor parameters() covers it;
        // the test sets and reads that row with its own statements.
        setParameters(someParameters());
        // Changes nothing if the row is missing, in which case the dialog must still show 0 and
        // the save must create the row.
        con().execute("UPDATE TDICTIONARY SET NAME = '0' WHERE CCODE = 'B901'");
        ScriptedMessages msgs;
        auto dm = signedIn("ADMIN", true);
        const QString ini = freshIni();
        {
            Tfm_SysSet dlg(nullptr, ini);
            QCOMPARE(dlg.edt_LogMonths->value(), 0);
            dlg.edt_LogMonths->setValue(24);
            dlg.btn_Save->click();
            QCOMPARE(msgs.texts(), QStringList{QStringLiteral("设置参数成功!")});
        }
        QCOMPARE(con().scalar("SELECT NAME FROM TDICTIONARY WHERE CCODE = 'B901' AND CODE = '-1'").toString(), QStringLiteral("24"));
        // Exactly one row, whether the save updated it or inserted it. Together with the check
        // above it rules out a second B901 row under another CODE.
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TDICTIONARY WHERE CCODE = 'B901'").toInt(), 1);
        Tfm_SysSet again(nullptr, ini);
        QCOMPARE(again.edt_LogMonths->value(), 24);
    }

    // Switching GPS off discards its settings on save. The text values become empty, the port
    // returns to its default 89 and the switch is stored as "0", while the commission keeps its
    // 0.3. The fields of the open dialog are reset as well, so the window agrees with the table.
    void uncheckingGpsClearsItsValues() {
        setParameters(someParameters());
        ScriptedMessages msgs;
        auto dm = signedIn("ADMIN", true);
        Tfm_SysSet dlg(nullptr, freshIni());
        dlg.chk_GPS->setChecked(false);
        QVERIFY(!dlg.pnl_GPS->isEnabled());
        dlg.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("设置参数成功!")});
        const Params expected{{"B999", "0.3"}, {"B801", "0"}, {"B802", ""}, {"B803", ""},
                              {"B804", ""},    {"B805", ""},  {"B806", ""}, {"B807", "89"}};
        QCOMPARE(parameters(), expected);
        QVERIFY(dlg.edt_GPSWeb->text().isEmpty());
        QCOMPARE(dlg.edt_GPSPort->value(), 89);
    }

    // With no rows present, the dialog opens on defaults without a message, and saving them
    // unchanged must still create all eight rows.
    void firstSaveInsertsAllEightRows() {
        setParameters({});
        ScriptedMessages msgs;
        auto dm = signedIn("ADMIN", true);
        Tfm_SysSet dlg(nullptr, freshIni());
        // Missing parameters: commission 0, port 89, the rest empty.
        QCOMPARE(dlg.edt_Commission->text(), QStringLiteral("0"));
        QCOMPARE(dlg.edt_GPSPort->value(), 89);
        QVERIFY(!dlg.chk_GPS->isChecked());
        QVERIFY(dlg.edt_GPSWeb->text().isEmpty());
        dlg.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("设置参数成功!")});
        // AUTOID gives the order of insertion, which is compared with parameterCodes() row by row.
        // Reordering that list therefore changes the order in which rows are written.
        const db::RowSet r = con().select(
            "SELECT CCODE,CODE,NAME,STOP FROM TDICTIONARY WHERE CCODE IN "
            "('B999','B801','B802','B803','B804','B805','B806','B807') ORDER BY AUTOID");
        QCOMPARE(r.rowCount(), 8);
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(r.text(i, "CCODE"), Tfm_SysSet::parameterCodes().at(i));  // inserted in this order
            QCOMPARE(r.text(i, "CODE"), QStringLiteral("-1"));
            QCOMPARE(r.value(i, "STOP").toInt(), 0);
        }
        const Params expected{{"B999", "0"}, {"B801", "0"}, {"B802", ""}, {"B803", ""},
                              {"B804", ""},  {"B805", ""},  {"B806", ""}, {"B807", "89"}};
        QCOMPARE(parameters(), expected);
        // A second save updates them in place.
        Tfm_SysSet again(nullptr, freshIni());
        again.edt_Commission->setText("1.5");
        again.btn_Save->click();
        QCOMPARE(parameters().value("B999"), QStringLiteral("1.5"));
        // The pattern matches seven B8 codes and B999 adds the eighth. A second save that inserted
        // again would give more than 8.
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TDICTIONARY WHERE CCODE LIKE 'B8%' OR CCODE='B999'").toInt(), 8);
    }

    // The parameters are written in one transaction. Commission 2.5 is accepted first, then the
    // overlong address fails, and the rollback must bring the commission back to 0.3.
    void aFailingParameterSaveIsRolledBack() {
        setParameters(someParameters());
        const Params before = parameters();
        ScriptedMessages msgs;
        auto dm = signedIn("ADMIN", true);
        const QString ini = freshIni();
        Tfm_SysSet dlg(nullptr, ini);
        dlg.edt_Commission->setText("2.5");          // written first …
        dlg.edt_GPSWeb->setText(QString(500, 'w'));  // … then this one is too long for the column
        dlg.edt_RefreshFrequency->setValue(33);
        dlg.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,设置参数失败!")});
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        // The comparison goes through the fixture's connection and covers all eight values, the
        // one already written included.
        QCOMPARE(parameters(), before);  // nothing half-saved
        QVERIFY(!dm->connection().inTransaction());
        // The workstation options were written before the parameters.
        QCOMPARE(IniFile(ini).readString("SysSet", "RefreshFrequency"), QStringLiteral("33"));
    }

    // The save needs a transaction of its own. When one is already open on the connection it
    // reports failure, and it may neither commit nor roll back that transaction, because it
    // belongs to whoever started it.
    void anOpenTransactionWritesNoParameters() {
        setParameters(someParameters());
        const Params before = parameters();
        ScriptedMessages msgs;
        auto dm = signedIn("ADMIN", true);
        Tfm_SysSet dlg(nullptr, freshIni());
        dlg.edt_Commission->setText("7");
        dm->connection().startTransaction();  // another statement group still open
        dlg.btn_Save->click();
        QVERIFY(dm->connection().inTransaction());  // left alone
        // Ended by the test that opened it, before the rows are read through the other connection.
        dm->connection().rollback();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,设置参数失败!")});
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(parameters(), before);
    }

    // The constructor reads the parameters, so the failure is reported on opening. One message
    // stands for the whole table, not one per parameter, and the dialog remains usable with its
    // defaults.
    void unreadableParametersKeepTheDefaults() {
        ScriptedMessages msgs;
        Tfm_DM dm;  // never connected: every read fails
        dm.changeSession([&](Session& s) { s.IsAdmin = true; });
        Tfm_SysSet dlg(nullptr, freshIni());
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,读取系统参数表失败!")});
        QCOMPARE(dlg.edt_Commission->text(), QStringLiteral("0"));
        QCOMPARE(dlg.edt_GPSPort->value(), 89);
        QVERIFY(!dlg.chk_GPS->isChecked());
        QCOMPARE(dlg.edt_RefreshFrequency->value(), 20);  // the workstation options are still shown
    }

    // A directory stands at the INI path, so the file cannot be written whatever the user's file
    // permissions are. The options are saved before the parameters, so this failure also keeps the
    // new commission out of the database.
    void anUnwritableSettingsFileIsReported() {
        setParameters(someParameters());
        const Params before = parameters();
        ScriptedMessages msgs;
        auto dm = signedIn("ADMIN", true);
        const QString folder = m_dir.filePath("folder-not-file");
        QVERIFY(QDir().mkpath(folder));
        Tfm_SysSet dlg(nullptr, folder);
        dlg.edt_Commission->setText("4");
        dlg.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,设置参数失败!")});
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(parameters(), before);
    }

    // ---- F11 and the SQL console ----

    void sqlButtonAppearsOnlyAfterF11() {
        auto dm = signedIn("ADMIN", true);
        const QString ini = freshIni();
        {
            Tfm_SysSet dlg(nullptr, ini);
            dlg.show();
            // A child counts as visible only while its window is shown, so the checks on the
            // button mean something only from here on.
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            QVERIFY(!dlg.btn_SQL->isVisible());
            // A neighbouring function key, to show that not just any key reveals the button.
            QTest::keyClick(dlg.edt_NoteDays, Qt::Key_F5);
            QVERIFY(!dlg.btn_SQL->isVisible());
            dlg.edt_QuerySL->setFocus();
            // The key goes to an input field, not the dialog, so it has to work wherever the focus
            // is. Further down it is sent to the dialog itself.
            QTest::keyClick(dlg.edt_QuerySL, Qt::Key_F11);
            QVERIFY(dlg.btn_SQL->isVisible());
            QCOMPARE(dlg.btn_SQL->text(), QStringLiteral("SQL"));
            // Shown again, the same window hides it.
            dlg.hide();
            dlg.show();
            QVERIFY(!dlg.btn_SQL->isVisible());
            QTest::keyClick(&dlg, Qt::Key_F11);
            QVERIFY(dlg.btn_SQL->isVisible());

            // The button opens the console.
            QString opened;
            // Must be queued before the click, because the click blocks in the console's modal
            // loop. The timer fires inside that loop, notes which window is open and closes it;
            // without it the test would hang. If no modal window is active, the text stays empty
            // and the comparison fails.
            QTimer::singleShot(0, [&] {
                QWidget* w = QApplication::activeModalWidget();
                if (w) {
                    opened = w->objectName() + u'|' + w->windowTitle();
                    static_cast<QDialog*>(w)->reject();
                }
            });
            dlg.btn_SQL->click();
            QCOMPARE(opened, QStringLiteral("fm_ExecSQL|SQL"));
        }
        // A newly created window starts hidden too, so the earlier key press is not remembered in
        // the INI file they share.
        Tfm_SysSet reopened(nullptr, ini);
        reopened.show();
        QVERIFY(QTest::qWaitForWindowExposed(&reopened));
        QVERIFY(!reopened.btn_SQL->isVisible());
    }

    // The text is sent as one statement, line breaks included. Two statements joined by a
    // semicolon are refused as a whole, so neither 'a' nor 'b' may reach the row. Empty text is
    // also answered with a failure from the database.
    void consoleRunsTheWholeText_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("ok");
        QTest::newRow("update over two lines")
            << "UPDATE TDICTIONARY\n   SET NAME='console'\n WHERE CCODE='A999'" << true;
        QTest::newRow("select") << "SELECT COUNT(*) FROM TDICTIONARY" << true;
        QTest::newRow("unknown table") << "UPDATE NO_SUCH_TABLE SET X=1" << false;
        QTest::newRow("two statements are one text") << "UPDATE TDICTIONARY SET NAME='a' WHERE CCODE='A999'; "
                                                          "UPDATE TDICTIONARY SET NAME='b' WHERE CCODE='A999'"
                                                       << false;
        QTest::newRow("empty") << "" << false;
    }
    void consoleRunsTheWholeText() {
        QFETCH(QString, sql);
        QFETCH(bool, ok);
        // Puts back a row with a known name, since the update of an earlier data row may have
        // changed it.
        con().execute("DELETE FROM TDICTIONARY WHERE CCODE='A999'");
        con().execute("INSERT INTO TDICTIONARY (CODE,NAME,CCODE,STOP) VALUES ('-1','before','A999',0)");
        ScriptedMessages msgs;
        auto dm = signedIn("ADMIN", true);
        Tfm_ExecSQL dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("SQL"));
        QCOMPARE(dlg.btn_Exec->text(), QStringLiteral("执行(&S)"));
        QCOMPARE(dlg.btn_Exit->text(), QStringLiteral("退出(&X)"));
        dlg.edt_SQL->setPlainText(sql);
        dlg.btn_Exec->click();
        QCOMPARE(msgs.texts().size(), 1);
        const QString shown = msgs.last();
        // Only this beginning is fixed. The text after the carriage return comes from the
        // database, so the test just requires that there is some.
        const QString failure = QStringLiteral("对不起,执行失败失败!\r");
        if (ok) {
            QCOMPARE(shown, QStringLiteral("执行成功!"));
        } else {
            QVERIFY2(shown.startsWith(failure), qPrintable(shown));
            QVERIFY2(shown.size() > failure.size(), "the database's message follows");
        }
        const QString name = con().scalar("SELECT NAME FROM TDICTIONARY WHERE CCODE='A999'").toString();
        // Only the statement containing 'console' changes the row. The select and all failing
        // texts must leave "before" in place.
        QCOMPARE(name, sql.contains("'console'") ? QStringLiteral("console") : QStringLiteral("before"));
        // Holds after failures as well; a transaction left open would make a later parameter save
        // on this connection fail.
        QVERIFY(!dm->connection().inTransaction());
    }

    // ---- password change ----

    void changePassword_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("oldPwd");
        QTest::addColumn<QString>("newPwd");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<int>("answer");  // -1: no question expected
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("nowValid");  // the password that works afterwards
        const QString ask = QStringLiteral("请确认是否修改密码");
        const QString done = QStringLiteral("修改密码成功!");
        QTest::newRow("old typed in lower case") << "P01" << "secret" << "New1" << "New1" << 1
                                                 << QStringList{ask, done} << "new1";
        QTest::newRow("user code in another case") << "p01" << "SECRET" << "x" << "x" << 1
                                                   << QStringList{ask, done} << "X";
        QTest::newRow("blanks around are trimmed") << "P01" << " Secret " << " pw2 " << "pw2" << 1
                                                   << QStringList{ask, done} << "PW2";
        QTest::newRow("empty new password") << "P01" << "Secret" << "" << "" << 1 << QStringList{ask, done} << "";
        QTest::newRow("wrong old password") << "P01" << "secrets" << "a" << "a" << -1
                                            << QStringList{QStringLiteral("对不起,旧密码错误!")} << "SECRET";
        QTest::newRow("confirmation differs") << "P01" << "secret" << "abc" << "abd" << -1
                                              << QStringList{QStringLiteral("对不起,密码确认错误!")} << "SECRET";
        QTest::newRow("confirmation checked first") << "P01" << "wrong" << "abc" << "ABC" << -1
                                                    << QStringList{QStringLiteral("对不起,密码确认错误!")} << "SECRET";
        QTest::newRow("No keeps the old one") << "P01" << "secret" << "other" << "other" << 0 << QStringList{ask}
                                              << "SECRET";
        QTest::newRow("unknown user") << "NOBODY" << "" << "a" << "a" << -1
                                      << QStringList{QStringLiteral("对不起,该用户不存在!")} << "SECRET";
    }
    void changePassword() {
        QFETCH(QString, user);
        QFETCH(QString, oldPwd);
        QFETCH(QString, newPwd);
        QFETCH(QString, confirm);
        QFETCH(int, answer);
        QFETCH(QStringList, messages);
        QFETCH(QString, nowValid);
        setUser("P01", "Secret");
        setUser("P02", "Secret");  // another user's password is never touched
        // P02 has the same password as P01, so an update that matched on the password or lacked
        // its condition would show. The raw text is kept because a fresh salted hash of the same
        // password would differ.
        const QString otherBefore = storedPassword("P02");
        ScriptedMessages msgs;
        // An answer is queued only where a question is expected. Afterwards allAnswersUsed() fails
        // if the question did not come, and unexpected() if one came without an answer.
        if (answer >= 0)
            msgs.answer(answer == 1);
        auto dm = signedIn(user, false);
        Tfm_ChangePWD dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("修改密码"));
        QCOMPARE(dlg.edt_OldPWD->echoMode(), QLineEdit::Password);
        dlg.edt_OldPWD->setText(oldPwd);
        dlg.edt_NewPWD->setText(newPwd);
        dlg.edt_ConfirmPWD->setText(confirm);
        dlg.btn_OK->click();
        QCOMPARE(msgs.texts(), messages);
        QVERIFY(msgs.allAnswersUsed());
        QVERIFY(msgs.unexpected().isEmpty());
        // Questions and plain notices carry different titles, and the recorded kind tells which
        // one applies.
        for (const auto& s : msgs.shown())
            QCOMPARE(s.title, s.kind == QStringLiteral("ask") ? QStringLiteral("确认") : QStringLiteral("提示"));
        // Derived from the expected messages, so the data needs no extra column: a row counts as
        // changed exactly when it ends with the success text.
        const bool changed = messages.last() == QStringLiteral("修改密码成功!");
        QCOMPARE(dlg.result(), int(changed ? QDialog::Accepted : QDialog::Rejected));
        const QString stored = storedPassword("P01");
        // Reads P01 even when the user signed in as "p01", which proves that the dialog found and
        // updated the row regardless of case. In the refused rows the original password must still
        // work.
        QVERIFY(PasswordHash::verify(stored, nowValid));
        if (changed) {
            QVERIFY(!PasswordHash::verify(stored, "Secret"));
            // Of interest for the empty new password: even that is stored as a hash and not as an
            // empty column.
            QVERIFY(!stored.isEmpty());
            QVERIFY(!PasswordHash::needsRehash(stored));  // a salted hash, not the typed text
        }
        QCOMPARE(storedPassword("P02"), otherBefore);
    }

    // Older rows hold an enciphered password instead of a hash. The dialog must still recognise
    // the old one, again ignoring case ("old" against stored "OLD"), and replace it with a value
    // that PasswordHash accepts.
    void anOlderEncipheredPasswordCanBeChanged() {
        // The row is built by hand because setUser() would store a hash.
        con().execute("DELETE FROM TUSER WHERE CODE='P03'");
        con().execute("INSERT INTO TUSER (CODE,PWD,\"ADMIN\",STOP) VALUES ('P03',?,0,0)", {TSecurity().Encrypt("OLD")});
        ScriptedMessages msgs;
        msgs.answer(true);
        auto dm = signedIn("P03", false);
        Tfm_ChangePWD dlg;
        dlg.edt_OldPWD->setText("old");
        dlg.edt_NewPWD->setText("fresh");
        dlg.edt_ConfirmPWD->setText("fresh");
        dlg.btn_OK->click();
        QCOMPARE(msgs.last(), QStringLiteral("修改密码成功!"));
        QVERIFY(PasswordHash::verify(storedPassword("P03"), "FRESH"));
    }

    // Opening the dialog reads nothing that could fail; the single message comes from the click.
    // The fields are left empty, so new password and confirmation agree and the confirmation check
    // has nothing to object to.
    void unreadableUsersAreReported() {
        ScriptedMessages msgs;
        Tfm_DM dm;  // not connected
        dm.changeSession([&](Session& s) { s.UserCode = "P01"; });
        Tfm_ChangePWD dlg;
        dlg.btn_OK->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,读取用户表失败!")});
    }

    // ---- organisation ----

    void organisationRowIsCreatedWhenMissing() {
        con().execute("DELETE FROM TDICTIONARY WHERE CCODE='A999'");
        ScriptedMessages msgs;
        auto dm = signedIn("CLERK", false);
        Tfm_Company dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("单位信息"));
        QVERIFY(dlg.edt_Name->text().isEmpty());
        dlg.edt_Name->setText(QStringLiteral("  景辕运输公司 "));
        dlg.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("操作成功!")});
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        const db::RowSet r = con().select("SELECT CODE,NAME,STOP FROM TDICTIONARY WHERE CCODE='A999'");
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.text(0, "CODE"), QStringLiteral("-1"));
        QCOMPARE(r.text(0, "NAME"), QStringLiteral("景辕运输公司"));
        QCOMPARE(r.value(0, "STOP").toInt(), 0);
        QVERIFY(dm->session().CompanyName.isEmpty());  // takes effect at the next login
    }

    // With a row present the save changes its name in place; the count of 1 would become 2 if it
    // inserted instead.
    void organisationRowIsUpdated() {
        con().execute("DELETE FROM TDICTIONARY WHERE CCODE='A999'");
        con().execute("INSERT INTO TDICTIONARY (CODE,NAME,CCODE,STOP) VALUES ('-1',?,'A999',0)", {QStringLiteral("旧名称")});
        ScriptedMessages msgs;
        auto dm = signedIn("ADMIN", true);
        Tfm_Company dlg;
        QCOMPARE(dlg.edt_Name->text(), QStringLiteral("旧名称"));
        dlg.edt_Name->setText(QStringLiteral("新名称"));
        dlg.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("操作成功!")});
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TDICTIONARY WHERE CCODE='A999'").toInt(), 1);
        QCOMPARE(con().scalar("SELECT NAME FROM TDICTIONARY WHERE CCODE='A999'").toString(), QStringLiteral("新名称"));
    }

    // The dialog opens for a user without the right and the field can be edited. The refusal comes
    // on save, before anything is written.
    void organisationNeedsTheRight() {
        con().execute("DELETE FROM TDICTIONARY WHERE CCODE='A999'");
        con().execute("INSERT INTO TDICTIONARY (CODE,NAME,CCODE,STOP) VALUES ('-1','kept','A999',0)");
        ScriptedMessages msgs;
        auto dm = signedIn("NORIGHT", false);
        Tfm_Company dlg;
        dlg.edt_Name->setText("changed");
        dlg.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,您无该项操作权限!")});
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(con().scalar("SELECT NAME FROM TDICTIONARY WHERE CCODE='A999'").toString(), QStringLiteral("kept"));
    }

    void organisationFailures() {
        ScriptedMessages msgs;
        Tfm_DM dm;  // not connected
        // As administrator the save gets past the check of rights, so the message seen below is
        // the one about reading.
        dm.changeSession([&](Session& s) { s.IsAdmin = true; });
        Tfm_Company dlg;
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,读取单位信息失败!")});
        QVERIFY(dlg.edt_Name->text().isEmpty());
        // Drops the message from opening, so the next list holds only what the save reports.
        msgs.clear();
        dlg.edt_Name->setText("x");
        dlg.btn_Save->click();
        // The save reads the row again before writing, to choose between update and insert.
        // Without a connection it already stops there, hence the message about reading and not the
        // one about updating.
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,读取单位信息失败!")});
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    // The name is longer than the column takes, so the insert is refused. It must be reported as a
    // failed update, and no shortened or empty row may remain.
    void organisationNameTooLongIsReported() {
        con().execute("DELETE FROM TDICTIONARY WHERE CCODE='A999'");
        ScriptedMessages msgs;
        auto dm = signedIn("ADMIN", true);
        Tfm_Company dlg;
        dlg.edt_Name->setText(QString(401, u'名'));
        dlg.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,更新单位信息失败!")});
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TDICTIONARY WHERE CCODE='A999'").toInt(), 0);
    }

    // ---- about ----

    void aboutShowsProductVersionContactAndPicture() {
        auto dm = signedIn("ADMIN", true);
        // Set before the dialog is created, because the contact text is checked without any later
        // refresh.
        dm->changeSession([&](Session& s) { s.CompanyName = QStringLiteral("景辕物流公司"); });
        Tfm_About dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("关于..."));
        QCOMPARE(dlg.lbl_Product->text(), QStringLiteral("本软件为景辕车辆管理系统网络版"));
        QCOMPARE(dlg.lbl_Version->text(), QStringLiteral("Ver 26.1"));
        QVERIFY(dlg.lbl_Contact->text().contains(QStringLiteral("技术支持")));
        QVERIFY(dlg.lbl_Contact->text().contains(QStringLiteral("景辕物流公司")));
        const QPixmap pm = dlg.lbl_Picture->pixmap();
        QVERIFY(!pm.isNull());
        const QImage img = pm.toImage();
        // A drawing, not a blank frame: sky, road and the vehicle differ.
        QSet<QRgb> colours;
        for (int y = 0; y < img.height(); y += 8)
            for (int x = 0; x < img.width(); x += 8)
                colours.insert(img.pixel(x, y));
        QVERIFY(colours.size() > 10);
        QCOMPARE(dlg.btn_Exit->text(), QStringLiteral("退出(&X)"));
        dlg.show();
        dlg.btn_Exit->click();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        // The result alone would not show that the button worked, as it is Rejected from the
        // start; the window must also have closed.
        QVERIFY(!dlg.isVisible());
    }

    // ---- registration ----

    void windowsAreRegistered_data() {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("caption");
        QTest::newRow("settings") << "Tfm_SysSet" << QStringLiteral("系统参数设置");
        QTest::newRow("console") << "Tfm_ExecSQL" << QStringLiteral("SQL");
        QTest::newRow("password") << "Tfm_ChangePWD" << QStringLiteral("修改密码");
        QTest::newRow("organisation") << "Tfm_Company" << QStringLiteral("单位信息");
        QTest::newRow("about") << "Tfm_About" << QStringLiteral("关于...");
    }
    // Creates each window by name alone and checks that the real class, the title and the parent
    // are right.
    void windowsAreRegistered() {
        QFETCH(QString, className);
        QFETCH(QString, caption);
        registerSettingsWindows();
        ScriptedMessages msgs;
        auto dm = signedIn("ADMIN", true);
        // Declared before the window so that it is destroyed after it. In the other order the
        // parent would delete its child first and the unique_ptr would delete it again.
        QWidget parent;
        std::unique_ptr<Tfm_BaseForm> w(Windows::create(className, &parent));
        QVERIFY(w);
        // Asks for the class at run time, behind the base pointer. It gives the derived name only
        // if that class has its own Q_OBJECT macro.
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), className);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->parentWidget(), &parent);
        // Deletes the window while its parent and the session still exist; Qt then removes it from
        // the parent's children.
        w.reset();
    }
};

// Supplies main() with a QApplication, which widgets need before they can be created. The moc file
// is included below because the class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_MAIN(TestSettingsDialogs)
#include "tst_settings_dialogs.moc"
