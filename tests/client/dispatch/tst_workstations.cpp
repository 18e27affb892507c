/*
 * Races two connections inside one process: the code under test writes through the signed-in data
 * module while a HeldChange on the same database keeps a conflicting change uncommitted. A test
 * first puts its starting rows in place, then makes the other side's change, schedules its end and
 * calls the write, which runs into the lock. The data tables pair a way of ending with the outcome
 * expected of Trips, Requests or Maintenance. Afterwards the tables are read back to see whose
 * change stands, and the vehicle's state is compared with its open trips and visits. The fixed
 * clock and the rows emptied before each run keep the expected values constant.
 */
#include "client/dispatch/RequestBook.h"
#include "client/dispatch/TripBook.h"
#include "client/framework/DatasetDef.h"
#include "client/framework/DetailLines.h"
#include "client/framework/EditRecord.h"
#include "client/framework/Formats.h"
#include "client/framework/SmsQueue.h"
#include "client/framework/Tfm_DM.h"
#include "client/records/Maintenance.h"
#include "tests/client/dispatch/RequestFixture.h"
#include "tests/support/HeldChange.h"
#include "tests/support/SignIn.h"
#include "tests/support/StateGuards.h"
#include "tests/support/TestDb.h"

#include <QTemporaryDir>
#include <QtTest>

// Two workstations on one database, the other one in the middle of its own change: it holds an
// uncommitted change of the same rows while this workstation writes. Every write waits for the
// row lock and then decides on what the other did: refused after the other commits, done after
// it rolls back, given up (nothing written) while it holds on. Nothing is ever half-written and
// the vehicle's state always matches its open trip or visit.
class TestWorkstations : public QObject {
    Q_OBJECT
    TestDb m_db;
    QTemporaryDir m_dir;
    // Declared after m_db and m_dir, so it is destroyed before them, while the database copy and
    // the directory still exist.
    std::unique_ptr<Tfm_DM> m_dm;
    // Dereferences m_dm, so it may be used only once initTestCase() has signed in.
    db::Connection& con() { return m_dm->connection(); }
    // Builds a new fixture on the same connection at each call. Only the rows it writes last from
    // one call to the next, so keep no state in the fixture object.
    RequestFixture fx() { return RequestFixture{con()}; }
    const QDateTime m_now{QDate(2026, 3, 31), QTime(10, 20, 30)};

    // How the other workstation ends its change: while this one waits for the lock, or never
    // (it still holds the rows when every try of this one has waited its lock wait out).
    enum End { Commits, RollsBack, HoldsOn };
    // Takes the end as an int because that is how the data columns carry it. HoldsOn schedules
    // nothing: the change then stays open until the HeldChange is destroyed, which is why the
    // callers that use it put that object in a block of its own.
    static void ends(HeldChange& other, int end) {
        if (end == Commits)
            other.commitAfter(300);
        else if (end == RollsBack)
            other.rollbackAfter(300);
    }
    // Commit and roll back end within the wait; holding on outlasts it.
    int lockWaitFor(int end) const { return end == HoldsOn ? 1 : 5; }

