/*
 * Drives the vehicle list and its editor through their real widgets on a copy of a template
 * database, then checks the outcome on screen, in the recorded messages and by direct SQL. One
 * data module, signed in once, serves all the tests; init() puts the administrator's session back
 * and empties the tables, so a test starts from the rows it seeds itself. Rows are inserted behind
 * the window's back, so they must exist before the window is shown or be followed by LoadList().
 * Dialogs are handled by expectations and scripted answers, which have to be set up before the
 * call that opens the dialog.
 */
#include "tests/support/CheckedCast.h"
#include "client/framework/DateBox.h"
#include "tests/support/DialogDriver.h"
#include "client/fleet/FleetWindows.h"
#include "client/fleet/GroupSms.h"
#include "common/IniFile.h"
#include "client/framework/ListPrinting.h"
#include "client/masterdata/MasterDataWindows.h"
#include "client/fleet/Photos.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/TestDb.h"
#include "client/fleet/Tfm_Car.h"
#include "client/framework/Tfm_DM.h"
#include "client/framework/WindowRegistry.h"
#include "tests/support/StateGuards.h"
#include "tests/support/SignIn.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {
// Records the path a save dialog proposes.
class SaveRecorder : public ScriptedMessages {
public:
    // Holds the latest proposal only; a second save dialog overwrites it.
    QString proposed;
    QString saveFile(const QString& caption, const QString& path, const QString& filter) override {
        // Noted before delegating, so the scripted answer still decides where the file goes. A
        // test can thus check the proposed path and the chosen path separately.
        proposed = path;
        return ScriptedMessages::saveFile(caption, path, filter);
    }
};
}  // namespace

// The vehicle register and editor: list statement, search, status and fleet conditions,
// selection marks and the group-message command, photos, usage checks, the plate rules,
// dates, save and add, choosers, walking, printing.
class TestVehicles : public QObject {
    Q_OBJECT
    TestDb m_db;
    // Serves as the program directory too (see initTestCase), so the source pictures, the Export
    // folder and the saved copy all land here and vanish with the test object.
    QTemporaryDir m_dir;
    // Empty until initTestCase has copied the database, because signing in needs the parameters of
    // that copy.
    std::unique_ptr<Tfm_DM> m_dm;
    QString m_jpg[2];
    // The encoded files as read back from disk, indexed like m_jpg. They are compared byte for
    // byte with what the database and the export return.
    QByteArray m_bytes[2];

    // Usable only between initTestCase and cleanupTestCase, while m_dm is set.
    db::Connection& con() { return m_dm->connection(); }

    // Inserts a vehicle and returns its key. Keys of `more` are column names and go into the SQL
    // text as they are, while the values are bound. With {{"STOP", 1}} the column list becomes
    // CODE,STOP with two placeholders; columns and values are appended in step, so they stay
    // aligned whatever order the map yields.
    qint64 addCar(const QString& code, const QVariantMap& more = {}) {
        QStringList cols{"CODE"};
        QVariantList values{code};
        for (auto it = more.begin(); it != more.end(); ++it) {
            cols << it.key();
            values << it.value();
        }
        // A select() although it inserts: RETURNING hands back a row, from which the new key is
        // read.
        return con()
            .select("INSERT INTO TCAR (" + cols.join(',') + ") VALUES (" + db::SqlWhere::placeholders(cols.size()) +
                        ") RETURNING AUTOID",
                    values)
            .int64(0, "AUTOID");
    }
    // Returns the entry's key, not its code. Vehicles refer to entries by this key: LXID takes one
    // of category "008", SSCD one of category "020".
    qint64 entry(const QString& cat, const QString& code, const QString& name) {
        return con()
            .select("INSERT INTO TDICTIONARY (CCODE,CODE,NAME,STOP) VALUES (?,?,?,0) RETURNING AUTOID", {cat, code, name})
            .int64(0, "AUTOID");
    }
    // `driver` goes into SJFLAG; choosersOfTheEditor() relies on 1 and 0 telling drivers from
    // other staff. The returned key is what a vehicle's DRIVERID holds.
    qint64 staff(const QString& code, const QString& name, int driver, const QString& mobile = QString()) {
        return con()
            .select("INSERT INTO TDRIVER (CODE,NAME,SJFLAG,MOBILE,STOP,DEPTID) VALUES (?,?,?,?,0,-1) RETURNING AUTOID",
                    {code, name, driver, mobile})
            .int64(0, "AUTOID");
    }
    // Reads the plates in row order, so comparing the result with a list checks the sorting as
    // well as the selection of rows.
    static QStringList plates(Tfm_Car& w) {
        QStringList out;
        for (int r = 0; r < w.rowCount(); ++r)
            out << w.model()->value(r, "CODE").toString();
        return out;
    }
    // Looks a column up by field name, so that tests need not know its position in the list.
    // Returns -1 when no column carries the field.
    static int columnOf(Tfm_Car& w, const QString& field) {
        const auto& cols = w.model()->columns();
        for (int i = 0; i < cols.size(); ++i)
            if (cols[i].field == field)
                return i;
        return -1;
    }
    // Replaces the content as one edit, as pasting over a full selection would. It does not emit
    // editingFinished; tests that depend on that signal emit it themselves. A failed QVERIFY
    // leaves only this helper: the calling test is marked as failed but carries on.
    static void type(QWidget* w, const QString& text) {
        auto* e = qobject_cast<QLineEdit*>(w);
        QVERIFY(e);
        e->setFocus();
        e->selectAll();
        e->insert(text);
    }
    static QString textOf(QWidget* w) { return checkedCast<QLineEdit>(w)->text(); }
    // Runs `fill` on the editor that `open` opens from the list.
    static void withEditor(Tfm_Car& w, void (Tfm_Car::*open)(), std::function<void(Tfm_CarEdit*)> fill) {
        // The expectation is set up before the editor opens, because the opening call returns only
        // once the dialog is closed. `fill` therefore has to end by closing the editor, with a
        // successful save or one of the exit buttons. A failed check inside `fill` leaves just
        // that function, not the test around it.
        ExpectDialog dialog1([fill](QDialog* d) { fill(qobject_cast<Tfm_CarEdit*>(d)); }, &w);
        (w.*open)();
    }
    // Turns the session into an ordinary user holding exactly the listed rights. The table is
    // emptied first, so rights from an earlier call do not add up.
    void grant(const QString& user, const QStringList& rights) {
        con().execute("DELETE FROM TRUAUTH");
        for (const QString& r : rights)
            con().execute("INSERT INTO TRUAUTH (FLAG,PID,AUTHCODE,STATEINDEX) VALUES (2,?,?,2)", {user, r});
        m_dm->changeSession([&](Session& s) {
            s.IsAdmin = false;
            s.UserCode = user;
        });
    }
    // Puts back the three session fields that grant() and fleetScopes() change. "ALL" is the
    // filter value under which vehicles of all fleets are listed.
    void asAdmin() {
        m_dm->changeSession([&](Session& s) {
            s.IsAdmin = true;
            s.UserCode = "ADMIN";
            s.FleetFilter = "ALL";
        });
    }

private slots:
    void initTestCase() {
        // Skipping here skips the whole class, so no test runs without a data module.
        if (!m_db.makeCopy())
            QSKIP("no template database");
        // Set before the windows are registered and the sign-in is made. photosInTheEditor()
        // expects its export proposal under this directory.
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        registerMasterDataWindows();
        registerFleetWindows();
        m_dm = signInAdmin(m_db.params());
        // Two small JPEG pictures of different sizes.
        for (int i = 0; i < 2; ++i) {
            // The widths are 120 and 160 with the same height of 80, so the size of a displayed
            // picture tells which file it came from.
            QImage img(120 + 40 * i, 80, QImage::Format_RGB32);
            img.fill(i ? Qt::darkGreen : Qt::darkBlue);
            m_jpg[i] = QDir(m_dir.path()).filePath(QString("photo%1.jpg").arg(i));
            QVERIFY(img.save(m_jpg[i], "JPG"));
            QFile f(m_jpg[i]);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Taken from the file rather than from the QImage, since the tests expect stored
            // pictures to keep the file's exact encoding.
            m_bytes[i] = f.readAll();
        }
    }

