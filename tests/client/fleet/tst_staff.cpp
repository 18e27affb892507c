/*
 * Works the staff list Tfm_Driver and its editor through their widgets, then compares what the
 * list shows and what the database holds. One database copy and one signed-in data module serve
 * the whole class; before each test the session is reset and the tables are emptied, so a test
 * sees only the rows it inserts itself. A dialog is handled by a callback registered before the
 * call that opens it, since that call does not return until the dialog closes. Scripted messages
 * work likewise: answers are queued first and the texts are read afterwards.
 */
#include "tests/support/CheckedCast.h"
#include "client/framework/DateBox.h"
#include "tests/support/DialogDriver.h"
#include "client/fleet/FleetWindows.h"
#include "client/fleet/GroupSms.h"
#include "client/framework/ListPrinting.h"
#include "client/masterdata/MasterDataWindows.h"
#include "tests/support/ScriptedMessages.h"
#include "client/framework/TRefer.h"
#include "tests/support/TestDb.h"
#include "client/framework/Tfm_DM.h"
#include "client/fleet/Tfm_Driver.h"
#include "client/framework/WindowRegistry.h"
#include "tests/support/StateGuards.h"
#include "tests/support/SignIn.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// The staff register and editor: kind, status and fleet conditions, the staff chooser's
// kinds, usage checks (users first), the code rules (ADMIN, duplicates, proposal), the
// department box, the driver group, dates, photos of staff and the group-message command.
class TestStaff : public QObject {
    Q_OBJECT
    TestDb m_db;
    // Declared before m_dm, so the directory is still there when the data module is destroyed.
    QTemporaryDir m_dir;
    std::unique_ptr<Tfm_DM> m_dm;
    // Path of the test picture, which is handed to the file prompt in photosAndGroupMessage.
    QString m_jpg;
    // Content of that file. Photo rows are seeded with it, and a stored photo is compared with it
    // byte for byte.
    QByteArray m_bytes;

    db::Connection& con() { return m_dm->connection(); }

