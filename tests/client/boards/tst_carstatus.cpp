/*
 * Runs a vehicle board and its helper classes against a copy of a template database, with the
 * program clock held at one fixed moment. A typical test writes rows with SQL, opens the board,
 * acts on it, and then compares its list models, labels, message texts and the windows it opened.
 * One signed-in Tfm_DM serves the whole run, so init() clears the tables, settings, session and
 * window log before a test begins. Windows that the board would open modally are replaced by
 * FakeEditor, which logs its call in g_opened and returns at once. ScriptedMessages collects the
 * message texts, so an empty list at the end of a test means that the board reported nothing.
 */
#include "client/framework/DataEvents.h"
#include "client/boards/BoardQueries.h"
#include "client/boards/BoardWindows.h"
#include "client/boards/IconListModel.h"
#include "common/IniFile.h"
#include "client/framework/ListModel.h"
#include "client/boards/RefreshTimer.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/SignIn.h"
#include "tests/support/StateGuards.h"
#include "client/boards/StatusIcons.h"
#include "tests/support/TestDb.h"
#include "client/boards/Tfm_CarStatus.h"
#include "client/boards/ScrollingText.h"
#include "client/framework/Tfm_DM.h"
#include "client/boards/VehicleCommands.h"
#include "client/framework/WindowRegistry.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QBrush>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {
// A window opened by the board: it notes what it was given and answers with `result`.
struct Opened {
    QString cls;
    EditorOptions options;
    QString title;
};
// Filled by FakeEditor::exec() in call order and emptied by init(), so its size tells how many
// windows the current test has opened.
QList<Opened> g_opened;
// Read when a fake window runs, not when it is registered, so a test may set it after
// registerFake(). init() puts it back to Accepted.
int g_result = QDialog::Accepted;

// Stands in for any window class of the registry. exec() is overridden so that no modal loop
// starts; with a real one the test would hang inside the board's command.
class FakeEditor : public Tfm_BaseForm {
public:
    explicit FakeEditor(QString cls, QWidget* parent) : Tfm_BaseForm(parent), m_cls(std::move(cls)) {}
    // Nothing is logged yet at this point: the options are kept until exec(), so the log shows
    // what the board had applied by the time it ran the window.
    void applyOptions(const EditorOptions& options) override { m_options = options; }
    int exec() override {
        // The title is read at this moment and not in the constructor, so a title that the board
        // sets on the finished window is caught as well.
        g_opened << Opened{m_cls, m_options, windowTitle()};
        // The table named is TCAR whichever class is faked. A rejected window announces nothing,
        // and cancelledWindowLeavesThePicture depends on that.
        if (g_result == QDialog::Accepted)  // as a window that saved: its change is announced
            DataEvents::announce(QStringLiteral("TCAR"), m_options.recordKey);
        return g_result;
    }

private:
    QString m_cls;
    EditorOptions m_options;
};

// The class name is captured by value because the factory runs long after this call has returned.
// init() does not take a registration back, so commandsByStateAndRight, which expects the answer
// for an unregistered window, has to stay ahead of the first test that calls this.
void registerFake(const QString& cls) {
    Windows::registerWindow(cls, [cls](QWidget* p) -> Tfm_BaseForm* { return new FakeEditor(cls, p); });
}
}  // namespace

class TestCarStatus : public QObject {
    Q_OBJECT

    TestDb m_db;
    // Becomes the program directory in initTestCase(), which keeps the settings written by the
    // tests out of a real installation. QTemporaryDir deletes it when the test object goes.
    QTemporaryDir m_dir;
    // Null until initTestCase() has signed in, so con() must not be used before that. Being
    // declared after m_db it is destroyed first, while the object that holds the database copy
    // still exists.
    std::unique_ptr<Tfm_DM> m_dm;
    db::Connection& con() { return m_dm->connection(); }

