// The operation log's cost: a bare insert / update / delete loop on the fuel records and the
// trips, each statement committed at once as a workstation does, on a database with the log
// triggers and on a copy of it with the log triggers switched off, in the same run, rounds
// alternating; the medians compared. Then the log window's first page for one record (its
// history, as "历史" opens it) with a million entries in the log.
//
//   bench_audit [ROUNDS]
//
// The databases are made afresh in a temporary folder beside the build's bin folder (jy_dbadmin
// create, a few vehicles and a fuel card; forced writes off, as for the other benchmarks).
#include "bench/BenchSupport.h"
#include "client/audit/AuditWindows.h"
#include "client/audit/Tfm_OperLog.h"
#include "client/framework/Tfm_DM.h"
#include "common/OperatorContext.h"
#include "db/Connection.h"
#include "db/Decimal.h"
#include "schema/AuditLog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int kOpsPerRound = 300;  // fuel records and trips, each inserted, updated and deleted
constexpr int kLogEntries = 1000000;

// One round: kOpsPerRound fuel records paid by card and kOpsPerRound returned trips, each
// inserted, then one column changed, then deleted; every statement its own transaction.
struct Kinds {
    double insert = 0, update = 0, remove = 0;
};

double round(db::Connection& con, int roundNo, Kinds* kinds = nullptr) {
    Kinds k;
    QElapsedTimer step;
    db::Statement insFuel = con.prepare(QStringLiteral(
        "INSERT INTO TJYGL (CARID, DTDATE, MONEY, JYFS, YCODE, HANDLER) VALUES (?, ?, ?, '油卡', 'BENCH1', '李') RETURNING AUTOID"));
    db::Statement updFuel = con.prepare(QStringLiteral("UPDATE TJYGL SET MONEY = ? WHERE AUTOID = ?"));
    db::Statement delFuel = con.prepare(QStringLiteral("DELETE FROM TJYGL WHERE AUTOID = ?"));
    db::Statement insTrip = con.prepare(QStringLiteral(
        "INSERT INTO TCCGL (CARID, DTDATE, SCDATE, CCLC, SCLC, OUTMEMO) VALUES (?, ?, ?, ?, ?, '开会') RETURNING AUTOID"));
    db::Statement updTrip = con.prepare(QStringLiteral("UPDATE TCCGL SET SCLC = ? WHERE AUTOID = ?"));
    db::Statement delTrip = con.prepare(QStringLiteral("DELETE FROM TCCGL WHERE AUTOID = ?"));
    QElapsedTimer t;
    t.start();
    const QDate day(2026, 6, 1);
    for (int i = 0; i < kOpsPerRound; ++i) {
        const qint64 car = 1 + (i % 10);
        step.start();
        const qint64 fuel = insFuel.select({car, day.addDays(i % 30), QVariant::fromValue(db::Decimal::fromDouble(100 + i % 7, 2))})
                                .int64(0, QStringLiteral("AUTOID"));
        k.insert += bench::ms(step);
        step.start();
        updFuel.execute({QVariant::fromValue(db::Decimal::fromDouble(120 + roundNo % 5, 2)), fuel});
        k.update += bench::ms(step);
        step.start();
        delFuel.execute({fuel});
        k.remove += bench::ms(step);
        const QDateTime out(day.addDays(i % 30), QTime(8, 0));
        step.start();
        const qint64 trip = insTrip.select({car, out, out.addSecs(3600 * 8), 1000 + i, 1100 + i}).int64(0, QStringLiteral("AUTOID"));
        k.insert += bench::ms(step);
        step.start();
        updTrip.execute({1150 + i, trip});
        k.update += bench::ms(step);
        step.start();
        delTrip.execute({trip});
        k.remove += bench::ms(step);
    }
    if (kinds) {
        kinds->insert += k.insert;
        kinds->update += k.update;
        kinds->remove += k.remove;
    }
    return bench::ms(t);
}

}  // namespace

