/*
 * Drives the settings dialog as a user would: fields are filled, a button is clicked, and the
 * outcome is read from the messages shown, the dialog's result and the settings file.
 * ScriptedMessages is created ahead of the dialog in each test, and it records the texts and
 * supplies the file choice. Client mode saves without connecting, while Backup mode connects first
 * and writes nothing when that fails. The tests share one temporary folder, so each uses its own
 * file name.
 */
#include "tests/support/CheckedCast.h"
#include "common/ConnectSettings.h"
#include "tests/support/ScriptedMessages.h"
#include "common/TSecurity.h"
#include "common/Tfm_Connet.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// The connection-settings dialog in its two forms.
class TestConnet : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // The folder lives as long as the test object, so a file written by one test is still there
    // for the next. The rows of the first test can share one name because a refused save leaves no
    // file.
    QString ini(const QString& name) { return m_dir.filePath(name); }
    // Puts the texts in as given, spaces included, so any trimming seen later is the dialog's own
    // work.
    static void fill(Tfm_Connet& d, const QString& server, const QString& user, const QString& pwd, const QString& alias) {
        d.edt_ServerName->setText(server);
        d.edt_UserName->setText(user);
        d.edt_PWD->setText(pwd);
        d.edt_DBAlias->setText(alias);
    }
    static void save(Tfm_Connet& d) { checkedCast<QPushButton>(d.findChild<QPushButton*>(QStringLiteral("btn_Save")))->click(); }