    // Inserts a department in use and returns the key the database generated, ready to be put into
    // DEPTID.
    qint64 dept(const QString& code, const QString& name) {
        return con().select("INSERT INTO TDEPARTMENT (CODE,NAME,STOP) VALUES (?,?,0) RETURNING AUTOID", {code, name}).int64(0, "AUTOID");
    }
    // Inserts one staff row and returns its generated key. The keys of more become column names in
    // the SQL text while the values are bound, so an invalid QVariant is stored as null. Names and
    // values are appended in the same pass and stay in step: SJFLAG and STATUS added to CODE and
    // NAME give four columns and four placeholders. STOP is left out unless given, and such a row
    // still counts as in use.
    qint64 person(const QString& code, const QString& name, const QVariantMap& more = {}) {
        QStringList cols{"CODE", "NAME"};
        QVariantList values{code, name};
        for (auto it = more.begin(); it != more.end(); ++it) {
            cols << it.key();
            values << it.value();
        }
        return con()
            .select("INSERT INTO TDRIVER (" + cols.join(',') + ") VALUES (" + db::SqlWhere::placeholders(cols.size()) +
                        ") RETURNING AUTOID",
                    values)
            .int64(0, "AUTOID");
    }
    // Reads the rows as the list holds them, in list order, so a comparison checks the sorting as
    // well as the filter.
    static QStringList codes(Tfm_Driver& w) {
        QStringList out;
        for (int r = 0; r < w.rowCount(); ++r)
            out << w.model()->value(r, "CODE").toString();
        return out;
    }
    // Replaces the text as an edit: insert removes the selection and applies the validator, which
    // setText would bypass. An empty text still removes the selection and so clears the box.
    // QVERIFY returns from the function it stands in, which is why this helper is void.
    static void type(QWidget* w, const QString& text) {
        auto* e = qobject_cast<QLineEdit*>(w);
        QVERIFY(e);
        e->setFocus();
        e->selectAll();
        e->insert(text);
    }
    static QString textOf(QWidget* w) { return checkedCast<QLineEdit>(w)->text(); }
    // Runs fill on the editor that open brings up. The expectation has to exist before open is
    // called, because fill runs while open is still waiting for the dialog. Every fill must
    // therefore end by closing the editor, through a successful save or an exit button; otherwise
    // open would not come back.
    static void withEditor(Tfm_Driver& w, void (Tfm_Driver::*open)(), std::function<void(Tfm_DriversEdit*)> fill) {
        ExpectDialog dialog1([fill](QDialog* d) { fill(qobject_cast<Tfm_DriversEdit*>(d)); }, &w);
        (w.*open)();
    }

private slots:
    // Runs once. A skip here skips every test of the class, so none of them has to ask whether the
    // database is there.
    void initTestCase() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
        // Set before the windows are registered and the sign-in runs, so that code reading the
        // variable from here on gets the temporary directory.
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        registerMasterDataWindows();
        registerFleetWindows();
        m_dm = signInAdmin(m_db.params());
        QImage img(50, 40, QImage::Format_RGB32);
        img.fill(Qt::red);
        m_jpg = QDir(m_dir.path()).filePath("face.jpg");
        QVERIFY(img.save(m_jpg, "JPG"));
        // JPEG is lossy, so the expected bytes are read back from the written file and not taken
        // from the image in memory.
        QFile f(m_jpg);
        QVERIFY(f.open(QIODevice::ReadOnly));
        m_bytes = f.readAll();
    }

    // Runs before each test and each data row. The session has to be restored too, because
    // kindStatusAndFleet leaves an empty fleet filter behind.
    void init() {
        m_dm->changeSession([&](Session& s) {
            s.IsAdmin = true;
            s.UserCode = "ADMIN";
            s.FleetFilter = "ALL";
        });
        // The order goes from the rows that refer to others to the rows referred to: photos,
        // leave, vehicles and users before staff, and staff before departments and the dictionary
        // that supplies the fleets.
        for (const char* t : {"TDRIVERIMAGE", "TBSJ", "TCAR", "TUSER", "TDRIVER", "TDEPARTMENT", "TDICTIONARY", "TRUAUTH"})
            con().execute(QString("DELETE FROM ") + t);
    }

    // Staff, a driver, one without the driver flag and a stopped one.
    void seedKinds() {
        // The fleet's key goes into SSCD of P2 alone, which is what makes P2 the one row an empty
        // fleet filter hides.
        const qint64 fleet = con()
                                 .select("INSERT INTO TDICTIONARY (CCODE,CODE,NAME,STOP) VALUES ('020','F1',?,0) RETURNING AUTOID",
                                         {QStringLiteral("一队")})
                                 .int64(0, "AUTOID");
        person("P1", QStringLiteral("职员甲"), {{"SJFLAG", 0}, {"STATUS", QStringLiteral("空闲")}});
        person("P2", QStringLiteral("司机乙"), {{"SJFLAG", 1}, {"STATUS", QStringLiteral("出车")}, {"SSCD", fleet}});
        // Two edge cases in one row: the driver flag is null, neither 0 nor 1, and the status
        // merely begins with 空闲, so a prefix search for 空闲 would wrongly return P3 along with P1.
        person("P3", QStringLiteral("无标记"), {{"SJFLAG", QVariant()}, {"STATUS", QStringLiteral("空闲中")}});
        // Has the same driver flag as P1, so it would turn up among the staff if stopped rows were
        // not left out.
        person("P4", QStringLiteral("停用"), {{"SJFLAG", 0}, {"STOP", 1}});
    }

    // An empty kind or status means no condition on that column.
    void kindAndStatusFilters_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("staff (a null driver flag is not staff)") << QStringLiteral("职员") << QString() << QStringList{"P1"};
        QTest::newRow("drivers") << QStringLiteral("驾驶员") << QString() << QStringList{"P2"};
        QTest::newRow("status 空闲 is exact") << QString() << QStringLiteral("空闲") << QStringList{"P1"};
        QTest::newRow("status 出车") << QString() << QStringLiteral("出车") << QStringList{"P2"};
        // Both conditions must hold at once: P2 is a driver but out on a trip, P1 is idle but not
        // a driver, so nobody is left.
        QTest::newRow("idle drivers") << QStringLiteral("驾驶员") << QStringLiteral("空闲") << QStringList{};
        QTest::newRow("everybody in use") << QString() << QString() << QStringList{"P1", "P2", "P3"};
    }
    void kindAndStatusFilters() {
        QFETCH(QString, kind);
        QFETCH(QString, status);
        QFETCH(QStringList, expected);
        seedKinds();
        ScriptedMessages msgs;
        Tfm_Driver w;
        w.show();
        // Changing the boxes is enough to refresh the list; no search button is pressed.
        w.cmb_Kind->setCurrentText(kind);
        w.cmb_Status->setCurrentText(status);
        // A combo box that is not editable ignores a text it has no entry for. Reading the choice
        // back tells a missing entry from a wrong filter.
        QCOMPARE(w.cmb_Kind->currentText(), kind);
        QCOMPARE(w.cmb_Status->currentText(), status);
        QCOMPARE(codes(w), expected);
    }

    void kindStatusAndFleet() {
        seedKinds();
        ScriptedMessages msgs;
        Tfm_Driver w;
        w.show();
        QCOMPARE(codes(w), (QStringList{"P1", "P2", "P3"}));
        QCOMPARE(w.model()->footerText(1), QStringLiteral("记录数:3"));
        // Standard search on code, name and mnemonic.
        w.cmb_Query->setCurrentIndex(2);
        // Only the name of P2, 司机乙, contains this text, so the match has to come from the name
        // column and need not cover the whole name.
        w.edt_Value->setText(QStringLiteral("司机"));
        w.btn_Search->click();
        QCOMPARE(codes(w), QStringList{"P2"});
        QVERIFY(msgs.texts().isEmpty());
        // An empty fleet filter shows only staff without a fleet.
        m_dm->changeSession([&](Session& s) { s.FleetFilter = QString(); });
        // A second window is opened after the session change, so its list is loaded under the new
        // filter. P2 has a fleet and drops out; P1 and P3 have none and stay.
        Tfm_Driver limited;
        limited.show();
        QCOMPARE(codes(limited), (QStringList{"P1", "P3"}));
    }

    void chooserKinds_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("drivers") << QStringLiteral("驾驶员") << QStringList{"C2"};
        QTest::newRow("staff") << QStringLiteral("职员") << QStringList{"C1"};
        QTest::newRow("any kind") << QString() << QStringList{"C1", "C2"};
    }
    void chooserKinds() {
        QFETCH(QString, kind);
        QFETCH(QStringList, expected);
        person("C1", QStringLiteral("职员甲"), {{"SJFLAG", 0}});
        person("C2", QStringLiteral("司机乙"), {{"SJFLAG", 1}});
        Tfm_Driver w;
        // Mode and kind are set before show, so the window already appears as a chooser with its
        // filter in place.
        w.ListMode = Tfm_BaseList::ChooseInUse;
        w.applyChooserKind(kind, QString());
        w.show();
        QCOMPARE(codes(w), expected);
        // A kind given by the caller is locked; with an empty kind the user may still change the
        // box.
        QCOMPARE(w.cmb_Kind->isEnabled(), kind.isEmpty());
        QVERIFY(w.isButtonShown(w.btn_Select2));
    }

    void chooserServiceTakesTheKind() {
        person("C1", QStringLiteral("职员甲"), {{"SJFLAG", 0}});
        person("C2", QStringLiteral("司机乙"), {{"SJFLAG", 1}});
        TRefer refer;
        // Accepting at once takes the current row. With the kind applied only C2 is listed;
        // without it C1 would come first and the returned name would differ.
        ExpectDialog dialog2([](QDialog* d) { d->accept(); });
        QCOMPARE(refer.Choose("fm_Driver", QStringLiteral("驾驶员")), int(QDialog::Accepted));
        QCOMPARE(refer.Text, QStringLiteral("司机乙"));
        TRefer::Release("fm_Driver");
    }

    // Where a staff member is still used is checked in tst_usagechecks; photos stay with a deleted record.
    void deletingKeepsPhotos() {
        const qint64 free = person("U4", "D");
        con().execute("INSERT INTO TDRIVERIMAGE (PID,IMG) VALUES (?,?)", {free, m_bytes});
        ScriptedMessages msgs;
        Tfm_Driver w;
        w.show();
        QVERIFY(w.selectKey(free));
        // The answer is queued beforehand because the question is asked inside deleteRecords.
        msgs.answer(true);
        w.deleteRecords();
        QCOMPARE(msgs.last(), QStringLiteral("删除记录成功!"));
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TDRIVER WHERE AUTOID=?", {free}).toInt(), 0);
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TDRIVERIMAGE WHERE PID=?", {free}).toInt(), 1);
    }

    // Each refused save leaves the editor open with one message, so the last message shows which
    // rule came first. The order is empty code, reserved code, name, department and, after all of
    // these, duplicate code.
    void addRulesInOrder() {
        const qint64 d = dept("D1", QStringLiteral("调度科"));
        dept("D2", QStringLiteral("调度二科"));
        // Serves twice: the proposal counts on from it, A008 giving A009, and its code is later
        // typed in as the duplicate.
        person("A008", QStringLiteral("老员工"), {{"DEPTID", d}});
        ScriptedMessages msgs;
        Tfm_Driver w;
        w.show();
        withEditor(w, &Tfm_Driver::addRecord, [&](Tfm_DriversEdit* e) {
            QVERIFY(!e->tab_Edit->isTabVisible(1));
            // New record: the next code, not a driver, status "空闲".
            QCOMPARE(textOf(e->field("edt_Code")), QStringLiteral("A009"));
            QVERIFY(!checkedCast<QCheckBox>(e->field("chk_Driver"))->isChecked());
            QVERIFY(!e->grp_Driver->isEnabled());
            QCOMPARE(checkedCast<QComboBox>(e->field("cmb_Status"))->currentText(), QStringLiteral("空闲"));
            QVERIFY(e->grp_Driver->isAncestorOf(e->field("cmb_Status")));
            // A pair with a field name types the value into that field. A pair with an empty name
            // presses save and expects the value as the message. " Admin " shows that blanks and
            // letter case do not get round the reserved code, and A008 passes here because name
            // and department are checked first.
            const QList<QPair<QString, QString>> steps = {
                {"edt_Code", QString()}, {"", QStringLiteral("对不起,编码不能为空!")},
                {"edt_Code", "admin"},   {"", QStringLiteral("对不起,编码不能为Admin!")},
                {"edt_Code", " Admin "}, {"", QStringLiteral("对不起,编码不能为Admin!")},
                {"edt_Code", "A008"},    {"", QStringLiteral("对不起,姓名不能为空!")},
                {"edt_Name", QStringLiteral("新司机")}, {"", QStringLiteral("对不起,职员所在部门不能为空!")},
            };
            for (const auto& [field, value] : steps) {
                if (!field.isEmpty()) {
                    type(e->field(field), value);
                    continue;
                }
                e->btn_Save->click();
                QCOMPARE(msgs.last(), value);
            }
            // The mnemonic follows from typing the name: 新司机 gives the pinyin initials X, S and J.
            QCOMPARE(textOf(e->field("edt_PY")), QStringLiteral("XSJ"));
            // A department name matching two opens the chooser; cancelling keeps the box.
            auto* box = checkedCast<QLineEdit>(e->field("edt_Dept"));
            bool chooser = false;
            ExpectDialog dialog3([&](QDialog* c) {
                chooser = c->objectName() == "fm_Department";
                c->reject();
            }, e);
            // Both 调度科 and 调度二科 contain this text, so the editor cannot settle on one department
            // by itself.
            type(box, QStringLiteral("调度"));
            // Inserting text does not emit this signal; a user would cause it with Enter or by
            // leaving the box. Emitting it starts the department lookup.
            emit box->editingFinished();
            QVERIFY(chooser);
            // No department had been chosen before, so after the cancelled chooser the box is
            // empty and the typed fragment is gone.
            QCOMPARE(box->text(), QString());
            // Only 调度二科 contains this text, so the full name is filled in without a chooser.
            type(box, QStringLiteral("二科"));
            emit box->editingFinished();
            QCOMPARE(box->text(), QStringLiteral("调度二科"));
            e->btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("对不起,该编码已存在!"));
            type(e->field("edt_Code"), "A010");
            // Ticking "驾驶员" opens the licence group at once.
            checkedCast<QCheckBox>(e->field("chk_Driver"))->click();
            QVERIFY(e->grp_Driver->isEnabled());
            // Licence classes are turned into capitals while typing.
            type(e->field("edt_ZJCX"), "c1");
            QCOMPARE(textOf(e->field("edt_ZJCX")), "C1");
            checkedCast<DateBox>(e->field("edt_DQRQ"))->lineEdit()->setText("2025-01-31");
            e->btn_Save->click();
        });
        QCOMPARE(msgs.last(), QStringLiteral("操作成功!"));
        const db::RowSet r = con().select("SELECT CODE,NAME,PY,SJFLAG,STATUS,ZJCX,DQRQ,DEPTID,STOP,BIRTHDAY FROM TDRIVER WHERE CODE='A010'");
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, "SJFLAG").toInt(), 1);
        QCOMPARE(r.text(0, "STATUS"), QStringLiteral("空闲"));
        QCOMPARE(r.text(0, "ZJCX"), QStringLiteral("C1"));
        QCOMPARE(r.value(0, "DQRQ").toDate(), QDate(2025, 1, 31));
        QCOMPARE(r.value(0, "STOP").toInt(), 0);
        // The birthday was never filled in and must be stored as null, not as a default date.
        QVERIFY(r.isNull(0, r.indexOf("BIRTHDAY")));
        // The list shows the new row without a manual refresh.
        QCOMPARE(codes(w), (QStringList{"A008", "A010"}));
    }

    void driverGroupAndClearedDate() {
        const qint64 d = dept("D1", "X");
        const qint64 key = person("G1", QStringLiteral("司机"), {{"DEPTID", d}, {"SJFLAG", 1}, {"DRIVECARD", "110"},
                                                                  {"DQRQ", QDate(2024, 5, 6)}, {"BIRTHDAY", QDate(1980, 1, 1)}});
        ScriptedMessages msgs;
        Tfm_Driver w;
        w.show();
        QVERIFY(w.selectKey(key));
        withEditor(w, &Tfm_Driver::editRecord, [&](Tfm_DriversEdit* e) {
            QVERIFY(checkedCast<QLineEdit>(e->field("edt_Code"))->isReadOnly());  // for every user
            QVERIFY(e->grp_Driver->isEnabled());
            auto* due = checkedCast<DateBox>(e->field("edt_DQRQ"));
            QCOMPARE(due->date(), QDate(2024, 5, 6));
            // An emptied date box must be saved as null. BIRTHDAY is left alone and checked
            // afterwards, to show that only the cleared date changes.
            due->lineEdit()->clear();
            // Unticking closes the group; its values stay.
            checkedCast<QCheckBox>(e->field("chk_Driver"))->click();
            QVERIFY(!e->grp_Driver->isEnabled());
            // The disabled group still takes part in the save: DRIVECARD stays 110 in the database
            // although SJFLAG becomes 0.
            QCOMPARE(textOf(e->field("edt_DriveCard")), QStringLiteral("110"));
            e->btn_Save->click();
        });
        QCOMPARE(msgs.last(), QStringLiteral("操作成功!"));
        const db::RowSet r = con().select("SELECT SJFLAG,DRIVECARD,DQRQ,BIRTHDAY FROM TDRIVER WHERE AUTOID=?", {key});
        QCOMPARE(r.value(0, "SJFLAG").toInt(), 0);
        QCOMPARE(r.text(0, "DRIVECARD"), QStringLiteral("110"));
        QVERIFY(r.isNull(0, r.indexOf("DQRQ")));
        QCOMPARE(r.value(0, "BIRTHDAY").toDate(), QDate(1980, 1, 1));
        // The licence reminder no longer lists the person.
        const QVariant due = con().scalar("SELECT COUNT(*) FROM TDRIVER A WHERE A.SJFLAG=1 AND A.STOP=0 AND A.AUTOID=?", {key});
        QCOMPARE(due.toInt(), 0);
    }

    void viewWalksWithTheGroup() {
        const qint64 a = person("V1", QStringLiteral("甲"), {{"SJFLAG", 1}});
        person("V2", QStringLiteral("乙"), {{"SJFLAG", 0}});
        con().execute("INSERT INTO TDRIVERIMAGE (PID,IMG) VALUES (?,?)", {a, m_bytes});
        // Lets the editor find the list it was opened from, so that its next and previous buttons
        // can move through the rows. The lookup succeeds only for this tab and form name, which is
        // why the window below gets exactly that object name.
        struct Host : Windows::Host {
            Tfm_BaseForm* list = nullptr;
            Tfm_BaseForm* openTab(const QString&, const QString&, const QString&) override { return nullptr; }
            Tfm_BaseForm* findTabWindow(const QString& tab, const QString& form) override {
                return tab == "tab_Driver" && form == "fm_Driver_tblst" ? list : nullptr;
            }
        } host;
        ScriptedMessages msgs;
        Tfm_Driver w;
        w.setObjectName("fm_Driver_tblst");
        host.list = &w;
        // Created after host and w and so destroyed before them; the registered host never points
        // at a list that is gone.
        ScopedHost hosted(&host);
        w.show();
        QVERIFY(w.selectKey(a));
        withEditor(w, &Tfm_Driver::viewRecord, [&](Tfm_DriversEdit* e) {
            QVERIFY(e->grp_Driver->isEnabled());
            e->tab_Edit->setCurrentWidget(e->tab_Photo);
            QCOMPARE(e->lbl_Caption->text(), QStringLiteral("甲"));
            QCOMPARE(e->pnl_Photo->count(), 1);
            // Moves from V1 to V2. Name, driver group, caption and photos must all follow, and V2
            // has no photo, so a count of 1 would be left over from V1.
            e->findChild<QPushButton*>("btn_Next")->click();
            QCOMPARE(textOf(e->field("edt_Name")), QStringLiteral("乙"));
            QVERIFY(!e->grp_Driver->isEnabled());
            QCOMPARE(e->lbl_Caption->text(), QStringLiteral("乙"));
            QCOMPARE(e->pnl_Photo->count(), 0);
            // The first click returns to V1. The second finds no earlier row, reports it and
            // leaves V1 on display.
            e->findChild<QPushButton*>("btn_Prior")->click();
            e->findChild<QPushButton*>("btn_Prior")->click();
            QCOMPARE(msgs.last(), QStringLiteral("当前已是第一条记录!"));
            QVERIFY(e->grp_Driver->isEnabled());
            e->btn_Exit->click();
        });
    }

    void photosAndGroupMessage() {
        const qint64 p = person("M1", QStringLiteral("王五"), {{"MOBILE", "13700000000"}});
        person("M2", QStringLiteral("赵六"));
        ScriptedMessages msgs;
        Tfm_Driver w;
        w.show();
        QVERIFY(w.selectKey(p));
        msgs.answerFile(m_jpg);
        w.addPhoto();
        QCOMPARE(msgs.last(), QStringLiteral("添加〖王五〗的图片成功!"));
        // The file is stored as it is, without being encoded again.
        QCOMPARE(con().scalar("SELECT IMG FROM TDRIVERIMAGE WHERE PID=?", {p}).toByteArray(), m_bytes);
        // Photo tab of the editor on the staff table.
        withEditor(w, &Tfm_Driver::editRecord, [&](Tfm_DriversEdit* e) {
            e->tab_Edit->setCurrentWidget(e->tab_Photo);
            QCOMPARE(e->pnl_Photo->count(), 1);
            msgs.answer(true);
            e->btn_DelPic->click();
            QCOMPARE(e->pnl_Photo->count(), 0);
            e->btn_ExitPic->click();
        });
        QCOMPARE(msgs.texts().mid(msgs.texts().size() - 2),
                 (QStringList{QStringLiteral("请确认是否删除〖王五〗的当前图片"), QStringLiteral("删除成功!")}));
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TDRIVERIMAGE").toInt(), 0);
        // Group message: nothing ticked, then one ticked.
        msgs.clear();
        w.sendGroupMessage();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("请选择职员档案中要发送的\"短信\"列")});
        w.selectAllMarks();
        QString caption;
        int rows = 0;
        // Caption and row count are copied out while the dialog is open and compared after it has
        // closed.
        ExpectDialog dialog4([&](QDialog* d) {
            auto* sms = qobject_cast<Tfm_DriverSMS*>(d);
            QVERIFY(sms);
            caption = sms->windowTitle();
            rows = sms->cds_CL.rowCount();
            sms->btn_Exit->click();
        }, &w);
        w.sendGroupMessage();
        QCOMPARE(caption, QStringLiteral("职员信息[短信群发]"));
        // Both ticked people are passed on, M2 too, who has no mobile number.
        QCOMPARE(rows, 2);
    }

    void printsThroughItsTemplate() {
        person("R1", "A");
        ListPrintJob job;
        // The handler captures a local variable by reference, so it has to be taken out again
        // before this function ends. It receives the finished job in place of a printout.
        ListPrinting::setHandler([&job](const ListPrintJob& j, QWidget*) { job = j; });
        Tfm_Driver w;
        w.show();
        w.printList();
        ListPrinting::setHandler({});
        QCOMPARE(job.reportCode, QStringLiteral("02003"));
        QCOMPARE(job.fieldSets.value(0).rows.rowCount(), 1);
    }

    // Releases the data module and its connection while the database copy still exists. After a
    // skipped start the pointer is null and reset does nothing.
    void cleanupTestCase() { m_dm.reset(); }
};

QTEST_MAIN(TestStaff)
#include "tst_staff.moc"
