#include "client/boards/BoardWindows.h"
#include "common/IniFile.h"
#include "report/PreviewDialog.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/SignIn.h"
#include "tests/support/StateGuards.h"
#include "tests/support/TestDb.h"
#include "client/framework/Tfm_DM.h"
#include "client/boards/Tfm_ReportCenter.h"
#include "client/boards/Tfm_UpReport.h"
#include "client/framework/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QLabel>
#include <QtTest>

#include <memory>

namespace {

// Acts on the next modal dialog other than `current` while it is in scope; unlike a plain
// timer it cannot outlive the step it belongs to and catch a later test's dialog.
class DialogCatcher {
public:
    DialogCatcher(std::function<void(QDialog*)> action, QWidget* current) : m_action(std::move(action)) {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this, current] {
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dlg && dlg != current && dlg->isVisible()) {
                m_timer.stop();
                ++m_seen;
                m_action(dlg);
            }
        });
        m_timer.start();
    }
    int seen() const { return m_seen; }

private:
    QTimer m_timer;
    std::function<void(QDialog*)> m_action;
    int m_seen = 0;
};

// Every text printed on the pages of a preview.
QStringList printedTexts(QDialog* d) {
    QStringList out;
    if (auto* p = qobject_cast<report::PreviewDialog*>(d))
        for (const report::Page& page : p->document().pages)
            for (const report::Item& item : page.items)
                if (item.kind == report::Item::Text)
                    out << item.text;
    return out;
}

// Also notes where the file dialog starts and what it offers.
class FileDialogMessages : public ScriptedMessages {
public:
    QString dir, filter;
    QString openFile(const QString& caption, const QString& d, const QString& f) override {
        dir = d;
        filter = f;
        return ScriptedMessages::openFile(caption, d, f);
    }
};

// The notices and questions shown (file dialogs left out).
QStringList notices(const ScriptedMessages& msgs) {
    QStringList out;
    for (const ScriptedMessages::Shown& m : msgs.shown())
        if (m.kind == "info" || m.kind == "ask")
            out << m.text;
    return out;
}

void type(QLineEdit* e, const QString& text) {
    e->setFocus();
    e->selectAll();
    if (text.isEmpty())
        e->del();
    else
        e->insert(text);
}

// A report of the centre: its own query over the vehicles, with every variable the centre
// passes, printed in the title so the test can read them back.
QByteArray carReport(const QString& title) {
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="车辆清单" version="1">
  <dataset name="车辆"><![CDATA[
    SELECT A.CODE FROM TCAR A
    WHERE (:全部车队 = 1 OR A.SSCD IS NULL OR COALESCE(A.SSCD,0) IN (:车队))
      AND (A.GRDATE IS NULL OR A.GRDATE >= :起始日期)
      AND A.CODE <> :测试 AND A.CODE <> :单位名称
    ORDER BY A.CODE
  ]]></dataset>
  <band type="title" height="30">
    <text x="0" y="0" width="180" height="6">%1</text>
    <text x="0" y="6" width="180" height="6">单位=[单位名称]</text>
    <text x="0" y="12" width="180" height="6">操作员=[操作员]</text>
    <text x="0" y="18" width="180" height="6">车队=[测试]</text>
    <text x="0" y="24" width="180" height="6">起始=[起始日期]</text>
  </band>
  <band type="masterData" dataset="车辆" height="6">
    <text x="0" y="0" width="60" height="6">车辆:[CODE]</text>
  </band>
</report>
)").arg(title).toUtf8();
}

}  // namespace

// The report centre and the report upload: the list of the centre's own reports, running a
// report with its variables bound, the version rules of the local copies, uploading with its
// checks, deleting, rights, and the enabling of the commands by mouse presses.
class TestReportCenter : public QObject {
    Q_OBJECT
    TestDb m_db;
    QTemporaryDir m_dir;   // the program folder (Config.ini, report)
    QTemporaryDir m_files; // files the user uploads
    std::unique_ptr<Tfm_DM> m_dm;
    db::Connection& con() { return m_dm->connection(); }