private slots:
    void checksInOrderAndWritesNothing_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("message");
        QTest::newRow("all empty") << "" << "" << "" << "对不起,服务器IP不能为空!";
        QTest::newRow("server blank") << "   " << "sysdba" << "db" << "对不起,服务器IP不能为空!";
        // The alias is empty here as well, so getting the user message shows that the user is
        // checked before the alias. The blank user also shows that spaces count as empty.
        QTest::newRow("user empty") << "host" << " " << "" << "对不起,数据库用户不能为空!";
        QTest::newRow("alias empty") << "host" << "sysdba" << "  " << "对不起,数据库别名不能为空!";
    }
    void checksInOrderAndWritesNothing() {
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, alias);
        QFETCH(QString, message);
        ScriptedMessages msgs;
        const QString path = ini(QStringLiteral("checks.ini"));
        Tfm_Connet d(Tfm_Connet::Mode::Client, path);
        fill(d, server, user, QString(), alias);
        save(d);
        // Exactly one message is expected even when all the fields are empty: checking stops at
        // the first fault.
        QCOMPARE(msgs.texts(), QStringList{message});
        QCOMPARE(msgs.shown().front().title, QStringLiteral("提示"));
        QVERIFY(!QFile::exists(path));
        // Rejected is also the result of a dialog that was never finished, so this shows that the
        // refused save did not accept it.
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    void clientFormSavesTrimmedWithoutTrying() {
        ScriptedMessages msgs;
        const QString path = ini(QStringLiteral("client.ini"));
        Tfm_Connet d(Tfm_Connet::Mode::Client, path);
        QCOMPARE(d.windowTitle(), QStringLiteral("连接参数设置"));
        fill(d, QStringLiteral(" 10.1.1.1 "), QStringLiteral(" SYSDBA "), QStringLiteral(" pw "), QStringLiteral(" fleet "));
        save(d);  // nothing listens at 10.1.1.1, and the client's form does not try
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("设置成功!")});
        QCOMPARE(d.result(), int(QDialog::Accepted));
        IniFile f(path);
        QCOMPARE(f.readString("Connect", "ServerName"), QStringLiteral("10.1.1.1"));
        QCOMPARE(f.readString("Connect", "UserName"), QStringLiteral("SYSDBA"));
        // The spaces around the password are removed before enciphering. Comparing the letters
        // works because the cipher gives the same letters for the same text.
        QCOMPARE(f.readString("Connect", "PWD"), TSecurity().Encrypt(QStringLiteral("pw")));
        QCOMPARE(f.readString("Connect", "DBAlias"), QStringLiteral("fleet"));

        // Shown again, the dialog reads the values back with the password deciphered.
        Tfm_Connet again(Tfm_Connet::Mode::Client, path);
        QCOMPARE(again.edt_PWD->text(), QStringLiteral("pw"));
        QCOMPARE(again.edt_PWD->echoMode(), QLineEdit::Password);
        QCOMPARE(again.edt_ServerName->text(), QStringLiteral("10.1.1.1"));
    }

    // A single workstation chooses its embedded database file: no server, the file picked with
    // "…"; shown again the choice stays. Without the choice an empty server is still refused.
    void embeddedDatabaseFile() {
        ScriptedMessages msgs;
        const QString path = ini(QStringLiteral("embedded.ini"));
        Tfm_Connet d(Tfm_Connet::Mode::Client, path);
        // A server name is filled in on purpose: the file must end up with an empty one once the
        // embedded choice is made.
        fill(d, QStringLiteral("old-server"), QStringLiteral("SYSDBA"), QString(), QStringLiteral("fleet"));
        QVERIFY(!d.chk_Embedded->isChecked());
        d.chk_Embedded->click();
        QVERIFY(!d.edt_ServerName->isEnabled());
        // The answer has to be queued before the click, because the button asks for the file at
        // once.
        msgs.answerFile(QStringLiteral("/srv/fleet/restored_20261218.fdb"));
        d.btn_DBFile->click();
        QCOMPARE(d.edt_DBAlias->text(), QStringLiteral("/srv/fleet/restored_20261218.fdb"));
        save(d);
        // The file dialog's title is recorded among the messages, so it comes before the success
        // text.
        QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("选择数据库文件"), QStringLiteral("设置成功!")}));
        QCOMPARE(d.result(), int(QDialog::Accepted));
        IniFile f(path);
        QCOMPARE(f.readString("Connect", "ServerName"), QString());
        QCOMPARE(f.readString("Connect", "DBAlias"), QStringLiteral("/srv/fleet/restored_20261218.fdb"));
        Tfm_Connet again(Tfm_Connet::Mode::Client, path);
        QVERIFY(again.chk_Embedded->isChecked());
        // unchecked, the server is needed again
        msgs.clear();
        // The box came up ticked from the saved file, so this click unticks it and the server
        // check applies again.
        again.chk_Embedded->click();
        again.edt_ServerName->clear();
        save(again);
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,服务器IP不能为空!")});
    }

    void backupFormRefusesAnUnreachableDatabase() {
        ScriptedMessages msgs;
        const QString path = ini(QStringLiteral("backup.ini"));
        Tfm_Connet d(Tfm_Connet::Mode::Backup, path);
        // All the fields are filled, so the empty-field checks pass and the single message comes
        // from the failed connection attempt.
        fill(d, QStringLiteral("127.0.0.1/1"), QStringLiteral("SYSDBA"), QStringLiteral("x"), QStringLiteral("/tmp/none.fdb"));
        save(d);
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,连接数据库失败!")});
        QVERIFY(!QFile::exists(path));
    }

    void exitWritesNothing() {
        ScriptedMessages msgs;
        const QString path = ini(QStringLiteral("exit.ini"));
        Tfm_Connet d(Tfm_Connet::Mode::Client, path);
        // These values would pass the checks, so the missing file is due to Exit and not to a
        // refused save.
        fill(d, QStringLiteral("h"), QStringLiteral("u"), QString(), QStringLiteral("a"));
        // The dialog is open, as the user sees it; Exit must end it as rejected.
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The spy must exist before the click, or the signal would be missed. Its argument is
        // tested instead of result(), which reads Rejected even while the dialog is still open.
        QSignalSpy finished(&d, &QDialog::finished);
        checkedCast<QPushButton>(d.findChild<QPushButton*>(QStringLiteral("btn_Exit")))->click();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.front().front().toInt(), int(QDialog::Rejected));
        QVERIFY(!d.isVisible());
        QVERIFY(msgs.texts().isEmpty());
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_MAIN(TestConnet)
#include "tst_connet.moc"
