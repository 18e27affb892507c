/*
 * Exercises the reminder centre window against a copy of the template database, with the clock
 * fixed so that each due date is an offset from one known day. Tests insert records, open
 * Tfm_Note, act through its buttons and boxes, then check its counts and rows, the messages shown
 * and the NOTEFLAG values in the database. Windows opened from it are caught by a DialogWatch
 * placed before the click, and questions are answered by ScriptedMessages prepared beforehand.
 * init() clears the records and settings and puts the session back to an administrator who sees
 * all fleets.
 */
#include "client/boards/BoardWindows.h"
#include "tests/support/CheckedCast.h"
#include "tests/support/DialogDriver.h"
#include "client/fleet/FleetWindows.h"
#include "client/fleet/GroupSms.h"
#include "common/IniFile.h"
#include "client/framework/ListModel.h"
#include "client/framework/ListPrinting.h"
#include "client/masterdata/MasterDataWindows.h"
#include "client/framework/Tfm_BaseList.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/SignIn.h"
#include "client/framework/SmsQueue.h"
#include "tests/support/StateGuards.h"
#include "tests/support/TestDb.h"
#include "client/framework/Tfm_BaseSingleEdit.h"
#include "client/framework/Tfm_DM.h"
#include "client/boards/Tfm_Note.h"
#include "client/framework/WindowRegistry.h"
#include "db/Transaction.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The reminder centre: the days ahead and the fleet box, the kinds and their items, ticks,
// "处理" (rights, questions, many items, failures, licences) and the hand-over to the group
// message windows.
class TestNote : public QObject {
    Q_OBJECT
    TestDb m_db;
    // Used as the program directory, so the tests write NoteDays to a settings file of their own.
    QTemporaryDir m_dir;
    std::unique_ptr<Tfm_DM> m_dm;
    // Day zero for the due dates. The session clock is fixed to it, so results do not depend on
    // the day of the run.
    const QDate m_today{2024, 3, 10};
    // Keys of a fleet in use and of a stopped one; both are inserted once and kept for the whole
    // run.
    qint64 m_fleet1 = 0, m_fleet2 = 0;

