/*
 * Runs the department window's printList() against a copy of the template database, first with the
 * report's row in TREPORT and then with that row deleted. Both cases share one signed-in Tfm_DM
 * and one temporary program folder, and their order matters: the first leaves a downloaded
 * template behind, which the second has to remove before it prints.
 */
#include "tests/support/DialogDriver.h"
#include "common/IniFile.h"
#include "client/masterdata/MasterDataWindows.h"
#include "client/shell/ReportPrinting.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/SignIn.h"
#include "tests/support/TestDb.h"
#include "client/framework/Tfm_DM.h"
#include "client/masterdata/Tfm_Department.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Printing a list through the report engine: the template is fetched from TREPORT into the
// "report" folder, its version noted in Config.ini, and the preview shows the list.
class TestListPrinting : public QObject {
    Q_OBJECT
    TestDb m_db;
    QTemporaryDir m_dir;
    std::unique_ptr<Tfm_DM> m_dm;

private slots:
    void initTestCase() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
        // Set before the sign-in and the windows, so that the report folder and the settings read
        // through IniFile() are under m_dir.
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        registerMasterDataWindows();
        installReportPrinting();
        m_dm = signInAdmin(m_db.params());
        m_dm->changeSession([&](Session& s) { s.UserName = "admin"; });
        m_dm->connection().execute("INSERT INTO TDEPARTMENT (CODE,NAME,STOP) VALUES ('P1',?,0)", {QStringLiteral("调度科")});
    }

    void printDownloadsTheTemplateAndPreviews() {
        ScriptedMessages msgs;
        Tfm_Department w;
        w.show();
        bool previewed = false;
        // Armed before printList(), because the handler has to run while that call is still going:
        // previewed is checked right after it. Rejecting the dialog lets the call return.
        ExpectDialog dialog1([&](QDialog* d) {
            previewed = d->objectName() == "fm_Preview";
            d->reject();
        }, &w);
        w.printList();
        QVERIFY(previewed);
        QVERIFY2(msgs.texts().isEmpty(), qPrintable(msgs.texts().join("|")));
        const QString file = QDir(m_dir.path()).filePath("report/02002.rmf");
        QVERIFY(QFile::exists(file));
        const int ver = m_dm->connection().scalar("SELECT VER FROM TREPORT WHERE CODE='02002'").toInt();
        QCOMPARE(IniFile().readInteger("Report", "02002", 0), ver);
    }

    void neverUploadedSaysSo() {
        ScriptedMessages msgs;
        m_dm->connection().execute("DELETE FROM TREPORT WHERE CODE='02002'");
        // The copy fetched by the previous test goes too, so neither the table nor the folder can
        // supply the template.
        QFile::remove(QDir(m_dir.path()).filePath("report/02002.rmf"));
        Tfm_Department w;
        w.show();
        w.printList();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,报表文件〔02002.rmf〕未上传!")});
    }

    void cleanupTestCase() { m_dm.reset(); }
};

QTEST_MAIN(TestListPrinting)
#include "tst_list_printing.moc"
