// The rules that the database performs by itself, exercised through plain SQL on a copy of the
// template database: keys, vehicle and driver states, request state, trip names and figures,
// card balances, ADDMONTH, column widths and the NOT NULL decisions.
#include "db/Connection.h"
#include "client/dispatch/RequestBook.h"
#include "tests/support/TestDb.h"

#include <QtTest>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

using db::Connection;
using db::Decimal;

namespace {

// Wrapped as a Decimal with two places, so the amount reaches the database as an exact number and
// not as a double.
QVariant money(double v) {
    return QVariant::fromValue(Decimal::fromDouble(v, 2));
}

// A number read back from the database, as double (values in these tests are exact in binary).
double num(const QVariant& v) {
    // NaN equals no number, so a NULL balance or a missing row can't pass for 0.0 in a comparison.
    if (!v.isValid() || v.isNull())
        return qQNaN();
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toDouble();
    return v.toDouble();
}

// Another workstation: its own attachment, running one statement in its own transaction on its
// own thread, so the statement can wait on a row or key this workstation holds while the test
// goes on. finish() waits for it and tells how it ended.
class OtherWorkstation {
public:
    // The thread works on this object through its pointer, so the object must stay where it is
    // until the thread has ended. The parameters, the SQL and the values are copied into the
    // thread and may be temporaries of the caller.
    OtherWorkstation(const db::ConnectionParams& params, const QString& sql, const QVariantList& values) {
        // Started in the constructor's body, when m_done and m_error are already initialised. In
        // the initialiser list it would start before them, because m_thread is declared first.
        m_thread = std::thread([this, params, sql, values] {
            // The connection is created, used and closed on this thread and is not shared with the
            // test.
            Connection con;
            try {
                con.open(params);
                // The statement has to wait for the lock, not fail at once, or the test could not
                // see it waiting.
                con.setLockWait(60);
                con.startTransaction();
                con.execute(sql, values);
                con.commit();
            } catch (const db::DbError& e) {
                // Undone before the failure is kept, so a refused statement leaves no transaction
                // holding locks.
                con.rollback();
                // Needs no lock: the test reads it in finish(), after join() has ended the thread.
                m_error = e;
            }
            // Set last and on both paths. Seen as true, it means that the statement no longer
            // waits, whether it was stored or refused.
            m_done = true;
        });
    }
    // A std::thread that is destroyed while still joinable ends the program. Joining here covers a
    // test that leaves early at a failed check, and it keeps the members alive for as long as the
    // thread uses them.
    ~OtherWorkstation() { finish(); }
    // Asked from the test's thread while the other one runs, hence the atomic flag.
    bool done() const { return m_done; }
    // The failure, or nothing when its transaction committed.
    std::optional<db::DbError> finish() {
        // Makes a second call harmless: the test calls finish() itself and the destructor calls it
        // again.
        if (m_thread.joinable())
            m_thread.join();
        return m_error;
    }

private:
    // Joined by finish(), at the latest when the object is destroyed.
    std::thread m_thread;
    std::atomic<bool> m_done{false};
    // Stays empty when the transaction was committed.
    std::optional<db::DbError> m_error;
};

}  // namespace

// Every test function and every data row runs on a fresh copy, made by init() and given up by
// cleanup(). The small helpers store a vehicle, driver, request or trip with as few columns as
// possible and return its key. The tests then read back what the database has done to the other
// tables on its own. Balances and states are read anew at each check and not kept in the test.
class TstSchemaRules : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;
    // Valid only while a test runs, since m_db is filled by init() and emptied by cleanup().
    Connection& c() { return m_db->connection(); }

    // Goes through select() because RETURNING hands back a row with the key the database has
    // stored. The statement must be a plain INSERT of one row into a table with an AUTOID column,
    // as the clause is added at its end.
    qint64 insert(const QString& sql, const QVariantList& p = {}) {
        return c().select(sql + QStringLiteral(" RETURNING AUTOID"), p).int64(0, QStringLiteral("AUTOID"));
    }
    QVariant value(const QString& sql, const QVariantList& p = {}) { return c().scalar(sql, p); }
    // Read from the table on each call, so it shows what the rules have made of the vehicle since
    // the last look.
    QString carStatus(qint64 car) { return value(QStringLiteral("SELECT STATUS FROM TCAR WHERE AUTOID=?"), {car}).toString(); }
    QString driverStatus(qint64 d) { return value(QStringLiteral("SELECT STATUS FROM TDRIVER WHERE AUTOID=?"), {d}).toString(); }
    // A card that is not in the register gives NaN through num(), so it can't be taken for a card
    // with a balance of 0.
    double cardBalance(const QString& code) { return num(value(QStringLiteral("SELECT YE FROM TYCARD WHERE CODE=?"), {code})); }
    double etcBalance(const QString& code) { return num(value(QStringLiteral("SELECT YE FROM TETC WHERE CODE=?"), {code})); }

    // The vehicle starts as 可用, so a later 出车 or 维修 can only come from a rule. No key is sent; the
    // database assigns it.
    qint64 newCar(const QString& plate) {
        return insert(QStringLiteral("INSERT INTO TCAR (CODE,STATUS,STOP) VALUES (?,'可用',0)"), {plate});
    }
    // The code is made from the first three characters of the name, so the names used within a
    // test should differ there.
    qint64 newDept(const QString& name) {
        return insert(QStringLiteral("INSERT INTO TDEPARTMENT (CODE,NAME,STOP) VALUES (?,?,0)"), {name.left(3), name});
    }
    // A department of -1 stands for none. The driver starts as 空闲, the state he is expected to
    // return to.
    qint64 newDriver(const QString& code, const QString& name, qint64 dept = -1) {
        return insert(QStringLiteral("INSERT INTO TDRIVER (CODE,NAME,DEPTID,SJFLAG,STOP,STATUS) VALUES (?,?,?,1,0,'空闲')"),
                      {code, name, dept});
    }
    // Status 1 is what a request has before its dispatch; the rules move it to 2 and back to 1. A
    // caller that needs another starting state passes it.
    qint64 newRequest(int billNo, int status = 1) {
        return insert(QStringLiteral("INSERT INTO TUSEQUESTION (BILLNO,MKDATE,DEPTID,USERCODE,DTDATE,STATUS,DDCHECK,STOP) "
                                     "VALUES (?,CURRENT_TIMESTAMP,-1,'00001',CURRENT_TIMESTAMP,?,1,0)"),
                      {billNo, status});
    }
    // Stores an open trip: SCDATE is left out, and the departure reading is 100. A key of 0 means
    // not given and is sent as NULL, not as 0.
    qint64 dispatch(qint64 car, qint64 driver = 0, qint64 request = 0, qint64 dept = 0) {
        return insert(QStringLiteral("INSERT INTO TCCGL (CARID,DTDATE,DRIVERID,APPID,DEPTID,CCLC) VALUES (?,CURRENT_TIMESTAMP,?,?,?,100)"),
                      {car, driver ? QVariant(driver) : QVariant(), request ? QVariant(request) : QVariant(),
                       dept ? QVariant(dept) : QVariant()});
    }
    // Filling SCDATE is what makes the trip a returned one. The default reading of 180 lies above
    // the 100 that dispatch() stores.
    void returnTrip(qint64 trip, double mileage = 180) {
        c().execute(QStringLiteral("UPDATE TCCGL SET SCDATE=CURRENT_TIMESTAMP, SCLC=? WHERE AUTOID=?"),
                    {QVariant::fromValue(Decimal::fromDouble(mileage, 4)), trip});
    }

    // True once a statement of another attachment whose text contains `marker` is running (it is
    // then waiting on this attachment's lock). Read on a connection of its own: the monitoring
    // tables are a snapshot per transaction.
    bool runningElsewhere(Connection& monitor, const QString& marker) {
        // MON$STATE 1 is a statement in execution, and a statement blocked by a lock counts as
        // such. The monitor's own query is left out by its attachment. The marker must be written
        // in the other statement's SQL text, because bound values do not appear there.
        return monitor
                   .scalar(QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE=1 AND "
                                          "MON$ATTACHMENT_ID<>CURRENT_CONNECTION AND MON$SQL_TEXT CONTAINING ?"),
                           {marker})
                   .toInt() > 0;
    }