    db::Connection& con() { return m_dm->connection(); }
    qint64 insert(const QString& sql, const QVariantList& p = {}) {
        return con().select(sql + QStringLiteral(" RETURNING AUTOID"), p).int64(0, QStringLiteral("AUTOID"));
    }
    // Without a fleet SSCD is null, which is a case of its own in the fleet filter: such a vehicle
    // belongs to nobody's fleet.
    qint64 car(const QString& code, const QVariant& fleet = {}) {
        return insert(QStringLiteral("INSERT INTO TCAR (CODE,STOP,SSCD) VALUES (?,0,?)"), {code, fleet});
    }
    // `until` is the date on which the item falls due. NOTEFLAG 0 marks it as not dealt with,
    // which keeps it in the list.
    qint64 insurance(qint64 carId, const QDate& until) {
        return insert(QStringLiteral("INSERT INTO TBXGL (CARID,DTDATE,YXQX,MONEY,NOTEFLAG,HANDLER) VALUES (?,'2023-01-01',?,100,0,'甲')"),
                      {carId, until});
    }
    qint64 inspection(qint64 carId, const QDate& until) {
        return insert(QStringLiteral("INSERT INTO TNJGL (CARID,DTDATE,YXQX,NOTEFLAG) VALUES (?,'2023-01-01',?,0)"), {carId, until});
    }
    // `check` is the licence's due date. The code doubles as the name, so a test has one string to
    // give.
    qint64 driver(const QString& code, const QDate& check, const QVariant& fleet = {}) {
        return insert(QStringLiteral("INSERT INTO TDRIVER (CODE,NAME,STOP,DEPTID,SJFLAG,DQRQ,SSCD,MOBILE) VALUES (?,?,0,-1,1,?,?,'139')"),
                      {code, code, check, fleet});
    }
    void writeDays(const QString& value) {
        IniFile ini;
        // A null string means that no setting exists at all and removes the file; any other value,
        // even an empty one, would be written.
        if (value.isNull())
            QFile::remove(IniFile::defaultPath());
        else
            ini.writeString(QStringLiteral("SysSet"), QStringLiteral("NoteDays"), value);
    }
    // Counts by adding up the column, which works because a tick is stored as 1 and its absence as
    // 0.
    static int ticked(ListModel* m) {
        int n = 0;
        for (int r = 0; r < m->rowCount(); ++r)
            n += m->value(r, QStringLiteral("EDTCHECK")).toInt();
        return n;
    }
    // Signed in as `user`, not an administrator, holding `rights` until the guard goes.
    [[nodiscard]] std::unique_ptr<ScopedUser> signInAs(const QString& user, const QStringList& rights) {
        // The rights rows outlive the guard and init() does not clear them. Deleting first makes
        // `rights` the user's full set, so a second call for the same user does not add to the
        // first.
        con().execute(QStringLiteral("DELETE FROM TRUAUTH WHERE FLAG=2 AND PID=?"), {user});
        for (const QString& r : rights)
            con().execute(QStringLiteral("INSERT INTO TRUAUTH (FLAG,PID,AUTHCODE,STATEINDEX) VALUES (2,?,?,2)"), {user, r});
        return std::make_unique<ScopedUser>(*m_dm, user);
    }

private slots:
    void initTestCase() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        // The reminder centre opens message windows, the fleet chooser and the staff editor, so
        // their registrations have to be done before any test runs.
        registerBoardWindows();
        registerFleetWindows();
        registerMasterDataWindows();
        m_dm = signInAdmin(m_db.params());
        m_dm->clock().fix(QDateTime(m_today, QTime(9, 0)));
        m_fleet1 = insert(QStringLiteral("INSERT INTO TDICTIONARY (CCODE,CODE,NAME,STOP) VALUES ('020','91','一队',0)"));
        // STOP is 1: a stopped fleet can still have vehicles with items due, so it must remain
        // selectable.
        m_fleet2 = insert(QStringLiteral("INSERT INTO TDICTIONARY (CCODE,CODE,NAME,STOP) VALUES ('020','92','二队',1)"));
    }

    void init() {
        for (const char* t : {"TNJGL", "TBXGL", "TFEE", "TSRGL", "TWXGL", "TCCGL", "TDRIVER", "TCAR", "TSMSTASK"})
            con().execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        QFile::remove(IniFile::defaultPath());
        // Tests change the user, the rights and the fleet filter. Resetting them here keeps the
        // next test from running under a restricted session.
        m_dm->changeSession([&](Session& s) {
            s.UserCode = QStringLiteral("ADMIN");
            s.UserName = QStringLiteral("管理员");
            s.IsAdmin = true;
            s.FleetFilter = QStringLiteral("ALL");
        });
    }

    void daysAheadComeFromTheSettings_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("days");
        // No setting means seven days. A negative number is taken as 0, so it never hides items
        // that are due today.
        QTest::newRow("missing") << QString() << 7;
        QTest::newRow("3") << QStringLiteral("3") << 3;
        QTest::newRow("negative") << QStringLiteral("-4") << 0;
        QTest::newRow("0") << QStringLiteral("0") << 0;
    }
    void daysAheadComeFromTheSettings() {
        QFETCH(QString, stored);
        QFETCH(int, days);
        const qint64 c = car(QStringLiteral("A1"));
        // The offsets sit on both sides of each limit. With 3 days, -30, 0, 1 and 3 count and 4, 7
        // and 8 do not, giving 4; with the default of 7 the count is 6, and with 0 it is 2.
        for (int d : {-30, 0, 1, 3, 4, 7, 8})
            insurance(c, m_today.addDays(d));
        // Written before the window is created, because the window takes its starting value from
        // the file.
        writeDays(stored);
        ScriptedMessages msgs;
        Tfm_Note w;
        w.show();
        QCOMPARE(w.edt_days->value(), days);
        QCOMPARE(w.dueBy(), m_today.addDays(days));
        int expected = 0;
        for (int d : {-30, 0, 1, 3, 4, 7, 8})
            expected += d <= days ? 1 : 0;
        QCOMPARE(w.countOf(QStringLiteral("保险到期")), expected);
        QCOMPARE(w.detail(QStringLiteral("保险到期"))->rowCount(), expected);
        QVERIFY(msgs.texts().isEmpty());
        // The window never writes the setting.
        QCOMPARE(IniFile().readString(QStringLiteral("SysSet"), QStringLiteral("NoteDays")), stored.isNull() ? QString() : stored);
    }

    void everyKindIsListedAndEachChangeReloads() {
        const qint64 c = car(QStringLiteral("A1"));
        insurance(c, m_today.addDays(-3));  // overdue
        insurance(c, m_today);
        insurance(c, m_today.addDays(5));
        inspection(c, m_today.addDays(2));
        driver(QStringLiteral("J1"), m_today.addDays(1));
        writeDays(QStringLiteral("0"));
        ScriptedMessages msgs;
        Tfm_Note w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("到期提醒"));
        // The order is part of the check: it is the order of the rows in the summary.
        QCOMPARE(w.types(), (QStringList{QStringLiteral("年检到期"), QStringLiteral("保险到期"), QStringLiteral("费用到期"),
                                         QStringLiteral("收入到期"), QStringLiteral("保养到期"), QStringLiteral("驾照到期")}));
        // Days ahead 0: due today or earlier.
        QCOMPARE(w.countOf(QStringLiteral("保险到期")), 2);
        // The inspection is due in two days and the licence in one, so neither counts yet.
        QCOMPARE(w.countOf(QStringLiteral("年检到期")), 0);
        QCOMPARE(w.countOf(QStringLiteral("驾照到期")), 0);
        QCOMPARE(w.countOf(QStringLiteral("费用到期")), 0);
        // Changing the number reloads at once, with no button. Two days take in the inspection and
        // the licence; the third insurance item, five days off, stays out.
        w.edt_days->setValue(2);
        QCOMPARE(w.countOf(QStringLiteral("年检到期")), 1);
        QCOMPARE(w.countOf(QStringLiteral("驾照到期")), 1);
        QCOMPARE(w.countOf(QStringLiteral("保险到期")), 2);
        w.edt_days->setValue(-5);  // set back to 0
        QCOMPARE(w.edt_days->value(), 0);
        QCOMPARE(w.countOf(QStringLiteral("年检到期")), 0);
        // The focused kind's items are shown; the focus moves with the summary row.
        w.focusType(QStringLiteral("保险到期"));
        QCOMPARE(w.focusedSet(), QStringLiteral("dst_DQMX_BX"));
        // Every kind has a grid of its own in the stack, so moving the focus changes the page and
        // does not refill a shared grid.
        QCOMPARE(w.pnl_Detail->currentWidget()->objectName(), QStringLiteral("gd_BX"));
        QCOMPARE(checkedCast<QTableView>(w.pnl_Detail->currentWidget())->model()->rowCount(), 2);
        w.focusType(QStringLiteral("驾照到期"));
        QCOMPARE(w.pnl_Detail->currentWidget()->objectName(), QStringLiteral("gd_JZ"));
        QVERIFY(!w.btn_Export->isEnabled());
        QVERIFY(msgs.texts().isEmpty());
    }

    // The fleet box and the user's fleets, as the lists of the records combine them.
    void fleetBoxForms_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("chosen");  // 0 none, 1 or 2
        QTest::addColumn<QStringList>("plates");
        // N0 has no fleet. It is listed while no fleet is chosen, whatever the user's own fleets
        // are, and drops out as soon as one is chosen.
        QTest::newRow("all, none chosen") << "ALL" << 0 << QStringList{"N0", "F1", "F2"};
        QTest::newRow("all, fleet 1") << "ALL" << 1 << QStringList{"F1"};
        QTest::newRow("all, fleet 2 (stopped)") << "ALL" << 2 << QStringList{"F2"};
        QTest::newRow("no fleets of one's own") << "" << 0 << QStringList{"N0"};
        QTest::newRow("own fleet 1") << "(%1)" << 0 << QStringList{"N0", "F1"};
        // A choice narrows the user's own fleets and cannot widen them: fleet 2 is not theirs, so
        // the list is empty, without N0 as well.
        QTest::newRow("own fleet 1, fleet 2 chosen") << "(%1)" << 2 << QStringList{};
        QTest::newRow("own fleets, fleet 2 chosen") << "(%1,%2)" << 2 << QStringList{"F2"};
    }
    void fleetBoxForms() {
        QFETCH(QString, filter);
        QFETCH(int, chosen);
        QFETCH(QStringList, plates);
        insurance(car(QStringLiteral("N0")), m_today);
        insurance(car(QStringLiteral("F1"), m_fleet1), m_today);
        insurance(car(QStringLiteral("F2"), m_fleet2), m_today);
        // Shares fleet 1 with F1, so the licence must appear in exactly those cases where F1 does;
        // the count further down relies on this.
        driver(QStringLiteral("JF1"), m_today, m_fleet1);
        const ScopedUser user(*m_dm);
        m_dm->changeSession([&](Session& s) {
            // The two-fleet pattern is tested first because it contains %1 too. With keys 5 and 6,
            // "(%1,%2)" becomes "(5,6)"; ALL and the empty filter pass through unchanged.
            s.FleetFilter = filter.contains(QStringLiteral("%2")) ? filter.arg(m_fleet1).arg(m_fleet2)
                            : filter.contains(QStringLiteral("%1")) ? filter.arg(m_fleet1) : filter;
        });
        ScriptedMessages msgs;
        Tfm_Note w;
        w.show();
        // Sets key and name directly; the way through the chooser is tested in
        // theChooserSetsTheFleet().
        if (chosen)
            w.setFleet(QString::number(chosen == 1 ? m_fleet1 : m_fleet2), chosen == 1 ? QStringLiteral("一队") : QStringLiteral("二队"));
        QStringList got;
        ListModel* m = w.detail(QStringLiteral("保险到期"));
        for (int r = 0; r < m->rowCount(); ++r)
            got << m->value(r, QStringLiteral("CARNO")).toString();
        QCOMPARE(got, plates);
        QCOMPARE(w.countOf(QStringLiteral("保险到期")), plates.size());
        const bool driverShown = plates.contains(QStringLiteral("F1"));
        QCOMPARE(w.countOf(QStringLiteral("驾照到期")), driverShown ? 1 : 0);
        if (chosen) {
            QCOMPARE(w.edt_CD->text(), chosen == 1 ? QStringLiteral("一队") : QStringLiteral("二队"));
            // Delete in the box forgets the fleet and reloads.
            w.edt_CD->setFocus();
            QTest::keyClick(w.edt_CD, Qt::Key_Delete);
            QCOMPARE(w.edt_CD->text(), QString());
            QCOMPARE(w.fleetKey(), QString());
            // Forgetting the choice can only add rows. With own fleet 1 and fleet 2 chosen, the
            // count goes from 0 to 2, N0 and F1.
            QVERIFY(w.countOf(QStringLiteral("保险到期")) >= plates.size());
        }
        QVERIFY(msgs.texts().isEmpty());
    }

    // "…" opens the fleet chooser (stopped fleets too); the chosen fleet's name shows in the box.
    void theChooserSetsTheFleet() {
        insurance(car(QStringLiteral("N0")), m_today);
        insurance(car(QStringLiteral("F2"), m_fleet2), m_today);
        ScriptedMessages msgs;
        Tfm_Note w;
        w.show();
        QCOMPARE(w.countOf(QStringLiteral("保险到期")), 2);
        int offered = 0;
        {
            // The watch has to exist before the click, since the choice is made in its callback
            // while the chooser is open. Dialogs of another type are passed over.
            DialogWatch watch(&w, [&](QDialog* d) {
                auto* list = qobject_cast<Tfm_BaseList*>(d);
                if (!list)
                    return;
                // Counted before choosing, while the chooser's list is still open.
                offered = list->rowCount();
                if (list->selectKey(m_fleet2))
                    list->choose();
            });
            w.btn_CD->click();
            QCOMPARE(watch.seen(), QStringList{QStringLiteral("Tfm_Dictionary")});
        }
        QCOMPARE(offered, 2);  // 一队 and the stopped 二队
        QCOMPARE(w.edt_CD->text(), QStringLiteral("二队"));
        QCOMPARE(w.fleetKey(), QString::number(m_fleet2));
        QCOMPARE(w.countOf(QStringLiteral("保险到期")), 1);
        // Cancelling the chooser keeps the fleet.
        {
            // Rejecting must leave key, name and list as they were, not clear them.
            DialogWatch watch(&w, [](QDialog* d) { d->reject(); });
            w.btn_CD->click();
        }
        QCOMPARE(w.fleetKey(), QString::number(m_fleet2));
        // Backspace forgets it.
        w.edt_CD->setFocus();
        QTest::keyClick(w.edt_CD, Qt::Key_Backspace);
        QCOMPARE(w.edt_CD->text(), QString());
        QCOMPARE(w.countOf(QStringLiteral("保险到期")), 2);
        QVERIFY(msgs.texts().isEmpty());
    }

    void dealingWithTickedItems() {
        const qint64 c = car(QStringLiteral("A1"));
        QList<qint64> keys;
        // Due dates run from two days ago to tomorrow, all inside the default seven days, so four
        // rows are listed in the order of `keys`.
        for (int i = 0; i < 4; ++i)
            keys << insurance(c, m_today.addDays(i - 2));
        ScriptedMessages msgs;
        Tfm_Note w;
        w.show();
        // An empty kind.
        w.focusType(QStringLiteral("年检到期"));
        // The checks come in a fixed order: no rows, then no ticks, then the question. Each
        // refusal ends the command before the next step.
        w.btn_Deal->click();
        QCOMPARE(msgs.last(), QStringLiteral("对不起,当前无数据!"));
        // Nothing ticked.
        w.focusType(QStringLiteral("保险到期"));
        w.btn_Deal->click();
        QCOMPARE(msgs.last(), QStringLiteral("对不起,请先选择待处理的记录!"));
        // "全 选" and "全 消" act on the focused kind.
        w.act_All->trigger();
        QCOMPARE(ticked(w.detail(QStringLiteral("保险到期"))), 4);
        QCOMPARE(w.focusedType(), QStringLiteral("保险到期"));
        w.act_None->trigger();
        QCOMPARE(ticked(w.detail(QStringLiteral("保险到期"))), 0);
        // Rows 1 and 3 are not neighbours, so a deal that took the first two rows or a whole range
        // would be noticed.
        w.setTick(QStringLiteral("保险到期"), 1, true);
        w.setTick(QStringLiteral("保险到期"), 3, true);
        // No: nothing changes.
        msgs.clear();
        // The answer is queued before the click, because the question is asked while the click is
        // being handled.
        msgs.answer(false);
        w.btn_Deal->click();
        // The number in the question counts the ticked rows, 2, and not the 4 that are listed.
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("说明：处理后的到期记录将不再提醒\r\r请确认是否处理当前选中的〖2〗条记录")});
        QCOMPARE(msgs.shown().last().kind, QStringLiteral("ask"));
        QCOMPARE(con().scalar(QStringLiteral("SELECT COUNT(*) FROM TBXGL WHERE NOTEFLAG=1")).toInt(), 0);
        // Yes: the two are dealt with and the window reloads without them.
        msgs.clear();
        msgs.answer(true);
        w.btn_Deal->click();
        QCOMPARE(msgs.last(), QStringLiteral("处理成功!"));
        QCOMPARE(con().select(QStringLiteral("SELECT AUTOID FROM TBXGL WHERE NOTEFLAG=1 ORDER BY AUTOID")).rowCount(), 2);
        // The count above shows that two rows changed; this shows that they are the two that were
        // ticked.
        for (int i : {1, 3})
            QCOMPARE(con().scalar(QStringLiteral("SELECT NOTEFLAG FROM TBXGL WHERE AUTOID=?"), {keys[i]}).toInt(), 1);
        QCOMPARE(w.countOf(QStringLiteral("保险到期")), 2);
        QCOMPARE(w.detail(QStringLiteral("保险到期"))->rowCount(), 2);
        // The reload builds the rows anew, so no tick passes to a row that moved up into a freed
        // position.
        QCOMPARE(ticked(w.detail(QStringLiteral("保险到期"))), 0);
    }

    void threeThousandTickedItemsAtOnce() {
        const qint64 c = car(QStringLiteral("A1"));
        {
            db::Transaction tx(con());
            // Due dates spread over the last 300 days, none in the future, so every row is listed
            // whatever the days ahead.
            for (int i = 0; i < 3000; ++i)
                inspection(c, m_today.addDays(-(i % 300)));
            tx.commit();
        }
        ScriptedMessages msgs;
        Tfm_Note w;
        w.show();
        w.focusType(QStringLiteral("年检到期"));
        QCOMPARE(w.countOf(QStringLiteral("年检到期")), 3000);
        w.act_All->trigger();
        msgs.answer(true);
        w.btn_Deal->click();
        // One question and one success message for the whole lot, even if the work is split up.
        // Many Firebird versions allow only 1500 values in an IN list, so 3000 keys in a single
        // list would fail there.
        QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("说明：处理后的到期记录将不再提醒\r\r请确认是否处理当前选中的〖3000〗条记录"),
                                            QStringLiteral("处理成功!")}));
        QCOMPARE(con().scalar(QStringLiteral("SELECT COUNT(*) FROM TNJGL WHERE NOTEFLAG=0")).toInt(), 0);
        QCOMPARE(w.countOf(QStringLiteral("年检到期")), 0);
    }

    void aFailedDealChangesNothingAndKeepsTheTicks() {
        const qint64 c = car(QStringLiteral("A1"));
        QList<qint64> keys;
        {
            db::Transaction tx(con());
            for (int i = 0; i < 1200; ++i)
                keys << inspection(c, m_today);
            tx.commit();
        }
        // The exception has to exist before the trigger that names it.
        con().execute(QStringLiteral("CREATE EXCEPTION NOTE_TEST_REFUSED 'refused'"));
        // Refuses a single row, number 1101 of 1200. Updates made before it is reached must be
        // undone too, which a commit per portion would not manage. The key is put into the text
        // because a CREATE statement takes no parameters.
        con().execute(QStringLiteral("CREATE TRIGGER NOTE_TEST_REFUSE FOR TNJGL BEFORE UPDATE AS BEGIN "
                                     "IF (NEW.AUTOID = %1) THEN EXCEPTION NOTE_TEST_REFUSED; END").arg(keys[1100]));
        ScriptedMessages msgs;
        Tfm_Note w;
        w.show();
        w.focusType(QStringLiteral("年检到期"));
        w.act_All->trigger();
        msgs.answer(true);
        w.btn_Deal->click();
        // Removed in reverse order, since the exception cannot go while the trigger uses it. This
        // comes before the comparisons, because a failed QCOMPARE leaves the function at once and
        // the trigger would then disturb later tests.
        con().execute(QStringLiteral("DROP TRIGGER NOTE_TEST_REFUSE"));
        con().execute(QStringLiteral("DROP EXCEPTION NOTE_TEST_REFUSED"));
        QCOMPARE(msgs.last(), QStringLiteral("对不起,处理失败!"));
        QCOMPARE(con().scalar(QStringLiteral("SELECT COUNT(*) FROM TNJGL WHERE NOTEFLAG=0")).toInt(), 1200);
        // With the ticks kept, the user can try again without selecting everything anew.
        QCOMPARE(ticked(w.detail(QStringLiteral("年检到期"))), 1200);
    }

    void rightsOfTheCommands() {
        insurance(car(QStringLiteral("A1")), m_today);
        ScriptedMessages msgs;
        Tfm_Note w;
        w.show();
        w.focusType(QStringLiteral("保险到期"));
        w.setTick(QStringLiteral("保险到期"), 0, true);
        // The user changes while the window is already open with an item ticked, so rights have to
        // be checked at the click and not when the window opens.
        const auto clerk = signInAs(QStringLiteral("U1"), {});
        w.btn_Deal->click();
        QCOMPARE(msgs.last(), QStringLiteral("对不起,您无该项操作权限!"));
        w.act_SMS->trigger();
        // The list is not cleared between the two commands, so it holds both refusals and nothing
        // else: no question comes before the check of rights.
        QCOMPARE(msgs.texts(), QStringList(2, QStringLiteral("对不起,您无该项操作权限!")));
        QCOMPARE(con().scalar(QStringLiteral("SELECT NOTEFLAG FROM TBXGL")).toInt(), 0);
        // With "0302" the user may deal with items.
        const auto dealer = signInAs(QStringLiteral("U1"), {QStringLiteral("0302")});
        msgs.clear();
        msgs.answer(true);
        w.btn_Deal->click();
        QCOMPARE(msgs.last(), QStringLiteral("处理成功!"));
    }

    // A licence is dealt with in the staff editor: the message, then the editor for the row
    // under the cursor (with the staff edit right), and a reload after OK.
    void licencesPointToTheStaffEditor() {
        // The earlier due date puts J0 in row 0 and J1 in row 1. Opening the editor for J1 then
        // proves that the cursor decides, not the first row.
        driver(QStringLiteral("J0"), m_today.addDays(-1));
        const qint64 key = driver(QStringLiteral("J1"), m_today);
        ScriptedMessages msgs;
        Tfm_Note w;
        w.show();
        w.focusType(QStringLiteral("驾照到期"));
        auto* g = checkedCast<QTableView>(w.pnl_Detail->currentWidget());
        // Only the current cell is set and nothing is ticked: for licences the command works on
        // the row under the cursor.
        g->setCurrentIndex(g->model()->index(1, 1));
        QString mode, record;
        {
            DialogWatch watch(&w, [&](QDialog* d) {
                if (auto* e = qobject_cast<Tfm_BaseSingleEdit*>(d)) {
                    // Read while the editor is open; the values are compared after it has closed.
                    mode = QString::number(e->EditMode);
                    record = e->RecordKey;
                }
            });
            w.btn_Deal->click();
            QCOMPARE(watch.seen(), QStringList{QStringLiteral("Tfm_DriversEdit")});
        }
        QCOMPARE(msgs.texts().first(), QStringLiteral("请在职员信息里修改驾照年审到期日!"));
        QCOMPARE(mode, QStringLiteral("2"));
        QCOMPARE(record, QString::number(key));
        // Without the staff edit right: the message, then the refusal; no editor.
        const auto dealer = signInAs(QStringLiteral("U2"), {QStringLiteral("0302")});
        msgs.clear();
        {
            // Needs no action for a dialog; it is here to show that none was opened.
            DialogWatch watch(&w, {});
            w.btn_Deal->click();
            QVERIFY(watch.seen().isEmpty());
        }
        QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("请在职员信息里修改驾照年审到期日!"), QStringLiteral("对不起,您无该项操作权限!")}));
    }

    // "群 发" hands the whole detail set, ticks included, to the kind's window.
    void groupMessagesGetTheTickedRows_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::newRow("insurance") << "保险到期" << "Tfm_DQ_BXSMS" << "保险到期提醒[短信群发]";
        QTest::newRow("inspection") << "年检到期" << "Tfm_DQ_NJSMS" << "年检到期提醒[短信群发]";
        // Licences go to a window outside the Tfm_DQ_ group, yet it receives its rows in the same
        // way.
        QTest::newRow("licence") << "驾照到期" << "Tfm_DriverSMS" << "驾照到期提醒[短信群发]";
    }
    void groupMessagesGetTheTickedRows() {
        QFETCH(QString, type);
        QFETCH(QString, window);
        QFETCH(QString, caption);
        const qint64 c = car(QStringLiteral("A1"));
        // Three items of every kind, so rows of the wrong kind could pass by their number; the
        // window's name and caption tell the kinds apart.
        for (int i = 0; i < 3; ++i) {
            insurance(c, m_today);
            inspection(c, m_today);
            driver(QStringLiteral("J%1").arg(i), m_today);
        }
        ScriptedMessages msgs;
        Tfm_Note w;
        w.show();
        w.focusType(type);
        // Nothing is ticked yet, so the command stops with a message and opens no window.
        w.act_SMS->trigger();
        QCOMPARE(msgs.last(), QStringLiteral("对不起,请先选择待群发的记录!"));
        w.setTick(type, 2, true);
        QStringList ticks;
        QString title;
        {
            DialogWatch watch(&w, [&](QDialog* d) {
                title = d->windowTitle();
                // If the window were not a GroupSmsWindow, `ticks` would stay empty and the
                // comparison below would fail.
                if (auto* g = qobject_cast<GroupSmsWindow*>(d))
                    for (int r = 0; r < g->cds_CL.rowCount(); ++r)
                        ticks << g->cds_CL.value(r, QStringLiteral("EDTCHECK")).toString();
            });
            w.btn_SMS->click();
            QCOMPARE(watch.seen(), QStringList{window});
        }
        QCOMPARE(title, caption);
        // All three rows arrive, the unticked ones with 0. Choosing whom to write to is left to
        // the message window.
        QCOMPARE(ticks, (QStringList{"0", "0", "1"}));
        // Sent items stay listed and ticked.
        QCOMPARE(ticked(w.detail(type)), 1);
        QCOMPARE(w.detail(type)->rowCount(), 3);
    }

    void printsTheFocusedKind() {
        const qint64 c = car(QStringLiteral("京A1"));
        insurance(c, m_today);
        // Due one month after 2024-01-31, on 2024-02-29, which is already past on the fixed day.
        insert(QStringLiteral("INSERT INTO TFEE (CARID,DTDATE,TYPEID,MODE,AMOUT,NOTEFLAG,MONEY) VALUES (?,'2024-01-31',-1,'周期付',1,0,12.5)"),
               {c});
        ListPrintJob got;
        // Catches the print job in place of a real printout. The handler refers to the local
        // `got`, so it is taken out again before the function ends.
        ListPrinting::setHandler([&](const ListPrintJob& job, QWidget*) { got = job; });
        ScriptedMessages msgs;
        Tfm_Note w;
        w.edt_days->setValue(30);
        w.show();
        w.focusType(QStringLiteral("年检到期"));
        // Insurance has a row, but the focused kind has none, so printing is refused: it goes by
        // the focus and not by the window as a whole.
        w.btn_Print->click();
        QCOMPARE(msgs.last(), QStringLiteral("对不起,当前无数据!"));
        w.focusType(QStringLiteral("费用到期"));
        w.setTick(QStringLiteral("费用到期"), 0, true);
        w.btn_Print->click();
        ListPrinting::setHandler({});
        QCOMPARE(got.reportCode, QStringLiteral("03001"));
        QCOMPARE(got.variables.value(QStringLiteral("类别")), QStringLiteral("费用到期"));
        // The last day taken in: 10 March plus the 30 days set above is 9 April.
        QCOMPARE(got.variables.value(QStringLiteral("到期日")), QStringLiteral("2024-04-09"));
        QCOMPARE(got.fieldSets.size(), 1);
        const db::RowSet& r = got.fieldSets[0].rows;
        QCOMPARE(r.rowCount(), 1);
        // The printed row holds finished text: a tick becomes a check mark, the date is written
        // out, and 12.5 gets two decimals.
        QCOMPARE(r.text(0, QStringLiteral("GX")), QStringLiteral("√"));
        QCOMPARE(r.text(0, QStringLiteral("DX")), QStringLiteral("京A1"));
        QCOMPARE(r.text(0, QStringLiteral("DQR")), QStringLiteral("2024-02-29"));
        QCOMPARE(r.text(0, QStringLiteral("JE")), QStringLiteral("12.50"));
    }
};

// Creates main() with a widget application; the moc include that follows provides the meta-object
// code for the class above.
QTEST_MAIN(TestNote)
#include "tst_note.moc"