    qint64 car(const QString& plate, const QString& status = QStringLiteral("可用")) {
        return con().select("INSERT INTO TCAR (CODE,STATUS,STOP,INITLC) VALUES (?,?,0,0) RETURNING AUTOID", {plate, status}).int64(0, "AUTOID");
    }
    // Trimmed so that padding in the column cannot spoil the comparison with the state names.
    QString status(qint64 carId) { return con().scalar("SELECT STATUS FROM TCAR WHERE AUTOID=?", {carId}).toString().trimmed(); }
    // A trip counts as open while it has no return time (SCDATE is null); visits work the same way
    // with QCDATE.
    int openTrips(qint64 carId) {
        return con().scalar("SELECT COUNT(*) FROM TCCGL WHERE CARID=? AND SCDATE IS NULL", {carId}).toInt();
    }
    int openVisits(qint64 carId) {
        return con().scalar("SELECT COUNT(*) FROM TWXGL WHERE CARID=? AND QCDATE IS NULL", {carId}).toInt();
    }
    // The vehicle's state follows its open trip or visit, and it is never out and in the
    // workshop at once.
    void vehicleConsistent(qint64 carId) {
        // A failed check here leaves only this helper. The calling test is marked as failed but
        // runs on, so call this last or where going on does no harm.
        const int trips = openTrips(carId);
        const int visits = openVisits(carId);
        QVERIFY2(trips + visits <= 1, qPrintable(QStringLiteral("%1 open trips, %2 open visits").arg(trips).arg(visits)));
        // With the sum already held to at most one, the order of the two conditions does not
        // matter: 1 trip and 0 visits expect 出车, 0 and 1 expect 维修, 0 and 0 expect 可用.
        const QString expected = trips ? QStringLiteral("出车") : visits ? QStringLiteral("维修") : QStringLiteral("可用");
        QCOMPARE(status(carId), expected);
    }
    EditRecord newTrip(qint64 carId, const QVariant& request = {}) {
        EditRecord rec(Datasets::get("dst_CCGLEdit"));
        // Loading the key "-1" gives a record that still counts as new. The tests rely on this
        // when they check isNew() after a refused or failed write.
        rec.load(con(), "-1");
        rec.setValue("CARID", carId);
        rec.setValue("DTDATE", m_now);
        rec.setValue("CCLC", 10);
        // The default argument is an invalid QVariant and means a trip without a request. With a
        // request, its bill number is copied as well, so the request row has to exist already.
        if (request.isValid()) {
            rec.setValue("APPID", request);
            rec.setValue("BILLNO", con().scalar("SELECT BILLNO FROM TUSEQUESTION WHERE AUTOID=?", {request}));
        }
        return rec;
    }
    EditRecord newVisit(qint64 carId) {
        EditRecord rec(Datasets::get("dst_WXGLEdit"));
        rec.load(con(), "-1");
        rec.setValue("CARID", carId);
        rec.setValue("DTDATE", m_now.date());
        rec.setValue("UNITNAME", QStringLiteral("修理厂"));
        return rec;
    }
    // Given the other workstation's connection, the insert becomes part of its uncommitted change;
    // otherwise it runs on this one. Only TCCGL is written, yet vehicleConsistent() later expects
    // TCAR to say 出车, so the tests depend on the database itself carrying the state over to the
    // vehicle.
    qint64 openTrip(qint64 carId, db::Connection* on = nullptr) {
        return (on ? *on : con())
            .select("INSERT INTO TCCGL (CARID,DTDATE,CCLC) VALUES (?,?,10) RETURNING AUTOID", {carId, m_now.addSecs(-3600)})
            .int64(0, "AUTOID");
    }
    // Kept as a decimal, not a double, so that the balance can be compared exactly as text.
    db::Decimal etcBalance(const QString& code) {
        return Formats::toDecimal(con().scalar("SELECT YE FROM TETC WHERE CODE=?", {code}));
    }

private slots:
    void initTestCase() {
        // Skipping here makes Qt Test pass over all the test functions, so none of them meets an
        // empty m_dm.
        if (!m_db.makeCopy())
            QSKIP("no template database");
        // Has to be set before the sign-in below, so that the data module is created with the
        // temporary directory already in the environment.
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        m_dm = signInAdmin(m_db.params());
        m_dm->clock().fix(m_now);
    }

    // Qt Test calls this before each data row, not just once per function. The rows of one table
    // therefore can insert the same plate again and count whole tables such as TSMSTASK.
    void init() {
        for (const char* t : {"TWXMX", "TWXGL", "TETC"})
            con().execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        fx().clear();
    }

    // ---- dispatch