    // Returns the new AUTOID, which trips and workshop visits use as CARID. Leaving out the fleet
    // makes a vehicle without one. The brand is 品牌 followed by the plate, for example 品牌京M00001,
    // and both the brand filter test and the tip tests count on this.
    qint64 car(const QString& code, const QString& status, const QVariant& fleet = QVariant()) {
        return con()
            .scalar(QStringLiteral("INSERT INTO TCAR (CODE,STOP,STATUS,SSCD,PPNAME) VALUES (?,0,?,?,?) RETURNING AUTOID"),
                    {code, status, fleet, QStringLiteral("品牌") + code})
            .toLongLong();
    }
    // The rows are active drivers with SJFLAG 1 and DEPTID -1. The code also serves as a person's
    // code: the request tests insert R1 here and then name it as USERCODE.
    qint64 driver(const QString& code, const QString& name, const QString& status, const QVariant& fleet = QVariant()) {
        return con()
            .scalar(QStringLiteral("INSERT INTO TDRIVER (CODE,NAME,STOP,SJFLAG,STATUS,SSCD,DEPTID) VALUES (?,?,0,1,?,?,-1) RETURNING AUTOID"),
                    {code, name, status, fleet})
            .toLongLong();
    }
    // Adds to the rights a user already has and removes none, so it can be called again in the
    // middle of a test, as requestPanelOnlyWithRight does.
    void grant(const QString& user, const QStringList& rights) {
        for (const QString& r : rights)
            con().execute(QStringLiteral("INSERT INTO TRUAUTH (FLAG,PID,AUTHCODE,STATEINDEX) VALUES (2,?,?,2)"), {user, r});
    }
    // Signed in as `user`, not an administrator, holding only `rights` until the guard goes.
    [[nodiscard]] std::unique_ptr<ScopedUser> signInAs(const QString& user, const QStringList& rights) {
        // Clears the grants of all users, so the rights passed in are the whole set even when a
        // test signs in after other grants were made.
        con().execute(QStringLiteral("DELETE FROM TRUAUTH"));
        // The caller has to keep the returned guard in a named variable for as long as the user is
        // needed; a dropped guard would end the sign-in before the board opens.
        auto signedIn = std::make_unique<ScopedUser>(*m_dm, user);
        grant(user, rights);
        return signedIn;
    }
    // Tests read the models right after this call without running the event loop, so they require
    // the board to have loaded its lists by the time show() returns. The board belongs to the
    // caller. Tests create their ScriptedMessages first, so it outlives the board and also catches
    // what is reported while the board closes.
    std::unique_ptr<Tfm_CarStatus> openBoard() {
        auto b = std::make_unique<Tfm_CarStatus>();
        b->show();
        return b;
    }
    // Keeps the row order of the model, so comparing the result checks the sorting as well as the
    // selection of vehicles.
    QStringList plates(const Tfm_CarStatus& b) const {
        QStringList out;
        for (const IconListModel::Item& it : b.vehicles()->items())
            out << it.caption;
        return out;
    }

private slots:
    // Runs once, before all tests. Skipping here skips the whole class, which is why the tests
    // themselves use m_dm without checking it.
    void initTestCase() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
        // Set before the sign-in and before the first use of IniFile, so the settings path already
        // lies in the temporary directory when something asks for it.
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        registerBoardWindows();
        m_dm = signInAdmin(m_db.params());
        // Fixes today as 2024-05-15 and now as 10:00. The dates in the tests are chosen around
        // this moment, and the tips and the request list would change from day to day without it.
        m_dm->clock().fix(QDateTime(QDate(2024, 5, 15), QTime(10, 0)));
    }

    // Runs before every test function and also before every data row of one. It starts from an
    // administrator who sees all fleets; tests about rights or fleets narrow that themselves.
    void init() {
        m_dm->changeSession([&](Session& s) {
            s.IsAdmin = true;
            s.UserCode = QStringLiteral("ADMIN");
            s.FleetFilter = QStringLiteral("ALL");
        });
        // TDEPARTMENT is not among the cleared tables, so a test that adds departments has to
        // delete them itself.
        for (const char* t : {"TCCGL", "TWXGL", "TBSJ", "TUSEQUESTION", "TCAR", "TDRIVER", "TRUAUTH"})
            con().execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // Without this, a setting such as ShowDRVSTAT or RefreshFrequency written by one test
        // would still hold for boards opened by later ones.
        QFile::remove(IniFile::defaultPath());
        g_opened.clear();
        g_result = QDialog::Accepted;
    }

    // ---- the refresh timer

    void intervalFromSetting_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("seconds");
        QTest::newRow("default") << "20" << 20;
        QTest::newRow("longer") << "45" << 45;
        // Text that cannot be read as a whole number falls back to 20 seconds. A fraction belongs
        // here too: 12.5 gives 20, not 12.
        QTest::newRow("blank") << "" << 20;
        QTest::newRow("unreadable") << "abc" << 20;
        QTest::newRow("fraction") << "12.5" << 20;
        // A number that can be read but lies under the minimum is raised to the minimum, so 0 and
        // -3 give 10 and not the fallback of 20.
        QTest::newRow("below ten") << "5" << 10;
        QTest::newRow("zero") << "0" << 10;
        QTest::newRow("negative") << "-3" << 10;
        QTest::newRow("ten") << "10" << 10;
        QTest::newRow("blanks around") << " 15 " << 15;
    }
    void intervalFromSetting() {
        QFETCH(QString, setting);
        QFETCH(int, seconds);
        // The second argument is the minimum in seconds; the fallback of 20 is not passed in but
        // is part of secondsFor().
        QCOMPARE(RefreshTimer::secondsFor(setting, 10), seconds);
    }

    void tickRestartsEvenAfterFailure_data() {
        QTest::addColumn<int>("outcome");  // 0 ok, 1 failed, 2 threw
        QTest::newRow("ok") << 0;
        QTest::newRow("failed") << 1;
        QTest::newRow("threw") << 2;
    }
    void tickRestartsEvenAfterFailure() {
        QFETCH(int, outcome);
        int runs = 0;
        // Starts as true so that the check further down can only pass if the callback really ran
        // and saw a stopped timer.
        bool activeDuringWork = true;
        // The callback has to ask the very timer it is being passed to, which does not exist yet
        // while the lambda is written. The pointer is filled in after construction and before the
        // first tick.
        RefreshTimer* timer = nullptr;
        RefreshTimer t([&]() -> bool {
            ++runs;
            activeDuringWork = timer->isActive();
            // The exception has to be caught inside tick() and turned into a false result; if it
            // got out, the test would end here instead of reaching its checks.
            if (outcome == 2)
                throw std::runtime_error("read failed");
            return outcome == 0;
        });
        timer = &t;
        // Ten seconds is far longer than the test takes, so the timer cannot fire by itself and
        // the single run counted below comes from the direct call to tick().
        t.setSeconds(10);
        t.start();
        QCOMPARE(t.tick(), outcome == 0);
        QCOMPARE(runs, 1);
        QVERIFY2(!activeDuringWork, "the timer runs on during its own tick");
        QVERIFY(t.isActive());
        // A callback that returns false and one that throws count alike, as one failure.
        QCOMPARE(t.failures(), outcome == 0 ? 0 : 1);
    }

    // A change announced at this workstation: a running timer refreshes once as soon as the
    // event loop is free, however many changes came; a stopped one when it starts again.
    void announcedChangesRefreshOnce() {
        int runs = 0;
        RefreshTimer t([&] {
            ++runs;
            return true;
        });
        // The timer is the receiver, so Qt drops the connection when it is destroyed at the end of
        // the test and later announcements do not reach a dead object.
        connect(&DataEvents::instance(), &DataEvents::changed, &t, &RefreshTimer::changed);
        t.start();
        for (int i = 0; i < 3; ++i)
            DataEvents::announce(QStringLiteral("TCCGL"), i);
        QCOMPARE(runs, 0);  // not inside the writer's own call
        QTRY_COMPARE(runs, 1);
        // Gives the event loop time to deliver a second refresh, in case the three announcements
        // had queued one apiece instead of sharing one.
        QTest::qWait(20);
        QCOMPARE(runs, 1);
        QVERIFY(t.isActive());
        t.stop();  // a window open over the board
        DataEvents::announce(QStringLiteral("TCAR"), 1);
        QTest::qWait(20);
        QCOMPARE(runs, 1);
        // While stopped, the timer only remembers that something changed. The next start() reads
        // at once, inside the call, which is why runs is 2 directly after it without any waiting.
        QVERIFY(t.isStale());
        t.start();
        QCOMPARE(runs, 2);
        QVERIFY(!t.isStale());
        QVERIFY(t.isActive());
        t.start();  // nothing new: starts without reading
        QCOMPARE(runs, 2);
    }

    // shown() reads only if the timer was stopped, so a repeated show event costs no query. Coming
    // back from hidden() reads within the call itself, since the data may have aged in the
    // meantime.
    void hiddenStopsAndShownRefreshesAtOnce() {
        int runs = 0;
        RefreshTimer t([&] {
            ++runs;
            return true;
        });
        t.start();
        t.shown();  // running: nothing extra
        QCOMPARE(runs, 0);
        t.hidden();
        QVERIFY(!t.isActive());
        t.shown();
        QCOMPARE(runs, 1);
        QVERIFY(t.isActive());
    }

    // The board reads its interval from the setting (the readings of the setting are the table
    // of intervalFromSetting) and stops while its tab is in the background.
    void boardTimerFollowsSettingAndTab() {
        // A value under the minimum is used on purpose: a board that took the number straight from
        // the file would show 5 here instead of 10.
        const QString setting = QStringLiteral("5");
        const int seconds = RefreshTimer::secondsFor(setting, 10);
        QCOMPARE(seconds, 10);
        // Written before the board is opened, because the board is expected to have the interval
        // in place as soon as it is open.
        IniFile().writeString(QStringLiteral("SysSet"), QStringLiteral("RefreshFrequency"), setting);
        car(QStringLiteral("京A00001"), QStringLiteral("可用"));
        ScriptedMessages msgs;
        auto b = openBoard();
        RefreshTimer* t = b->refreshTimer();
        QCOMPARE(t->seconds(), seconds);
        QVERIFY(t->isActive());
        b->tabDeactivated();
        QVERIFY(!t->isActive());
        // Compared as a difference, because opening the board may already have counted ticks of
        // its own.
        const int ticks = t->ticks();
        // Plain SQL announces nothing through DataEvents, so the new status can only appear if
        // tabActivated() reads the data again.
        con().execute(QStringLiteral("UPDATE TCAR SET STATUS='维修'"));
        b->tabActivated();
        QCOMPARE(t->ticks(), ticks + 1);
        QVERIFY(t->isActive());
        QCOMPARE(b->vehicles()->item(0).status, QStringLiteral("维修"));
        QVERIFY2(msgs.texts().isEmpty(), qPrintable(msgs.texts().join(" | ")));
    }

    // ---- icons

    void iconAndColourPerState_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("image");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("available") << "可用" << 0 << QColor(91, 143, 250);
        QTest::newRow("out") << "出车" << 1 << QColor(251, 99, 139);
        QTest::newRow("workshop") << "维修" << 2 << QColor(240, 168, 0);
        QTest::newRow("other") << "其它" << 3 << QColor(80, 84, 114);
        // A status outside the known four is drawn like 其它, with image 3. It is still not treated
        // as 其它 by the counts and the state filter; see statusFilterAndCounts.
        QTest::newRow("unknown status") << "报废" << 3 << QColor(80, 84, 114);
    }
    void iconAndColourPerState() {
        QFETCH(QString, status);
        QFETCH(int, image);
        QFETCH(QColor, colour);
        QCOMPARE(StatusIcons::vehicleImage(status), image);
        QCOMPARE(StatusIcons::vehicleColour(image), colour);
        // The picture is drawn in the state's colour.
        const QImage pic = StatusIcons::vehicle(image).toImage();
        // One exact match is enough, since edges may be blended with the background. rgb() leaves
        // out transparency, so only the colour channels are compared, and both loop conditions
        // test the flag so that a hit ends both loops.
        bool found = false;
        for (int y = 0; y < pic.height() && !found; ++y)
            for (int x = 0; x < pic.width() && !found; ++x)
                found = pic.pixelColor(x, y).rgb() == colour.rgb();
        QVERIFY2(found, "the picture holds no pixel of its state's colour");
        // The board shows the vehicle with that picture.
        car(QStringLiteral("京B") + status, status);
        ScriptedMessages msgs;
        auto b = openBoard();
        QCOMPARE(b->vehicles()->rowCount(), 1);
        const QModelIndex at = b->vehicles()->index(0);
        QCOMPARE(at.data(IconListModel::ImageRole).toInt(), image);
        // Compared as images because QPixmap has no equality operator.
        QCOMPARE(at.data(Qt::DecorationRole).value<QPixmap>().toImage(), pic);
    }

    void picturesOfTheStatesDiffer() {
        // Starting j at i + 1 compares each of the six pairs of the four states once and never a
        // picture with itself.
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                QVERIFY(StatusIcons::vehicle(i).toImage() != StatusIcons::vehicle(j).toImage());
        QCOMPARE(StatusIcons::driverImage(QStringLiteral("空闲")), 0);
        QCOMPARE(StatusIcons::driverImage(QStringLiteral("出车")), 1);
        QCOMPARE(StatusIcons::driverImage(QStringLiteral("病假")), 2);
        QVERIFY(StatusIcons::driver(0).toImage() != StatusIcons::driver(1).toImage());
    }

    // ---- the vehicle commands

    void commandsByStateAndRight_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("holdsRight");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("message");  // after running it with no window registered
        // The answer for a command that passed its checks but whose window class is not
        // registered. Seeing it proves that the command got as far as opening its window.
        const QString na = QStringLiteral("对不起,〖%1〗功能暂不可用!");
        const QString refused = QStringLiteral("对不起,您无该项操作权限!");
        QTest::newRow("dispatch available") << "act_CCDJ" << "可用" << true << true << na.arg("出车登记");
        QTest::newRow("dispatch other") << "act_CCDJ" << "其它" << true << true << na.arg("出车登记");
        QTest::newRow("dispatch unknown") << "act_CCDJ" << "报废" << true << true << na.arg("出车登记");
        // The menu entry is disabled by the vehicle's state, and QAction::trigger() does nothing
        // on a disabled action, so no message is expected.
        QTest::newRow("dispatch out") << "act_CCDJ" << "出车" << true << false << QString();
        QTest::newRow("dispatch workshop") << "act_CCDJ" << "维修" << true << false << QString();
        // The menu entry stays enabled although the right is missing: state decides what is
        // enabled, while the right is checked when the command runs and answered with the refusal.
        QTest::newRow("dispatch no right") << "act_CCDJ" << "可用" << false << true << refused;
        // The status is written straight into TCAR without a trip in TCCGL, so there is nothing to
        // return. The row without the right has no trip either and yet expects the refusal, which
        // fixes the order: first the right, then the search for the trip.
        QTest::newRow("return out, no trip") << "act_HCDJ" << "出车" << true << true << "对不起,系统没找到该车的出车信息!";
        QTest::newRow("return available") << "act_HCDJ" << "可用" << true << false << QString();
        QTest::newRow("return no right") << "act_HCDJ" << "出车" << false << true << refused;
        QTest::newRow("fuel available") << "act_JYDJ" << "可用" << true << true << na.arg("加油登记");
        QTest::newRow("fuel out") << "act_JYDJ" << "出车" << true << false << QString();
        QTest::newRow("workshop other") << "act_WXDJ" << "其它" << true << true << na.arg("维修登记");
        QTest::newRow("workshop in workshop") << "act_WXDJ" << "维修" << true << false << QString();
        QTest::newRow("pick-up, no visit") << "act_WXQC" << "维修" << true << true << "对不起,系统没找到该车的送修信息!";
        QTest::newRow("pick-up available") << "act_WXQC" << "可用" << true << false << QString();
        QTest::newRow("pick-up no right") << "act_WXQC" << "维修" << false << true << refused;
        QTest::newRow("fees") << "act_FYGL" << "可用" << true << true << na.arg("费用管理");
        QTest::newRow("fees out") << "act_FYGL" << "出车" << true << false << QString();
        QTest::newRow("leave") << "act_QJJL" << "其它" << true << true << na.arg("请假记录");
        QTest::newRow("leave workshop") << "act_QJJL" << "维修" << true << false << QString();
        QTest::newRow("record out") << "act_CLDA" << "出车" << true << true << na.arg("车辆档案");
        QTest::newRow("record workshop") << "act_CLDA" << "维修" << true << true << na.arg("车辆档案");
        QTest::newRow("record no right") << "act_CLDA" << "可用" << false << true << refused;
    }
    void commandsByStateAndRight() {
        QFETCH(QString, command);
        QFETCH(QString, status);
        QFETCH(bool, holdsRight);
        QFETCH(bool, enabled);
        QFETCH(QString, message);
        const Board::VehicleCommand* c = Board::vehicleCommand(command);
        QVERIFY(c);
        car(QStringLiteral("京C00001"), status);
        // The user without the command's right still holds 01, so the refusal is due to that one
        // right and not to a user with no rights at all.
        const auto user = signInAs(QStringLiteral("U1"), holdsRight ? QStringList{c->right} : QStringList{QStringLiteral("01")});
        ScriptedMessages msgs;
        auto b = openBoard();
        // The enabled states belong to the vehicle in the given row and are worked out here, so
        // this has to come before the actions are examined.
        b->prepareMenu(0);
        // The actions are found by object name, which has to equal the command name of the table
        // in VehicleCommands.
        QAction* a = b->mnu_Car->findChild<QAction*>(command);
        QVERIFY(a);
        QCOMPARE(a->isEnabled(), enabled);
        QCOMPARE(a->text(), c->caption);
        a->trigger();
        // Compares the whole list, so a second message, or one where none is expected, fails as
        // well.
        QCOMPARE(msgs.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    void menuCaptionsInOrder() {
        QStringList captions;
        QStringList rights;
        for (const Board::VehicleCommand& c : Board::vehicleCommands()) {
            captions << c.caption;
            rights << c.right;
        }
        // The leading space is part of each caption. Both lists are compared in order, so moving a
        // command means changing captions and rights together.
        QCOMPARE(captions, (QStringList{" 出车登记", " 回车登记", " 加油登记", " 维修登记", " 维修取车", " 费用管理", " 请假记录", " 车辆档案"}));
        QCOMPARE(rights, (QStringList{"020101", "020104", "020201", "020301", "020308", "020401", "021101", "0507"}));
    }

    void commandsOpenTheirWindows_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("forVehicle");
        QTest::newRow("dispatch") << "act_CCDJ" << "可用" << "Tfm_CCGLEdit" << 1 << true;
        QTest::newRow("return") << "act_HCDJ" << "出车" << "Tfm_CCGLEditSC" << 2 << false;
        QTest::newRow("fuel") << "act_JYDJ" << "可用" << "Tfm_JYGLEdit" << 1 << true;
        QTest::newRow("workshop") << "act_WXDJ" << "其它" << "Tfm_WXGLEdit" << 1 << true;
        QTest::newRow("pick-up") << "act_WXQC" << "维修" << "Tfm_WXGLEditQC" << 2 << false;
        QTest::newRow("fees") << "act_FYGL" << "可用" << "Tfm_FeeEdit" << 1 << true;
        QTest::newRow("leave") << "act_QJJL" << "可用" << "Tfm_BSJJLEdit" << 1 << true;
        QTest::newRow("record") << "act_CLDA" << "出车" << "Tfm_CarEdit" << 0 << false;
    }
    void commandsOpenTheirWindows() {
        QFETCH(QString, command);
        QFETCH(QString, status);
        QFETCH(QString, window);
        QFETCH(int, mode);
        QFETCH(bool, forVehicle);
        registerFake(window);
        // Inserted as 可用 in all cases. For 出车 and 维修 the test then adds an open trip or workshop
        // visit and does not touch STATUS; the board is expected to show the matching state from
        // that.
        const qint64 key = car(QStringLiteral("京D00001"), QStringLiteral("可用"));
        qint64 record = key;
        if (status == QStringLiteral("出车"))
            record = con().scalar(QStringLiteral("INSERT INTO TCCGL (CARID,DTDATE,CCLC) VALUES (?,?,0) RETURNING AUTOID"),
                                  {key, QDateTime(QDate(2024, 5, 14), QTime(8, 0))}).toLongLong();
        else if (status == QStringLiteral("维修"))
            record = con().scalar(QStringLiteral("INSERT INTO TWXGL (CARID,DTDATE) VALUES (?,?) RETURNING AUTOID"),
                                  {key, QDate(2024, 5, 14)}).toLongLong();
        else
            con().execute(QStringLiteral("UPDATE TCAR SET STATUS=? WHERE AUTOID=?"), {status, key});
        // The vehicle record is opened by the vehicle's own key. Its data row uses 出车, so record
        // holds the trip's key at this point and has to be set back.
        if (command == QStringLiteral("act_CLDA"))
            record = key;
        ScriptedMessages msgs;
        auto b = openBoard();
        QCOMPARE(b->vehicles()->item(0).status, status);
        // The window changes the vehicle; OK reads the picture again.
        con().execute(QStringLiteral("UPDATE TCAR SET CODE='京D00002' WHERE AUTOID=?"), {key});
        b->runVehicleCommand(command, 0);
        QVERIFY2(msgs.texts().isEmpty(), qPrintable(msgs.texts().join(" | ")));
        QCOMPARE(g_opened.size(), 1);
        const Opened& o = g_opened.first();
        QCOMPARE(o.cls, window);
        QCOMPARE(o.options.mode, mode);
        // Return and pick-up are handed the key of the open trip or visit, while the other
        // commands get the key of the vehicle.
        QCOMPARE(o.options.recordKey, QString::number(record));
        QCOMPARE(o.options.forVehicle, forVehicle);
        // The plate in the database is already 京D00002 by now, so the window was given the plate
        // from the board's picture, as it stood when the command was chosen.
        if (forVehicle)
            QCOMPARE(o.options.vehiclePlate, QStringLiteral("京D00001"));
        if (command == QStringLiteral("act_HCDJ"))
            QCOMPARE(o.title, QStringLiteral("回车登记"));
        // Checked without running the event loop: after an accepted window the picture has to be
        // read again before runVehicleCommand() returns.
        QCOMPARE(b->vehicles()->item(0).caption, QStringLiteral("京D00002"));
    }

    void cancelledWindowLeavesThePicture() {
        registerFake(QStringLiteral("Tfm_JYGLEdit"));
        g_result = QDialog::Rejected;
        const qint64 key = car(QStringLiteral("京E00001"), QStringLiteral("可用"));
        ScriptedMessages msgs;
        auto b = openBoard();
        // Changed behind the board's back after it has loaded. The old plate at the end therefore
        // proves that a cancelled window led to no reading.
        con().execute(QStringLiteral("UPDATE TCAR SET CODE='京E00002' WHERE AUTOID=?"), {key});
        b->runVehicleCommand(QStringLiteral("act_JYDJ"), 0);
        QCOMPARE(g_opened.size(), 1);
        QCOMPARE(b->vehicles()->item(0).caption, QStringLiteral("京E00001"));
    }

    // ---- refreshing in place

    void returnChangesOneIconAtTheNextTick() {
        QList<qint64> keys;
        // The plates run from 京F00000 to 京F00005, so in plate order keys[i] is the vehicle in row
        // i, and the open trip on keys[3] shows up in row 3.
        for (int i = 0; i < 6; ++i)
            keys << car(QStringLiteral("京F0000%1").arg(i), QStringLiteral("可用"));
        const qint64 trip = con().scalar(QStringLiteral("INSERT INTO TCCGL (CARID,DTDATE,CCLC) VALUES (?,?,0) RETURNING AUTOID"),
                                         {keys[3], QDateTime(QDate(2024, 5, 15), QTime(8, 0))}).toLongLong();
        ScriptedMessages msgs;
        auto b = openBoard();
        IconListModel* m = b->vehicles();
        QCOMPARE(m->item(3).image, 1);
        // A different row from the one that changes. A model reset would clear the selection and
        // the current row, which the checks after the tick would notice.
        b->selectVehicle(1);
        // The spies are attached after the board has loaded, so its first filling is not counted.
        QSignalSpy resets(m, &QAbstractItemModel::modelReset);
        QSignalSpy changes(m, &QAbstractItemModel::dataChanged);
        QSignalSpy inserts(m, &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(m, &QAbstractItemModel::rowsRemoved);
        // Entering the return on the trip is all the test does; the vehicle's image goes from 1
        // back to 0 with no write to TCAR from here.
        con().execute(QStringLiteral("UPDATE TCCGL SET SCDATE=?,SCLC=10 WHERE AUTOID=?"),
                      {QDateTime(QDate(2024, 5, 15), QTime(9, 0)), trip});
        QVERIFY(b->tick());
        QCOMPARE(resets.size(), 0);
        QCOMPARE(inserts.size(), 0);
        QCOMPARE(removals.size(), 0);
        QCOMPARE(changes.size(), 1);
        // The two arguments are the first and last index of the changed range. Both being row 3
        // means that the view repaints one icon and not the whole list.
        QCOMPARE(changes[0][0].value<QModelIndex>().row(), 3);
        QCOMPARE(changes[0][1].value<QModelIndex>().row(), 3);
        QCOMPARE(m->item(3).image, 0);
        QCOMPARE(b->lv_Car->currentIndex().row(), 1);
        QVERIFY(b->lv_Car->selectionModel()->isSelected(m->index(1)));
        // Nothing changed: nothing is reported.
        QVERIFY(b->tick());
        QCOMPARE(changes.size(), 1);
        QVERIFY2(msgs.texts().isEmpty(), qPrintable(msgs.texts().join(" | ")));
    }

    void addedAndRemovedAtTheEnd() {
        IconListModel m;
        // Checks the model's signals and row counts against each other at each change and fails
        // the test if, say, a row count moves without the matching begin and end calls.
        QAbstractItemModelTester check(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&m, &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(&m, &QAbstractItemModel::rowsRemoved);
        auto item = [](qint64 k, const char* s) {
            return IconListModel::Item{k, QString::number(k), QString::fromUtf8(s), StatusIcons::vehicleImage(QString::fromUtf8(s))};
        };
        // update() compares the new list with the old one by position and returns how many rows it
        // changed, added or removed; filling an empty model with three items gives 3.
        QCOMPARE(m.update({item(1, "可用"), item(2, "出车"), item(3, "维修")}), 3);
        QCOMPARE(inserts.size(), 1);
        QCOMPARE(m.update({item(1, "可用"), item(3, "维修")}), 2);  // row 1 changes, row 2 goes
        QCOMPARE(removals.size(), 1);
        // The arguments of rowsRemoved are parent, first and last, so this is the first removed
        // row. Item 2 left the middle, but item 3 is written over it in row 1 and the surplus row
        // is cut from the end.
        QCOMPARE(removals[0][1].toInt(), 2);
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(m.item(1).key, qint64(3));
        QCOMPARE(resets.size(), 0);
        // Every row changed, more rows, then none: still no reset.
        QCOMPARE(m.update({item(4, "出车"), item(5, "可用"), item(6, "维修"), item(7, "可用")}), 4);
        QCOMPARE(m.rowOf(6), 2);
        m.clear();
        QCOMPARE(m.rowCount(), 0);
        QCOMPARE(resets.size(), 0);
    }

    void driversRefreshInPlace() {
        driver(QStringLiteral("D1"), QStringLiteral("张三"), QStringLiteral("空闲"));
        driver(QStringLiteral("D2"), QStringLiteral("李四"), QStringLiteral("出车"));
        driver(QStringLiteral("D3"), QStringLiteral("王五"), QStringLiteral("病假"));
        ScriptedMessages msgs;
        auto b = openBoard();
        IconListModel* m = b->drivers();
        QCOMPARE(m->rowCount(), 3);
        QCOMPARE(m->item(0).image, 0);
        QCOMPARE(m->item(1).image, 1);
        QCOMPARE(m->item(2).image, 2);
        QSignalSpy resets(m, &QAbstractItemModel::modelReset);
        QSignalSpy changes(m, &QAbstractItemModel::dataChanged);
        // Only the second of the three drivers changes, so a single dataChanged is expected, with
        // its image going from 1 to 0.
        con().execute(QStringLiteral("UPDATE TDRIVER SET STATUS='空闲' WHERE CODE='D2'"));
        QVERIFY(b->tick());
        QCOMPARE(resets.size(), 0);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(m->item(1).image, 0);
    }

    void driverListHiddenBySetting() {
        IniFile().writeBool(QStringLiteral("SysSet"), QStringLiteral("ShowDRVSTAT"), false);
        driver(QStringLiteral("D1"), QStringLiteral("张三"), QStringLiteral("空闲"));
        ScriptedMessages msgs;
        auto b = openBoard();
        // isVisibleTo() asks whether the panel would show along with the board, so the answer does
        // not depend on the board's window really being on screen.
        QVERIFY(!b->pnl_Driver->isVisibleTo(b.get()));
        // There is a driver in the table, so a count of zero shows that the hidden list is not
        // even filled.
        QCOMPARE(b->drivers()->rowCount(), 0);
    }

    // ---- filters

    void emptyFleetFilterShowsVehiclesWithoutFleet_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("cars");
        QTest::addColumn<QStringList>("drivers");
        // An empty filter does not mean all fleets: it leaves the vehicles and drivers that belong
        // to none. Those appear under the other two filters as well.
        QTest::newRow("no fleet") << QString() << QStringList{"京G00001"} << QStringList{"无车队"};
        // The filter holds a list in brackets. Fleet 7 adds the second vehicle, and the vehicle of
        // fleet 8 stays out.
        QTest::newRow("fleet 7") << QStringLiteral("(7)") << QStringList{"京G00001", "京G00002"} << QStringList{"无车队", "七队"};
        QTest::newRow("all fleets") << QStringLiteral("ALL") << QStringList{"京G00001", "京G00002", "京G00003"}
                                    << QStringList{"无车队", "七队"};
    }
    void emptyFleetFilterShowsVehiclesWithoutFleet() {
        QFETCH(QString, filter);
        QFETCH(QStringList, cars);
        QFETCH(QStringList, drivers);
        car(QStringLiteral("京G00001"), QStringLiteral("可用"));
        car(QStringLiteral("京G00002"), QStringLiteral("可用"), 7);
        car(QStringLiteral("京G00003"), QStringLiteral("出车"), 8);
        driver(QStringLiteral("D1"), QStringLiteral("无车队"), QStringLiteral("空闲"));
        driver(QStringLiteral("D2"), QStringLiteral("七队"), QStringLiteral("空闲"), 7);
        const ScopedUser user(*m_dm);
        // The filter has to be in the session before the board opens, as the lists are compared
        // right after opening.
        m_dm->changeSession([&](Session& s) { s.FleetFilter = filter; });
        ScriptedMessages msgs;
        auto b = openBoard();
        QCOMPARE(plates(*b), cars);
        QStringList names;
        for (const IconListModel::Item& it : b->drivers()->items())
            names << it.caption;
        QCOMPARE(names, drivers);
        QVERIFY2(msgs.texts().isEmpty(), qPrintable(msgs.texts().join(" | ")));
    }

    void statusFilterAndCounts() {
        car(QStringLiteral("京H00001"), QStringLiteral("可用"));
        car(QStringLiteral("京H00002"), QStringLiteral("出车"));
        car(QStringLiteral("京H00003"), QStringLiteral("其它"));
        car(QStringLiteral("京H00004"), QStringLiteral("报废"));
        car(QStringLiteral("京H00005"), QStringLiteral("维修"));
        ScriptedMessages msgs;
        auto b = openBoard();
        // Five vehicles are inserted but only four are counted: 报废 falls under none of the four
        // states, although its icon is the one of 其它.
        QCOMPARE(b->lbl_Count->text(), QStringLiteral("出车 1 辆，可用 1 辆，维修 1 辆，其它 1 辆"));
        // The id in the button group is the state to show, here 其它. The vehicle with 报废 does not
        // appear, so the filter compares the status itself and not the image.
        b->grp_Status->button(4)->click();
        QCOMPARE(plates(*b), QStringList{"京H00003"});
        // The counts keep to the whole fleet whatever state the picture shows.
        QCOMPARE(b->lbl_Count->text(), QStringLiteral("出车 1 辆，可用 1 辆，维修 1 辆，其它 1 辆"));
        // Id 0 takes the state filter off again, so that the sorting below is checked on all five
        // vehicles.
        b->grp_Status->button(0)->click();
        b->cmb_Sort->setCurrentIndex(2);  // 按出车状态: an unknown status sorts last
        QCOMPARE(plates(*b), (QStringList{"京H00002", "京H00001", "京H00005", "京H00003", "京H00004"}));
        QVERIFY2(msgs.texts().isEmpty(), qPrintable(msgs.texts().join(" | ")));
    }

    void typedFilterTextIsLiteral_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        // Four boxes with six texts make 24 rows. The texts try a quote that would end an SQL
        // string, the LIKE wildcards and the backslash, a text of 300 characters (two repeated 150
        // times) and characters that take two UTF-16 units.
        for (const char* box : {"edt_Brand", "edt_Model", "edt_Dept", "edt_CarNo"})
            for (const QString& t : {QStringLiteral("x' OR '1'='1"), QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("\\"),
                                     QStringLiteral("车a").repeated(150), QStringLiteral("𠀀😀")})
                QTest::newRow(qPrintable(QLatin1String(box) + u'/' + t.left(8))) << QString::fromLatin1(box) << t;
    }
    void typedFilterTextIsLiteral() {
        QFETCH(QString, box);
        QFETCH(QString, text);
        car(QStringLiteral("京J00001"), QStringLiteral("可用"));
        // This plate contains the three single characters of the data table, so searching for one
        // of them has exactly one right answer. A wildcard taken as such would find 京J00001 too.
        car(QStringLiteral("京J%_\\1"), QStringLiteral("可用"));
        ScriptedMessages msgs;
        auto b = openBoard();
        // Keyboard focus only reaches the box in an active window, so the board is activated and
        // waited for before setFocus().
        b->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(b.get()));
        auto* e = b->findChild<QLineEdit*>(box);
        QVERIFY(e);
        e->setFocus();
        e->setText(text);
        QTest::keyClick(e, Qt::Key_Return);
        QVERIFY2(msgs.texts().isEmpty(), qPrintable(msgs.texts().join(" | ")));
        // Runs over the vehicles that are shown, and an empty list passes: texts that occur
        // nowhere may find nothing, but must not let other vehicles through or raise a message.
        for (const IconListModel::Item& it : b->vehicles()->items()) {
            const QString value = box == QLatin1String("edt_Brand") ? QStringLiteral("品牌") + it.caption : it.caption;
            // The test vehicles have neither model nor department, so for those two boxes any
            // vehicle in the list is an error and the condition is plainly false.
            QVERIFY2(box == QLatin1String("edt_Brand") || box == QLatin1String("edt_CarNo") ? value.contains(text, Qt::CaseInsensitive) : false,
                     qPrintable(it.caption));
        }
        // Here an empty list would not do: %, _ and the backslash have to find the plate that
        // really contains them.
        if (box == QLatin1String("edt_CarNo") && text.size() == 1)
            QCOMPARE(plates(*b), QStringList{"京J%_\\1"});
    }

    // ---- requests

    void requestPanelOnlyWithRight() {
        const auto user = signInAs(QStringLiteral("U2"), {QStringLiteral("01")});
        ScriptedMessages msgs;
        {
            // The inner block destroys the first board before the right is granted. The second is
            // opened under the same sign-in and has to see the new right, so rights must not be
            // remembered from the sign-in.
            auto b = openBoard();
            QVERIFY(!b->pnl_Request->isVisibleTo(b.get()));
        }
        grant(QStringLiteral("U2"), {QStringLiteral("0210")});
        auto b = openBoard();
        QVERIFY(b->pnl_Request->isVisibleTo(b.get()));
    }

    void requestsByStateAndColour() {
        driver(QStringLiteral("R1"), QStringLiteral("申请人"), QStringLiteral("空闲"));
        // The arguments after the bill number go straight into STATUS, DDCHECK, CTFLAG and STOP.
        // The request is made in the last second of today, though the clock stands at 10:00, so
        // the list's date range has to reach to the end of the day.
        auto request = [this](int billNo, int status, int ddcheck, int ctflag, int stop) {
            con().execute(QStringLiteral("INSERT INTO TUSEQUESTION (BILLNO,MKDATE,USERCODE,DTDATE,STATUS,DDCHECK,CTFLAG,STOP) "
                                         "VALUES (?,?,'R1',?,?,?,?,?)"),
                          {billNo, QDateTime(QDate(2024, 5, 15), QTime(23, 59, 59)), QDateTime(QDate(2024, 5, 16), QTime(8, 0)),
                           status, ddcheck, ctflag, stop});
        };
        request(1, 0, 0, 0, 0);
        request(2, 1, 0, 1, 0);
        request(3, 1, 1, 1, 0);
        request(4, 1, 0, 1, 1);
        ScriptedMessages msgs;
        auto b = openBoard();
        QCOMPARE(b->requests()->rowCount(), 1);  // 新申请单 made at 23:59:59 today
        // Index 1 selects the requests with STATUS 1, which are numbers 2, 3 and 4; number 4 has
        // STOP set and stays out until closed ones are asked for.
        b->cmb_State->setCurrentIndex(1);
        QCOMPARE(b->requests()->rowCount(), 2);  // the closed one is left out
        b->chk_ShowClosed->setChecked(true);
        QCOMPARE(b->requests()->rowCount(), 3);
        auto colour = [&](int row) { return b->requests()->index(row, 0).data(Qt::ForegroundRole).value<QBrush>().color(); };
        // Row 0 is request 2, with CTFLAG 1 and DDCHECK 0. Request 3 differs from it only in
        // DDCHECK and loses this colour. Request 4 equals request 2 apart from STOP and is red, so
        // being closed outranks the other colour.
        QCOMPARE(colour(0), QColor(0xDA, 0x56, 0x26));
        QVERIFY(colour(1) != QColor(0xDA, 0x56, 0x26));
        QCOMPARE(colour(2), QColor(Qt::red));
        QVERIFY2(msgs.texts().isEmpty(), qPrintable(msgs.texts().join(" | ")));
    }

    void doubleClickedRequestOpensByRight_data() {
        QTest::addColumn<bool>("approver");
        QTest::newRow("approver") << true;
        QTest::newRow("not an approver") << false;
    }
    void doubleClickedRequestOpensByRight() {
        QFETCH(bool, approver);
        registerFake(QStringLiteral("Tfm_UseDJ"));
        driver(QStringLiteral("R1"), QStringLiteral("申请人"), QStringLiteral("空闲"));
        con().execute(QStringLiteral("INSERT INTO TUSEQUESTION (BILLNO,MKDATE,USERCODE,DTDATE,STATUS) VALUES (9,?,'R1',?,0)"),
                      {QDateTime(QDate(2024, 5, 15), QTime(8, 0)), QDateTime(QDate(2024, 5, 16), QTime(8, 0))});
        // 0210 is needed in both cases for the request panel; 021010 is the additional right that
        // makes an approver.
        const auto user = signInAs(QStringLiteral("U3"), approver ? QStringList{"0210", "021010"} : QStringList{"0210"});
        ScriptedMessages msgs;
        auto b = openBoard();
        QCOMPARE(b->requests()->rowCount(), 1);
        b->openRequest(0);
        QCOMPARE(g_opened.size(), 1);
        // Compared as an optional, so a board that left the approval value unset would fail too.
        // An approver gets approval 1 in mode 2, anyone else approval 10 in mode 0.
        QCOMPARE(g_opened[0].options.approval, std::optional<int>(approver ? 1 : 10));
        QCOMPARE(g_opened[0].options.mode, approver ? 2 : 0);
    }

    // Works on a row set built in memory. Sorting goes by BILLNO first and MKDATE second: the two
    // rows numbered 1 come in as b, made at 08:01, and a, made at 08:00, and have to come out as
    // a, b, ahead of 2 and 3.
    void requestsInNumberOrder() {
        db::RowSet rows({db::Column{QStringLiteral("BILLNO"), {}, {}, db::ColumnType::BigInt},
                         db::Column{QStringLiteral("MKDATE"), {}, {}, db::ColumnType::Timestamp},
                         db::Column{QStringLiteral("CAUSE"), {}, {}, db::ColumnType::Text}});
        const QDateTime t(QDate(2024, 5, 15), QTime(8, 0));
        rows.appendRow({qint64(3), t, QStringLiteral("c")});
        rows.appendRow({qint64(1), t.addSecs(60), QStringLiteral("b")});
        rows.appendRow({qint64(1), t, QStringLiteral("a")});
        rows.appendRow({qint64(2), t, QStringLiteral("d")});
        const db::RowSet sorted = Board::inRequestOrder(rows);
        QStringList causes;
        for (int r = 0; r < sorted.rowCount(); ++r)
            causes << sorted.text(r, QStringLiteral("CAUSE"));
        QCOMPARE(causes, (QStringList{"a", "b", "d", "c"}));
    }

    void departmentsWithVehiclesOut() {
        const qint64 a = car(QStringLiteral("京L00001"), QStringLiteral("可用"));
        const qint64 b = car(QStringLiteral("京L00002"), QStringLiteral("可用"));
        const qint64 c = car(QStringLiteral("京L00003"), QStringLiteral("可用"));
        const qint64 sales = con().scalar(QStringLiteral("INSERT INTO TDEPARTMENT (CODE,NAME,STOP) VALUES ('B1','销售部',0) RETURNING AUTOID")).toLongLong();
        const qint64 office = con().scalar(QStringLiteral("INSERT INTO TDEPARTMENT (CODE,NAME,STOP) VALUES ('B2','办公室',0) RETURNING AUTOID")).toLongLong();
        // Two trips go to the first department and one to the second. With an open trip on all
        // three vehicles, the count label has to show 3 out and none available, although they were
        // inserted as 可用.
        for (const auto& [vehicle, dept] : {qMakePair(a, sales), qMakePair(b, office), qMakePair(c, sales)})
            con().execute(QStringLiteral("INSERT INTO TCCGL (CARID,DTDATE,CCLC,DEPTID) VALUES (?,?,0,?)"),
                          {vehicle, QDateTime(QDate(2024, 5, 15), QTime(8, 0)), dept});
        ScriptedMessages msgs;
        auto b2 = openBoard();
        QCOMPARE(b2->lbl_Dept->text(), QStringLiteral("<<< 销售部用车 2 辆，办公室 1 辆"));
        QCOMPARE(b2->lbl_Count->text(), QStringLiteral("出车 3 辆，可用 0 辆，维修 0 辆，其它 0 辆"));
        // Deleted by key, so departments that came with the template stay in place for the other
        // tests.
        con().execute(QStringLiteral("DELETE FROM TDEPARTMENT WHERE AUTOID IN (?,?)"), {sales, office});
    }

    // ---- the tip

    void remainingTime_data() {
        QTest::addColumn<QDateTime>("expected");
        QTest::addColumn<bool>("workshop");
        QTest::addColumn<QString>("text");
        const QDateTime now(QDate(2024, 5, 15), QTime(10, 0));
        // 1440 minutes are a day, so 1440 + 125 minutes read as 1 day, 2 hours and 5 minutes. The
        // late case below works the same way: 2 * 1440 + 61 minutes are 2 days, 1 hour and 1
        // minute.
        QTest::newRow("ahead") << now.addSecs((1440 + 125) * 60) << false << "预计1天2时5分后回车";
        QTest::newRow("late") << now.addSecs(-(2 * 1440 + 61) * 60) << false << "⊙超过2天1时1分未回";
        // 59 minutes and 59 seconds ahead are shown as 59 minutes: the seconds are cut off and not
        // rounded up to an hour.
        QTest::newRow("workshop ahead") << now.addSecs(59 * 60 + 59) << true << "预计0天0时59分后取车";
        QTest::newRow("workshop late") << now.addSecs(-30 * 60) << true << "⊙超过0天0时30分未取";
        // An invalid date means that no time was agreed, and the tip then carries no text about
        // it.
        QTest::newRow("none") << QDateTime() << false << "";
    }
    void remainingTime() {
        QFETCH(QDateTime, expected);
        QFETCH(bool, workshop);
        QFETCH(QString, text);
        // The current time is a parameter, so this test does not depend on the program clock.
        QCOMPARE(Board::remaining(QDateTime(QDate(2024, 5, 15), QTime(10, 0)), expected, workshop), text);
    }

    void tipOfTheSelectedVehicle() {
        const ScopedClock clock(m_dm->clock(), QDateTime(QDate(2024, 5, 15), QTime(10, 0)));
        const qint64 key = car(QStringLiteral("京K00001"), QStringLiteral("可用"));
        // Due on the 16th at 12:30 with the clock at the 15th, 10:00, which leaves 26 and a half
        // hours: 1 day, 2 hours and 30 minutes.
        con().execute(QStringLiteral("INSERT INTO TCCGL (CARID,DTDATE,YJFH,CCLC,USENAME,CAUSE,DESTINATION) VALUES (?,?,?,0,'赵六','开会','机场')"),
                      {key, QDateTime(QDate(2024, 5, 15), QTime(8, 0)), QDateTime(QDate(2024, 5, 16), QTime(12, 30))});
        ScriptedMessages msgs;
        auto b = openBoard();
        b->selectVehicle(0);
        // The tip begins with two spaces, and a field without a value still keeps its separator,
        // which is why a comma follows them directly.
        QCOMPARE(b->tipOf(0), QStringLiteral("  ，赵六，开会，机场，2024-05-15，预计1天2时30分后回车"));
    }

    void tipOfAvailableAndWorkshopVehicles() {
        const qint64 drv = driver(QStringLiteral("T1"), QStringLiteral("钱七"), QStringLiteral("空闲"));
        const qint64 free = car(QStringLiteral("京M00001"), QStringLiteral("可用"));
        con().execute(QStringLiteral("UPDATE TCAR SET GRDATE=?,SEAT=5,DRIVERID=? WHERE AUTOID=?"), {QDate(2020, 1, 2), drv, free});
        // Has no registration date, seats or driver. Its tip keeps the commas and the unit 座 with
        // nothing before them, so the fields stay in their places.
        const qint64 bare = car(QStringLiteral("京M00002"), QStringLiteral("可用"));
        const qint64 shop = car(QStringLiteral("京M00003"), QStringLiteral("可用"));
        // The visit alone makes this vehicle one in the workshop; its own row was inserted as 可用
        // and is not updated here.
        con().execute(QStringLiteral("INSERT INTO TWXGL (CARID,DTDATE,YJQCDATE,CAUSE) VALUES (?,?,?,'换轮胎')"),
                      {shop, QDate(2024, 5, 13), QDate(2024, 5, 14)});
        ScriptedMessages msgs;
        auto b = openBoard();
        QCOMPARE(b->vehicles()->rowOf(bare), 1);
        b->selectVehicle(0);
        QCOMPARE(b->tipOf(0), QStringLiteral("  品牌京M00001，2020-01-02，5座，钱七"));
        b->selectVehicle(1);
        QCOMPARE(b->tipOf(1), QStringLiteral("  品牌京M00002，，座，"));
        b->selectVehicle(2);
        // Expected back on the 14th at 00:00; now is the 15th at 10:00.
        QCOMPARE(b->tipOf(2), QStringLiteral("  换轮胎，2024-05-13，⊙超过1天10时0分未取"));
        QVERIFY2(msgs.texts().isEmpty(), qPrintable(msgs.texts().join(" | ")));
    }
};

// Supplies main(), which runs the private slots in the order of their declaration. The moc output
// is included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCarStatus)
#include "tst_carstatus.moc"