private slots:
    // No operator is set here, as none of these tests reads the operation log.
    void init() {
        m_db = std::make_unique<TestDb>();
        if (!m_db->makeCopy())
            QSKIP("no template database (JY_TEST_DB_TEMPLATE)");
    }
    // Gives up the copy, so the next test can use the same plates, codes and card numbers.
    void cleanup() { m_db.reset(); }

    // --- keys --------------------------------------------------------------------------------

    void keysAreAssignedAndOnlyGrow() {
        const qint64 a = newDept(QStringLiteral("甲部门"));
        const qint64 b = newDept(QStringLiteral("乙部门"));
        QVERIFY(a > 0);
        QVERIFY(b > a);
        // A key given explicitly is kept, and the generator follows it.
        const qint64 high = insert(QStringLiteral("INSERT INTO TDEPARTMENT (AUTOID,CODE,NAME,STOP) VALUES (?,'X','丙',0)"), {b + 100});
        // If b is 2, the row must carry the key 102 that was sent, not the next number of the
        // generator.
        QCOMPARE(high, b + 100);
        // The next assigned key has to lie above the one given by hand, or the generator would run
        // into it later.
        QVERIFY(newDept(QStringLiteral("丁部门")) > high);
        // The client's placeholder -1 for a new record is replaced by a fresh key.
        const qint64 placeholder = insert(QStringLiteral("INSERT INTO TDEPARTMENT (AUTOID,CODE,NAME,STOP) VALUES (-1,'Y','戊',0)"));
        // The row before took at least high + 1, so a fresh key must be greater than that. The -1
        // itself would fail here too.
        QVERIFY(placeholder > high + 1);
        // Deleting the newest row does not give its key out again.
        c().execute(QStringLiteral("DELETE FROM TDEPARTMENT WHERE AUTOID=?"), {placeholder});
        // The row that held the highest key is gone, and the next key is still higher: it comes
        // from a generator and not from the largest key in the table.
        QVERIFY(newDept(QStringLiteral("己部门")) > placeholder);
    }

    void everyNumericKeyTableAssignsKeys_data() {
        // Each statement is run twice; %1 marks the place where the two rows must differ.
        QTest::addColumn<QString>("sql");
        // Becomes 001 and 002. Without the difference a unique column would refuse the second row
        // and hide what is tested here.
        QTest::newRow("TDICTIONARY") << "INSERT INTO TDICTIONARY (CCODE,CODE,NAME,STOP) VALUES ('015','00%1','病假',0)";
        QTest::newRow("TUNIT") << "INSERT INTO TUNIT (CODE,NAME,CCODE,STOP) VALUES ('00%1','4S店',1,0)";
        QTest::newRow("TPJ") << "INSERT INTO TPJ (CODE,NAME) VALUES ('00%1','机油')";
        QTest::newRow("TYCARD") << "INSERT INTO TYCARD (CODE,DTDATE,STOP,YDFLAG) VALUES ('Y%1',CURRENT_DATE,0,0)";
        QTest::newRow("TSMSTASK") << "INSERT INTO TSMSTASK (PHONE,MSG,DTDATE,OPTNAME,SENDFLAG,SENDCOUNT) VALUES ('139','你好',CURRENT_TIMESTAMP,'admin',0,0)";
        QTest::newRow("TAPPTS") << "INSERT INTO TAPPTS (TITLE,CONTENT,PAYLOAD,JSR,JSRCID,SENDFLAG,SENDTIME,OPTNAME,OPTTIME) VALUES ('出车提示','x',null,'张三','c',0,null,'admin',CURRENT_TIMESTAMP)";
        QTest::newRow("TREPORT") << "INSERT INTO TREPORT (CODE,NAME,VER,FLAG) VALUES ('9900%1','月报',1,99)";
        QTest::newRow("tDRFA") << "INSERT INTO tDRFA (name,sheet,qsh,jsh,zdflag,cfflag,endcol,ccode) VALUES ('方案%1','1',2,0,0,-1,'A','车辆')";
        // No %1 in it, so the very same row is stored twice, and only the keys differ.
        QTest::newRow("tDRDetail") << "INSERT INTO tDRDetail (name,DBField,ExcelCol) VALUES ('方案一','车牌号（字符）','A')";
        QTest::newRow("TRUAUTH") << "INSERT INTO TRUAUTH (PID,AUTHCODE,STATEINDEX,FLAG) VALUES ('00001','0502',2,2)";
        QTest::newRow("TUSERROLE") << "INSERT INTO TUSERROLE (CODE,ROLEID) VALUES ('00001',1)";
        QTest::newRow("TRUCDAUTH") << "INSERT INTO TRUCDAUTH (CODE,SSCD) VALUES ('00001',1)";
    }
    void everyNumericKeyTableAssignsKeys() {
        QFETCH(QString, sql);
        // Rows of tables with a unique column tell where the two rows differ ("%1").
        auto row = [&](int n) { return sql.contains(QLatin1String("%1")) ? sql.arg(n) : sql; };
        // The insert sends no key, so a table without the rule would fail right here or return no
        // positive number.
        const qint64 first = insert(row(1));
        const qint64 second = insert(row(2));
        QVERIFY(first > 0);
        QVERIFY(second > first);
    }

    // --- trips: vehicle, request, names, driver -------------------------------------------------

    void dispatchSetsVehicleRequestNamesAndDriver() {
        const qint64 car = newCar(QStringLiteral("京A10001"));
        const qint64 dept = newDept(QStringLiteral("办公室"));
        const qint64 driver = newDriver(QStringLiteral("00007"), QStringLiteral("张师傅"), dept);
        const qint64 request = newRequest(12);
        // The trip names vehicle, driver, request and department by key alone; what is checked
        // below was filled in by the database.
        const qint64 trip = dispatch(car, driver, request, dept);

        QCOMPARE(carStatus(car), QStringLiteral("出车"));
        const db::RowSet req = c().select(QStringLiteral("SELECT STATUS,CCDID FROM TUSEQUESTION WHERE AUTOID=?"), {request});
        // The request was stored with status 1; the dispatch makes it 2 and writes the trip's key
        // into CCDID, so each of the two leads to the other.
        QCOMPARE(req.value(0, QStringLiteral("STATUS")).toInt(), 2);
        QCOMPARE(req.int64(0, QStringLiteral("CCDID")), trip);
        const db::RowSet t = c().select(QStringLiteral("SELECT DEPTNAME,DRIVERNAME FROM TCCGL WHERE AUTOID=?"), {trip});
        // dispatch() sends DEPTID and DRIVERID but no names, so these were looked up from the
        // keys.
        QCOMPARE(t.text(0, QStringLiteral("DEPTNAME")), QStringLiteral("办公室"));
        QCOMPARE(t.text(0, QStringLiteral("DRIVERNAME")), QStringLiteral("张师傅"));
        QCOMPARE(driverStatus(driver), QStringLiteral("出车"));
    }

    void tripNamesFollowTheKeys() {
        const qint64 car = newCar(QStringLiteral("京A10002"));
        const qint64 d1 = newDriver(QStringLiteral("00001"), QStringLiteral("李一"));
        const qint64 d2 = newDriver(QStringLiteral("00002"), QStringLiteral("王二"));
        const qint64 dept = newDept(QStringLiteral("财务部"));
        // Names sent by a client are replaced by the names of the keys.
        const qint64 trip = insert(QStringLiteral("INSERT INTO TCCGL (CARID,DTDATE,DRIVERID,DRIVERNAME,DEPTID,DEPTNAME) "
                                                  "VALUES (?,CURRENT_TIMESTAMP,?,'假名字',?,'假部门')"),
                                   {car, d1, dept});
        // Reads the trip again on each call: first is the department's name, second the driver's.
        auto names = [&] {
            const db::RowSet t = c().select(QStringLiteral("SELECT DEPTNAME,DRIVERNAME FROM TCCGL WHERE AUTOID=?"), {trip});
            return std::make_pair(t.value(0, 0), t.value(0, 1));
        };
        // The insert sent 假名字 and 假部门; the stored names are those of the keys.
        QCOMPARE(names().second.toString(), QStringLiteral("李一"));
        QCOMPARE(names().first.toString(), QStringLiteral("财务部"));
        c().execute(QStringLiteral("UPDATE TCCGL SET DRIVERID=? WHERE AUTOID=?"), {d2, trip});
        // Only the key was changed, and the name went with it.
        QCOMPARE(names().second.toString(), QStringLiteral("王二"));
        // Empty references give empty names; so does a key that matches no row.
        c().execute(QStringLiteral("UPDATE TCCGL SET DRIVERID=NULL, DEPTID=-1 WHERE AUTOID=?"), {trip});
        // -1 is a key without a row, and the name must become NULL rather than stay 财务部.
        QVERIFY(names().first.isNull());
        // Here the reference itself is NULL; the result is the same.
        QVERIFY(names().second.isNull());
    }

    void returnFreesTheVehicleAndDriver() {
        const qint64 car = newCar(QStringLiteral("京A10003"));
        const qint64 driver = newDriver(QStringLiteral("00003"), QStringLiteral("赵三"));
        const qint64 trip = dispatch(car, driver);
        // Setting SCDATE on the open trip is what frees both the vehicle and the driver.
        returnTrip(trip);
        QCOMPARE(carStatus(car), QStringLiteral("可用"));
        QCOMPARE(driverStatus(driver), QStringLiteral("空闲"));
        // "修改回车": editing a returned trip leaves the vehicle alone.
        c().execute(QStringLiteral("UPDATE TCCGL SET INMEMO='改' , SCLC=190 WHERE AUTOID=?"), {trip});
        QCOMPARE(carStatus(car), QStringLiteral("可用"));
        // The vehicle can be dispatched again at once.
        dispatch(car, driver);
        // The rule works for the second trip as for the first, although a finished trip of the
        // vehicle exists.
        QCOMPARE(carStatus(car), QStringLiteral("出车"));
    }

    void deletingReturnDataPutsTheVehicleOutAgain() {
        const qint64 car = newCar(QStringLiteral("京A10004"));
        const qint64 driver = newDriver(QStringLiteral("00004"), QStringLiteral("钱四"));
        const qint64 trip = dispatch(car, driver);
        returnTrip(trip);
        // Emptying SCDATE opens the trip again, so the rule has to work in both directions:
        // vehicle and driver go back to 出车.
        c().execute(QStringLiteral("UPDATE TCCGL SET SCDATE=NULL, SCLC=NULL WHERE AUTOID=?"), {trip});
        QCOMPARE(carStatus(car), QStringLiteral("出车"));
        QCOMPARE(driverStatus(driver), QStringLiteral("出车"));
    }

    void tripStoredAlreadyReturnedLeavesTheVehicleAlone() {
        const qint64 car = newCar(QStringLiteral("京A10005"));
        // SCDATE is already filled when the row is stored, so there is no moment at which the
        // vehicle is out. Entering an old trip later must not take it away from the others.
        insert(QStringLiteral("INSERT INTO TCCGL (CARID,DTDATE,SCDATE,CCLC,SCLC) VALUES (?,CURRENT_TIMESTAMP-1,CURRENT_TIMESTAMP,10,20)"), {car});
        QCOMPARE(carStatus(car), QStringLiteral("可用"));
    }

    void cancelDispatchAsTheRequestListDoesIt() {
        const qint64 car = newCar(QStringLiteral("京A10006"));
        const qint64 driver = newDriver(QStringLiteral("00006"), QStringLiteral("孙六"));
        const qint64 request = newRequest(30);
        // The trip's key is not kept, because cancelling starts from the request.
        dispatch(car, driver, request);
        // The one place here where the client's own code makes the change. The checks below show
        // that its statements and the database's rules lead to the right state together.
        const Requests::Result r = Requests::cancelDispatch(c(), request);
        // Compared as numbers so that a failure can print both sides.
        QCOMPARE(int(r.outcome), int(Requests::Outcome::Done));
        QCOMPARE(carStatus(car), QStringLiteral("可用"));
        QCOMPARE(driverStatus(driver), QStringLiteral("空闲"));
        // The cancelled trip no longer counts for the vehicle, so the figure is back at 0.
        QCOMPARE(value(QStringLiteral("SELECT MAXCCCS FROM TCAR WHERE AUTOID=?"), {car}).toInt(), 0);
        // Back at 1, the status it had before the dispatch, and thus free to be dispatched again.
        QCOMPARE(value(QStringLiteral("SELECT STATUS FROM TUSEQUESTION WHERE AUTOID=?"), {request}).toInt(), 1);
    }

    void deletingATripReleasesItsRequest() {
        const qint64 car = newCar(QStringLiteral("京A10007"));
        const qint64 request = newRequest(31);
        const qint64 trip = dispatch(car, 0, request);
        c().execute(QStringLiteral("DELETE FROM TCCGL WHERE AUTOID=?"), {trip});
        const db::RowSet req = c().select(QStringLiteral("SELECT STATUS,CCDID FROM TUSEQUESTION WHERE AUTOID=?"), {request});
        QCOMPARE(req.value(0, QStringLiteral("STATUS")).toInt(), 1);
        // Column 1 is CCDID: the reference to the trip must be emptied, or the request would point
        // at a row that is gone.
        QVERIFY(req.isNull(0, 1));
        // The deleted trip was still open, so with it goes the reason for the vehicle to be out.
        QCOMPARE(carStatus(car), QStringLiteral("可用"));
    }

    void deletingAReturnedTripKeepsAVehicleOutOnALaterTrip() {
        const qint64 car = newCar(QStringLiteral("京A10008"));
        const qint64 first = dispatch(car);
        returnTrip(first);
        // The vehicle leaves again, so it now has one returned and one open trip.
        dispatch(car);
        c().execute(QStringLiteral("DELETE FROM TCCGL WHERE AUTOID=?"), {first});
        // Deleting the returned trip must not free the vehicle: what counts is whether an open
        // trip remains, and the second one does.
        QCOMPARE(carStatus(car), QStringLiteral("出车"));
    }

    void changingTheRequestOfATripMovesTheDispatchedState() {
        const qint64 car = newCar(QStringLiteral("京A10009"));
        const qint64 r1 = newRequest(40);
        const qint64 r2 = newRequest(41);
        const qint64 trip = dispatch(car, 0, r1);
        // APPID moves from the first request to the second in a single statement, so the rule has
        // to release one and take the other.
        c().execute(QStringLiteral("UPDATE TCCGL SET APPID=?, BILLNO=41 WHERE AUTOID=?"), {r2, trip});
        QCOMPARE(value(QStringLiteral("SELECT STATUS FROM TUSEQUESTION WHERE AUTOID=?"), {r1}).toInt(), 1);
        QCOMPARE(value(QStringLiteral("SELECT STATUS FROM TUSEQUESTION WHERE AUTOID=?"), {r2}).toInt(), 2);
        // The second request must point at the trip too, not merely carry the status.
        QCOMPARE(value(QStringLiteral("SELECT CCDID FROM TUSEQUESTION WHERE AUTOID=?"), {r2}).toLongLong(), trip);
    }

    // --- MAXSCLC, MAXCCCS, MAXYJFH ------------------------------------------------------------

    void tripFiguresFollowInsertUpdateAndDelete() {
        const qint64 car = newCar(QStringLiteral("京A10010"));
        const qint64 other = newCar(QStringLiteral("京A10011"));
        // Takes the three figures together: highest return reading, number of trips, latest
        // expected return. The reading goes through num(), so NULL becomes NaN.
        auto figures = [&](qint64 id) {
            const db::RowSet r = c().select(QStringLiteral("SELECT MAXSCLC,MAXCCCS,MAXYJFH FROM TCAR WHERE AUTOID=?"), {id});
            return std::make_tuple(num(r.value(0, 0)), r.value(0, 1).toInt(), r.value(0, 2).toDateTime());
        };
        const QDateTime d1(QDate(2024, 3, 1), QTime(18, 0));
        const QDateTime d2(QDate(2024, 3, 5), QTime(12, 30));
        // A vehicle without trips has the count 0 but no reading at all, so the two are checked in
        // different ways.
        QCOMPARE(std::get<1>(figures(car)), 0);
        QVERIFY(qIsNaN(std::get<0>(figures(car))));

        // Stores a trip that has already returned: expected and actual return are the same moment,
        // and departure is an hour before it.
        auto trip = [&](QVariant sclc, QDateTime yjfh) {
            return insert(QStringLiteral("INSERT INTO TCCGL (CARID,DTDATE,YJFH,SCDATE,CCLC,SCLC) VALUES (?,?,?,?,0,?)"),
                          {car, yjfh.addSecs(-3600), yjfh, yjfh, sclc});
        };
        // A trip without return mileage counts as 0.
        const qint64 t1 = trip(QVariant(), d1);
        // The reading is 0 and no longer NULL once a trip exists, even one without a return
        // mileage.
        QCOMPARE(figures(car), std::make_tuple(0.0, 1, d1));
        const qint64 t2 = trip(QVariant::fromValue(Decimal::fromDouble(1500.5, 4)), d2);
        const qint64 t3 = trip(QVariant::fromValue(Decimal::fromDouble(900, 4)), d1.addDays(-10));
        // Three trips with 0, 1500.5 and 900: the highest reading and the latest return both come
        // from the second, and the third is ten days older than the first.
        QCOMPARE(figures(car), std::make_tuple(1500.5, 3, d2));
        // Lowering the highest reading and moving the latest expected return back.
        c().execute(QStringLiteral("UPDATE TCCGL SET SCLC=800, YJFH=? WHERE AUTOID=?"), {d1.addDays(-20), t2});
        // The second trip held both maxima and now has 800 and a date twenty days before d1. So
        // the figures have to be looked up among the remaining trips: 900 comes from the third, d1
        // from the first.
        QCOMPARE(figures(car), std::make_tuple(900.0, 3, d1));
        // A trip moved to another vehicle counts there.
        c().execute(QStringLiteral("UPDATE TCCGL SET CARID=? WHERE AUTOID=?"), {other, t3});
        // Without the third trip 0 and 800 are left, and the count falls to 2.
        QCOMPARE(figures(car), std::make_tuple(800.0, 2, d1));
        // The other vehicle had no trips, so its figures are just those of the one it received.
        QCOMPARE(figures(other), std::make_tuple(900.0, 1, d1.addDays(-10)));
        c().execute(QStringLiteral("DELETE FROM TCCGL WHERE AUTOID IN (?,?)"), {t1, t2});
        // With the last trips gone the count returns to 0, and reading and date to NULL, as for a
        // new vehicle.
        QCOMPARE(std::get<1>(figures(car)), 0);
        QVERIFY(qIsNaN(std::get<0>(figures(car))));
        QVERIFY(std::get<2>(figures(car)).isNull());
    }

    void clientWritesOfTripFiguresAreIgnored() {
        const qint64 car = newCar(QStringLiteral("京A10012"));
        const qint64 trip = dispatch(car);
        // One trip with a reading of 300 gives the vehicle figures worth protecting.
        returnTrip(trip, 300);
        // The vehicle editor writes its row back, figures included.
        c().execute(QStringLiteral("UPDATE TCAR SET MEMO='改', MAXSCLC=0, MAXCCCS=99, MAXYJFH=NULL WHERE AUTOID=?"), {car});
        // The statement sent 0, and the figure worked out from the trip stays.
        QCOMPARE(num(value(QStringLiteral("SELECT MAXSCLC FROM TCAR WHERE AUTOID=?"), {car})), 300.0);
        QCOMPARE(value(QStringLiteral("SELECT MAXCCCS FROM TCAR WHERE AUTOID=?"), {car}).toInt(), 1);
        // Only the figures are kept back; the rest of the same update must be stored, or the
        // vehicle editor could not save.
        QCOMPARE(value(QStringLiteral("SELECT MEMO FROM TCAR WHERE AUTOID=?"), {car}).toString(), QStringLiteral("改"));
        // A new vehicle starts without trip figures whatever the insert says.
        const qint64 fresh = insert(QStringLiteral("INSERT INTO TCAR (CODE,STATUS,STOP,MAXCCCS,MAXSCLC) VALUES ('京A1',  '可用',0,5,5)"));
        // 5 was sent, but the vehicle has no trips yet.
        QCOMPARE(value(QStringLiteral("SELECT MAXCCCS FROM TCAR WHERE AUTOID=?"), {fresh}).toInt(), 0);
    }

    // --- maintenance visits ------------------------------------------------------------------

    void visitRuleSkipsTheImportTransactionOnly() {
        const qint64 car = newCar(QStringLiteral("京A10020"));
        const qint64 other = newCar(QStringLiteral("京A10022"));
        // The import's transaction marks itself; its visits leave the vehicle as it is.
        c().startTransaction();
        // RDB$SET_CONTEXT is a function, so it is called through a SELECT. A variable in
        // USER_TRANSACTION belongs to this transaction, which is why startTransaction() must come
        // first.
        c().scalar(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'JY_VISIT_IMPORT', '1') FROM RDB$DATABASE"));
        // An open visit, without QCDATE; registered in the normal way it would put the vehicle
        // into the workshop.
        const qint64 imported = insert(QStringLiteral("INSERT INTO TWXGL (CARID,DTDATE,FLAG) VALUES (?,CURRENT_DATE,0)"), {car});
        QVERIFY(imported > 0);  // keys are still assigned
        QCOMPARE(carStatus(car), QStringLiteral("可用"));
        // A second workstation registering meanwhile still gets the rule.
        Connection second;
        // A second attachment has its own transaction and so does not see the mark, although the
        // import is still open.
        second.open(m_db->params());
        // Uses another vehicle, so the two transactions do not wait for each other.
        second.execute(QStringLiteral("INSERT INTO TWXGL (CARID,DTDATE,FLAG) VALUES (?,CURRENT_DATE,0)"), {other});
        second.commit();
        c().commit();
        // This visit was stored while the marked transaction was still open, and the rule worked
        // for it.
        QCOMPARE(carStatus(other), QStringLiteral("维修"));
        QCOMPARE(carStatus(car), QStringLiteral("可用"));
        // The mark ends with its transaction: the next visit puts the vehicle into the workshop.
        const qint64 registered = insert(QStringLiteral("INSERT INTO TWXGL (CARID,DTDATE,FLAG) VALUES (?,CURRENT_DATE,0)"), {car});
        // The same statement for the same vehicle as during the import, now without the mark.
        QVERIFY(registered > imported);
        QCOMPARE(carStatus(car), QStringLiteral("维修"));
    }

    void deletingAVisitDeletesItsLines() {
        const qint64 car = newCar(QStringLiteral("京A10023"));
        // The visit has its collection date from the start, so the test is about its lines and not
        // about the vehicle's state. The lines are tied to it by PCODE and not by AUTOID.
        const qint64 visit = insert(QStringLiteral("INSERT INTO TWXGL (CARID,DTDATE,FLAG,PCODE,QCDATE) VALUES (?,CURRENT_DATE,1,'{V1}',CURRENT_DATE)"), {car});
        insert(QStringLiteral("INSERT INTO TWXGL (CARID,DTDATE,FLAG,PCODE,QCDATE) VALUES (?,CURRENT_DATE,1,'{V2}',CURRENT_DATE)"), {car});
        for (const char* line : {"{L1}", "{L2}"})
            c().execute(QStringLiteral("INSERT INTO TWXMX (AUTOID,PCODE,XMNAME) VALUES (?,'{V1}','换机油')"), {QString::fromLatin1(line)});
        // A line of the second visit, to show that a delete does not reach further than its own
        // PCODE.
        c().execute(QStringLiteral("INSERT INTO TWXMX (AUTOID,PCODE,XMNAME) VALUES ('{L3}','{V2}','换轮胎')"));
        c().execute(QStringLiteral("DELETE FROM TWXGL WHERE AUTOID=?"), {visit});
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM TWXMX WHERE PCODE='{V1}'")).toInt(), 0);
        // Had the rule removed lines regardless of their visit, this one would be gone as well.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM TWXMX WHERE PCODE='{V2}'")).toInt(), 1);
    }

    void collectionAndItsRemoval() {
        const qint64 car = newCar(QStringLiteral("京A10021"));
        // No QCDATE: the vehicle has not been collected, so it counts as in the workshop.
        const qint64 visit = insert(QStringLiteral("INSERT INTO TWXGL (CARID,DTDATE,FLAG) VALUES (?,CURRENT_DATE,1)"), {car});
        QCOMPARE(carStatus(car), QStringLiteral("维修"));
        // The collection date is what frees the vehicle; the amount is written with it, as one
        // edit.
        c().execute(QStringLiteral("UPDATE TWXGL SET QCDATE=CURRENT_DATE, MONEY=300 WHERE AUTOID=?"), {visit});
        QCOMPARE(carStatus(car), QStringLiteral("可用"));
        // Taking the collection back returns the vehicle to the workshop, just as emptying SCDATE
        // sends it out again for a trip.
        c().execute(QStringLiteral("UPDATE TWXGL SET QCDATE=NULL, MONEY=NULL WHERE AUTOID=?"), {visit});
        QCOMPARE(carStatus(car), QStringLiteral("维修"));
        // Deleting the open visit leaves the workshop.
        c().execute(QStringLiteral("DELETE FROM TWXGL WHERE AUTOID=?"), {visit});
        QCOMPARE(carStatus(car), QStringLiteral("可用"));
    }

    void collectedVisitStoredAsSuchLeavesTheVehicleAlone() {
        const qint64 car = newCar(QStringLiteral("京A10022"));
        // Collected already when it is stored, so the vehicle does not enter the workshop at all.
        insert(QStringLiteral("INSERT INTO TWXGL (CARID,DTDATE,QCDATE,FLAG) VALUES (?,CURRENT_DATE-3,CURRENT_DATE,0)"), {car});
        QCOMPARE(carStatus(car), QStringLiteral("可用"));
    }

    // --- card balances -----------------------------------------------------------------------

    void fuelCardTopUps() {
        insert(QStringLiteral("INSERT INTO TYCARD (CODE,DTDATE,STOP,ZKFLAG,YDFLAG) VALUES ('F001',CURRENT_DATE,0,0,0)"));
        // ZKFLAG 1 marks the main card, from which others can be topped up.
        insert(QStringLiteral("INSERT INTO TYCARD (CODE,DTDATE,STOP,ZKFLAG,YDFLAG) VALUES ('Z001',CURRENT_DATE,0,1,0)"));
        // The insert gave no balance, and the register holds 0 rather than NULL; otherwise num()
        // would return NaN here.
        QCOMPARE(cardBalance(QStringLiteral("F001")), 0.0);
        // Stores one top-up and returns its key, so that it can be deleted later. The main card's
        // number matters for the method 主卡充副卡.
        auto topUp = [&](const QString& card, double amount, const QString& method, const QString& main) {
            return insert(QStringLiteral("INSERT INTO TCZJL (CODE,FSE,MEMO,OPTNAME,OPTDATE,FKFS,ZKCODE) VALUES (?,?,'','admin',CURRENT_DATE,?,?)"),
                          {card, money(amount), method, main});
        };
        topUp(QStringLiteral("F001"), 50, QStringLiteral("现金"), QString());
        topUp(QStringLiteral("Z001"), 300, QStringLiteral("对公帐户"), QString());
        // The top-up of Z001 must leave this card alone.
        QCOMPARE(cardBalance(QStringLiteral("F001")), 50.0);
        // A top-up of 100 on a card with 50, paid from a main card with 300.
        const qint64 paid = topUp(QStringLiteral("F001"), 100, QStringLiteral("主卡充副卡"), QStringLiteral("Z001"));
        // 50 + 100 = 150 on the card that was topped up.
        QCOMPARE(cardBalance(QStringLiteral("F001")), 150.0);
        // 300 - 100 = 200 on the main card: a single record books on two cards.
        QCOMPARE(cardBalance(QStringLiteral("Z001")), 200.0);
        // A negative amount is booked as typed.
        const qint64 negative = topUp(QStringLiteral("F001"), -20, QStringLiteral("其它"), QString());
        // 150 - 20 = 130. Nothing turns the sign round or refuses the amount.
        QCOMPARE(cardBalance(QStringLiteral("F001")), 130.0);
        // Deleting top-ups reverses them.
        c().execute(QStringLiteral("DELETE FROM TCZJL WHERE AUTOID=?"), {paid});
        // The deletion takes the 100 back from 130, although another top-up was booked after it.
        QCOMPARE(cardBalance(QStringLiteral("F001")), 30.0);
        // The main card gets its 100 back by the same delete.
        QCOMPARE(cardBalance(QStringLiteral("Z001")), 300.0);
        c().execute(QStringLiteral("DELETE FROM TCZJL WHERE AUTOID=?"), {negative});
        // Deleting the -20 adds 20 again: 30 + 20 = 50, the first cash top-up alone.
        QCOMPARE(cardBalance(QStringLiteral("F001")), 50.0);
    }

    void editedTopUpIsBookedAgain() {
        insert(QStringLiteral("INSERT INTO TYCARD (CODE,DTDATE,STOP,ZKFLAG,YDFLAG) VALUES ('A',CURRENT_DATE,0,0,0)"));
        insert(QStringLiteral("INSERT INTO TYCARD (CODE,DTDATE,STOP,ZKFLAG,YDFLAG) VALUES ('B',CURRENT_DATE,0,0,0)"));
        insert(QStringLiteral("INSERT INTO TYCARD (CODE,DTDATE,STOP,ZKFLAG,YDFLAG) VALUES ('M',CURRENT_DATE,0,1,0)"));
        // Books 100 on A and takes 100 from M, which had nothing: the database lets a balance go
        // below zero.
        const qint64 t = insert(QStringLiteral("INSERT INTO TCZJL (CODE,FSE,FKFS,ZKCODE) VALUES ('A',100,'主卡充副卡','M')"));
        c().execute(QStringLiteral("UPDATE TCZJL SET FSE=70 WHERE AUTOID=?"), {t});
        // The old amount is taken back and the new one booked, 100 - 100 + 70 = 70. The 70 must
        // not come on top of the 100.
        QCOMPARE(cardBalance(QStringLiteral("A")), 70.0);
        // The main card follows the edit in the opposite direction, from -100 to -70.
        QCOMPARE(cardBalance(QStringLiteral("M")), -70.0);
        // Card, method and main card change at once. The old booking has to be undone with the old
        // values and the new one made with the new values.
        c().execute(QStringLiteral("UPDATE TCZJL SET CODE='B', FKFS='现金', ZKCODE='' WHERE AUTOID=?"), {t});
        // A is left without any of it.
        QCOMPARE(cardBalance(QStringLiteral("A")), 0.0);
        QCOMPARE(cardBalance(QStringLiteral("B")), 70.0);
        // Paid in cash now, so the main card is out of it and back at 0.
        QCOMPARE(cardBalance(QStringLiteral("M")), 0.0);
        // A change of the remark alone books nothing.
        c().execute(QStringLiteral("UPDATE TCZJL SET MEMO='备注' WHERE AUTOID=?"), {t});
        QCOMPARE(cardBalance(QStringLiteral("B")), 70.0);
    }

    void etcTopUpsAndTolls() {
        insert(QStringLiteral("INSERT INTO TETC (CODE,DTDATE,STOP) VALUES ('E1',CURRENT_DATE,0)"));
        insert(QStringLiteral("INSERT INTO TETC (CODE,DTDATE,STOP) VALUES ('E2',CURRENT_DATE,0)"));
        // The top-ups of ETC cards have a table of their own, with no paying card in it.
        const qint64 top = insert(QStringLiteral("INSERT INTO TETCCZJL (CODE,FSE,MEMO,OPTNAME,OPTDATE) VALUES ('E1',500,'','admin',CURRENT_DATE)"));
        QCOMPARE(etcBalance(QStringLiteral("E1")), 500.0);
        // Tolls of a returned trip paid by ETC card.
        const qint64 car = newCar(QStringLiteral("京A10030"));
        const qint64 trip = dispatch(car);
        c().execute(QStringLiteral("UPDATE TCCGL SET SCDATE=CURRENT_TIMESTAMP, SCLC=200, ETC='E1', ETCGLF=85 WHERE AUTOID=?"), {trip});
        // 500 - 85 = 415: the tolls are charged by the update that returns the trip.
        QCOMPARE(etcBalance(QStringLiteral("E1")), 415.0);
        c().execute(QStringLiteral("UPDATE TCCGL SET ETCGLF=100 WHERE AUTOID=?"), {trip});
        // Raising them from 85 to 100 takes a further 15 from the card.
        QCOMPARE(etcBalance(QStringLiteral("E1")), 400.0);
        c().execute(QStringLiteral("UPDATE TCCGL SET ETC='E2' WHERE AUTOID=?"), {trip});
        // Moving the tolls to E2 gives E1 the whole 100 back.
        QCOMPARE(etcBalance(QStringLiteral("E1")), 500.0);
        // E2 has had no top-up, so the 100 takes it to -100.
        QCOMPARE(etcBalance(QStringLiteral("E2")), -100.0);
        // Deleting the return data (ETC emptied) gives the tolls back.
        c().execute(QStringLiteral("UPDATE TCCGL SET SCDATE=NULL, SCLC=NULL, ETC=NULL, ETCGLF=NULL WHERE AUTOID=?"), {trip});
        QCOMPARE(etcBalance(QStringLiteral("E2")), 0.0);
        c().execute(QStringLiteral("DELETE FROM TETCCZJL WHERE AUTOID=?"), {top});
        // With the top-up deleted as well, E1 is back where it began.
        QCOMPARE(etcBalance(QStringLiteral("E1")), 0.0);
    }

    void cardPaidFuelRecords_data() {
        // Each row: a change to the record and the balances of cards C1 and C2 after it.
        QTest::addColumn<QString>("change");
        // C1 starts from 1000 and C2 from 500, and the record charges 300 to C1.
        QTest::addColumn<double>("c1");
        QTest::addColumn<double>("c2");
        // No change at all: 1000 - 300 = 700.
        QTest::newRow("as inserted") << QString() << 700.0 << 500.0;
        // 1000 - 350 = 650: the edit costs the card the difference of 50.
        QTest::newRow("amount raised") << "UPDATE TJYGL SET MONEY=350 WHERE AUTOID=?" << 650.0 << 500.0;
        QTest::newRow("amount lowered") << "UPDATE TJYGL SET MONEY=120.5 WHERE AUTOID=?" << 879.5 << 500.0;
        // C1 gets its 300 back and C2 pays them: 500 - 300 = 200.
        QTest::newRow("card changed") << "UPDATE TJYGL SET YCODE='C2' WHERE AUTOID=?" << 1000.0 << 200.0;
        // Paid in cash, the record no longer concerns the card, which is whole again.
        QTest::newRow("changed to cash") << "UPDATE TJYGL SET YCODE='', JYFS='现金' WHERE AUTOID=?" << 1000.0 << 500.0;
        // Neither amount nor card nor method is touched, so nothing may be booked a second time.
        QTest::newRow("other fields only") << "UPDATE TJYGL SET MEMO='x', JYLC=12345 WHERE AUTOID=?" << 700.0 << 500.0;
        QTest::newRow("deleted") << "DELETE FROM TJYGL WHERE AUTOID=?" << 1000.0 << 500.0;
    }
    void cardPaidFuelRecords() {
        QFETCH(QString, change);
        QFETCH(double, c1);
        QFETCH(double, c2);
        // Both cards begin at 0 and get their money by the top-ups below.
        insert(QStringLiteral("INSERT INTO TYCARD (CODE,DTDATE,STOP,ZKFLAG,YDFLAG) VALUES ('C1',CURRENT_DATE,0,0,0)"));
        insert(QStringLiteral("INSERT INTO TYCARD (CODE,DTDATE,STOP,ZKFLAG,YDFLAG) VALUES ('C2',CURRENT_DATE,0,0,0)"));
        insert(QStringLiteral("INSERT INTO TCZJL (CODE,FSE,FKFS,ZKCODE) VALUES ('C1',1000,'现金','')"));
        insert(QStringLiteral("INSERT INTO TCZJL (CODE,FSE,FKFS,ZKCODE) VALUES ('C2',500,'现金','')"));
        const qint64 car = newCar(QStringLiteral("京A10040"));
        // A cash record is not charged to any card.
        insert(QStringLiteral("INSERT INTO TJYGL (CARID,DTDATE,YDFLAG,JYFS,YCODE,MONEY) VALUES (?,CURRENT_DATE,0,'现金','',250)"), {car});
        // 油卡 and a card number make this record one that charges a card. The cash record before it
        // should leave no trace in the balances.
        const qint64 rec = insert(QStringLiteral("INSERT INTO TJYGL (CARID,DTDATE,YDFLAG,JYFS,YCODE,MONEY) VALUES (?,CURRENT_DATE,0,'油卡','C1',300)"), {car});
        // An empty change stands for the row that looks at the insert alone. The others have a
        // single placeholder, for this record's key.
        if (!change.isEmpty())
            c().execute(change, {rec});
        QCOMPARE(cardBalance(QStringLiteral("C1")), c1);
        QCOMPARE(cardBalance(QStringLiteral("C2")), c2);
    }

    void clientWritesOfBalancesAreIgnored() {
        // The balance given with a new card is accepted as its starting point; later writes of it
        // are not.
        insert(QStringLiteral("INSERT INTO TYCARD (CODE,DTDATE,STOP,ZKFLAG,YDFLAG,YE) VALUES ('K',CURRENT_DATE,0,0,0,25)"));
        insert(QStringLiteral("INSERT INTO TETC (CODE,DTDATE,STOP,YE) VALUES ('K',CURRENT_DATE,0,NULL)"));
        QCOMPARE(cardBalance(QStringLiteral("K")), 25.0);  // an opening balance may be given
        // The insert sent NULL, and the register holds 0.
        QCOMPARE(etcBalance(QStringLiteral("K")), 0.0);
        insert(QStringLiteral("INSERT INTO TCZJL (CODE,FSE,FKFS,ZKCODE) VALUES ('K',100,'现金','')"));
        // The card editor saves the row with the balance it had loaded.
        c().execute(QStringLiteral("UPDATE TYCARD SET YE=25, HANDLER='张三' WHERE CODE='K'"));
        // The same for ETC cards, with a value that could not have come from any booking here.
        c().execute(QStringLiteral("UPDATE TETC SET YE=999 WHERE CODE='K'"));
        // 25 + 100 = 125. The 25 that the editor had loaded before the top-up must not undo it.
        QCOMPARE(cardBalance(QStringLiteral("K")), 125.0);
        QCOMPARE(etcBalance(QStringLiteral("K")), 0.0);
        // The rest of the editor's update was stored, so the rule keeps back the balance and not
        // the whole row.
        QCOMPARE(value(QStringLiteral("SELECT HANDLER FROM TYCARD WHERE CODE='K'")).toString(), QStringLiteral("张三"));
    }

    // Every booking moves its amount rounded once to the cent, half away from zero, so a charge
    // and its refund are equal however many places the amount has. Each row: the amount as
    // stored and then after each edit, and the charged card's balance (from 100.00) after each
    // of these writes; the record is deleted at the end and the card is back at 100.00.
    void cardBookingsAreExactToTheCent_data() {
        // Tells the test which of the three ways of charging a card to build.
        QTest::addColumn<QString>("kind");
        // The first amount is the one stored, each further one an edit of the same record.
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QStringList>("balances");
        QStringList alternating, alternatingBalances;
        // An error of one cent in one direction per edit would add up over the thousand edits and
        // be plain to see.
        for (int i = 0; i <= 1000; ++i) {  // stored, then 1,000 edits
            // 0.015 is booked as 0.02 and leaves 99.98, 0.005 is booked as 0.01 and leaves 99.99.
            // Rounding the difference of 0.01 instead of each amount would give the same step, so
            // rows such as 10.004 to 10.006 are needed too.
            alternating << QString::fromLatin1(i % 2 ? "0.005" : "0.015");
            alternatingBalances << QString::fromLatin1(i % 2 ? "99.99" : "99.98");
        }
        struct Row {
            const char* name;
            QStringList amounts, balances;
        };
        // In 10.004 to 10.006 the amounts differ by 0.002, which alone rounds to nothing. Rounded
        // one by one they are 10.00 and 10.01, so the balance must move from 90.00 to 89.99. The
        // row with -0.005 shows the rounding away from zero on the other side: -0.01, hence
        // 100.01.
        const QList<Row> rows = {
            {"0.005", {"0.005"}, {"99.99"}},
            {"0.015", {"0.015"}, {"99.98"}},
            {"-0.005", {"-0.005"}, {"100.01"}},
            {"0.004", {"0.004"}, {"100.00"}},
            {"10.004 edited to 10.006", {"10.004", "10.006"}, {"90.00", "89.99"}},
            {"10.006 edited to 10.004", {"10.006", "10.004"}, {"89.99", "90.00"}},
            {"1,000 edits alternating 0.015 and 0.005", alternating, alternatingBalances},
        };
        // Every amount series runs for each kind of card, which gives 21 data rows with names such
        // as "ETC card: 0.005".
        for (const char* kind : {"fuel card", "main card paying a sub-card", "ETC card"})
            for (const Row& r : rows)
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(kind), QLatin1String(r.name))))
                    << QString::fromLatin1(kind) << r.amounts << r.balances;
    }
    void cardBookingsAreExactToTheCent() {
        QFETCH(QString, kind);
        QFETCH(QStringList, amounts);
        QFETCH(QStringList, balances);
        // The loop below reads balances by the index of amounts, so the two lists must be of the
        // same length.
        QCOMPARE(amounts.size(), balances.size());
        const qint64 car = newCar(QStringLiteral("京A10050"));
        // Parsed from text, so 0.005 is exactly that; a double could only come near it, and the
        // rounding at the half would depend on the error.
        auto amount = [](const QString& a) { return QVariant::fromValue(*Decimal::parse(a)); };
        // Balances are compared as text, so 99.99 has to be met to the digit and the number of
        // places counts as well.
        auto text = [&](const QString& sql) { return value(sql).value<Decimal>().toString(); };
        // The record that books, how it is edited and deleted, and the balance it charges.
        QString editSql, deleteSql, balanceSql, otherSql;
        // Key of the record that books; the edits and the final delete go to this one row.
        qint64 rec = 0;
        if (kind == QLatin1String("fuel card")) {
            // The opening balance of 100 is given with the card, so no top-up is needed to get
            // there.
            insert(QStringLiteral("INSERT INTO TYCARD (CODE,DTDATE,STOP,ZKFLAG,YDFLAG,YE) VALUES ('F',CURRENT_DATE,0,0,0,100)"));
            rec = insert(QStringLiteral("INSERT INTO TJYGL (CARID,DTDATE,YDFLAG,JYFS,YCODE,MONEY) VALUES (?,CURRENT_DATE,0,'油卡','F',?)"),
                         {car, amount(amounts.first())});
            editSql = QStringLiteral("UPDATE TJYGL SET MONEY=? WHERE AUTOID=?");
            deleteSql = QStringLiteral("DELETE FROM TJYGL WHERE AUTOID=?");
            balanceSql = QStringLiteral("SELECT YE FROM TYCARD WHERE CODE='F'");
        } else if (kind == QLatin1String("main card paying a sub-card")) {
            insert(QStringLiteral("INSERT INTO TYCARD (CODE,DTDATE,STOP,ZKFLAG,YDFLAG,YE) VALUES ('M',CURRENT_DATE,0,1,0,100)"));
            insert(QStringLiteral("INSERT INTO TYCARD (CODE,DTDATE,STOP,ZKFLAG,YDFLAG,YE) VALUES ('S',CURRENT_DATE,0,0,0,100)"));
            // Here the balance followed is that of the paying card M, while the record itself
            // names S. Both start at 100.
            rec = insert(QStringLiteral("INSERT INTO TCZJL (CODE,FSE,FKFS,ZKCODE) VALUES ('S',?,'主卡充副卡','M')"),
                         {amount(amounts.first())});
            editSql = QStringLiteral("UPDATE TCZJL SET FSE=? WHERE AUTOID=?");
            deleteSql = QStringLiteral("DELETE FROM TCZJL WHERE AUTOID=?");
            balanceSql = QStringLiteral("SELECT YE FROM TYCARD WHERE CODE='M'");
            // Only this kind has a second card whose balance moves.
            otherSql = QStringLiteral("SELECT YE FROM TYCARD WHERE CODE='S'");
        } else {
            insert(QStringLiteral("INSERT INTO TETC (CODE,DTDATE,STOP,YE) VALUES ('E',CURRENT_DATE,0,100)"));
            // Stored as a returned trip that names the ETC card, so the tolls are charged by the
            // insert.
            rec = insert(QStringLiteral("INSERT INTO TCCGL (CARID,DTDATE,SCDATE,CCLC,SCLC,ETC,ETCGLF) "
                                        "VALUES (?,CURRENT_TIMESTAMP,CURRENT_TIMESTAMP,100,180,'E',?)"),
                         {car, amount(amounts.first())});
            editSql = QStringLiteral("UPDATE TCCGL SET ETCGLF=? WHERE AUTOID=?");
            deleteSql = QStringLiteral("DELETE FROM TCCGL WHERE AUTOID=?");
            balanceSql = QStringLiteral("SELECT YE FROM TETC WHERE CODE='E'");
        }
        // The writes follow one another on the same record; the balances after each are
        // gathered in order, so a wrong one is named by its index (0: as stored, n: edit n).
        const Decimal sum = *Decimal::parse(QStringLiteral("200.00"));
        QStringList seen, seenOther, expectedOther;
        // Write 0 was the insert above, so the first pass only reads the balance.
        for (int i = 0; i < amounts.size(); ++i) {
            if (i > 0)
                c().execute(editSql, {amount(amounts[i]), rec});
            seen << text(balanceSql);
            // The sub-card gains what the main card pays.
            if (!otherSql.isEmpty()) {
                seenOther << text(otherSql);
                // With M at 99.98 the sub-card must stand at 100.02.
                expectedOther << (sum - *Decimal::parse(balances[i])).toString();
            }
        }
        QCOMPARE(seen, balances);
        // For the other two kinds both lists are empty and so equal.
        QCOMPARE(seenOther, expectedOther);
        c().execute(deleteSql, {rec});
        // The refund of the last amount must be exactly its charge, or a cent would be left over
        // here.
        QCOMPARE(text(balanceSql), QStringLiteral("100.00"));
        if (!otherSql.isEmpty())
            QCOMPARE(text(otherSql), QStringLiteral("100.00"));
    }

    // The amounts stay as they were written: only the bookings are rounded.
    void bookedAmountsAreStoredAsWritten() {
        insert(QStringLiteral("INSERT INTO TYCARD (CODE,DTDATE,STOP,ZKFLAG,YDFLAG,YE) VALUES ('F',CURRENT_DATE,0,0,0,100)"));
        insert(QStringLiteral("INSERT INTO TETC (CODE,DTDATE,STOP,YE) VALUES ('E',CURRENT_DATE,0,100)"));
        const qint64 car = newCar(QStringLiteral("京A10051"));
        // Three decimal places, and the last one sits on the half: rounding it would show both in
        // the stored amount and in the balance.
        const QVariant a = QVariant::fromValue(*Decimal::parse(QStringLiteral("10.005")));
        const qint64 fuel = insert(QStringLiteral("INSERT INTO TJYGL (CARID,JYFS,YCODE,MONEY) VALUES (?,'油卡','F',?)"), {car, a});
        const qint64 trip = insert(QStringLiteral("INSERT INTO TCCGL (CARID,DTDATE,SCDATE,ETC,ETCGLF) VALUES (?,CURRENT_TIMESTAMP,CURRENT_TIMESTAMP,'E',?)"),
                                   {car, a});
        // The column may hold more places than were written; normalized() drops the zeros at the
        // end, so the number is compared and not its scale.
        QCOMPARE(value(QStringLiteral("SELECT MONEY FROM TJYGL WHERE AUTOID=?"), {fuel}).value<Decimal>().normalized().toString(),
                 QStringLiteral("10.005"));
        QCOMPARE(value(QStringLiteral("SELECT ETCGLF FROM TCCGL WHERE AUTOID=?"), {trip}).value<Decimal>().normalized().toString(),
                 QStringLiteral("10.005"));
        // 10.005 is booked as 10.01, and 100 - 10.01 = 89.99, while the record above still says
        // 10.005.
        QCOMPARE(value(QStringLiteral("SELECT YE FROM TYCARD WHERE CODE='F'")).value<Decimal>().toString(), QStringLiteral("89.99"));
        QCOMPARE(value(QStringLiteral("SELECT YE FROM TETC WHERE CODE='E'")).value<Decimal>().toString(), QStringLiteral("89.99"));
    }

    // One number is one card, for each register.
    void cardNumbersAreUnique_data() {
        QTest::addColumn<QString>("first");
        // Expected to be refused, once the first statement has been stored.
        QTest::addColumn<QString>("second");
        QTest::newRow("fuel card twice") << "INSERT INTO TYCARD (CODE,DTDATE,STOP,ZKFLAG,YDFLAG) VALUES ('K1',CURRENT_DATE,0,0,0)"
                                         << "INSERT INTO TYCARD (CODE,DTDATE,STOP,ZKFLAG,YDFLAG) VALUES ('K1',CURRENT_DATE,0,0,0)";
        // The two cards differ in ZKFLAG and YDFLAG but share one register, and so one set of
        // numbers.
        QTest::newRow("charging card with a fuel card's number")
            << "INSERT INTO TYCARD (CODE,DTDATE,STOP,ZKFLAG,YDFLAG) VALUES ('K1',CURRENT_DATE,0,0,0)"
            << "INSERT INTO TYCARD (CODE,DTDATE,STOP,ZKFLAG,YDFLAG) VALUES ('K1',CURRENT_DATE,0,1,1)";
        QTest::newRow("ETC card twice") << "INSERT INTO TETC (CODE,DTDATE,STOP) VALUES ('K1',CURRENT_DATE,0)"
                                        << "INSERT INTO TETC (CODE,DTDATE,STOP) VALUES ('K1',CURRENT_DATE,0)";
        // The number is taken by an UPDATE this time. The card K2 that it renames is stored at the
        // start of the test.
        QTest::newRow("number given to another card")
            << "INSERT INTO TYCARD (CODE,DTDATE,STOP,ZKFLAG,YDFLAG) VALUES ('K1',CURRENT_DATE,0,0,0)"
            << "UPDATE TYCARD SET CODE='K1' WHERE CODE='K2'";
    }
    void cardNumbersAreUnique() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        // Stored for each row, although just the renaming one needs it; it leaves the count of K1
        // alone.
        insert(QStringLiteral("INSERT INTO TYCARD (CODE,DTDATE,STOP,ZKFLAG,YDFLAG) VALUES ('K2',CURRENT_DATE,0,0,0)"));
        c().execute(first);
        // The register is told from the first statement, so the data needs no column for it.
        const QString table = first.contains(QLatin1String("TETC")) ? QStringLiteral("TETC") : QStringLiteral("TYCARD");
        // Taken after the first card is stored, so the refused second one must leave it as it is.
        const int before = value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
        QVERIFY_THROWS_EXCEPTION(db::DbError, c().execute(second));
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), before);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODE='K1'").arg(table)).toInt(), 1);
        // A top-up of that number credits the one card.
        if (table == QLatin1String("TYCARD"))
            c().execute(QStringLiteral("INSERT INTO TCZJL (CODE,FSE,FKFS,ZKCODE) VALUES ('K1',50,'现金','')"));
        else
            c().execute(QStringLiteral("INSERT INTO TETCCZJL (CODE,FSE) VALUES ('K1',50)"));
        // Two cards with the number would each be credited and the sum would be 100; 50 shows that
        // one was.
        QCOMPARE(num(value(QStringLiteral("SELECT SUM(YE) FROM %1 WHERE CODE='K1'").arg(table))), 50.0);
    }

    // Two workstations saving the same plate at the same moment: the second waits for the first's
    // transaction and is refused once it commits; after a rollback the second one's record stands.
    void codesStayUniqueAcrossWorkstations_data() {
        QTest::addColumn<bool>("firstCommits");
        // The two endings: with a commit the second insert must fail, with a rollback it must
        // succeed.
        QTest::newRow("first commits") << true;
        QTest::newRow("first rolls back") << false;
    }
    void codesStayUniqueAcrossWorkstations() {
        QFETCH(bool, firstCommits);
        // A third connection, needed because c() keeps its transaction open during the wait while
        // the monitoring tables have to be read afresh.
        Connection monitor;
        monitor.open(m_db->params());
        // Left open on purpose: the uncommitted row is what the other workstation has to wait for.
        c().startTransaction();
        c().execute(QStringLiteral("INSERT INTO TCAR (CODE,STATUS,STOP,MEMO) VALUES ('京A77777','可用',0,'first')"));
        // The word second stands in the SQL itself and not in a bound value, so the monitor can
        // find the statement by it. It also tells later whose row was stored.
        OtherWorkstation other(m_db->params(),
                               QStringLiteral("INSERT INTO TCAR (CODE,STATUS,STOP,MEMO) VALUES ('京A77777','可用',0,'second')"), {});
        // Ends as soon as the other statement is seen running, or when it has finished, so that a
        // statement which did not wait is reported by the next check and not by a timeout.
        QTRY_VERIFY(runningElsewhere(monitor, QStringLiteral("'second'")) || other.done());
        QVERIFY2(!other.done(), "the second insert did not wait for the first transaction");
        if (firstCommits)
            c().commit();
        else
            c().rollback();
        // Must come after the commit or rollback: finish() waits for the thread, and the thread
        // waits for this transaction.
        const std::optional<db::DbError> failure = other.finish();
        // Refused exactly when the first was committed.
        QCOMPARE(failure.has_value(), firstCommits);
        // Whoever came through, there is one vehicle with the plate.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM TCAR WHERE CODE='京A77777'")).toInt(), 1);
        // The remark tells which of the two it is.
        QCOMPARE(value(QStringLiteral("SELECT MEMO FROM TCAR WHERE CODE='京A77777'")).toString(),
                 firstCommits ? QStringLiteral("first") : QStringLiteral("second"));
    }

    // Two workstations paying with the same card at the same moment: the second booking waits for
    // the first; whether it then goes through or is refused as a conflict, the balance is the
    // opening balance less exactly the records that were stored.
    void overlappingCardBookingsLoseNothing_data() {
        QTest::addColumn<bool>("firstCommits");
        QTest::newRow("first commits") << true;
        QTest::newRow("first rolls back") << false;
    }
    void overlappingCardBookingsLoseNothing() {
        QFETCH(bool, firstCommits);
        // Card and vehicle are stored before the transaction starts, so the other workstation can
        // see them and a rollback takes back only the first booking.
        insert(QStringLiteral("INSERT INTO TYCARD (CODE,DTDATE,STOP,ZKFLAG,YDFLAG,YE) VALUES ('K7',CURRENT_DATE,0,0,0,100)"));
        const qint64 car = newCar(QStringLiteral("京A10077"));
        Connection monitor;
        monitor.open(m_db->params());
        c().startTransaction();
        // Charges 30 and keeps the transaction open, and with it the changed row of the card.
        c().execute(QStringLiteral("INSERT INTO TJYGL (CARID,DTDATE,YDFLAG,JYFS,YCODE,MONEY,MEMO) VALUES (?,CURRENT_DATE,0,'油卡','K7',30,'first')"),
                    {car});
        OtherWorkstation other(
            m_db->params(),
            QStringLiteral("INSERT INTO TJYGL (CARID,DTDATE,YDFLAG,JYFS,YCODE,MONEY,MEMO) VALUES (?,CURRENT_DATE,0,'油卡','K7',20,'second')"),
            {car});
        // Here the two inserts have no key in common; what the second has to wait for is the
        // balance of K7.
        QTRY_VERIFY(runningElsewhere(monitor, QStringLiteral("'second'")) || other.done());
        QVERIFY2(!other.done(), "the second booking did not wait for the first");
        if (firstCommits)
            c().commit();
        else
            c().rollback();
        const std::optional<db::DbError> failure = other.finish();
        // The one failure that is accepted is a conflict with the other transaction. Any other
        // reason would be an error of the rules.
        if (failure)
            QVERIFY2(failure->isConflict(), qPrintable(failure->message()));
        // Asks the table for what was really stored. COALESCE gives 0 when there is no record,
        // where SUM would give NULL.
        const double stored = num(value(QStringLiteral("SELECT COALESCE(SUM(MONEY),0) FROM TJYGL WHERE YCODE='K7'")));
        // 30 counts if the first was committed, 20 if the second was not refused, so 50, 30 or 20
        // can be right depending on how the two ended.
        QCOMPARE(stored, (firstCommits ? 30.0 : 0.0) + (failure ? 0.0 : 20.0));
        // With both stored 50 is left, with the first alone 70. A booking that worked from an
        // outdated balance would leave 80 beside records worth 50.
        QCOMPARE(cardBalance(QStringLiteral("K7")), 100.0 - stored);
        if (!firstCommits)
            QVERIFY(!failure);  // nothing held it back once the first was undone
    }

    // Nothing is booked against nothing: a top-up or card payment of a card that does not exist
    // (or is not named), and a fuel record of a vehicle that does not exist, are refused with the
    // reason; the balances and records stay as they were. "?" stands for an existing vehicle.
    void bookingsAgainstNothingAreRefused_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        // The message names the card number as it was sent, so the user can find it.
        const QString unknownCard = QStringLiteral("对不起,油电卡号\"NONE\"不存在!");
        const QString noCard = QStringLiteral("对不起,油电卡号不能为空!");
        const QString unknownEtc = QStringLiteral("对不起,ETC卡号\"NONE\"不存在!");
        QTest::newRow("top-up of an unknown card") << "INSERT INTO TCZJL (CODE,FSE,FKFS,ZKCODE) VALUES ('NONE',50,'现金','')" << unknownCard;
        QTest::newRow("top-up without a card") << "INSERT INTO TCZJL (CODE,FSE,FKFS,ZKCODE) VALUES ('',50,'现金','')" << noCard;
        // NULL and an empty text are the same to the rule: no card was named.
        QTest::newRow("top-up with an empty card") << "INSERT INTO TCZJL (CODE,FSE,FKFS,ZKCODE) VALUES (NULL,50,'现金','')" << noCard;
        // No WHERE is needed: the setup stores a single top-up, and the update reaches just that.
        QTest::newRow("top-up moved to an unknown card") << "UPDATE TCZJL SET CODE='NONE'" << unknownCard;
        QTest::newRow("top-up paid by an unknown main card")
            << "INSERT INTO TCZJL (CODE,FSE,FKFS,ZKCODE) VALUES ('S',50,'主卡充副卡','NONE')" << QStringLiteral("对不起,主卡编号\"NONE\"不存在!");
        // The card to be credited exists; what is missing is the number of the one that pays.
        QTest::newRow("top-up paid by a main card without its number")
            << "INSERT INTO TCZJL (CODE,FSE,FKFS,ZKCODE) VALUES ('S',50,'主卡充副卡','')"
            << QStringLiteral("充值方式是\"主卡充副卡\"时,主卡编号不能为空!");
        QTest::newRow("ETC top-up of an unknown card") << "INSERT INTO TETCCZJL (CODE,FSE) VALUES ('NONE',50)" << unknownEtc;
        QTest::newRow("ETC top-up without a card") << "INSERT INTO TETCCZJL (CODE,FSE) VALUES ('',50)"
                                                   << QStringLiteral("对不起,ETC卡号不能为空!");
        QTest::newRow("ETC top-up moved to an unknown card") << "UPDATE TETCCZJL SET CODE='NONE'" << unknownEtc;
        QTest::newRow("fuel paid by an unknown card")
            << "INSERT INTO TJYGL (CARID,DTDATE,YDFLAG,JYFS,YCODE,MONEY) VALUES (?,CURRENT_DATE,0,'油卡','NONE',50)" << unknownCard;
        // 电卡 is a payment by card like 油卡, so it needs a number as well.
        QTest::newRow("charging paid by card without its number")
            << "INSERT INTO TJYGL (CARID,DTDATE,YDFLAG,JYFS,YCODE,MONEY) VALUES (?,CURRENT_DATE,1,'电卡','',50)" << noCard;
        QTest::newRow("fuel record moved to an unknown card") << "UPDATE TJYGL SET YCODE='NONE'" << unknownCard;
        QTest::newRow("fuel record of an unknown vehicle")
            << "INSERT INTO TJYGL (CARID,DTDATE,YDFLAG,JYFS,YCODE,MONEY) VALUES (999999,CURRENT_DATE,0,'现金','',50)"
            << QStringLiteral("对不起,车辆(AUTOID 999999)不存在!");
        // The card S exists, so the vehicle alone is the reason for the refusal, and S must not
        // have been charged.
        QTest::newRow("card-paid fuel record of an unknown vehicle")
            << "INSERT INTO TJYGL (CARID,DTDATE,YDFLAG,JYFS,YCODE,MONEY) VALUES (999999,CURRENT_DATE,0,'油卡','S',50)"
            << QStringLiteral("对不起,车辆(AUTOID 999999)不存在!");
        // The rule holds for a later change of the vehicle as well as for a new record.
        QTest::newRow("fuel record moved to an unknown vehicle") << "UPDATE TJYGL SET CARID=999999"
                                                                 << QStringLiteral("对不起,车辆(AUTOID 999999)不存在!");
        QTest::newRow("tolls charged to an unknown ETC card")
            << "INSERT INTO TCCGL (CARID,DTDATE,SCDATE,ETC,ETCGLF) VALUES (?,CURRENT_TIMESTAMP,CURRENT_TIMESTAMP,'NONE',20)" << unknownEtc;
        QTest::newRow("tolls moved to an unknown ETC card") << "UPDATE TCCGL SET ETC='NONE'" << unknownEtc;
    }
    void bookingsAgainstNothingAreRefused() {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        // A sub-card paid from a main card with a fuel record, and an ETC card with a toll.
        insert(QStringLiteral("INSERT INTO TYCARD (CODE,DTDATE,STOP,ZKFLAG,YDFLAG,YE) VALUES ('M',CURRENT_DATE,0,1,0,500)"));
        insert(QStringLiteral("INSERT INTO TYCARD (CODE,DTDATE,STOP,ZKFLAG,YDFLAG) VALUES ('S',CURRENT_DATE,0,0,0)"));
        insert(QStringLiteral("INSERT INTO TETC (CODE,DTDATE,STOP) VALUES ('E',CURRENT_DATE,0)"));
        // Leaves S with 100 and M with 400.
        insert(QStringLiteral("INSERT INTO TCZJL (CODE,FSE,FKFS,ZKCODE) VALUES ('S',100,'主卡充副卡','M')"));
        insert(QStringLiteral("INSERT INTO TETCCZJL (CODE,FSE) VALUES ('E',100)"));
        const qint64 car = newCar(QStringLiteral("京A10052"));
        insert(QStringLiteral("INSERT INTO TJYGL (CARID,DTDATE,YDFLAG,JYFS,YCODE,MONEY) VALUES (?,CURRENT_DATE,0,'油卡','S',30)"), {car});
        insert(QStringLiteral("INSERT INTO TCCGL (CARID,DTDATE,SCDATE,ETC,ETCGLF) VALUES (?,CURRENT_TIMESTAMP,CURRENT_TIMESTAMP,'E',20)"), {car});
        // Puts the balances and all booked records into one string, so a single comparison shows
        // whether anything moved. A NULL in one part would make the whole string NULL, so the
        // setup stores at least one row in each of the six tables read here.
        const QString state = QStringLiteral(
            "SELECT (SELECT LIST(CODE || '=' || YE) FROM TYCARD) || ';' || (SELECT LIST(CODE || '=' || YE) FROM TETC) || ';' || "
            "(SELECT LIST(CODE || ZKCODE || FSE) FROM TCZJL) || ';' || (SELECT LIST(CODE || FSE) FROM TETCCZJL) || ';' || "
            "(SELECT LIST(CARID || YCODE || MONEY) FROM TJYGL) || ';' || (SELECT LIST(ETC || ETCGLF) FROM TCCGL) FROM RDB$DATABASE");
        const QString before = value(state).toString();
        // 100 topped up less 30 for fuel. This makes sure that the setup itself was booked before
        // the refusal is tried.
        QCOMPARE(cardBalance(QStringLiteral("S")), 70.0);
        QCOMPARE(etcBalance(QStringLiteral("E")), 80.0);
        bool refused = false;
        // Caught by hand instead of with the macro, because the message has to be looked at.
        try {
            // The vehicle is bound where the statement has a placeholder; the others take no
            // values.
            c().execute(sql, sql.contains(u'?') ? QVariantList{car} : QVariantList{});
        } catch (const db::DbError& e) {
            refused = true;
            // The database adds text of its own around the reason, so the message has to contain
            // it and need not equal it.
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        // Reached without an exception if the statement was accepted, and then it fails here.
        QVERIFY(refused);
        // Nothing of the refused statement may stay behind, not even the half that could have been
        // booked, such as the credit of S when its main card is unknown.
        QCOMPARE(value(state).toString(), before);
    }

    // What books nothing against nothing is stored as before: records paid in cash (or by an
    // unnamed method) with an empty card, tolls without an ETC card, a named card with tolls
    // that round to nothing, and changes to an older record whose card has gone.
    void writesThatBookNothingAreStored_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<double>("balance");  // of card S afterwards (70 before)
        QTest::newRow("cash fuel record") << "INSERT INTO TJYGL (CARID,DTDATE,YDFLAG,JYFS,YCODE,MONEY) VALUES (?,CURRENT_DATE,0,'现金','',250)" << 70.0;
        // The method is not one that charges a card, so the NULL number is not asked about.
        QTest::newRow("fuel record paid by WeChat") << "INSERT INTO TJYGL (CARID,DTDATE,YDFLAG,JYFS,YCODE,MONEY) VALUES (?,CURRENT_DATE,0,'微信',NULL,250)" << 70.0;
        QTest::newRow("fuel record without method") << "INSERT INTO TJYGL (CARID) VALUES (?)" << 70.0;
        // The record of 30 no longer charges S, so the balance rises from 70 to 100.
        QTest::newRow("fuel record changed to cash") << "UPDATE TJYGL SET JYFS='现金', YCODE='' WHERE YCODE='S'" << 100.0;
        QTest::newRow("tolls paid without an ETC card") << "INSERT INTO TCCGL (CARID,DTDATE,SCDATE,ETC,ETCGLF) VALUES (?,CURRENT_TIMESTAMP,CURRENT_TIMESTAMP,'',20)" << 70.0;
        // 0.004 is rounded to 0.00 before it is booked. There is nothing to charge, so it does not
        // matter that the card is unknown.
        QTest::newRow("unknown ETC card without tolls") << "INSERT INTO TCCGL (CARID,DTDATE,SCDATE,ETC,ETCGLF) VALUES (?,CURRENT_TIMESTAMP,CURRENT_TIMESTAMP,'NONE',0.004)" << 70.0;
        // Only the remark changes, so nothing is booked and the missing card is not looked for.
        QTest::newRow("remark of a top-up whose card has gone") << "UPDATE TCZJL SET MEMO='旧卡' WHERE CODE='GONE'" << 70.0;
        // The refund would have no card to go to; the delete must still be possible, or such a
        // record could not be removed any more.
        QTest::newRow("deleting a top-up whose card has gone") << "DELETE FROM TCZJL WHERE CODE='GONE'" << 70.0;
        QTest::newRow("remark of a fuel record whose card has gone") << "UPDATE TJYGL SET MEMO='旧卡' WHERE YCODE='GONE'" << 70.0;
        QTest::newRow("deleting a fuel record whose card has gone") << "DELETE FROM TJYGL WHERE YCODE='GONE'" << 70.0;
    }
    void writesThatBookNothingAreStored() {
        QFETCH(QString, sql);
        QFETCH(double, balance);
        insert(QStringLiteral("INSERT INTO TYCARD (CODE,DTDATE,STOP,ZKFLAG,YDFLAG) VALUES ('S',CURRENT_DATE,0,0,0)"));
        // Has to exist while its top-up and its fuel record are stored, because both would be
        // refused without it. It is deleted afterwards.
        insert(QStringLiteral("INSERT INTO TYCARD (CODE,DTDATE,STOP,ZKFLAG,YDFLAG) VALUES ('GONE',CURRENT_DATE,0,0,0)"));
        insert(QStringLiteral("INSERT INTO TETC (CODE,DTDATE,STOP) VALUES ('E',CURRENT_DATE,0)"));
        insert(QStringLiteral("INSERT INTO TCZJL (CODE,FSE,FKFS,ZKCODE) VALUES ('S',100,'现金','')"));
        insert(QStringLiteral("INSERT INTO TCZJL (CODE,FSE,FKFS,ZKCODE) VALUES ('GONE',100,'现金','')"));
        insert(QStringLiteral("INSERT INTO TETCCZJL (CODE,FSE) VALUES ('E',100)"));
        const qint64 car = newCar(QStringLiteral("京A10053"));
        insert(QStringLiteral("INSERT INTO TJYGL (CARID,DTDATE,YDFLAG,JYFS,YCODE,MONEY) VALUES (?,CURRENT_DATE,0,'油卡','S',30)"), {car});
        insert(QStringLiteral("INSERT INTO TJYGL (CARID,DTDATE,YDFLAG,JYFS,YCODE,MONEY) VALUES (?,CURRENT_DATE,0,'油卡','GONE',30)"), {car});
        // The card register may lose a card (the card list checks its use first; other writers may not).
        c().execute(QStringLiteral("DELETE FROM TYCARD WHERE CODE='GONE'"));
        // Exactly one row must be changed, which also shows that the WHERE conditions with GONE
        // have found their record.
        QCOMPARE(c().execute(sql, sql.contains(u'?') ? QVariantList{car} : QVariantList{}), qint64(1));
        QCOMPARE(cardBalance(QStringLiteral("S")), balance);
        // None of the statements charges the ETC card, not even those that send tolls.
        QCOMPARE(etcBalance(QStringLiteral("E")), 100.0);
    }

    // --- drivers' state ----------------------------------------------------------------------

    void driverStateFollowsTripsAndLeave() {
        const qint64 car = newCar(QStringLiteral("京A10050"));
        const qint64 driver = newDriver(QStringLiteral("00050"), QStringLiteral("周五"));
        // Leave until tomorrow: away.
        const qint64 leave = insert(QStringLiteral("INSERT INTO TBSJ (CARID,DTDATE,SJDATE,DRIVERID,TYPENAME,FLAG) "
                                                   "VALUES (-1,CURRENT_TIMESTAMP-1,CURRENT_TIMESTAMP+1,?,'病假',0)"),
                                    {driver});
        // The leave runs from yesterday to tomorrow and is not marked as finished, so the driver
        // is 其它 as soon as it is stored.
        QCOMPARE(driverStatus(driver), QStringLiteral("其它"));
        // Out on a trip wins over leave; after the return the leave shows again.
        const qint64 trip = dispatch(car, driver);
        // He has both an open trip and a leave now, and the trip decides.
        QCOMPARE(driverStatus(driver), QStringLiteral("出车"));
        returnTrip(trip);
        // The return must not simply set him to 空闲: the leave still runs, so the state has to be
        // worked out again from trips and leave.
        QCOMPARE(driverStatus(driver), QStringLiteral("其它"));
        // The main window's clean-up marks ended leave as finished.
        c().execute(QStringLiteral("UPDATE TBSJ SET FLAG=1 WHERE AUTOID=?"), {leave});
        // FLAG 1 ends the leave although its last day is still to come.
        QCOMPARE(driverStatus(driver), QStringLiteral("空闲"));
        c().execute(QStringLiteral("UPDATE TBSJ SET FLAG=0 WHERE AUTOID=?"), {leave});
        QCOMPARE(driverStatus(driver), QStringLiteral("其它"));
        c().execute(QStringLiteral("DELETE FROM TBSJ WHERE AUTOID=?"), {leave});
        // A deleted leave frees him just like a finished one.
        QCOMPARE(driverStatus(driver), QStringLiteral("空闲"));
        // A leave whose end has already passed does not make the driver away.
        insert(QStringLiteral("INSERT INTO TBSJ (CARID,DTDATE,SJDATE,DRIVERID,TYPENAME,FLAG) "
                              "VALUES (-1,CURRENT_TIMESTAMP-3,CURRENT_TIMESTAMP-2,?,'事假',0)"),
               {driver});
        // Its flag is 0, but the end lies two days back, so the dates count as well as the flag.
        QCOMPARE(driverStatus(driver), QStringLiteral("空闲"));
    }

    void driverChangedOnAnOpenTrip() {
        const qint64 car = newCar(QStringLiteral("京A10051"));
        const qint64 a = newDriver(QStringLiteral("00051"), QStringLiteral("吴一"));
        const qint64 b = newDriver(QStringLiteral("00052"), QStringLiteral("郑二"));
        const qint64 trip = dispatch(car, a);
        // The trip stays open and only changes hands, so both drivers have to be worked out again,
        // the old one and the new one.
        c().execute(QStringLiteral("UPDATE TCCGL SET DRIVERID=? WHERE AUTOID=?"), {b, trip});
        QCOMPARE(driverStatus(a), QStringLiteral("空闲"));
        QCOMPARE(driverStatus(b), QStringLiteral("出车"));
    }

    // --- ADDMONTH ----------------------------------------------------------------------------

    void addMonth_data() {
        QTest::addColumn<QDate>("date");
        // May be negative, to count back.
        QTest::addColumn<int>("months");
        QTest::addColumn<QDate>("expected");
        // February has no 31st, so the result is its last day, the 29th in a leap year.
        QTest::newRow("31 Jan + 1, leap year") << QDate(2024, 1, 31) << 1 << QDate(2024, 2, 29);
        QTest::newRow("31 Jan + 1") << QDate(2023, 1, 31) << 1 << QDate(2023, 2, 28);
        // 2025 has no 29 February, so the day falls back to the 28th.
        QTest::newRow("29 Feb + 12") << QDate(2024, 2, 29) << 12 << QDate(2025, 2, 28);
        // 2028 is a leap year again, so the 29th is kept.
        QTest::newRow("29 Feb + 48") << QDate(2024, 2, 29) << 48 << QDate(2028, 2, 29);
        QTest::newRow("31 Mar - 1") << QDate(2024, 3, 31) << -1 << QDate(2024, 2, 29);
        // Fifteen months back from May 2024 is February 2023: over a year's end and onto a shorter
        // month at once.
        QTest::newRow("31 May - 15") << QDate(2024, 5, 31) << -15 << QDate(2023, 2, 28);
        QTest::newRow("31 Aug + 1") << QDate(2024, 8, 31) << 1 << QDate(2024, 9, 30);
        QTest::newRow("over the year end") << QDate(2023, 12, 31) << 2 << QDate(2024, 2, 29);
        QTest::newRow("zero months") << QDate(2024, 1, 15) << 0 << QDate(2024, 1, 15);
        // The 28th stays the 28th, although February 2024 has one day more. Only a day that the
        // month lacks is moved.
        QTest::newRow("day the month has") << QDate(2024, 1, 28) << 1 << QDate(2024, 2, 28);
        QTest::newRow("a year") << QDate(2023, 6, 30) << 12 << QDate(2024, 6, 30);
    }
    void addMonth() {
        QFETCH(QDate, date);
        QFETCH(int, months);
        QFETCH(QDate, expected);
        // The casts give the two placeholders their types, which the function call alone might not
        // do.
        QCOMPARE(value(QStringLiteral("SELECT ADDMONTH(CAST(? AS DATE), CAST(? AS INTEGER)) FROM RDB$DATABASE"), {date, months}).toDate(),
                 expected);
    }

    void addMonthOfEmptyValuesIsEmpty() {
        // Either argument being NULL makes the result NULL, so a condition built on it does not
        // hold.
        QVERIFY(value(QStringLiteral("SELECT ADDMONTH(NULL, 1) FROM RDB$DATABASE")).isNull());
        QVERIFY(value(QStringLiteral("SELECT ADDMONTH(CURRENT_DATE, NULL) FROM RDB$DATABASE")).isNull());
    }

    void periodicFeeDueCondition() {
        // The reminder's form of the condition: a yearly fee paid 31 Jan 2023 falls due 31 Jan 2024.
        const qint64 car = newCar(QStringLiteral("京A10060"));
        // AMOUT 12 is the period in months. NOTEFLAG is not sent and has to be stored as 0, since
        // NULL<>1 is not true in SQL and the fee would not be listed.
        insert(QStringLiteral("INSERT INTO TFEE (CARID,DTDATE,TYPEID,MONEY,MODE,AMOUT) VALUES (?,'2023-01-31',1,100,'周期付',12)"), {car});
        // Takes today's date as a value, so the test does not depend on the day it runs. The days
        // are how far ahead the reminder looks.
        auto due = [&](const QString& today, int days) {
            return value(QStringLiteral("SELECT COUNT(TFEE.AUTOID) FROM TFEE LEFT JOIN TCAR B ON TFEE.CARID=B.AUTOID WHERE 1=1 "
                                        "AND MODE='周期付' AND CAST(? AS DATE)+CAST(? AS INTEGER)>=ADDMONTH(DTDATE,AMOUT) AND TFEE.NOTEFLAG<>1"),
                         {today, days}).toInt();
        };
        // 20 January + 7 is the 27th, short of the 31st.
        QCOMPARE(due(QStringLiteral("2024-01-20"), 7), 0);
        // 24 January + 7 is exactly the 31st, and the due day itself counts.
        QCOMPARE(due(QStringLiteral("2024-01-24"), 7), 1);
        c().execute(QStringLiteral("UPDATE TFEE SET NOTEFLAG=1 WHERE NOTEFLAG=0"));
        // Still due by its date, but marked, so it is no longer listed.
        QCOMPARE(due(QStringLiteral("2024-01-24"), 7), 0);
    }

    // --- widths and required columns ---------------------------------------------------------

    void textColumnsHoldTheirWidthInGbkBytes() {
        const QString chinese200 = QString(200, QChar(0x8F66));  // 车 ×200 = 400 GBK bytes
        // The same number of bytes as the Chinese text but twice as many characters, so the column
        // has to take both forms of the same width.
        const QString ascii400(400, u'a');
        const qint64 a = insert(QStringLiteral("INSERT INTO TDEPARTMENT (CODE,NAME,STOP) VALUES ('1',?,0)"), {chinese200});
        const qint64 b = insert(QStringLiteral("INSERT INTO TDEPARTMENT (CODE,NAME,STOP) VALUES ('2',?,0)"), {ascii400});
        QCOMPARE(value(QStringLiteral("SELECT NAME FROM TDEPARTMENT WHERE AUTOID=?"), {a}).toString(), chinese200);
        // Both are compared whole, so a text that was cut without an error would be noticed.
        QCOMPARE(value(QStringLiteral("SELECT NAME FROM TDEPARTMENT WHERE AUTOID=?"), {b}).toString(), ascii400);
        // A long text message (text(10000)) is stored whole.
        const QString message = QString(5000, QChar(0x77ED)) + QString(37, u'x');
        const qint64 m = insert(QStringLiteral("INSERT INTO TSMSTASK (PHONE,MSG,DTDATE,OPTNAME,SENDFLAG,SENDCOUNT) VALUES ('1',?,CURRENT_TIMESTAMP,'a',0,0)"),
                                {message});
        // 5037 characters, the last 37 of them different, so a missing end would show.
        QCOMPARE(value(QStringLiteral("SELECT MSG FROM TSMSTASK WHERE AUTOID=?"), {m}).toString(), message);
        // The password column holds a password hash.
        c().execute(QStringLiteral("UPDATE TUSER SET PWD=? WHERE CODE='ADMIN'"), {QString(128, u'$')});
    }

    void describedWritesSucceed_data() {
        QTest::addColumn<QString>("sql");
        // The imports' inserts of related records and rows, and the system parameter insert.
        QTest::newRow("vehicle from an import") << "INSERT INTO TCAR (CODE,STATUS,STOP) VALUES ('京B00001','可用',0)";
        // An empty plate is a value and is accepted; leaving the plate out is refused, as
        // requiredColumnsAreEnforced shows.
        QTest::newRow("vehicle with an empty plate") << "INSERT INTO TCAR (CODE,STATUS,STOP,DEPTNAME2) VALUES ('','可用',0,'')";
        QTest::newRow("driver from the vehicle import") << "INSERT INTO TDRIVER (CODE,NAME,DEPTID,SJFLAG,STOP,STATUS) VALUES ('00009','新司机',-1,1,0,'空闲')";
        // The name is an empty text, not NULL.
        QTest::newRow("staff without name") << "INSERT INTO TDRIVER (CODE,NAME,DEPTID,STOP,SJFLAG) VALUES ('00010','',-1,0,0)";
        QTest::newRow("department from an import") << "INSERT INTO TDEPARTMENT (CODE,NAME,STOP) VALUES ('009','新部门',0)";
        QTest::newRow("dictionary entry with mnemonic") << "INSERT INTO TDICTIONARY (CODE,NAME,PY,CCODE,STOP) VALUES ('001','发动机','FDJ','009',0)";
        QTest::newRow("system parameter") << "INSERT INTO TDICTIONARY (CODE,NAME,CCODE,STOP) VALUES ('-1','','Z999',0)";
        QTest::newRow("guest without department") << "INSERT INTO TGBXX (CODE,NAME,DEPTID,STOP) VALUES ('001','贵宾',-1,0)";
        QTest::newRow("request from an import") << "INSERT INTO TUSEQUESTION (BILLNO,DEPTID,DEPTNAME,USERCODE,OPTNAME,MKDATE,DTDATE,CAUSE,STATUS,DDCHECK,STOP) VALUES (-1,-1,'','','admin',CURRENT_TIMESTAMP,CURRENT_TIMESTAMP,'开会',0,0,0)";
        // The date is sent as NULL on purpose: a fuel record may lack it, whereas a trip without
        // its departure is refused.
        QTest::newRow("fuel record with empty date") << "INSERT INTO TJYGL (YDFLAG,CARID,DTDATE,JYFS,MONEY,YH) VALUES (0,1,NULL,'现金',0,0)";
        QTest::newRow("fee with empty date") << "INSERT INTO TFEE (CARID,TYPEID,DTDATE,MODE,MONEY) VALUES (1,-1,NULL,'一次付',0)";
        QTest::newRow("insurance without premium") << "INSERT INTO TBXGL (CARID,TBH,DTDATE,XZNAME,UNITNAME,YXQX) VALUES (1,'P1',CURRENT_DATE,'交强险','人保',CURRENT_DATE+365)";
        QTest::newRow("imported visit") << "INSERT INTO TWXGL (CARID,FLAG,TYPEID,DTDATE,QCDATE,MONEY) VALUES (1,0,-1,CURRENT_DATE,CURRENT_DATE,0)";
        QTest::newRow("leave without vehicle") << "INSERT INTO TBSJ (CARID,DRIVERID,TYPENAME,DTDATE) VALUES (-1,1,'病假',CURRENT_TIMESTAMP)";
        // The key of this table is text that the writer supplies, so none is assigned.
        QTest::newRow("maintenance line") << "INSERT INTO TWXMX (AUTOID,PCODE,XMNAME) VALUES ('{6F9619FF-8B86-D011-B42D-00CF4FC964FF}','{A}','换机油')";
        // NULL is sent for the flag, and the write must go through all the same.
        QTest::newRow("explicit empty flags") << "INSERT INTO TROLE (CODE,NAME,PY,STOP) VALUES ('009','角色',NULL,NULL)";
    }
    void describedWritesSucceed() {
        QFETCH(QString, sql);
        // The records name vehicle 1.
        c().execute(QStringLiteral("INSERT INTO TCAR (AUTOID,CODE,STATUS,STOP) VALUES (1,'京A00001','可用',0)"));
        // Exactly one row stored, and no exception.
        QCOMPARE(c().execute(sql), qint64(1));
    }

    void emptyFlagsGetTheirNeutralValue() {
        // A column default helps only when the column is left out. Here NULL is sent, so a rule
        // has to put the 0 in its place.
        const qint64 dept = insert(QStringLiteral("INSERT INTO TDEPARTMENT (CODE,NAME,STOP) VALUES ('1','部门',NULL)"));
        QCOMPARE(value(QStringLiteral("SELECT STOP FROM TDEPARTMENT WHERE AUTOID=?"), {dept}).toInt(), 0);
        const qint64 driver = insert(QStringLiteral("INSERT INTO TDRIVER (CODE,NAME,DEPTID,STOP) VALUES ('1','人',NULL,NULL)"));
        // The neutral value of a department reference is -1, no department, and not 0.
        QCOMPARE(value(QStringLiteral("SELECT DEPTID FROM TDRIVER WHERE AUTOID=?"), {driver}).toLongLong(), qint64(-1));
        const qint64 car = newCar(QStringLiteral("京A10070"));
        // A new reminder row is always listed (NOTEFLAG 0), even when the editor sent it empty.
        const qint64 policy = insert(QStringLiteral("INSERT INTO TBXGL (CARID,DTDATE,YXQX,NOTEFLAG) VALUES (?,CURRENT_DATE,CURRENT_DATE,NULL)"), {car});
        QCOMPARE(value(QStringLiteral("SELECT NOTEFLAG FROM TBXGL WHERE AUTOID=?"), {policy}).toInt(), 0);
        // Neither flag is mentioned in this insert, unlike in the ones above, and both must still
        // read 0.
        const qint64 user = insert(QStringLiteral("INSERT INTO TUSER (CODE,PWD) VALUES ('00001','')"));
        // ADMIN is a reserved word in Firebird, so the column is written in quotes.
        QCOMPARE(value(QStringLiteral("SELECT \"ADMIN\" FROM TUSER WHERE AUTOID=?"), {user}).toInt(), 0);
        QCOMPARE(value(QStringLiteral("SELECT STOP FROM TUSER WHERE AUTOID=?"), {user}).toInt(), 0);
        const qint64 req = newRequest(77, 0);
        // The replacement has to work for an UPDATE too, not just for a new row.
        c().execute(QStringLiteral("UPDATE TUSEQUESTION SET STATUS=NULL WHERE AUTOID=?"), {req});
        QCOMPARE(value(QStringLiteral("SELECT STATUS FROM TUSEQUESTION WHERE AUTOID=?"), {req}).toInt(), 0);
    }

    void requiredColumnsAreEnforced_data() {
        QTest::addColumn<QString>("sql");
        // Each of these leaves out a required column instead of sending it empty.
        QTest::newRow("trip without vehicle") << "INSERT INTO TCCGL (DTDATE) VALUES (CURRENT_TIMESTAMP)";
        QTest::newRow("trip without departure") << "INSERT INTO TCCGL (CARID) VALUES (1)";
        QTest::newRow("vehicle without plate") << "INSERT INTO TCAR (STATUS,STOP) VALUES ('可用',0)";
        QTest::newRow("dictionary entry without category") << "INSERT INTO TDICTIONARY (CODE,NAME,STOP) VALUES ('1','x',0)";
        QTest::newRow("request without requester") << "INSERT INTO TUSEQUESTION (BILLNO,MKDATE,DTDATE) VALUES (1,CURRENT_TIMESTAMP,CURRENT_TIMESTAMP)";
        QTest::newRow("violation without driver") << "INSERT INTO TWZGL (CARID,DTDATE) VALUES (1,CURRENT_DATE)";
        QTest::newRow("fee without item") << "INSERT INTO TFEE (CARID,MODE) VALUES (1,'一次付')";
        // The password may be an empty text, but the code has to be there.
        QTest::newRow("user without code") << "INSERT INTO TUSER (PWD) VALUES ('')";
    }
    void requiredColumnsAreEnforced() {
        QFETCH(QString, sql);
        // The other columns are filled as far as the case needs them, and the statement must end
        // in a database error.
        QVERIFY_THROWS_EXCEPTION(db::DbError, c().execute(sql));
    }

    // --- delivered rows ----------------------------------------------------------------------

    void administratorIsDelivered() {
        // No condition in the query, so the single row found is also the proof that no other user
        // is delivered.
        const db::RowSet u = c().select(QStringLiteral("SELECT CODE,PWD,\"ADMIN\",STOP FROM TUSER"));
        QCOMPARE(u.rowCount(), 1);
        QCOMPARE(u.text(0, QStringLiteral("CODE")), QStringLiteral("ADMIN"));
        QCOMPARE(u.value(0, QStringLiteral("ADMIN")).toInt(), 1);
        QCOMPARE(u.value(0, QStringLiteral("STOP")).toInt(), 0);
        // An empty QString and a null one compare equal, so an empty column and NULL both pass.
        QCOMPARE(u.text(0, QStringLiteral("PWD")), QString());
    }

    // Nothing else a deployment would have to delete (TREPORT holds the built-in templates).
    void nothingElseIsDelivered_data() {
        QTest::addColumn<QString>("table");
        // Each table becomes a data row under its own name, so a failure says which one holds
        // rows.
        for (const char* table : {"TCAR", "TDRIVER", "TDEPARTMENT", "TUSEQUESTION", "TCCGL", "TROLE", "TRUAUTH"})
            QTest::newRow(table) << QString::fromLatin1(table);
    }
    void nothingElseIsDelivered() {
        QFETCH(QString, table);
        // A table name can't be bound as a value, so it is put into the text; the names come from
        // the fixed list above.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 0);
    }

    void systemParametersHoldTheirDefaults_data() {
        // The category under which the parameter is kept; each holds a single entry.
        QTest::addColumn<QString>("ccode");
        QTest::addColumn<QString>("name");
        QTest::newRow("organisation") << "A999" << "";
        QTest::newRow("commission") << "B999" << "0";
        QTest::newRow("GPS on") << "B801" << "0";
        QTest::newRow("GPS port") << "B807" << "89";
        QTest::newRow("GPS web address") << "B804" << "";
    }
    void systemParametersHoldTheirDefaults() {
        QFETCH(QString, ccode);
        QFETCH(QString, name);
        const db::RowSet r = c().select(QStringLiteral("SELECT CODE,NAME,STOP FROM TDICTIONARY WHERE CCODE=?"), {ccode});
        // One entry and no more, since a second one would leave open which value counts.
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.text(0, QStringLiteral("NAME")), name);
        // The parameters are stored under the code -1, and their value is in NAME.
        QCOMPARE(r.text(0, QStringLiteral("CODE")), QStringLiteral("-1"));
    }

    void dispatchPolicyIsOff() {
        const QString code = value(QStringLiteral("SELECT CODE FROM TDICTIONARY WHERE CCODE='SYS_SP'")).toString();
        // A missing entry gives an empty string and counts as off, like any code that does not
        // begin with 1.
        QVERIFY(!code.startsWith(u'1'));
    }

    void rightsCatalogueIsATree() {
        const db::RowSet r = c().select(QStringLiteral("SELECT CODE,PCODE,NAME,PATH FROM TAUTHLIST ORDER BY CODE"));
        // An empty catalogue would pass the loop below without a single check, so a minimum is
        // asked for first.
        QVERIFY(r.rowCount() > 100);
        // Gathered in a pass of its own, so looking up a parent does not depend on the order of
        // the rows.
        QSet<QString> codes;
        for (int i = 0; i < r.rowCount(); ++i)
            codes.insert(r.text(i, QStringLiteral("CODE")));
        for (int i = 0; i < r.rowCount(); ++i) {
            const QString code = r.text(i, QStringLiteral("CODE"));
            const QString parent = r.text(i, QStringLiteral("PCODE"));
            // Each level adds two digits, so the length of a code tells its depth; the next steps
            // count on this.
            QVERIFY2(code.size() % 2 == 0, qPrintable(code));
            QVERIFY2(!r.text(i, QStringLiteral("NAME")).isEmpty(), qPrintable(code));
            // The parent is the code without its last two digits: 020101 belongs to 0201, 0201 to
            // 02. A code of two digits hangs on the root, 00.
            const QString expectedParent = code.size() == 2 ? QStringLiteral("00") : code.left(code.size() - 2);
            QVERIFY2(parent == expectedParent, qPrintable(code + QStringLiteral(": parent ") + parent));
            // The root need not have a row of its own; every other parent must have one, or a
            // branch would hang loose.
            QVERIFY2(parent == QLatin1String("00") || codes.contains(parent), qPrintable(code));
            // PATH: the codes from the root down to the parent.
            const QString pathText = r.text(i, QStringLiteral("PATH"));
            // For 020101 the path is 00, 02 and 0201, separated by backslashes.
            const QStringList path = pathText.split(u'\\');
            const QString where = code + QStringLiteral(": path ") + pathText;
            QVERIFY2(path.first() == QLatin1String("00"), qPrintable(where));
            QVERIFY2(path.last() == parent, qPrintable(where));
            // One step per level: the six digits of 020101 give three. With first and last step
            // checked above, a gap in between is found by the number.
            QVERIFY2(path.size() == code.size() / 2, qPrintable(where));
        }
    }

    void rightsCatalogueHoldsTheNamedCodes_data() {
        // Codes that must be present; the catalogue may hold others besides.
        QTest::addColumn<QString>("code");
        const char* named[] = {
            "01", "02", "0201", "020101", "020104", "020105", "020108", "020109", "020110", "020111", "020114", "0202",
            "020201", "020209", "020212", "0203", "020301", "020308", "020309", "020310", "020311", "020314", "0204",
            "020401", "020412", "0206", "020605", "0207", "0208", "020809", "0209", "020912", "0210", "021001", "021002",
            "021003", "021004", "021005", "021010", "021011", "021012", "021013", "021014", "021015", "021020", "021023",
            "0211", "021101", "0212", "021205", "021209", "021212", "0213", "021302", "0214", "021402", "03", "0302",
            "0308", "04", "0401", "0403", "0405", "0501", "050109", "050112", "0502", "050201", "050205", "0503", "050302",
            "050308", "050309", "0505", "0506", "050602", "0507", "050701", "050708", "050712", "0508", "0509", "0510",
            "0511", "051101", "0512", "0513", "051301", "0601", "060108", "0602", "060208", "0603", "060302", "0604",
            "0701", "0702"};
        // A data row per code, so each missing one is reported by itself and does not hide the
        // rest.
        for (const char* code : named)
            QTest::newRow(code) << QString::fromLatin1(code);
    }
    void rightsCatalogueHoldsTheNamedCodes() {
        QFETCH(QString, code);
        // Exactly one, so a code listed twice fails as well.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM TAUTHLIST WHERE CODE=?"), {code}).toInt(), 1);
    }
};

// Runs without a window, on a QCoreApplication.
QTEST_GUILESS_MAIN(TstSchemaRules)
#include "tst_schema_rules.moc"
