// Dispatch and return on the demo database of scale 100, each against a bare statement doing
// the same database work in the same run:
//  - leaving the vehicle field of a new dispatch: availability, default driver and reading
//    (bare: the three reads, prepared);
//  - saving a complete new dispatch with its four notices, in one transaction that locks and
//    re-checks vehicle and reading (bare: the trip insert and the notice inserts, prepared);
//  - a complete return: opening the return window on the trip and saving it (bare: one UPDATE);
//  - the trip list for one month, and "出车未回车" over all dates (bare: the list's statement
//    fetched through the database layer).
//
//   bench_dispatch [DATABASE]
//
// Without DATABASE the demo database bench-data/demo100.fdb beside the build's bin folder is
// used (made with jy_dbadmin on first use). The trips, messages and notices the benchmark
// writes are removed again at the end.
#include "bench/BenchSupport.h"
#include "client/framework/DateBox.h"
#include "common/IniFile.h"
#include "client/framework/SmsQueue.h"
#include "client/dispatch/Tfm_CCGL.h"
#include "client/dispatch/Tfm_CCGLEdit.h"
#include "client/dispatch/Tfm_CCGLEditSC.h"
#include "client/framework/Tfm_DM.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using bench::ms;

namespace {

const int kScale = 100;

template <typename F>
double bestOf(int rounds, F&& work) {
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, ms(t));
    }
    return best;
}

void line(const char* what, double took, double bare, double goal) {
    std::printf("%-34s: %8.1f ms  bare %8.1f ms  ratio %5.2f  (goal <= %.0f ms) %s\n", what, took, bare,
                bare > 0 ? took / bare : 0.0, goal, took <= goal ? "ok" : "OVER");
}

// A list window loaded with these conditions in place of its panel's.
class TripList : public Tfm_CCGL {
public:
    bool allDates = false;

protected:
    db::SqlWhere panelConditions() const override {
        return allDates ? db::SqlWhere() : Tfm_CCGL::panelConditions();
    }
};

}  // namespace