    // Runs before each test and before each row of a data-driven test, so nothing a row leaves
    // behind reaches the next.
    void init() {
        asAdmin();
        // Order matters where tables refer to each other: TCARIMAGE and TJYGL name a vehicle by
        // CARID and go before TCAR, and TCAR goes before the drivers and dictionary entries its
        // own keys point at. Keep to this when adding a table.
        for (const char* t : {"TCARIMAGE", "TJYGL", "TBSJ", "TCAR", "TDRIVER", "TDICTIONARY", "TUNIT", "TRUAUTH"})
            con().execute(QString("DELETE FROM ") + t);
    }

    // Three vehicles with every searchable value; the third is stopped.
    void seedSearchable() {
        const qint64 sedan = entry("008", "L1", QStringLiteral("轿车"));
        const qint64 bus = entry("008", "L2", QStringLiteral("客车"));
        const qint64 fleet = entry("020", "C1", QStringLiteral("一队"));
        // Values such as the card numbers, the model and the owner are given to this vehicle
        // alone, so finding it by one of them shows that the right column was searched.
        addCar(QStringLiteral("京A1"), {{"PPNAME", QStringLiteral("大众")}, {"GRJG", 100000.5}, {"LXID", sedan}, {"SSCD", fleet},
                                      {"UNITNAME", QStringLiteral("供应商甲")}, {"YCODE", "Y001"}, {"DCODE", "D9"}, {"ETC", "E7"},
                                      {"SPEC", "X5"}, {"DEPTNAME2", QStringLiteral("调度科")}, {"SSCZ", QStringLiteral("王五")}});
        addCar(QStringLiteral("京B2"), {{"PPNAME", QStringLiteral("丰田")}, {"GRJG", 20000.25}, {"LXID", bus}});
        // Its price is 7 so that it would show in the footer: the two vehicles in use add up to
        // 120000.75, and with this one the sum would read 120007.75.
        addCar(QStringLiteral("京C3"), {{"STOP", 1}, {"GRJG", 7}});
    }

    // Checks the list as it first opens: stopped vehicles are left out of the rows, the count and
    // the sum alike.
    void columnsAndFooter() {
        seedSearchable();
        ScriptedMessages msgs;
        Tfm_Car w;
        w.show();
        QCOMPARE(plates(w), (QStringList{QStringLiteral("京A1"), QStringLiteral("京B2")}));
        // Column 0 is the tick column for group messages and the plate follows it;
        // marksAndGroupMessage() addresses both by these fixed positions.
        QCOMPARE(w.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("短信"));
        QCOMPARE(w.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("车牌号"));
        QCOMPARE(w.model()->footerText(columnOf(w, "CODE")), QStringLiteral("记录数:2"));
        QCOMPARE(w.model()->footerText(columnOf(w, "GRJG")), QStringLiteral("120000.75"));
        // Both columns belong to the model but are kept out of sight in the grid.
        QVERIFY(w.gd_List->isColumnHidden(columnOf(w, "BYLC")));
        QVERIFY(w.gd_List->isColumnHidden(columnOf(w, "BYZQ")));
        // The vehicle row stores only the keys LXID and SSCD; the list has to show the names of
        // the dictionary entries behind them.
        QCOMPARE(w.model()->data(w.model()->index(0, columnOf(w, "LXNAME"))).toString(), QStringLiteral("轿车"));
        QCOMPARE(w.model()->data(w.model()->index(0, columnOf(w, "CDNAME"))).toString(), QStringLiteral("一队"));
        // Only the marks are editable.
        QVERIFY(w.model()->flags(w.model()->index(0, 0)) & Qt::ItemIsUserCheckable);
        // STOP holds 0 or 1 as well, yet it must not offer a box the user could tick.
        QVERIFY(!(w.model()->flags(w.model()->index(0, columnOf(w, "STOP"))) & Qt::ItemIsUserCheckable));
        // Matches the eleven different search items used by the first eleven rows of
        // searchItems_data(). A new item needs a row there and a new count here.
        QCOMPARE(w.cmb_Query->count(), 11);
    }