    void dispatchMeetsAHeldChange_data() {
        // The end and the outcome travel as int, which QTest columns accept without registering
        // the enums as meta types.
        QTest::addColumn<QString>("held");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        using W = Trips::WriteResult;
        const QString out = QStringLiteral("对不起,该车辆当前处于〖出车〗状态,不能出车!");
        const QString workshop = QStringLiteral("对不起,该车辆当前处于〖维修〗状态,不能出车!");
        const QString closed = QStringLiteral("对不起,当前用车申请单已为关闭状态!");
        // The same refusal differs by what was held: a committed trip or visit refuses the
        // vehicle, a committed closing refuses the request. Rows without a message leave the text
        // unchecked, which includes the Failed ones.
        QTest::newRow("trip there, commits") << "trip" << int(Commits) << int(W::VehicleRefused) << out;
        QTest::newRow("trip there, rolls back") << "trip" << int(RollsBack) << int(W::Done) << QString();
        QTest::newRow("trip there, holds on") << "trip" << int(HoldsOn) << int(W::Failed) << QString();
        QTest::newRow("visit there, commits") << "visit" << int(Commits) << int(W::VehicleRefused) << workshop;
        QTest::newRow("visit there, rolls back") << "visit" << int(RollsBack) << int(W::Done) << QString();
        QTest::newRow("request closed there, commits") << "close" << int(Commits) << int(W::RequestRefused) << closed;
        QTest::newRow("request closed there, rolls back") << "close" << int(RollsBack) << int(W::Done) << QString();
        QTest::newRow("request closed there, holds on") << "close" << int(HoldsOn) << int(W::Failed) << QString();
    }
    void dispatchMeetsAHeldChange() {
        QFETCH(QString, held);
        QFETCH(int, end);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        fx().staff("R1", QStringLiteral("张三"), "13800000001");
        const qint64 req = fx().request(7, "R1", "x", 1, 1);
        const qint64 c = car(QStringLiteral("京W1"));
        // Built before the other workstation changes anything, so the record is out of date by the
        // time it is written. The refusal must come from what the write reads under the lock, not
        // from what was loaded here.
        EditRecord rec = newTrip(c, req);
        // Set for this connection before the write starts. A short wait of 1 lets the tries run
        // out quickly when the lock is never released; 5 leaves room for the scheduled end.
        const ScopedLockWait wait(con(), lockWaitFor(end));
        {
            HeldChange other(m_db.params());
            // The trip and the visit conflict over the vehicle, whereas closing conflicts over the
            // request row. The two kinds take writeDispatch() through different refusals.
            if (held == "trip")
                openTrip(c, &other.connection());
            else if (held == "visit")
                other.execute("INSERT INTO TWXGL (CARID,DTDATE,UNITNAME) VALUES (?,?,'修理厂')", {c, m_now.date()});
            else
                other.execute("UPDATE TUSEQUESTION SET STOP=1 WHERE AUTOID=?", {req});
            // Comes after the change and before the write: the change must already be held when
            // its end is scheduled, and the write below blocks this thread until the lock is free
            // or the wait has run out.
            ends(other, end);
            const Trips::WriteResult r =
                Trips::writeDispatch(con(), rec, {{"13800000001", QStringLiteral("出车")}}, {});
            QCOMPARE(int(r.outcome), outcome);
            if (!message.isEmpty())
                QCOMPARE(r.message, message);
            // Whatever the outcome, the write must have ended its own transaction; one left open
            // would keep its locks and spoil the writes that follow on this connection.
            QVERIFY(!con().inTransaction());
        }  // the other workstation's change, if still held, is rolled back here
        const bool done = outcome == Trips::WriteResult::Done;
        // A record that was not written stays new, so the same window could try again.
        QCOMPARE(rec.isNew(), !done);
        // Trip, message and request status must move together: a finished dispatch leaves one
        // message, one trip and status 2, while any other outcome leaves none, none and status 1.
        QCOMPARE(fx().count("TSMSTASK"), done ? 1 : 0);
        // Counted by request, because in the "trip there, commits" row the vehicle does have a
        // trip: the other workstation's, which has no APPID.
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TCCGL WHERE APPID=?", {req}).toInt(), done ? 1 : 0);
        QCOMPARE(con().scalar("SELECT STATUS FROM TUSEQUESTION WHERE AUTOID=?", {req}).toInt(), done ? 2 : 1);
        vehicleConsistent(c);
    }

    // ---- return and its deletion