int main(int argc, char** argv) {
    bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    const bench::ProgramFolder programDir;
    const int rounds = argc > 1 ? std::max(3, QString::fromLocal8Bit(argv[1]).toInt()) : 15;

    QDir().mkpath(QFileInfo(bench::demoPath(0)).absolutePath());
    QTemporaryDir dir(QFileInfo(bench::demoPath(0)).absolutePath() + QStringLiteral("/audit-XXXXXX"));
    const QString seed = dir.filePath(QStringLiteral("seed.fdb"));
    const QString logged = dir.filePath(QStringLiteral("logged.fdb"));
    const QString bare = dir.filePath(QStringLiteral("bare.fdb"));
    qputenv("JY_DB_NO_FORCED_WRITES", "1");
    const QString tool = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("jy_dbadmin"));
    if (!bench::runTool(tool, {QStringLiteral("create"), seed})) {
        std::printf("the database could not be made\n");
        return 1;
    }
    {
        db::Connection con;
        con.open(bench::embeddedParams(seed));
        for (int c = 1; c <= 10; ++c)
            con.execute(QStringLiteral("INSERT INTO TCAR (AUTOID, CODE, STATUS, STOP) VALUES (?, ?, '可用', 0)"),
                        {c, QStringLiteral("京B%1").arg(c, 4, 10, QChar(u'0'))});
        con.execute(QStringLiteral("INSERT INTO TYCARD (CODE, YE, ZKFLAG, YDFLAG) VALUES ('BENCH1', 1000000, 0, 0)"));
        con.execute(QStringLiteral("DELETE FROM TAUDITLOG"));
    }
    // Two copies of the same file that went through the same statements: in one the log
    // triggers are switched off, in the other off and on again.
    if (!QFile::copy(seed, logged) || !QFile::copy(seed, bare)) {
        std::printf("the copies could not be made\n");
        return 1;
    }
    for (const QString& path : {logged, bare}) {
        db::Connection con;
        con.open(bench::embeddedParams(path));
        for (const schema::audit::LoggedTable& t : schema::audit::tables())
            con.execute(QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(schema::audit::triggerName(t.name)));
        if (path == logged)
            for (const schema::audit::LoggedTable& t : schema::audit::tables())
                con.execute(QStringLiteral("ALTER TRIGGER %1 ACTIVE").arg(schema::audit::triggerName(t.name)));
    }

    db::Connection withLog, withoutLog;
    withLog.open(bench::embeddedParams(logged));
    withoutLog.open(bench::embeddedParams(bare));
    OperatorContext::set(withLog, QStringLiteral("BENCH"));
    OperatorContext::set(withoutLog, QStringLiteral("BENCH"));
    for (int w = 0; w < 2; ++w) {  // warm-up of both
        round(withLog, 0);
        round(withoutLog, 0);
    }
    std::vector<double> on, off, pairs;
    Kinds kindsOn, kindsOff;
    for (int r = 1; r <= rounds; ++r) {
        if (r % 2) {
            on.push_back(round(withLog, r, &kindsOn));
            off.push_back(round(withoutLog, r, &kindsOff));
        } else {
            off.push_back(round(withoutLog, r, &kindsOff));
            on.push_back(round(withLog, r, &kindsOn));
        }
        pairs.push_back(on.back() / off.back());  // the two rounds of a pair ran under the same load
    }
    std::sort(pairs.begin(), pairs.end());
    std::sort(on.begin(), on.end());
    std::sort(off.begin(), off.end());
    const double medOn = on[on.size() / 2];
    const double medOff = off[off.size() / 2];
    const int statements = kOpsPerRound * 6;
    const qint64 entries = withLog.scalar(QStringLiteral("SELECT COUNT(*) FROM TAUDITLOG")).toLongLong();
    std::printf("writes per round        : %d statements (%d fuel records and %d trips: insert, update, delete)\n",
                statements, kOpsPerRound, kOpsPerRound);
    std::printf("log entries written     : %lld in %d rounds with the log\n", entries, rounds + 2);
    std::printf("with the log            : %8.1f ms median of %d rounds (%.3f ms a statement)\n", medOn, rounds, medOn / statements);
    std::printf("without the log         : %8.1f ms median of %d rounds (%.3f ms a statement)\n", medOff, rounds, medOff / statements);
    std::printf("by kind, all rounds     : insert %.0f / %.0f ms, update %.0f / %.0f ms, delete %.0f / %.0f ms (with / without)\n",
                kindsOn.insert, kindsOff.insert, kindsOn.update, kindsOff.update, kindsOn.remove, kindsOff.remove);
    withoutLog.close();

    // A million entries: one record's few among those of many others.
    {
        QElapsedTimer t;
        t.start();
        withLog.execute(QStringLiteral(
            "EXECUTE BLOCK (N INTEGER = ?) AS DECLARE I INTEGER = 0; BEGIN "
            "WHILE (I < N) DO BEGIN "
            "INSERT INTO TAUDITLOG (AUTOID, LOGTIME, USERCODE, HOSTNAME, TABLENAME, RECKEY, IDENT, ACTION, CHANGES) "
            "VALUES (GEN_ID(GEN_TAUDITLOG, 1), DATEADD(-MOD(:I, 700) DAY TO CURRENT_TIMESTAMP), 'U' || MOD(:I, 20), 'PC' || MOD(:I, 30), "
            "CASE MOD(:I, 3) WHEN 0 THEN 'TJYGL' WHEN 1 THEN 'TCCGL' ELSE 'TCAR' END, MOD(:I, 50000), "
            "'京B' || MOD(:I, 2000), 'U', 'MONEY=3:100>3:120|'); "
            "I = I + 1; END END"),
            {kLogEntries - int(entries)});
        std::printf("filling the log         : %lld entries in %.1f s\n",
                    withLog.scalar(QStringLiteral("SELECT COUNT(*) FROM TAUDITLOG")).toLongLong(), t.elapsed() / 1000.0);
    }
    withLog.execute(QStringLiteral("SET STATISTICS INDEX IX_TAUDITLOG_REC"));
    withLog.execute(QStringLiteral("SET STATISTICS INDEX IX_TAUDITLOG_TIME"));
    withLog.close();

    Tfm_DM dm;
    dm.connection().open(bench::embeddedParams(logged));
    dm.changeSession([&](Session& s) {
        s.UserCode = QStringLiteral("ADMIN");
        s.IsAdmin = true;
        s.FleetFilter = QStringLiteral("ALL");
    });
    registerAuditWindows();
    bench::QuietMessages quiet;
    int rows = 0;
    int record = 0;
    const double firstPage = bench::median([&] {
        Tfm_OperLog w;
        w.showRecordHistory(QStringLiteral("TCCGL"), QString::number(1 + 3 * (record++ % 1000) % 50000), QString());
        w.show();
        QCoreApplication::processEvents();
        rows = w.rowCount();
    }, 9);
    std::printf("history of one record   : %8.1f ms median of 9 (%d entries listed, window opened and shown; goal <= 100 ms)\n",
                firstPage, rows);
    // The window as the system group opens it: its default week of every table.
    int monthRows = 0;
    const double month = bench::median([&] {
        Tfm_OperLog w;
        w.show();
        QCoreApplication::processEvents();
        monthRows = w.rowCount();
    }, 3);
    std::printf("the default week        : %8.1f ms median of 3 (%d entries listed)\n", month, monthRows);
    if (!quiet.texts.isEmpty())
        std::printf("messages: %s\n", qPrintable(quiet.texts.join(QStringLiteral(" | "))));
    std::printf("ratio of the medians    : %.2f\n", medOn / medOff);
    std::printf("ratio with/without log = %.2f (median of %d paired rounds; goal <= 1.3)\n", pairs[pairs.size() / 2], int(pairs.size()));
    return 0;
}