    // The texts are mostly fragments, some in the other letter case: "b2" has to find 京B2 and
    // "y00" the card Y001. Type and fleet are searched by name, although the vehicle stores their
    // keys.
    void searchItems_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("按车牌号 b2") << QStringLiteral("按车牌号") << QString("b2") << QStringList{QStringLiteral("京B2")};
        QTest::newRow("按油卡号 y00") << QStringLiteral("按油卡号") << QString("y00") << QStringList{QStringLiteral("京A1")};
        QTest::newRow("按电卡号 D9") << QStringLiteral("按电卡号") << QString("D9") << QStringList{QStringLiteral("京A1")};
        QTest::newRow("按ETC卡号 E7") << QStringLiteral("按ETC卡号") << QString("E7") << QStringList{QStringLiteral("京A1")};
        QTest::newRow("按车辆品牌 丰田") << QStringLiteral("按车辆品牌") << QString(QStringLiteral("丰田")) << QStringList{QStringLiteral("京B2")};
        QTest::newRow("按车辆型号 x5") << QStringLiteral("按车辆型号") << QString("x5") << QStringList{QStringLiteral("京A1")};
        QTest::newRow("按车辆类型 客") << QStringLiteral("按车辆类型") << QString(QStringLiteral("客")) << QStringList{QStringLiteral("京B2")};
        QTest::newRow("按供应商 甲") << QStringLiteral("按供应商") << QString(QStringLiteral("甲")) << QStringList{QStringLiteral("京A1")};
        QTest::newRow("按所属部门 调度") << QStringLiteral("按所属部门") << QString(QStringLiteral("调度")) << QStringList{QStringLiteral("京A1")};
        QTest::newRow("按所属车主 王") << QStringLiteral("按所属车主") << QString(QStringLiteral("王")) << QStringList{QStringLiteral("京A1")};
        QTest::newRow("按所属车队 一队") << QStringLiteral("按所属车队") << QString(QStringLiteral("一队")) << QStringList{QStringLiteral("京A1")};
        // The quote has to be treated as plain text: no vehicle contains it, so the list is empty
        // and no error message appears.
        QTest::newRow("按车牌号 a quote") << QStringLiteral("按车牌号") << QString("'") << QStringList{};
        // Blanks alone count as no condition, so both vehicles in use are listed.
        QTest::newRow("按车牌号 blanks") << QStringLiteral("按车牌号") << QString("  ") << QStringList{QStringLiteral("京A1"), QStringLiteral("京B2")};
    }
    void searchItems() {
        QFETCH(QString, item);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        seedSearchable();
        ScriptedMessages msgs;
        Tfm_Car w;
        w.show();
        w.cmb_Query->setCurrentText(item);
        // A box that is not editable ignores a text it does not offer. Without this check a
        // misspelt item would leave the previous one selected and the search would run on the
        // wrong column.
        QCOMPARE(w.cmb_Query->currentText(), item);
        w.edt_Value->setText(text);
        w.btn_Search->click();
        QCOMPARE(plates(w), expected);
        // An empty result is no reason for a message either; the quote row ends here with no
        // vehicles and no text.
        QVERIFY(msgs.texts().isEmpty());
    }

    void statusFilterIsExact_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("expected");
        // 维修 is also the beginning of 维修中, so a partial match would list two vehicles where one is
        // expected.
        QTest::newRow("维修") << QStringLiteral("维修") << QStringList{QStringLiteral("S-维修")};
        QTest::newRow("出车") << QStringLiteral("出车") << QStringList{QStringLiteral("S-出车")};
        // Offered by the box but held by none of the seeded vehicles: the list must come out empty
        // rather than unfiltered.
        QTest::newRow("其它") << QStringLiteral("其它") << QStringList{};
        // The empty entry stands for no condition and lists all four vehicles.
        QTest::newRow("all") << QString()
                             << QStringList{QStringLiteral("S-可用"), QStringLiteral("S-维修"), QStringLiteral("S-维修中"), QStringLiteral("S-出车")};
    }
    void statusFilterIsExact() {
        QFETCH(QString, status);
        QFETCH(QStringList, expected);
        for (const QString& s : {QStringLiteral("可用"), QStringLiteral("维修"), QStringLiteral("维修中"), QStringLiteral("出车")})
            addCar(QStringLiteral("S-") + s, {{"STATUS", s}});
        Tfm_Car w;
        w.show();
        QCOMPARE(w.cmb_Status->count(), 5);
        w.cmb_Status->setCurrentText(status);  // a change reloads at once
        QCOMPARE(w.cmb_Status->currentText(), status);
        // No search button is pressed in this test; changing the box is enough to reload.
        QCOMPARE(plates(w), expected);
    }

    // The fleet filter names the user's fleets by code here; the data module holds their keys.
    void fleetScopes_data() {
        QTest::addColumn<QString>("filter");  // "ALL", empty, or fleet codes joined by ","
        QTest::addColumn<QStringList>("expected");
        // Vehicle N belongs to no fleet and is expected under all four filters, even for a user
        // who has no fleet at all.
        QTest::newRow("no fleet") << QString() << QStringList{"N"};
        QTest::newRow("two fleets") << "F3,F5" << QStringList{"N", "A", "B"};
        QTest::newRow("one fleet") << "F7" << QStringList{"N", "C"};
        QTest::newRow("all") << "ALL" << QStringList{"N", "A", "B", "C"};
    }
    // The keys are known only once the entries are inserted, so the data rows carry fleet codes
    // and the filter is put together here.
    void fleetScopes() {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        QMap<QString, qint64> fleets;
        fleets["F3"] = entry("020", "F3", QStringLiteral("三队"));
        fleets["F5"] = entry("020", "F5", QStringLiteral("五队"));
        fleets["F7"] = entry("020", "F7", QStringLiteral("七队"));
        addCar("N");
        addCar("A", {{"SSCD", fleets["F3"]}});
        addCar("B", {{"SSCD", fleets["F5"]}});
        addCar("C", {{"SSCD", fleets["F7"]}});
        // Codes become a bracketed key list: if F3 and F5 received the keys 11 and 12, "F3,F5"
        // turns into "(11,12)". An empty filter and "ALL" are passed on unchanged.
        QString scope = filter;
        if (!filter.isEmpty() && filter != QLatin1String("ALL")) {
            QStringList keys;
            for (const QString& code : filter.split(u','))
                keys << QString::number(fleets.value(code));
            scope = QLatin1Char('(') + keys.join(u',') + QLatin1Char(')');
        }
        m_dm->changeSession([&](Session& s) { s.FleetFilter = scope; });  // init() signs in again with every fleet
        // Created after the session change, so that its first load already works under the new
        // filter.
        Tfm_Car w;
        w.show();
        QCOMPARE(plates(w), expected);
    }

    // Follows the ticks from the grid to the message window: setting, clearing, loss on reload,
    // hand-over, and the refusal without the right.
    void marksAndGroupMessage() {
        // M1 alone has a driver. The mobile number must turn up later as DRIVERPHONE in the first
        // row of the message window.
        const qint64 d = staff("D1", QStringLiteral("司机甲"), 1, "13900000001");
        addCar("M1", {{"DRIVERID", d}});
        addCar("M2");
        addCar("M3");
        ScriptedMessages msgs;
        Tfm_Car w;
        w.show();
        // Nothing ticked: the message, and no window opens (the call returns).
        w.sendGroupMessage();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("请选择车辆档案中要发送的\"短信\"列")});
        QAbstractItemModel* grid = w.gd_List->model();
        QVERIFY(grid->setData(grid->index(1, 0), Qt::Checked, Qt::CheckStateRole));
        // Column 1, the plate, refuses an edit; only the tick in column 0 is accepted through the
        // grid.
        QVERIFY(!grid->setData(grid->index(1, 1), "x", Qt::EditRole));
        QCOMPARE(w.markedCount(), 1);
        // Moves to the last row first, so the check below proves that selectAllMarks() brings the
        // current row back to the first.
        w.gd_List->setCurrentIndex(grid->index(2, 1));
        w.selectAllMarks();
        QCOMPARE(w.markedCount(), 3);
        QCOMPARE(w.gd_List->currentIndex().row(), 0);
        w.clearAllMarks();
        QCOMPARE(w.markedCount(), 0);
        // A reload resets the marks.
        grid->setData(grid->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        w.LoadList();
        QCOMPARE(w.markedCount(), 0);
        // The window receives every row with its mark.
        grid->setData(grid->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        msgs.clear();
        QList<int> marks;
        QString caption, phone;
        // The values are copied out while the window is open, because they are checked only after
        // it has been closed.
        ExpectDialog dialog2([&](QDialog* dlg) {
            auto* sms = qobject_cast<Tfm_CarSMS*>(dlg);
            QVERIFY(sms);
            caption = sms->windowTitle();
            for (int r = 0; r < sms->cds_CL.rowCount(); ++r)
                marks << sms->cds_CL.value(r, "SMS").toInt();
            phone = sms->cds_CL.value(0, "DRIVERPHONE").toString();
            sms->btn_Exit->click();
        }, &w);
        w.sendGroupMessage();
        QCOMPARE(caption, QStringLiteral("车辆档案[短信群发]"));
        // One entry for each vehicle, not just for the ticked ones: M1 was ticked, M2 and M3
        // arrive with 0.
        QCOMPARE(marks, (QList<int>{1, 0, 0}));
        QCOMPARE(phone, QStringLiteral("13900000001"));
        QVERIFY(msgs.texts().isEmpty());
        // Without the right "050708".
        grant("U1", {"050701", "050702"});
        // The message list was still empty just before, so the single text found next comes from
        // this call.
        w.sendGroupMessage();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,您无该项操作权限!")});
    }

    // Covers the photo command of the list window: no vehicle, a cancelled file choice, success,
    // and a missing right.
    void photoFromTheList() {
        SaveRecorder msgs;
        Tfm_Car w;
        w.show();
        w.addPhoto();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,当前无数据!")});
        // With no vehicle to attach it to, the user must not even be asked for a file.
        for (const auto& s : msgs.shown())
            QVERIFY(s.kind != "openFile");
        const qint64 car = addCar(QStringLiteral("京P1"));
        // The vehicle was inserted directly, so the window knows it only after a reload.
        w.LoadList();
        msgs.clear();
        msgs.answerFile(QString());  // cancelled
        w.addPhoto();
        // The file dialog is the one thing shown; cancelling it ends the command without a
        // message.
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TCARIMAGE").toInt(), 0);
        msgs.answerFile(m_jpg[0]);
        w.addPhoto();
        QCOMPARE(msgs.last(), QStringLiteral("添加〖京P1〗的图片成功!"));
        // The picture is stored exactly as the file holds it, not encoded again.
        QCOMPARE(con().scalar("SELECT IMG FROM TCARIMAGE WHERE CARID=?", {car}).toByteArray(), m_bytes[0]);
        // The add menu offers the three entries.
        QStringList entries;
        for (QAction* a : w.btn_Add->menu()->actions())
            entries << a->text();
        QCOMPARE(entries, (QStringList{QStringLiteral("基本信息"), QStringLiteral("图片资料"), QStringLiteral("批量导入")}));
        // The import is not there yet.
        msgs.clear();
        // The last entry is the bulk import, as the comparison above has just established.
        w.btn_Add->menu()->actions().last()->trigger();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,批量导入功能暂不可用!")});
        // Adding a photo needs the add right.
        grant("U1", {"050704"});
        msgs.clear();
        w.addPhoto();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,您无该项操作权限!")});
    }

    // A selection holding a vehicle still in use deletes nothing (each place of use is checked in
    // tst_usagechecks); a vehicle in no record is deleted and its photos stay.
    void deleteSelectionAndPhotos() {
        const qint64 fuel = addCar("F1");
        addCar("F2");
        const qint64 free = addCar("F3");
        con().execute("INSERT INTO TJYGL (CARID) VALUES (?)", {fuel});
        con().execute("INSERT INTO TCARIMAGE (CARID,IMG) VALUES (?,?)", {free, m_bytes[0]});
        ScriptedMessages msgs;
        Tfm_Car w;
        w.show();
        // The selection mixes F1, which is in use, with two vehicles that are free. All three must
        // survive, so the usage check has to cover the whole selection before anything is deleted.
        w.gd_List->selectAll();
        w.deleteRecords();
        // The refusal is the only text: no confirmation is asked for a deletion that cannot take
        // place.
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("车牌号:F1在〖加油记录〗中已被使用,不能删除!")});
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TCAR").toInt(), 3);
        QVERIFY(w.selectKey(free));
        msgs.clear();
        // The answer is queued before the call, since the question appears while deleteRecords()
        // is running.
        msgs.answer(true);
        w.deleteRecords();
        // The question names the number of records and gives a line for each with plate and
        // status. The status reads 可用 although the test never set one.
        QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("请确认是否删除当前选中的［1］条记录：\nF3  可用"), QStringLiteral("删除记录成功!")}));
        QCOMPARE(plates(w), (QStringList{"F1", "F2"}));
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TCARIMAGE WHERE CARID=?", {free}).toInt(), 1);
    }

    void addRefusesEmptyAndDuplicatePlates() {
        // Stopped, so the list does not show it, but its plate still counts as taken when a new
        // vehicle is saved.
        addCar(QStringLiteral("京D1"), {{"STOP", 1}});
        ScriptedMessages msgs;
        Tfm_Car w;
        w.show();
        withEditor(w, &Tfm_Car::addRecord, [&](Tfm_CarEdit* e) {
            QVERIFY(!e->tab_Edit->isTabVisible(1));  // no photos while adding
            QCOMPARE(checkedCast<QComboBox>(e->field("cmb_Status"))->currentText(), QStringLiteral("可用"));
            QVERIFY(e->findChild<QWidget*>("grp_License")->isAncestorOf(e->field("edt_DABH")));
            // The refused saves leave the editor open, so the same dialog can go through all the
            // attempts one after another.
            e->btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("对不起,车牌号不能为空!"));
            type(e->field("edt_Code"), QStringLiteral("京D1"));
            e->btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("对不起,该车牌号已存在!"));
            // The blanks around the plate are expected to be dropped: the row read back below
            // holds 京D2 without them.
            type(e->field("edt_Code"), QStringLiteral(" 京D2 "));
            type(e->field("edt_SYXZ"), QStringLiteral("fei营运"));
            // Letters turn to capitals while typing, before any save; the other characters stay as
            // they are.
            QCOMPARE(textOf(e->field("edt_SYXZ")), QStringLiteral("FEI营运"));
            e->btn_Save->click();
        });
        QCOMPARE(msgs.last(), QStringLiteral("操作成功!"));
        QCOMPARE(w.EditResult, int(QDialog::Accepted));
        // Leaves out the seeded vehicle. Exactly one remaining row shows that the two refused
        // saves stored nothing.
        const db::RowSet r = con().select("SELECT CODE,STATUS,STOP,SYXZ,GRDATE,ZCRQ,FZRQ FROM TCAR WHERE CODE<>?", {QStringLiteral("京D1")});
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.text(0, "CODE"), QStringLiteral("京D2"));
        QCOMPARE(r.text(0, "STATUS"), QStringLiteral("可用"));
        QCOMPARE(r.value(0, "STOP").toInt(), 0);
        QCOMPARE(r.text(0, "SYXZ"), QStringLiteral("FEI营运"));
        // Date boxes that were never touched must be stored as null, not as today's date.
        for (const char* c : {"GRDATE", "ZCRQ", "FZRQ"})
            QVERIFY(r.isNull(0, r.indexOf(c)));
        // After the save the list has reloaded and stands on the new vehicle.
        QCOMPARE(w.currentValue("CODE").toString(), QStringLiteral("京D2"));
    }

    // The duplicate check has to leave out the record being edited, or saving a vehicle without
    // changing its plate would always be refused.
    void editPlateRules() {
        const qint64 e1 = addCar("E1");
        addCar("E2");
        ScriptedMessages msgs;
        Tfm_Car w;
        w.show();
        // Keeping its own plate is accepted.
        QVERIFY(w.selectKey(e1));
        withEditor(w, &Tfm_Car::editRecord, [&](Tfm_CarEdit* e) {
            QVERIFY(!checkedCast<QLineEdit>(e->field("edt_Code"))->isReadOnly());
            // Save-and-add belongs to adding, so it is disabled here; the photo tab, hidden while
            // adding, is available.
            QVERIFY(!e->btn_Continue->isEnabled());
            QVERIFY(e->tab_Edit->isTabVisible(1));
            type(e->field("edt_FDJH"), "ENG-1");
            e->btn_Save->click();
        });
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("操作成功!")});
        QCOMPARE(con().scalar("SELECT FDJH FROM TCAR WHERE AUTOID=?", {e1}).toString(), QStringLiteral("ENG-1"));
        // An administrator changing it to another vehicle's plate is refused; to a new one, saved.
        msgs.clear();
        QVERIFY(w.selectKey(e1));
        withEditor(w, &Tfm_Car::editRecord, [&](Tfm_CarEdit* e) {
            type(e->field("edt_Code"), "E2");
            e->btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("对不起,该车牌号和已有车牌号重复!"));
            // The refusal must not close the editor, since the corrected plate is typed into the
            // same dialog.
            QVERIFY(e->isVisible());
            type(e->field("edt_Code"), "E9");
            e->btn_Save->click();
        });
        QCOMPARE(msgs.last(), QStringLiteral("操作成功!"));
        QCOMPARE(con().scalar("SELECT CODE FROM TCAR WHERE AUTOID=?", {e1}).toString(), QStringLiteral("E9"));
        // The list shows the new plate and still stands on the same vehicle, which the next part
        // relies on when it opens the editor without selecting again.
        QCOMPARE(w.currentValue("CODE").toString(), QStringLiteral("E9"));
        // Other users cannot touch the plate once saved.
        grant("U1", {"050702"});
        // The right "050702" is enough to open the editor, but not to change the plate.
        withEditor(w, &Tfm_Car::editRecord, [&](Tfm_CarEdit* e) {
            QVERIFY(checkedCast<QLineEdit>(e->field("edt_Code"))->isReadOnly());
            e->btn_Exit->click();
        });
        // Leaving without a save counts as rejected; compare saveAndAddTwiceReloadsTheList(),
        // where a save came before the exit.
        QCOMPARE(w.EditResult, int(QDialog::Rejected));
    }

    void clearedDatesAreSavedAsNull() {
        const qint64 car = addCar("T1", {{"GRDATE", QDate(2020, 1, 2)}, {"ZCRQ", QDate(2020, 2, 3)}, {"FZRQ", QDate(2020, 3, 4)}});
        ScriptedMessages msgs;
        Tfm_Car w;
        w.show();
        QVERIFY(w.selectKey(car));
        // The three dates go three ways: GRDATE is emptied, FZRQ gets a new text, and ZCRQ is left
        // alone and must keep 2020-02-03.
        withEditor(w, &Tfm_Car::editRecord, [&](Tfm_CarEdit* e) {
            auto* bought = checkedCast<DateBox>(e->field("edt_GRDate"));
            QCOMPARE(bought->date(), QDate(2020, 1, 2));
            bought->lineEdit()->setFocus();
            bought->lineEdit()->clear();
            auto* issued = checkedCast<DateBox>(e->field("edt_FZRQ"));
            // The text is set directly and the box is never left, so saving has to read what
            // stands in it at that moment.
            issued->lineEdit()->setText("2021-05-06");
            e->btn_Save->click();
        });
        QCOMPARE(msgs.last(), QStringLiteral("操作成功!"));
        const db::RowSet r = con().select("SELECT GRDATE,ZCRQ,FZRQ FROM TCAR WHERE AUTOID=?", {car});
        QVERIFY(r.isNull(0, 0));  // null, not a zero date
        QCOMPARE(r.value(0, "ZCRQ").toDate(), QDate(2020, 2, 3));
        QCOMPARE(r.value(0, "FZRQ").toDate(), QDate(2021, 5, 6));
    }

    void saveAndAddTwiceReloadsTheList() {
        ScriptedMessages msgs;
        Tfm_Car w;
        w.show();
        withEditor(w, &Tfm_Car::addRecord, [&](Tfm_CarEdit* e) {
            type(e->field("edt_Code"), "K1");
            checkedCast<DateBox>(e->field("edt_GRDate"))->lineEdit()->setText("2022-01-01");
            // Saves K1 and keeps the same editor open for the next vehicle.
            e->btn_Continue->click();
            // A fresh record: empty plate, status "可用", empty dates.
            QCOMPARE(textOf(e->field("edt_Code")), QString());
            QCOMPARE(checkedCast<QComboBox>(e->field("cmb_Status"))->currentText(), QStringLiteral("可用"));
            QVERIFY(checkedCast<DateBox>(e->field("edt_GRDate"))->isEmpty());
            type(e->field("edt_Code"), "K2");
            e->btn_Continue->click();
            e->btn_Exit->click();
        });
        QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("操作成功!"), QStringLiteral("操作成功!")}));
        // Closed by the exit button and still accepted, because records were saved before.
        QCOMPARE(w.EditResult, int(QDialog::Accepted));
        QCOMPARE(plates(w), (QStringList{"K1", "K2"}));
        // The date typed for K1 must not be carried over into the next record.
        QVERIFY(con().select("SELECT GRDATE FROM TCAR WHERE CODE='K2'").isNull(0, 0));
    }

    // Contrasts two kinds of box: the make is stored as free text in PPNAME, while type and driver
    // are stored as keys and so have to settle on one existing entry.
    void choosersOfTheEditor() {
        entry("006", "P1", QStringLiteral("大众一号"));
        entry("006", "P2", QStringLiteral("大众二号"));
        entry("008", "T1", QStringLiteral("客车甲"));
        const qint64 typeB = entry("008", "T2", QStringLiteral("客车乙"));
        staff("S1", QStringLiteral("张三"), 0);
        const qint64 driver = staff("S2", QStringLiteral("张四"), 1);
        const qint64 car = addCar("CH1");
        ScriptedMessages msgs;
        Tfm_Car w;
        w.show();
        QVERIFY(w.selectKey(car));
        bool chooserShown = false;
        withEditor(w, &Tfm_Car::editRecord, [&](Tfm_CarEdit* e) {
            // A make matching two entries keeps the typed text.
            auto* make = checkedCast<QLineEdit>(e->field("edt_PPName"));
            type(make, QStringLiteral("大众"));
            // Emitted by hand because replacing the text in code does not count as finishing the
            // edit, and the lookup is expected on this signal.
            emit make->editingFinished();
            QCOMPARE(e->value("PPNAME").toString(), QStringLiteral("大众"));
            // A vehicle type matching two entries opens the chooser; cancelling keeps the box.
            auto* kind = checkedCast<QLineEdit>(e->field("edt_LX"));
            // Has to be in place before the signal below, since the chooser opens while that
            // signal is being handled.
            ExpectDialog dialog3([&](QDialog* d) {
                chooserShown = d->objectName() == "fm_Dictionary";
                d->reject();
            }, e);
            type(kind, QStringLiteral("客车"));
            emit kind->editingFinished();
            QVERIFY(chooserShown);
            // The typed text is gone after the cancel: CH1 has no type yet, so the box goes back
            // to empty.
            QCOMPARE(kind->text(), QString());
            // A field that is absent and one that is null both mean that no type was taken.
            QVERIFY(!e->value("LXID").isValid() || e->value("LXID").isNull());
            // 乙 occurs in only one of the two type names, so the entry is taken over without
            // asking.
            type(kind, QStringLiteral("乙"));
            emit kind->editingFinished();
            QCOMPARE(kind->text(), QStringLiteral("客车乙"));
            // The driver box looks among drivers only.
            auto* drv = checkedCast<QLineEdit>(e->field("edt_Driver"));
            // 张 matches both 张三 and 张四, but only the latter is marked as a driver. With one
            // candidate left, the box fills in the full name.
            type(drv, QStringLiteral("张"));
            emit drv->editingFinished();
            QCOMPARE(drv->text(), QStringLiteral("张四"));
            e->btn_Save->click();
        });
        QCOMPARE(msgs.last(), QStringLiteral("操作成功!"));
        const db::RowSet r = con().select("SELECT PPNAME,LXID,DRIVERID FROM TCAR WHERE AUTOID=?", {car});
        QCOMPARE(r.text(0, "PPNAME"), QStringLiteral("大众"));
        // Type and driver are saved by key, although the editor was given nothing but names.
        QCOMPARE(r.int64(0, "LXID"), typeB);
        QCOMPARE(r.int64(0, "DRIVERID"), driver);
    }

    void photosInTheEditor() {
        const QDateTime at(QDate(2024, 6, 7), QTime(8, 9, 10));
        // Freezes the module's clock at 2024-06-07 08:09:10, since the proposed export name
        // Img_20240607080910.jpg is built from that moment.
        ScopedClock clock(m_dm->clock(), at);
        const qint64 car = addCar("P1");
        SaveRecorder msgs;
        Tfm_Car w;
        w.show();
        QVERIFY(w.selectKey(car));
        withEditor(w, &Tfm_Car::editRecord, [&](Tfm_CarEdit* e) {
            // The caption carries the plate only while the photo tab is in front; it is empty
            // again at the end of the test.
            QCOMPARE(e->lbl_Caption->text(), QString());
            e->tab_Edit->setCurrentWidget(e->tab_Photo);
            QCOMPARE(e->lbl_Caption->text(), QStringLiteral("P1"));
            QCOMPARE(e->pnl_Photo->count(), 0);
            // Nothing to delete yet.
            e->btn_DelPic->click();
            QCOMPARE(msgs.last(), QStringLiteral("对不起,请先选择待删除的图片!"));
            for (int i = 0; i < 2; ++i) {
                // One answer is queued for each click, as each click opens its own file dialog.
                msgs.answerFile(m_jpg[i]);
                e->btn_AddPic->click();
                QCOMPARE(msgs.last(), QStringLiteral("添加〖P1〗的图片成功!"));
            }
            QCOMPARE(e->pnl_Photo->count(), 2);
            QCOMPARE(e->pnl_Photo->current(), 0);  // the first is shown large
            QWidget* second = e->pnl_Photo->thumbnail(1);
            QCOMPARE(second->size(), QSize(60, 39));
            // The tip counts from 1, so the thumbnail with index 1 shows "2".
            QCOMPARE(second->toolTip(), QStringLiteral("2"));
            QCOMPARE(second->cursor().shape(), Qt::PointingHandCursor);
            QVERIFY(!checkedCast<QLabel>(second)->pixmap().isNull());  // decoded
            QTest::mouseClick(second, Qt::LeftButton);
            QCOMPARE(e->pnl_Photo->current(), 1);
            // From here on the second picture is the current one: the export, the viewer and the
            // deletion below all act on it.
            QCOMPARE(e->pnl_Photo->currentBytes(), m_bytes[1]);
            // "图片另存为..." proposes Export beside the program and writes the bytes unchanged.
            const QString target = QDir(m_dir.path()).filePath("saved");
            // Chosen without an extension; the file is expected at "saved.jpg", so the extension
            // is added on saving.
            msgs.answerFile(target);
            e->pnl_Photo->img_Photo->actions().value(0)->trigger();
            QCOMPARE(msgs.last(), QStringLiteral("保存成功"));
            QCOMPARE(QDir::cleanPath(msgs.proposed),
                     QDir::cleanPath(QDir(m_dir.path()).filePath("Export/Img_20240607080910.jpg")));
            // The folder has to exist even though the picture was saved somewhere else.
            QVERIFY(QFileInfo(QDir(m_dir.path()).filePath("Export")).isDir());
            QFile saved(target + ".jpg");
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QCOMPARE(saved.readAll(), m_bytes[1]);
            // The viewer shows the picture at its natural size.
            QSize shown;
            QString title;
            ExpectDialog dialog4([&](QDialog* d) {
                title = d->windowTitle();
                // Read while the viewer is open, as the label goes away with the dialog.
                shown = d->findChild<QLabel*>("img_Show")->pixmap().size();
                QVERIFY(d->windowState() & Qt::WindowMaximized);
                d->reject();
            }, e);
            QTest::mouseDClick(e->pnl_Photo->img_Photo, Qt::LeftButton);
            QCOMPARE(title, QStringLiteral("图片查看"));
            // 160 by 80 is the size of the second picture, 120 + 40 * 1 wide, so the viewer shows
            // the selected one without scaling.
            QCOMPARE(shown, QSize(160, 80));
            // Deleting asks first; No keeps the photo.
            msgs.answer(false);
            e->btn_DelPic->click();
            QCOMPARE(e->pnl_Photo->count(), 2);
            msgs.answer(true);
            e->btn_DelPic->click();
            // The recorder still holds all the earlier texts, so only the last two are compared:
            // the question that was answered with yes, and the result.
            QCOMPARE(msgs.texts().mid(msgs.texts().size() - 2),
                     (QStringList{QStringLiteral("请确认是否删除〖P1〗的当前图片"), QStringLiteral("删除成功!")}));
            QCOMPARE(e->pnl_Photo->count(), 1);
            e->tab_Edit->setCurrentWidget(e->tab_Base);
            QCOMPARE(e->lbl_Caption->text(), QString());
            e->btn_ExitPic->click();
        });
        // The first picture is the one left, so the deletion took the current photo and not simply
        // the first.
        QCOMPARE(con().scalar("SELECT IMG FROM TCARIMAGE WHERE CARID=?", {car}).toByteArray(), m_bytes[0]);
        QVERIFY(msgs.unexpected().isEmpty());
    }

    // One photo for W1 and two for W2, so the count tells which vehicle's photos are on display
    // after a step.
    void viewWalksAndRefreshesPhotos() {
        const qint64 w1 = addCar("W1", {{"GRDATE", QDate(2019, 9, 9)}});
        const qint64 w2 = addCar("W2");
        con().execute("INSERT INTO TCARIMAGE (CARID,IMG) VALUES (?,?)", {w1, m_bytes[0]});
        for (int i = 0; i < 2; ++i)
            con().execute("INSERT INTO TCARIMAGE (CARID,IMG) VALUES (?,?)", {w2, m_bytes[i]});
        // Stands in for the main window: a lookup by tab and form name gets the test's own list,
        // and other names get null. The object name given to the list below matches the form name.
        struct Host : Windows::Host {
            Tfm_BaseForm* list = nullptr;
            Tfm_BaseForm* openTab(const QString&, const QString&, const QString&) override { return nullptr; }
            Tfm_BaseForm* findTabWindow(const QString& tab, const QString& form) override {
                return tab == "tab_Car" && form == "fm_Car_tblst" ? list : nullptr;
            }
        } host;
        ScriptedMessages msgs;
        Tfm_Car w;
        w.setObjectName("fm_Car_tblst");
        host.list = &w;
        // Declared last and so destroyed first, while the host and the list it points to still
        // exist.
        ScopedHost hosted(&host);
        w.show();
        QVERIFY(w.selectKey(w1));
        withEditor(w, &Tfm_Car::viewRecord, [&](Tfm_CarEdit* e) {
            QVERIFY(!e->btn_Save->isEnabled());
            QVERIFY(e->pnl_Navigate->isVisible());
            QVERIFY(e->tab_Edit->isTabVisible(1));
            e->tab_Edit->setCurrentWidget(e->tab_Photo);
            // View mode keeps the photo tab but takes away the two buttons that would change the
            // photos.
            QVERIFY(!e->btn_AddPic->isVisible());
            QVERIFY(!e->btn_DelPic->isVisible());
            QVERIFY(e->btn_ExitPic->isVisible());
            QCOMPARE(e->pnl_Photo->count(), 1);
            // Stepping happens with the photo tab in front, so the caption and the photos must
            // follow along with the fields.
            e->findChild<QPushButton*>("btn_Next")->click();
            QCOMPARE(textOf(e->field("edt_Code")), QStringLiteral("W2"));
            QCOMPARE(e->lbl_Caption->text(), QStringLiteral("W2"));
            QCOMPARE(e->pnl_Photo->count(), 2);
            // W2 has no purchase date, so the 2019-09-09 of W1 has to be cleared rather than left
            // standing.
            QVERIFY(checkedCast<DateBox>(e->field("edt_GRDate"))->isEmpty());
            // At the last record the step is answered with a message instead of wrapping round to
            // the first.
            e->findChild<QPushButton*>("btn_Next")->click();
            QCOMPARE(msgs.last(), QStringLiteral("当前已是最后一条记录!"));
            e->findChild<QPushButton*>("btn_First")->click();
            QCOMPARE(textOf(e->field("edt_Code")), QStringLiteral("W1"));
            QCOMPARE(checkedCast<DateBox>(e->field("edt_GRDate"))->date(), QDate(2019, 9, 9));
            QCOMPARE(e->pnl_Photo->count(), 1);
            // Typing is not possible in view mode.
            QVERIFY(checkedCast<QLineEdit>(e->field("edt_Code"))->isReadOnly());
            e->btn_Exit->click();
        });
        Q_UNUSED(w2);
    }

    void printsThroughItsTemplate() {
        addCar("R1", {{"DABH", "123"}});
        ListPrintJob job;
        // Catches the print job in place of real printing. The handler refers to the local `job`,
        // so it is taken out again right after the call and cannot outlive that variable.
        ListPrinting::setHandler([&job](const ListPrintJob& j, QWidget*) { job = j; });
        Tfm_Car w;
        w.show();
        w.printList();
        ListPrinting::setHandler({});
        QCOMPARE(job.reportCode, QStringLiteral("02006"));
        QCOMPARE(job.fieldSets.value(0).name, QStringLiteral("报表字段"));
        QCOMPARE(job.fieldSets.value(0).rows.rowCount(), 1);
        QStringList captions;
        // Collected in column order, so the comparison also fixes the order of these five fields
        // in the job.
        for (const ListColumn& c : job.fieldSets.value(0).columns)
            if (QStringList{"DABH", "SYXZ", "WKCC", "ZCRQ", "FZRQ"}.contains(c.field))
                captions << c.caption;
        QCOMPARE(captions, (QStringList{QStringLiteral("档案编号"), QStringLiteral("使用性质"), QStringLiteral("外廓尺寸"),
                                        QStringLiteral("注册日期"), QStringLiteral("发证日期")}));
        // The grid heading carries the suffix (行驶证), while the caption handed to the report leaves
        // it out.
        QCOMPARE(w.model()->headerData(columnOf(w, "DABH"), Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("档案编号(行驶证)"));
    }

    void chooserModeShowsSelect() {
        addCar("Z1");
        addCar("Z2", {{"STOP", 1}});
        Tfm_Car w;
        // Set before the window is shown, so that buttons and rows are ready for choosing from the
        // start.
        w.ListMode = Tfm_BaseList::ChooseInUse;
        w.show();
        QVERIFY(w.isButtonShown(w.btn_Select2));
        QVERIFY(!w.isButtonShown(w.btn_SMS));
        QCOMPARE(plates(w), QStringList{"Z1"});
        // A second window in its default mode shows that the two buttons swap: choosing offers
        // select, browsing offers group messages.
        Tfm_Car browse;
        browse.show();
        QVERIFY(!browse.isButtonShown(browse.btn_Select2));
        QVERIFY(browse.isButtonShown(browse.btn_SMS));
        // Selecting closes the window as accepted, which is how a caller can tell it from a
        // cancelled choice.
        w.btn_Select2->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    // Releases the connection before the test object, and with it the database copy, is destroyed.
    void cleanupTestCase() { m_dm.reset(); }
};

// Supplies main() with an application object for the widgets. The moc file is included afterwards
// because a class with Q_OBJECT is declared in this source file, not in a header.
QTEST_MAIN(TestVehicles)
#include "tst_vehicles.moc"