    void returnMeetsAHeldChange_data() {
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        using W = Trips::WriteResult;
        // An already returned trip is reported as VehicleRefused too, so only the message tells
        // this case from a vehicle in the wrong state.
        QTest::newRow("returned there, commits") << int(Commits) << int(W::VehicleRefused)
                                                 << QStringLiteral("对不起,该出车记录已在别处回车登记,不能重复登记!");
        QTest::newRow("returned there, rolls back") << int(RollsBack) << int(W::Done) << QString();
        QTest::newRow("returned there, holds on") << int(HoldsOn) << int(W::Failed) << QString();
    }
    void returnMeetsAHeldChange() {
        QFETCH(int, end);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        const qint64 c = car(QStringLiteral("京W2"));
        const qint64 trip = openTrip(c);
        EditRecord rec(Datasets::get("dst_CCGLEditSC"));
        // Loaded while the trip is still open, so this record knows nothing of the return the
        // other workstation is about to enter.
        rec.load(con(), QString::number(trip));
        rec.setValue("SCDATE", m_now);
        rec.setValue("SCLC", 120);
        const ScopedLockWait wait(con(), lockWaitFor(end));
        {
            HeldChange other(m_db.params());
            // The reading 99 differs from the 120 entered here, so the stored value shows
            // afterwards whose return was kept.
            other.execute("UPDATE TCCGL SET SCDATE=?,SCLC=99 WHERE AUTOID=?", {m_now.addSecs(-60), trip});
            ends(other, end);
            const Trips::WriteResult r = Trips::writeReturn(con(), rec, true);
            QCOMPARE(int(r.outcome), outcome);
            if (!message.isEmpty())
                QCOMPARE(r.message, message);
            QVERIFY(!con().inTransaction());
        }
        // The cast gives a whole number to compare and leaves a missing reading null, which the
        // last branch below needs.
        const QVariant reading = con().scalar("SELECT CAST(SCLC AS INTEGER) FROM TCCGL WHERE AUTOID=?", {trip});
        if (outcome == Trips::WriteResult::Done)
            QCOMPARE(reading.toInt(), 120);
        else if (end == Commits)
            QCOMPARE(reading.toInt(), 99);  // the other workstation's return stands
        else
            QVERIFY(reading.isNull());  // nobody's return
        vehicleConsistent(c);
    }

    // A toll card booked by the return while another workstation tops the same card up: the
    // return waits, is tried again on the committed balance and both bookings count.
    void returnBooksASharedTollCard() {
        // Did the return wait? Without the retry its booking would fail on the held card.
        const qint64 c = car(QStringLiteral("京W3"));
        // Start of the sum checked at the end: the card holds 100, the other side adds 50 and the
        // return takes 12.5.
        con().execute("INSERT INTO TETC (CODE,YE,STOP) VALUES ('ETC-1',100,0)");
        const qint64 trip = openTrip(c);
        EditRecord rec(Datasets::get("dst_CCGLEditSC"));
        rec.load(con(), QString::number(trip));
        rec.setValue("SCDATE", m_now);
        rec.setValue("SCLC", 120);
        rec.setValue("ETC", QStringLiteral("ETC-1"));
        rec.setValue("ETCGLF", QStringLiteral("12.5"));
        const ScopedLockWait wait(con(), 5);
        HeldChange other(m_db.params());
        // This uncommitted top-up is what holds the card's row in TETC, although the statement
        // itself names another table.
        other.execute("INSERT INTO TETCCZJL (CODE,FSE) VALUES ('ETC-1',50)");  // a top-up: the database books it
        other.commitAfter(300);
        const Trips::WriteResult r = Trips::writeReturn(con(), rec, true);
        QCOMPARE(int(r.outcome), int(Trips::WriteResult::Done));
        // Lets the other side finish completely before the balance is read.
        other.wait();
        // 100 + 50 - 12.5 = 137.50. A booking worked out from the old balance would leave 87.50
        // and lose the top-up.
        QCOMPARE(etcBalance(QStringLiteral("ETC-1")).toString(), QStringLiteral("137.50"));
        vehicleConsistent(c);
    }