    QString writeFile(const QString& name, const QByteArray& content) {
        const QString path = QDir(m_files.path()).filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        f.write(content);
        return path;
    }
    QString localCopy(const QString& code) const { return QDir(m_dir.path()).filePath("report/" + code + ".rmf"); }
    int centreRows() { return con().scalar("SELECT COUNT(*) FROM TREPORT WHERE FLAG=99").toInt(); }
    void addCentreReport(const QString& code, const QString& name, int ver, const QByteArray& content,
                         const QString& memo = QString()) {
        con().execute("INSERT INTO TREPORT (CODE,NAME,VER,UPNAME,DTDATE,MEMO,REPORT,FLAG) VALUES (?,?,?,?,?,?,?,99)",
                      {code, name, ver, QStringLiteral("张三"), QDate(2024, 3, 5), memo, content});
    }
    int rowOf(Tfm_ReportCenter& w, const QString& code) {
        for (int r = 0; r < w.reportCount(); ++r)
            if (w.codeAt(r) == code)
                return r;
        return -1;
    }
    // Presses a report (or empty space, row -1) with the mouse in the current view.
    void press(Tfm_ReportCenter& w, int row, Qt::MouseButton button = Qt::LeftButton) {
        QAbstractItemView* v = w.currentView();
        QPoint pos(v->viewport()->width() - 3, v->viewport()->height() - 3);
        if (row >= 0)
            pos = v->visualRect(v->model()->index(row, 0)).center();
        QTest::mousePress(v->viewport(), button, Qt::NoModifier, pos);
        QTest::mouseRelease(v->viewport(), button, Qt::NoModifier, pos);
    }
    bool selectReport(Tfm_ReportCenter& w, const QString& code) {
        const int row = rowOf(w, code);
        if (row < 0)
            return false;
        press(w, row);
        return w.selectedRow() == row;
    }
    // Runs the selected report; the texts of the preview, or empty when none opened.
    QStringList run(Tfm_ReportCenter& w, bool* previewed = nullptr) {
        QStringList texts;
        bool opened = false;
        DialogCatcher catcher([&](QDialog* d) {
            opened = d->objectName() == "fm_Preview";
            texts = printedTexts(d);
            d->reject();
        }, &w);
        w.printReport();
        if (previewed)
            *previewed = opened;
        return texts;
    }
    // "新增报表" with the upload window filled by `fill`; returns whether the window closed
    // with OK.
    bool uploadThroughCentre(Tfm_ReportCenter& w, std::function<void(Tfm_UpReport*)> fill) {
        bool accepted = false;
        DialogCatcher catcher([&](QDialog* d) {
            auto* up = qobject_cast<Tfm_UpReport*>(d);
            if (!up) {
                d->reject();
                return;
            }
            QObject::connect(up, &QDialog::accepted, [&] { accepted = true; });
            fill(up);
            up->btn_Upload->click();
            if (up->isVisible())
                up->reject();
        }, &w);
        w.act_Add->trigger();
        return accepted;
    }
    void fillUpload(Tfm_UpReport* up, ScriptedMessages& msgs, const QString& code, const QString& name, int ver,
                    const QString& file, const QString& memo = QString()) {
        type(up->edt_Code, code);
        type(up->edt_Name, name);
        up->edt_Ver->setValue(ver);
        if (!file.isEmpty()) {
            msgs.answerFile(file);
            up->btn_File->click();
        }
        type(up->edt_Memo, memo);
    }
    void grant(const QString& user, const QString& right) {
        con().execute("INSERT INTO TRUAUTH (FLAG,PID,AUTHCODE,STATEINDEX) VALUES (2,?,?,2)", {user, right});
    }
    // Signed in as the clerk U1, not an administrator, until the guard goes.
    [[nodiscard]] std::unique_ptr<ScopedUser> signInAsClerk() {
        auto clerk = std::make_unique<ScopedUser>(*m_dm, QStringLiteral("U1"));
        m_dm->changeSession([&](Session& s) { s.UserName = QStringLiteral("李四"); });
        return clerk;
    }

private slots:
    void initTestCase() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        registerBoardWindows();
        m_dm = signInAdmin(m_db.params());
        m_dm->clock().fix(QDateTime(QDate(2024, 3, 31), QTime(9, 30)));
    }

    void init() {
        m_dm->changeSession([&](Session& s) {
            s.IsAdmin = true;
            s.UserCode = "ADMIN";
            s.UserName = QStringLiteral("管理员");
            s.CompanyName = QStringLiteral("景辕运输公司");
            s.FleetFilter = "ALL";
            s.QueryLength = 1;
            s.QueryUnit = 1;
        });
        con().execute("DELETE FROM TREPORT WHERE FLAG=99");
        con().execute("DELETE FROM TRUAUTH");
        con().execute("DELETE FROM TCAR");
        QDir(QDir(m_dir.path()).filePath("report")).removeRecursively();
        QFile::remove(IniFile::defaultPath());
    }

    void registeredForTheMainWindow() {
        std::unique_ptr<Tfm_BaseForm> centre(Windows::create("Tfm_ReportCenter"));
        QVERIFY(qobject_cast<Tfm_ReportCenter*>(centre.get()));
        QCOMPARE(centre->objectName(), QStringLiteral("fm_ReportCenter"));
        QCOMPARE(centre->windowTitle(), QStringLiteral(" 报表中心"));
        std::unique_ptr<Tfm_BaseForm> up(Windows::create("Tfm_UpReport"));
        QVERIFY(qobject_cast<Tfm_UpReport*>(up.get()));
        QCOMPARE(up->windowTitle(), QStringLiteral("报表上传"));
    }

    // An empty centre shows what it is for and how a report gets in; the hint goes once a
    // report is there.
    void emptyCentreExplainsItself() {
        ScriptedMessages msgs;
        Tfm_ReportCenter w;
        w.show();
        QCOMPARE(w.reportCount(), 0);
        QVERIFY(w.lbl_Empty->isVisible());
        QVERIFY(w.lbl_Empty->text().contains(QStringLiteral("新增报表")));
        addCentreReport("R01", QStringLiteral("出车统计"), 1, carReport("统计"));
        w.act_Refresh->trigger();
        QCOMPARE(w.reportCount(), 1);
        QVERIFY(!w.lbl_Empty->isVisible());
        QVERIFY(msgs.texts().isEmpty());
    }

    // Only the centre's own rows, in key order, with their columns; the print templates of
    // the windows (built in, FLAG 0) stay out.
    void listsOnlyCentreReports() {
        QVERIFY(con().scalar("SELECT COUNT(*) FROM TREPORT WHERE FLAG<>99").toInt() > 0);
        addCentreReport("R02", QStringLiteral("车辆月报"), 3, carReport("月报"), QStringLiteral("每月"));
        addCentreReport("R01", QStringLiteral("出车统计"), 1, carReport("统计"));
        ScriptedMessages msgs;
        Tfm_ReportCenter w;
        w.show();
        QCOMPARE(w.reportCount(), 2);
        QCOMPARE(w.codeAt(0), QStringLiteral("R02"));
        QCOMPARE(w.codeAt(1), QStringLiteral("R01"));
        QCOMPARE(w.nameAt(1), QStringLiteral("出车统计"));
        QVERIFY(w.keyAt(0) > 0 && w.keyAt(1) > w.keyAt(0));
        const QStringList cells{w.cellText(0, 0), w.cellText(0, 1), w.cellText(0, 2),
                                w.cellText(0, 3), w.cellText(0, 4), w.cellText(0, 5)};
        QCOMPARE(cells, (QStringList{QStringLiteral("车辆月报"), "R02", "3", "2024-03-05", QStringLiteral("张三"),
                                     QStringLiteral("每月")}));
        auto* header = w.lv_ReportDetail->model();
        QStringList captions;
        for (int c = 0; c < header->columnCount(); ++c)
            captions << header->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(captions, (QStringList{QStringLiteral("报表名称"), QStringLiteral("报表编码"), QStringLiteral("版本号"),
                                        QStringLiteral("最后更新"), QStringLiteral("上传人"), QStringLiteral("备注")}));
        // "刷新列表" picks up a report uploaded meanwhile.
        addCentreReport("R03", QStringLiteral("新报表"), 1, carReport("新"));
        w.act_Refresh->trigger();
        QCOMPARE(w.reportCount(), 3);
        QVERIFY(msgs.texts().isEmpty());
    }

    // The query runs with every variable bound (texts with quotes included), the fleet keys
    // expanded into the IN list, and the start of the default period.
    void runBindsTheVariables_data() {
        QTest::addColumn<QString>("fleetFilter");
        QTest::addColumn<QStringList>("cars");
        QTest::newRow("all fleets") << "ALL" << QStringList{"C1", "C2", "C3", "C4"};
        QTest::newRow("two fleets") << "(1,2)" << QStringList{"C1", "C2", "C3"};
        QTest::newRow("one fleet") << "(3)" << QStringList{"C1", "C4"};
        QTest::newRow("no fleet") << "" << QStringList{"C1"};
    }
    void runBindsTheVariables() {
        QFETCH(QString, fleetFilter);
        QFETCH(QStringList, cars);
        con().execute("INSERT INTO TCAR (CODE,SSCD,GRDATE) VALUES ('C1',NULL,NULL)");
        con().execute("INSERT INTO TCAR (CODE,SSCD,GRDATE) VALUES ('C2',1,'2024-03-01')");
        con().execute("INSERT INTO TCAR (CODE,SSCD,GRDATE) VALUES ('C3',2,NULL)");
        con().execute("INSERT INTO TCAR (CODE,SSCD,GRDATE) VALUES ('C4',3,NULL)");
        con().execute("INSERT INTO TCAR (CODE,SSCD,GRDATE) VALUES ('C5',NULL,'2024-02-29')");  // before the period
        addCentreReport("R10", QStringLiteral("车辆清单"), 1, carReport("车辆清单"));
        const ScopedUser user(*m_dm);
        m_dm->changeSession([&](Session& s) {
            s.FleetFilter = fleetFilter;
            s.CompanyName = QStringLiteral("O'Brien 公司");  // a quote goes to the query as a value
        });
        ScriptedMessages msgs;
        Tfm_ReportCenter w;
        w.show();
        QVERIFY(selectReport(w, "R10"));
        bool previewed = false;
        const QStringList texts = run(w, &previewed);
        QVERIFY2(previewed, qPrintable(msgs.texts().join("|")));
        QVERIFY2(msgs.texts().isEmpty(), qPrintable(msgs.texts().join("|")));
        QVERIFY(texts.contains(QStringLiteral("单位=O'Brien 公司")));
        QVERIFY(texts.contains(QStringLiteral("操作员=管理员")));
        QVERIFY(texts.contains(QStringLiteral("车队=") + fleetFilter));
        QVERIFY(texts.contains(QStringLiteral("起始=2024-03-01")));
        QStringList printed;
        for (const QString& t : texts)
            if (t.startsWith(QStringLiteral("车辆:")))
                printed << t.mid(3);
        QCOMPARE(printed, cars);
    }

    // The start of the period follows the user's query length and unit.
    void runPassesTheDefaultStartDate_data() {
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("start");
        QTest::newRow("one month") << 1 << 1 << "2024-03-01";
        QTest::newRow("seven days") << 0 << 7 << "2024-03-25";
        QTest::newRow("three months") << 1 << 3 << "2024-01-01";
    }
    void runPassesTheDefaultStartDate() {
        QFETCH(int, unit);
        QFETCH(int, length);
        QFETCH(QString, start);
        m_dm->changeSession([&](Session& s) {
            s.QueryUnit = unit;
            s.QueryLength = length;
        });
        addCentreReport("R11", QStringLiteral("清单"), 1, carReport("清单"));
        ScriptedMessages msgs;
        Tfm_ReportCenter w;
        w.show();
        QVERIFY(selectReport(w, "R11"));
        const QStringList texts = run(w);
        QVERIFY2(texts.contains(QStringLiteral("起始=") + start), qPrintable(texts.join("|")));
    }

    // A higher version in the database is downloaded once; an equal one uses the local copy;
    // a deleted report cannot be run even though its copy stays.
    void versionsOfTheLocalCopy() {
        addCentreReport("R20", QStringLiteral("版本测试"), 1, carReport("第一版"));
        ScriptedMessages msgs;
        Tfm_ReportCenter w;
        w.show();
        QVERIFY(selectReport(w, "R20"));
        QVERIFY(run(w).contains(QStringLiteral("第一版")));
        QVERIFY(QFile::exists(localCopy("R20")));
        QCOMPARE(IniFile().readInteger("Report", "R20", 0), 1);

        // Same version, other content in the database: the local copy is used.
        con().execute("UPDATE TREPORT SET REPORT=? WHERE CODE='R20'", {carReport("未下载")});
        QVERIFY(run(w).contains(QStringLiteral("第一版")));

        // A higher version: downloaded again, once.
        con().execute("UPDATE TREPORT SET VER=2, REPORT=? WHERE CODE='R20'", {carReport("第二版")});
        QVERIFY(run(w).contains(QStringLiteral("第二版")));
        QCOMPARE(IniFile().readInteger("Report", "R20", 0), 2);
        con().execute("UPDATE TREPORT SET REPORT=? WHERE CODE='R20'", {carReport("又一版")});
        QVERIFY(run(w).contains(QStringLiteral("第二版")));

        // A workstation that noted a higher version keeps its copy.
        IniFile().writeInteger("Report", "R20", 5);
        con().execute("UPDATE TREPORT SET VER=4 WHERE CODE='R20'");
        QVERIFY(run(w).contains(QStringLiteral("第二版")));

        // A missing copy is downloaded whatever the noted version.
        QFile::remove(localCopy("R20"));
        QVERIFY(run(w).contains(QStringLiteral("又一版")));
        QCOMPARE(IniFile().readInteger("Report", "R20", 0), 4);

        // Deleted from the database: the copy stays but the report is not uploaded any more.
        con().execute("DELETE FROM TREPORT WHERE CODE='R20'");
        QVERIFY(QFile::exists(localCopy("R20")));
        bool previewed = true;
        QVERIFY(run(w, &previewed).isEmpty());
        QVERIFY(!previewed);
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,报表文件〔R20.rmf〕未上传!")});
    }

    // A centre report whose template fails when run says so and shows no preview.
    void brokenReportsAreReported_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty file") << QByteArray() << QStringLiteral("对不起,报表文件〔R30.rmf〕未上传!");
        QTest::newRow("unknown variable")
            << QByteArray("<report name=\"x\"><dataset name=\"d\">SELECT CODE FROM TCAR WHERE CODE=:无此变量</dataset>"
                          "<band type=\"masterData\" dataset=\"d\" height=\"6\"/></report>")
            << QStringLiteral("对不起,报表文件〔R30.rmf〕无法使用,\rSQL中的变量“:无此变量”没有定义!");
    }
    void brokenReportsAreReported() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        addCentreReport("R30", QStringLiteral("坏报表"), 1, content);
        ScriptedMessages msgs;
        Tfm_ReportCenter w;
        w.show();
        QVERIFY(selectReport(w, "R30"));
        bool previewed = true;
        run(w, &previewed);
        QVERIFY(!previewed);
        QCOMPARE(msgs.texts(), QStringList{message});
    }

    // A new code is stored with the file's bytes, the version, the user, today and the remark,
    // and the list shows it.
    void uploadNewReport() {
        const QByteArray content = carReport("上传的报表");
        const QString file = writeFile("车辆清单.rmf", content);
        FileDialogMessages msgs;
        Tfm_ReportCenter w;
        w.show();
        const bool ok = uploadThroughCentre(w, [&](Tfm_UpReport* up) {
            QCOMPARE(up->edt_Date->text(), QStringLiteral("2024-03-31"));
            QVERIFY(up->edt_File->isReadOnly());
            fillUpload(up, msgs, " R40 ", QStringLiteral("车辆清单"), 7, file, QStringLiteral("含'引号'的备注"));
            QCOMPARE(QDir::fromNativeSeparators(up->edt_File->text()), file);
        });
        QVERIFY(ok);
        QCOMPARE(notices(msgs), QStringList{QStringLiteral("报表上传成功!")});
        const db::RowSet r =
            con().select("SELECT CODE,NAME,VER,UPNAME,DTDATE,MEMO,REPORT,FLAG FROM TREPORT WHERE CODE='R40'");
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.text(0, "NAME"), QStringLiteral("车辆清单"));
        QCOMPARE(r.value(0, "VER").toInt(), 7);
        QCOMPARE(r.text(0, "UPNAME"), QStringLiteral("管理员"));
        QCOMPARE(r.value(0, "DTDATE").toDate(), QDate(2024, 3, 31));
        QCOMPARE(r.text(0, "MEMO"), QStringLiteral("含'引号'的备注"));
        QCOMPARE(r.value(0, "REPORT").toByteArray(), content);
        QCOMPARE(r.value(0, "FLAG").toInt(), 99);
        // OK refreshed the list.
        QCOMPARE(w.reportCount(), 1);
        QCOMPARE(w.codeAt(0), QStringLiteral("R40"));
        // The file dialog started in the "report" folder, which it created, and offered .rmf files.
        QCOMPARE(QDir(msgs.dir).canonicalPath(), QDir(QDir(m_dir.path()).filePath("report")).canonicalPath());
        QVERIFY(QFileInfo(msgs.dir).isDir());
        QCOMPARE(msgs.filter, QStringLiteral("报表文件 (*.rmf)"));

        // The uploaded report runs.
        QVERIFY(selectReport(w, "R40"));
        QVERIFY(run(w).contains(QStringLiteral("上传的报表")));
        QCOMPARE(IniFile().readInteger("Report", "R40", 0), 7);
    }

    // After deleting a report its code can be uploaded again with a higher version, and every
    // workstation that ran the old one downloads the new one.
    void reuploadWithHigherVersion() {
        const QString v1 = writeFile("v1.rmf", carReport("旧版本"));
        const QString v2 = writeFile("v2.rmf", carReport("新版本"));
        ScriptedMessages msgs;
        Tfm_ReportCenter w;
        w.show();
        QVERIFY(uploadThroughCentre(w, [&](Tfm_UpReport* up) { fillUpload(up, msgs, "R41", QStringLiteral("版本"), 1, v1); }));
        QVERIFY(selectReport(w, "R41"));
        QVERIFY(run(w).contains(QStringLiteral("旧版本")));
        msgs.answer(true);
        w.deleteReport();
        QVERIFY(uploadThroughCentre(w, [&](Tfm_UpReport* up) { fillUpload(up, msgs, "R41", QStringLiteral("版本"), 2, v2); }));
        QVERIFY(selectReport(w, "R41"));
        QVERIFY(run(w).contains(QStringLiteral("新版本")));
        QCOMPARE(IniFile().readInteger("Report", "R41", 0), 2);
        QVERIFY(msgs.unexpected().isEmpty());
    }

    // Each refusal names the problem and stores nothing; the window stays open.
    void uploadRefusals_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");  // a name in the upload folder; "-" chooses none
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        const QByteArray good = carReport("x");
        QTest::newRow("no code") << "  " << "名称" << "a.rmf" << good << QStringLiteral("对不起,报表编码不能为空!");
        QTest::newRow("no name") << "R50" << "" << "a.rmf" << good << QStringLiteral("对不起,报表名称不能为空!");
        QTest::newRow("no file") << "R50" << "名称" << "-" << good << QStringLiteral("对不起,报表文件不能为空!");
        QTest::newRow("code of a centre report")
            << "R51" << "名称" << "a.rmf" << good << QStringLiteral("对不起,读报表编码已存在!");
        QTest::newRow("code of a print template")
            << "02002" << "名称" << "a.rmf" << good << QStringLiteral("对不起,读报表编码已存在!");
        QTest::newRow("code with a folder")
            << "../R50" << "名称" << "a.rmf" << good << QStringLiteral("对不起,报表编码不能含有\\/:*?\"<>|等字符!");
        QTest::newRow("unknown band")
            << "R50" << "名称" << "bad.rmf"
            << QByteArray("<report name=\"x\">\n<band type=\"header\" height=\"5\"/>\n</report>")
            << QStringLiteral("对不起,报表文件〔bad.rmf〕格式有误,\r第2行:带区类型“header”无法识别");
        QTest::newRow("not a template")
            << "R50" << "名称" << "text.rmf" << QByteArray("这不是报表") << QStringLiteral("对不起,报表文件〔text.rmf〕格式有误,\r");
        QTest::newRow("empty file")
            << "R50" << "名称" << "empty.rmf" << QByteArray() << QStringLiteral("对不起,报表文件〔empty.rmf〕格式有误,\r");
        QTest::newRow("file gone")
            << "R50" << "名称" << "missing.rmf" << QByteArray() << QStringLiteral("对不起,报表文件〔missing.rmf〕无法读取!");
    }
    void uploadRefusals() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        addCentreReport("R51", QStringLiteral("已有"), 1, carReport("已有"));
        const int before = con().scalar("SELECT COUNT(*) FROM TREPORT").toInt();
        QString path;
        if (file != "-") {
            path = writeFile(file, content);
            if (file == "missing.rmf")
                QFile::remove(path);
        }
        ScriptedMessages msgs;
        Tfm_UpReport up;
        up.show();
        fillUpload(&up, msgs, code, name, 1, path);
        up.btn_Upload->click();
        QCOMPARE(notices(msgs).size(), 1);
        QVERIFY2(notices(msgs).first().startsWith(message), qPrintable(notices(msgs).first()));
        QCOMPARE(msgs.shown().last().title, QStringLiteral("提示"));
        QVERIFY(up.isVisible());
        QCOMPARE(up.result(), int(QDialog::Rejected));
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TREPORT").toInt(), before);
    }

    void uploadCancelled() {
        const QString path = writeFile("c.rmf", carReport("x"));
        ScriptedMessages msgs;
        Tfm_UpReport up;
        up.show();
        fillUpload(&up, msgs, "R52", QStringLiteral("名称"), 1, path);
        up.btn_Exit->click();
        QVERIFY(!up.isVisible());
        QCOMPARE(up.result(), int(QDialog::Rejected));
        QCOMPARE(centreRows(), 0);
        // A cancelled file dialog keeps the chosen file.
        up.show();
        msgs.answerFile(QString());
        up.btn_File->click();
        QCOMPARE(QDir::fromNativeSeparators(up.edt_File->text()), path);
        QVERIFY(notices(msgs).isEmpty());
    }

    // Asked by name; No keeps the report; Yes deletes it (and only it), reloads the list and
    // leaves the local copy.
    void deleteReport() {
        addCentreReport("R60", QStringLiteral("要删的报表"), 1, carReport("删"));
        addCentreReport("R61", QStringLiteral("留下的报表"), 1, carReport("留"));
        ScriptedMessages msgs;
        Tfm_ReportCenter w;
        w.show();
        QVERIFY(selectReport(w, "R60"));
        run(w);
        QVERIFY(QFile::exists(localCopy("R60")));

        msgs.answer(false);
        w.act_Delete->trigger();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("请确认是否删除『要删的报表』")});
        QCOMPARE(msgs.shown().last().title, QStringLiteral("确认"));
        QCOMPARE(centreRows(), 2);

        msgs.clear();
        msgs.answer(true);
        w.act_Delete->trigger();
        QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("请确认是否删除『要删的报表』"), QStringLiteral("删除报表成功!")}));
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TREPORT WHERE CODE='R60'").toInt(), 0);
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TREPORT WHERE CODE='R61'").toInt(), 1);
        QCOMPARE(w.reportCount(), 1);
        QCOMPARE(w.codeAt(0), QStringLiteral("R61"));
        QVERIFY(!w.act_Delete->isEnabled());
        QVERIFY(QFile::exists(localCopy("R60")));
    }

    // Each command checks its right; without it nothing happens but the refusal.
    void rights_data() {
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("command");
        QTest::newRow("run") << "0405" << "print";
        QTest::newRow("add") << "0401" << "add";
        QTest::newRow("delete") << "0403" << "delete";
    }
    void rights() {
        QFETCH(QString, right);
        QFETCH(QString, command);
        addCentreReport("R70", QStringLiteral("权限"), 1, carReport("权限测试"));
        const auto clerk = signInAsClerk();
        // Rights to the other commands do not help.
        for (const QString& other : {QStringLiteral("0401"), QStringLiteral("0403"), QStringLiteral("0405")})
            if (other != right)
                grant("U1", other);
        const QString refused = QStringLiteral("对不起,您无该项操作权限!");
        // `allowed`: the command gets as far as its question (delete asks before it deletes).
        auto attempt = [&](Tfm_ReportCenter& w, ScriptedMessages& msgs, bool allowed) {
            int dialogs = 0;
            {
                DialogCatcher catcher([&](QDialog* d) {
                    ++dialogs;
                    d->reject();
                }, &w);
                if (command == "print")
                    w.act_Print->trigger();
                else if (command == "add")
                    w.act_Add->trigger();
                else {
                    if (allowed)
                        msgs.answer(true);
                    w.act_Delete->trigger();
                }
            }
            return dialogs;
        };
        {
            ScriptedMessages msgs;
            Tfm_ReportCenter w;
            w.show();
            QVERIFY(selectReport(w, "R70"));
            QCOMPARE(attempt(w, msgs, false), 0);
            QCOMPARE(msgs.texts(), QStringList{refused});
            QCOMPARE(centreRows(), 1);
        }
        grant("U1", right);
        {
            ScriptedMessages msgs;
            Tfm_ReportCenter w;
            w.show();
            QVERIFY(selectReport(w, "R70"));
            const int dialogs = attempt(w, msgs, true);
            QVERIFY(!msgs.texts().contains(refused));
            if (command == "delete")
                QCOMPARE(centreRows(), 0);
            else
                QCOMPARE(dialogs, 1);
        }
    }

    // Presses on a report enable "报表打印", "报表下载" and "删除报表"; presses on empty space
    // (left or right) disable them with "报表设计" and "报表上传"; a reload disables all five.
    void enablingFollowsMousePresses_data() {
        QTest::addColumn<int>("style");
        QTest::newRow("large icons") << int(Tfm_ReportCenter::LargeIcons);
        QTest::newRow("small icons") << int(Tfm_ReportCenter::SmallIcons);
        QTest::newRow("list") << int(Tfm_ReportCenter::ListStyle);
        QTest::newRow("details") << int(Tfm_ReportCenter::Details);
    }
    void enablingFollowsMousePresses() {
        QFETCH(int, style);
        addCentreReport("R80", QStringLiteral("甲"), 1, carReport("甲"));
        addCentreReport("R81", QStringLiteral("乙"), 1, carReport("乙"));
        ScriptedMessages msgs;
        Tfm_ReportCenter w;
        w.resize(600, 400);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.setViewStyle(Tfm_ReportCenter::ViewStyle(style));
        QCOMPARE(w.currentView()->isVisible(), true);
        QTest::qWait(20);
        auto state = [&] {
            return QList<bool>{w.act_Print->isEnabled(), w.act_Download->isEnabled(), w.act_Delete->isEnabled(),
                               w.act_Design->isEnabled(), w.act_Upload->isEnabled()};
        };
        const QList<bool> none{false, false, false, false, false};
        const QList<bool> onReport{true, true, true, false, false};
        QCOMPARE(state(), none);
        QVERIFY(w.act_Add->isEnabled() && w.act_Refresh->isEnabled() && w.act_Exit->isEnabled());
        QVERIFY(!w.act_About->isEnabled());

        press(w, 1);
        QCOMPARE(state(), onReport);
        QCOMPARE(w.selectedRow(), 1);
        press(w, -1, Qt::RightButton);
        QCOMPARE(state(), none);
        press(w, 0, Qt::RightButton);
        QCOMPARE(state(), onReport);
        press(w, -1);
        QCOMPARE(state(), none);
        press(w, 0);
        QCOMPARE(state(), onReport);
        w.act_Refresh->trigger();
        QCOMPARE(state(), none);

        // Right-click menus: the report menu on a report, the view menu on empty space.
        QAbstractItemView* v = w.currentView();
        QCOMPARE(w.contextMenuAt(v->visualRect(v->model()->index(0, 0)).center()), w.mnu_File);
        QCOMPARE(w.contextMenuAt(QPoint(v->viewport()->width() - 3, v->viewport()->height() - 3)), w.mnu_View);

        // A double click on a report runs it.
        bool previewed = false;
        {
            DialogCatcher catcher([&](QDialog* d) {
                previewed = d->objectName() == "fm_Preview";
                d->reject();
            }, &w);
            // As the system delivers it: a press and release, then the double click.
            const QPoint at = v->visualRect(v->model()->index(1, 0)).center();
            QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseDClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTRY_VERIFY(previewed);
        }
        QVERIFY2(msgs.texts().isEmpty(), qPrintable(msgs.texts().join("|")));
    }

    // The view styles switch through the menu and the tool bar, one at a time.
    void viewStyles() {
        Tfm_ReportCenter w;
        w.show();
        const QList<QPair<QAction*, Tfm_ReportCenter::ViewStyle>> styles{
            {w.act_LargeIcon, Tfm_ReportCenter::LargeIcons},
            {w.act_SmallIcon, Tfm_ReportCenter::SmallIcons},
            {w.act_List, Tfm_ReportCenter::ListStyle},
            {w.act_Details, Tfm_ReportCenter::Details}};
        for (const auto& [action, style] : styles) {
            action->trigger();
            QCOMPARE(w.viewStyle(), style);
            QVERIFY(action->isChecked());
            QVERIFY(w.currentView()->isVisible());
        }
        QCOMPARE(w.lv_Report->viewMode(), QListView::ListMode);
        w.act_LargeIcon->trigger();
        QCOMPARE(w.lv_Report->viewMode(), QListView::IconMode);
        QVERIFY(!w.act_Details->isChecked());
        w.act_Exit->trigger();
        QVERIFY(!w.isVisible());
    }

    void cleanupTestCase() { m_dm.reset(); }
};

QTEST_MAIN(TestReportCenter)
#include "tst_reportcenter.moc"