int main(int argc, char** argv) {
    bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    const bench::ProgramFolder programDir;
    bench::QuietMessages messages;

    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : bench::demoPath(kScale);
    if (!bench::makeDemo(path, kScale)) {
        std::printf("the demo database could not be made\n");
        return 1;
    }
    const bench::WorkingCopy copy(path);  // trips and messages are written
    if (!copy.ok())
        return 1;
    Tfm_DM dm;
    db::ConnectionParams p;
    p.database = copy.path();
    p.user = QStringLiteral("SYSDBA");
    dm.connection().open(p);
    db::Connection& con = dm.connection();
    dm.changeSession([&](Session& s) {
        s.UserCode = QStringLiteral("ADMIN");
        s.UserName = QStringLiteral("管理员");
        s.IsAdmin = true;  // every right, including 020114 (notices)
        s.FleetFilter = QStringLiteral("ALL");
        s.CompanyName = QStringLiteral("景辕公司");
    });
    dm.clock().fix(bench::demoToday(con));

    std::printf("database                          : %s\n", qPrintable(path));
    for (const char* t : {"TCAR", "TDRIVER", "TCCGL", "TSMSTASK", "TAPPTS"})
        std::printf("  %-12s rows                   : %lld\n", t,
                    con.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t)).toLongLong());

    // An available vehicle with a driver, and a passenger with a number and a device.
    const db::RowSet vehicle = con.select(QStringLiteral(
        "SELECT FIRST 1 A.AUTOID,A.CODE FROM TCAR A JOIN TDRIVER D ON D.AUTOID=A.DRIVERID WHERE A.STATUS='可用' "
        "AND coalesce(A.STOP,0)=0 AND coalesce(D.MOBILE,'')<>'' ORDER BY (SELECT COUNT(*) FROM TCCGL T WHERE "
        "T.CARID=A.AUTOID) DESC"));
    const db::RowSet passenger = con.select(QStringLiteral(
        "SELECT FIRST 1 D.NAME,D.CODE FROM TDRIVER D WHERE coalesce(D.MOBILE,'')<>'' AND coalesce(D.STOP,0)=0 AND "
        "coalesce(D.SJFLAG,0)<>1 ORDER BY D.AUTOID"));
    if (vehicle.isEmpty() || passenger.isEmpty()) {
        std::printf("the demo database has no available vehicle with a driver or no passenger\n");
        return 1;
    }
    const qint64 car = vehicle.int64(0, "AUTOID");
    const QString plate = vehicle.text(0, "CODE");
    const QString person = passenger.text(0, "NAME");
    std::printf("vehicle %s (%lld trips), passenger %s\n", qPrintable(plate),
                con.scalar(QStringLiteral("SELECT COUNT(*) FROM TCCGL WHERE CARID=?"), {car}).toLongLong(), qPrintable(person));
    // Devices for passenger and driver, so that all four notices are written.
    const qint64 firstUser = con.scalar(QStringLiteral("SELECT coalesce(MAX(AUTOID),0) FROM TUSER")).toLongLong();
    for (const QString& code :
         {passenger.text(0, "CODE"),
          con.scalar(QStringLiteral("SELECT D.CODE FROM TCAR A JOIN TDRIVER D ON D.AUTOID=A.DRIVERID WHERE A.AUTOID=?"), {car})
              .toString()})
        if (con.select(QStringLiteral("SELECT 1 FROM TUSER WHERE CODE=?"), {code}).isEmpty())
            con.execute(QStringLiteral("INSERT INTO TUSER (CODE,\"ADMIN\",STOP,CID) VALUES (?,0,0,?)"),
                        {code, QStringLiteral("device-") + code});
    IniFile ini;
    for (const char* k : {"SMSSendYCR", "TSYCR", "SMSSendSJ", "TSSJ"})
        ini.writeBool(QStringLiteral("SysSet"), QLatin1String(k), true);
    SmsQueue::storeTemplate(QStringLiteral("YCRCCSMS"), QStringLiteral("[cph]由[jsy]([jsydh])驾驶,[ccsj]出发,[gsm]"));
    SmsQueue::storeTemplate(QStringLiteral("SJCCSMS"), QStringLiteral("请于[ccsj]接[ycr]([ycrdh])去[mdd]"));

    const qint64 firstTrip = con.scalar(QStringLiteral("SELECT coalesce(MAX(AUTOID),0) FROM TCCGL")).toLongLong();
    const qint64 firstSms = con.scalar(QStringLiteral("SELECT coalesce(MAX(AUTOID),0) FROM TSMSTASK")).toLongLong();
    const qint64 firstPush = con.scalar(QStringLiteral("SELECT coalesce(MAX(AUTOID),0) FROM TAPPTS")).toLongLong();

    // ---- dispatch and return, five rounds (each return frees the vehicle for the next dispatch)
    double leave = 1e300, dispatch = 1e300, giveBack = 1e300;
    for (int round = 0; round < 5; ++round) {
        dm.clock().fix(dm.now().addSecs(3600));
        qint64 trip = 0;
        {
            Tfm_CCGLEdit w;
            w.show();
            auto* carNo = qobject_cast<QLineEdit*>(w.field(QStringLiteral("edt_CarNo")));
            carNo->setText(plate);
            carNo->setModified(true);
            QElapsedTimer t;
            t.start();
            emit carNo->editingFinished();
            leave = std::min(leave, ms(t));
            auto* user = qobject_cast<QLineEdit*>(w.field(QStringLiteral("edt_UseName")));
            user->setText(person);
            user->setModified(true);
            emit user->editingFinished();
            messages.texts.clear();
            t.restart();
            w.btn_Save->click();
            dispatch = std::min(dispatch, ms(t));
            if (messages.texts != QStringList{QStringLiteral("操作成功!")}) {
                std::printf("the dispatch said: %s\n", qPrintable(messages.texts.join(QStringLiteral(" | "))));
                return 1;
            }
            trip = w.record().key().toLongLong();
        }
        dm.clock().fix(dm.now().addSecs(1800));
        {
            messages.texts.clear();
            QElapsedTimer t;
            t.start();
            Tfm_CCGLEditSC w;
            w.EditMode = Tfm_CCGLEditSC::Edit;
            w.RecordKey = QString::number(trip);
            w.show();
            auto* reading = qobject_cast<QLineEdit*>(w.field(QStringLiteral("edt_BCXC")));
            reading->setText(QStringLiteral("35"));
            reading->setModified(true);
            emit reading->textEdited(reading->text());
            emit reading->editingFinished();
            w.btn_Save->click();
            giveBack = std::min(giveBack, ms(t));
            if (messages.texts != QStringList{QStringLiteral("操作成功!")}) {
                std::printf("the return said: %s\n", qPrintable(messages.texts.join(QStringLiteral(" | "))));
                return 1;
            }
        }
    }
    std::printf("notices written                   : %lld messages, %lld push notices\n",
                con.scalar(QStringLiteral("SELECT COUNT(*) FROM TSMSTASK WHERE AUTOID>?"), {firstSms}).toLongLong(),
                con.scalar(QStringLiteral("SELECT COUNT(*) FROM TAPPTS WHERE AUTOID>?"), {firstPush}).toLongLong());

    // Bare: the reads of leaving the field, prepared once.
    db::Statement status = con.prepare(QStringLiteral("SELECT STATUS FROM TCAR WHERE AUTOID=?"));
    db::Statement driver = con.prepare(QStringLiteral(
        "SELECT A.DRIVERID,B.NAME DRIVERNAME FROM TCAR A LEFT JOIN TDRIVER B ON A.DRIVERID=B.AUTOID WHERE A.AUTOID=?"));
    db::Statement last = con.prepare(QStringLiteral("SELECT FIRST 1 SCLC FROM TCCGL WHERE CARID=? ORDER BY AUTOID DESC"));
    const double leaveBare = bestOf(5, [&] {
        status.select({car});
        driver.select({car});
        last.select({car});
    });
    // Bare: the trip and its four notices, then the return, as prepared statements.
    db::Statement insertTrip = con.prepare(QStringLiteral(
        "INSERT INTO TCCGL (CARID,DTDATE,CCLC,USENAME,YCTYPE,DRIVERID) VALUES (?,?,0,?,'职员',"
        "(SELECT DRIVERID FROM TCAR WHERE AUTOID=?)) RETURNING AUTOID"));
    db::Statement insertSms = con.prepare(QStringLiteral(
        "INSERT INTO TSMSTASK (PHONE,MSG,DTDATE,OPTNAME,SENDFLAG,SENDCOUNT) VALUES (?,?,?,?,0,0)"));
    db::Statement insertPush = con.prepare(QStringLiteral(
        "INSERT INTO TAPPTS (TITLE,CONTENT,JSR,JSRCID,SENDFLAG,OPTNAME,OPTTIME) VALUES (?,?,?,?,0,?,?)"));
    db::Statement returned = con.prepare(QStringLiteral("UPDATE TCCGL SET SCDATE=?,SCLC=35,TS=0.02 WHERE AUTOID=?"));
    // … and the reads a dispatch makes on saving: the vehicle's state under a lock, the last
    // return before it, the two mobiles and the devices.
    db::Statement lockCar = con.prepare(QStringLiteral("SELECT STATUS FROM TCAR WHERE AUTOID=? WITH LOCK"));
    db::Statement floor = con.prepare(QStringLiteral("SELECT FIRST 1 SCLC FROM TCCGL WHERE CARID=? AND DTDATE<? ORDER BY DTDATE DESC"));
    db::Statement mobile = con.prepare(QStringLiteral("SELECT A.MOBILE FROM TDRIVER A WHERE coalesce(A.STOP,0)<>1 AND A.NAME=?"));
    db::Statement device = con.prepare(QStringLiteral("SELECT C.CID FROM TDRIVER B JOIN TUSER C ON C.CODE=B.CODE WHERE B.NAME=?"));
    double dispatchBare = 1e300, returnBare = 1e300;
    for (int round = 0; round < 5; ++round) {
        const QDateTime at = dm.now().addSecs(3600 * (round + 1) * 3);
        QElapsedTimer t;
        t.start();
        con.startTransaction();
        lockCar.select({car});
        floor.select({car, at});
        for (int i = 0; i < 2; ++i) {
            mobile.select({person});
            device.select({person});
        }
        const qint64 trip = insertTrip.select({car, at, person, car}).int64(0, "AUTOID");
        for (int i = 0; i < 2; ++i) {
            insertSms.execute({QStringLiteral("13900000000"), QStringLiteral("出车"), at, dm.session().UserName});
            insertPush.execute({QStringLiteral("出车提示"), QStringLiteral("出车"), person, QStringLiteral("device"), dm.session().UserName, at});
        }
        con.commit();
        dispatchBare = std::min(dispatchBare, ms(t));
        t.restart();
        returned.execute({at.addSecs(1800), trip});
        returnBare = std::min(returnBare, ms(t));
    }

    // ---- the list: one month, and the trips still out over all dates
    const QDate today = dm.today();
    double month = 1e300, monthBare = 1e300, out = 1e300, outBare = 1e300;
    int monthRows = 0, outRows = 0;
    {
        TripList w;
        w.show();
        w.dt_Begin->setDate(today.addMonths(-1).addDays(1));
        w.dt_End->setDate(today);
        month = bestOf(3, [&] { w.LoadList(); });
        monthRows = w.rowCount();
        w.allDates = true;
        w.DialogFilter = db::SqlWhere(QStringLiteral(" AND A.SCDATE IS NULL"));
        out = bestOf(3, [&] { w.LoadList(); });
        outRows = w.rowCount();
    }
    {
        const DatasetDef& def = Datasets::get(QStringLiteral("dst_CCGL"));
        db::SqlWhere range(QStringLiteral(" AND A.DTDATE >= ? AND A.DTDATE < ?"), {today.addMonths(-1).addDays(1), today.addDays(1)});
        const db::SqlWhere monthSql = def.listStatement(range);
        monthBare = bestOf(3, [&] { con.select(monthSql.text, monthSql.params); });
        const db::SqlWhere outSql = def.listStatement(db::SqlWhere(QStringLiteral(" AND A.SCDATE IS NULL")));
        outBare = bestOf(3, [&] { con.select(outSql.text, outSql.params); });
    }

    std::printf("\n");
    line("leaving the vehicle field", leave, leaveBare, 50);
    line("complete dispatch (4 notices)", dispatch, dispatchBare, 200);
    line("complete return", giveBack, returnBare, 200);
    std::printf("%-34s: %d rows\n", "trip list, one month", monthRows);
    line("trip list, one month", month, monthBare, 1000);
    std::printf("%-34s: %d rows\n", "出车未回车, all dates", outRows);
    line("出车未回车, all dates", out, outBare, 1000);

    // ---- clean up
    con.startTransaction();
    con.execute(QStringLiteral("DELETE FROM TCCGL WHERE AUTOID>?"), {firstTrip});
    con.execute(QStringLiteral("DELETE FROM TSMSTASK WHERE AUTOID>?"), {firstSms});
    con.execute(QStringLiteral("DELETE FROM TAPPTS WHERE AUTOID>?"), {firstPush});
    con.execute(QStringLiteral("DELETE FROM TUSER WHERE AUTOID>?"), {firstUser});
    con.commit();
    if (monthRows <= 0 || outRows <= 0) {
        std::printf("fault: the trip lists showed %d and %d rows\n", monthRows, outRows);
        return 1;
    }
    std::printf("worst ratio layer/bare = %.2f (goal <= 3.0)\n",
                std::max({leave / leaveBare, dispatch / dispatchBare, giveBack / returnBare, month / monthBare, out / outBare}));
    return 0;
}