    void deletingAReturnMeetsAHeldDispatch_data() {
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("outcome");
        using W = Trips::WriteResult;
        QTest::newRow("dispatched there, commits") << int(Commits) << int(W::VehicleRefused);
        QTest::newRow("dispatched there, rolls back") << int(RollsBack) << int(W::Done);
        QTest::newRow("dispatched there, holds on") << int(HoldsOn) << int(W::Failed);
    }
    void deletingAReturnMeetsAHeldDispatch() {
        QFETCH(int, end);
        QFETCH(int, outcome);
        const qint64 c = car(QStringLiteral("京W4"));
        // Inserted already returned, an hour after yesterday's dispatch, so the vehicle is free
        // and the other workstation can send it out again.
        const qint64 trip = con()
                                .select("INSERT INTO TCCGL (CARID,DTDATE,CCLC,SCDATE,SCLC) VALUES (?,?,10,?,50) RETURNING AUTOID",
                                        {c, m_now.addDays(-1), m_now.addDays(-1).addSecs(3600)})
                                .int64(0, "AUTOID");
        QCOMPARE(status(c), QStringLiteral("可用"));
        EditRecord rec(Datasets::get("dst_CCGLEditSC"));
        rec.load(con(), QString::number(trip));
        const ScopedLockWait wait(con(), lockWaitFor(end));
        {
            HeldChange other(m_db.params());
            // Deleting the return would reopen the old trip. Together with this new one the
            // vehicle would have two open trips, which is why a commit here has to lead to a
            // refusal.
            openTrip(c, &other.connection());
            ends(other, end);
            const Trips::WriteResult r = Trips::deleteReturn(con(), rec);
            QCOMPARE(int(r.outcome), outcome);
            if (outcome == Trips::WriteResult::VehicleRefused)
                QCOMPARE(r.message, QStringLiteral("对不起,该车辆当前不是\"可用\"状态,\r\r不能删除其回车登记信息!"));
            QVERIFY(!con().inTransaction());
            // The window keeps the return unless it was deleted.
            QCOMPARE(rec.value("SCDATE").isNull(), outcome == Trips::WriteResult::Done);
        }
        // The conditional below covers the whole "or": one open trip after a commit (the other's)
        // or after a deletion (this one), and none when the other side held on, since the return
        // is then kept and the held dispatch is gone.
        QCOMPARE(con().scalar("SELECT SCDATE FROM TCCGL WHERE AUTOID=?", {trip}).isNull(), outcome == Trips::WriteResult::Done);
        // Either the deleted return leaves its trip open, or the other's dispatch stands.
        QCOMPARE(openTrips(c), end == Commits || outcome == Trips::WriteResult::Done ? 1 : 0);
        QCOMPARE(status(c), openTrips(c) ? QStringLiteral("出车") : QStringLiteral("可用"));
    }

    // ---- requests: cancel, close, reopen

    void requestCommandsMeetAHeldChange_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("outcome");
        using O = Requests::Outcome;
        // Cancelling and closing both end in Closed when the request was closed in the meantime,
        // and reopening ends in AlreadyOpen: a command that comes too late is told what it found
        // instead of reporting success.
        QTest::newRow("cancel; closed there, commits") << "cancel" << int(Commits) << int(O::Closed);
        QTest::newRow("cancel; closed there, rolls back") << "cancel" << int(RollsBack) << int(O::Done);
        QTest::newRow("cancel; closed there, holds on") << "cancel" << int(HoldsOn) << int(O::Failed);
        QTest::newRow("close; closed there, commits") << "close" << int(Commits) << int(O::Closed);
        QTest::newRow("close; closed there, rolls back") << "close" << int(RollsBack) << int(O::Done);
        QTest::newRow("reopen; reopened there, commits") << "reopen" << int(Commits) << int(O::AlreadyOpen);
        QTest::newRow("reopen; reopened there, rolls back") << "reopen" << int(RollsBack) << int(O::Done);
        QTest::newRow("reopen; reopened there, holds on") << "reopen" << int(HoldsOn) << int(O::Failed);
    }
    void requestCommandsMeetAHeldChange() {
        QFETCH(QString, command);
        QFETCH(int, end);
        QFETCH(int, outcome);
        fx().staff("R1", QStringLiteral("张三"));
        const bool reopen = command == "reopen";
        // The last argument is the starting STOP value. A reopening needs a closed request, the
        // other commands an open one.
        const qint64 req = fx().request(8, "R1", "x", 1, 1, reopen ? 1 : 0);
        const qint64 c = fx().car(QStringLiteral("京W5"));
        // Only a cancellation needs a trip to remove. It also puts the request at status 2, the
        // value expected below when the cancellation is not done.
        if (command == "cancel")
            fx().trip(c, req);
        const ScopedLockWait wait(con(), lockWaitFor(end));
        {
            HeldChange other(m_db.params());
            // The opposite of the starting value: for closing and reopening this is the very
            // change the command itself wants to make.
            other.execute("UPDATE TUSEQUESTION SET STOP=? WHERE AUTOID=?", {reopen ? 0 : 1, req});
            ends(other, end);
            // setClosed() serves both directions: true closes and false reopens.
            const Requests::Result r = command == "cancel" ? Requests::cancelDispatch(con(), req)
                                                          : Requests::setClosed(con(), req, !reopen);
            QCOMPARE(int(r.outcome), outcome);
            QVERIFY(!con().inTransaction());
        }
        const db::RowSet now = con().select("SELECT STATUS,STOP FROM TUSEQUESTION WHERE AUTOID=?", {req});
        const bool done = outcome == int(Requests::Outcome::Done);
        if (command == "cancel") {
            // Cancelled: back to the decision and the trip gone; otherwise both as they were.
            QCOMPARE(now.value(0, 0).toInt(), done ? 1 : 2);
            QCOMPARE(fx().count("TCCGL"), done ? 0 : 1);
            // Cancelling leaves STOP alone, so a 1 here can only come from the other workstation's
            // commit.
            QCOMPARE(now.value(0, 1).toInt(), end == Commits ? 1 : 0);
            vehicleConsistent(c);
        } else {
            const int wanted = reopen ? 0 : 1;
            // The wanted value is there if either side succeeded. For example, a reopening that
            // failed while the other held on expects 1 - 0 = 1, still closed.
            QCOMPARE(now.value(0, 1).toInt(), done || end == Commits ? wanted : 1 - wanted);
        }
    }

    // ---- a vehicle into the workshop while another workstation dispatches it

    void visitMeetsAHeldDispatch_data() {
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("refusal");
        // An empty refusal stands for success. "conflict" is a marker of this test, not a message:
        // it selects the branch that expects an exception.
        QTest::newRow("dispatched there, commits") << int(Commits) << QStringLiteral("对不起,该车辆当前处于〖出车〗状态,不能维修保养!");
        QTest::newRow("dispatched there, rolls back") << int(RollsBack) << QString();
        QTest::newRow("dispatched there, holds on") << int(HoldsOn) << QStringLiteral("conflict");
    }
    void visitMeetsAHeldDispatch() {
        QFETCH(int, end);
        QFETCH(QString, refusal);
        const qint64 c = car(QStringLiteral("京W6"));
        EditRecord rec = newVisit(c);
        const ScopedLockWait wait(con(), lockWaitFor(end));
        {
            HeldChange other(m_db.params());
            openTrip(c, &other.connection());
            ends(other, end);
            if (refusal == "conflict") {
                // registerVisit() returns a refusal as text but reports an exhausted lock wait by
                // throwing. The flag stays false if nothing is thrown or if the DbError is of
                // another kind, and the check after the catch then fails.
                bool conflict = false;
                try {
                    Maintenance::registerVisit(con(), rec);
                } catch (const db::DbError& e) {
                    conflict = e.isConflict();
                }
                QVERIFY(conflict);
            } else {
                QCOMPARE(Maintenance::registerVisit(con(), rec), refusal);
            }
            QVERIFY(!con().inTransaction());
        }
        // Refused or given up, the visit was not stored and the record stays new.
        QCOMPARE(rec.isNew(), !refusal.isEmpty());
        QCOMPARE(openVisits(c), refusal.isEmpty() ? 1 : 0);
        vehicleConsistent(c);
    }

    // Two clerks collecting the same vehicle from the workshop: the second waits for the first
    // and is refused once it committed; nothing is collected twice.
    void collectionMeetsAHeldCollection_data() {
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("collected there, commits") << int(Commits) << QStringLiteral("对不起,该车辆当前不是维保状态,\r\r不能进行取车操作!");
        QTest::newRow("collected there, rolls back") << int(RollsBack) << QString();
        QTest::newRow("collected there, holds on") << int(HoldsOn) << QStringLiteral("conflict");
    }
    void collectionMeetsAHeldCollection() {
        QFETCH(int, end);
        QFETCH(QString, refusal);
        const qint64 c = car(QStringLiteral("京W8"));
        EditRecord visit = newVisit(c);
        // Registered through the real code, so the collection starts from a vehicle that is
        // properly in the workshop.
        QCOMPARE(Maintenance::registerVisit(con(), visit), QString());
        QCOMPARE(status(c), QStringLiteral("维修"));
        const QVariant key = Maintenance::openVisit(con(), c);
        EditRecord rec(Datasets::get("dst_WXGLEditQC"));
        // Read while the visit is still open; the other clerk's collection comes only after this
        // window has its data.
        rec.load(con(), key.toString());
        rec.setValue("QCDATE", m_now.date());
        rec.setValue("QCMEMO", QStringLiteral("这边取车"));
        DetailLines lines = Maintenance::visitLines();
        const ScopedLockWait wait(con(), lockWaitFor(end));
        {
            HeldChange other(m_db.params());
            // Each side writes its own memo, so the text found later names the collection that was
            // stored.
            other.execute("UPDATE TWXGL SET QCDATE=?, QCMEMO=? WHERE AUTOID=?", {m_now.date(), QStringLiteral("那边取车"), key});
            ends(other, end);
            if (refusal == "conflict") {
                bool conflict = false;
                try {
                    Maintenance::collectVisit(con(), rec, lines);
                } catch (const db::DbError& e) {
                    conflict = e.isConflict();
                }
                QVERIFY(conflict);
            } else {
                QCOMPARE(Maintenance::collectVisit(con(), rec, lines), refusal);
            }
            QVERIFY(!con().inTransaction());
        }
        const QString memo = con().scalar("SELECT QCMEMO FROM TWXGL WHERE AUTOID=?", {key}).toString();
        // Three cases: the other's memo after its commit, this one's after a rollback, and an
        // empty text when neither collection was stored.
        QCOMPARE(memo, end == Commits ? QStringLiteral("那边取车") : refusal.isEmpty() ? QStringLiteral("这边取车") : QString());
        QCOMPARE(openVisits(c), end == Commits || refusal.isEmpty() ? 0 : 1);
        vehicleConsistent(c);
    }

    // The other way round: the dispatch waits for a visit being registered.
    void dispatchWaitsForAHeldVisit() {
        const qint64 c = car(QStringLiteral("京W7"));
        // The other workstation registers as Maintenance::registerVisit does, and holds its
        // transaction.
        HeldChange other(m_db.params());
        // The row lock is taken inside the other's transaction before the visit is inserted, so a
        // dispatch cannot slip in between reading the state and writing the visit.
        const db::RowSet locked = other.connection().select("SELECT STATUS FROM TCAR WHERE AUTOID=? WITH LOCK", {c});
        QCOMPARE(locked.value(0, 0).toString().trimmed(), QStringLiteral("可用"));
        other.execute("INSERT INTO TWXGL (CARID,DTDATE,UNITNAME) VALUES (?,?,'修理厂')", {c, m_now.date()});
        other.commitAfter(300);
        const ScopedLockWait wait(con(), 5);
        EditRecord trip = newTrip(c);
        // The refusal is expected even if the commit happens to come first, because the dispatch
        // then simply finds the vehicle in the workshop.
        const Trips::WriteResult r = Trips::writeDispatch(con(), trip, {}, {});
        other.wait();
        QCOMPARE(int(r.outcome), int(Trips::WriteResult::VehicleRefused));
        QCOMPARE(r.message, QStringLiteral("对不起,该车辆当前处于〖维修〗状态,不能出车!"));
        QCOMPARE(openTrips(c), 0);
        vehicleConsistent(c);
    }
};

// No window is created here, so the tests run with a core application and need no display.
QTEST_GUILESS_MAIN(TestWorkstations)
#include "tst_workstations.moc"
