// N workstations on one Firebird server at once, each on a thread of its own with its own
// attachment, doing a working day through the books the windows use: requests and decisions,
// dispatches and returns of vehicles drawn from a small pool (so that some collide), fuel
// records paid with three shared cards (the database books the balance), workshop visits and
// collections, status-board and home-page ticks, reminder counts and a list load.
//
//  - office day: each workstation pauses between operations as a person does (exponential
//    think times averaging 3 s from a fixed seed, shortened ten times for the whole run), at
//    N = 1, 5, 20 and 50, the sizes taking turns in four rounds;
//  - stress: no pauses, N doubled until the p95 of a save passes 300 ms.
// After every run the invariants are checked: no vehicle with two open trips or out and in the
// workshop at once, every vehicle's and driver's state matching its open trip or visit, every
// request's state matching its trips, every card's balance equal to its bookings to the cent.
//
// The server: 127.0.0.1 (ISC_USER / ISC_PASSWORD from the environment or the Debian password
// file, as scripts/test reads them), started through its init script when it is not running.
// Last line: the worst ratio of a save's p95 at N = 20 to its p95 at N = 1, and the goals.
#include "bench/BenchSupport.h"
#include "client/boards/BoardQueries.h"
#include "client/boards/DashboardStats.h"
#include "client/boards/DueSets.h"
#include "client/dispatch/RequestBook.h"
#include "client/dispatch/TripBook.h"
#include "client/framework/DatasetDef.h"
#include "client/framework/DetailLines.h"
#include "client/framework/EditRecord.h"
#include "client/framework/Formats.h"
#include "client/framework/RecordStore.h"
#include "client/records/Maintenance.h"
#include "db/Connection.h"
#include "db/Retries.h"
#include "db/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// ---- the server

bool listening() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(3050);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

QString fromPasswordFile(const char* key) {
    QFile f(QStringLiteral("/etc/firebird/3.0/SYSDBA.password"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray prefix = QByteArray(key) + '=';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return QString::fromUtf8(line.mid(prefix.size())).remove(u'"').trimmed();
    return {};
}

bool serverUp() {
    if (listening())
        return true;
    if (!QFile::exists(QStringLiteral("/etc/init.d/firebird3.0")))
        return false;
    std::printf("starting the Firebird server on 127.0.0.1 ...\n");
    std::fflush(stdout);
    QProcess::execute(QStringLiteral("/etc/init.d/firebird3.0"), {QStringLiteral("start")});
    for (int i = 0; i < 50 && !listening(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return listening();
}

// ---- what the day is made of

enum Kind { Dispatch, Return, Fuel, Visit, Collect, Request, Decide, BoardTick, HomeTick, DueCount, ListLoad, KindCount };
const char* kKindNames[] = {"dispatch", "return", "fuel (shared card)", "workshop visit", "collection", "new request",
                            "decision", "status board tick", "home page tick", "reminder counts", "list load"};
bool isSave(int k) {
    return k <= Decide;
}
// How often each comes in a day, out of the sum.
const int kWeights[] = {10, 9, 14, 3, 3, 6, 5, 14, 8, 4, 6};

struct Sample {
    int kind;
    double ms;
    int retries;
    bool failed;   // lost: the work was not done and not refused (a database error, a give-up)
    bool refused;  // refused by a rule (the vehicle taken meanwhile …): nothing written
};

struct Fixture {
    db::ConnectionParams params;
    QList<qint64> vehicles;
    QStringList cards;
    QList<qint64> requests;  // made during the run
    QMutex requestsLock;
    QString staffCode;
    QVariant dept;
    QDateTime now;
};

class Workstation {
public:
    Workstation(Fixture& f, int id, int round, int operations, double thinkFactor, std::vector<Sample>& out)
        : m_f(f), m_rng(1000 + id + 7919 * round), m_operations(operations), m_think(thinkFactor), m_out(out) {}

    void run() {
        m_con.open(m_f.params);
        m_con.setLockWait(db::Connection::kDefaultLockWaitSeconds);
        std::discrete_distribution<int> pick(std::begin(kWeights), std::end(kWeights));
        std::exponential_distribution<double> think(1.0 / 3000.0);
        for (int i = 0; i < m_operations; ++i) {
            if (m_think > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(qint64(think(m_rng) * m_think * 1000)));
            const int kind = pick(m_rng);
            const int retriesBefore = db::retriesOnThisThread();
            QElapsedTimer t;
            t.start();
            Outcome o = Outcome::Done;
            try {
                o = perform(kind);
            } catch (const db::DbError&) {
                o = Outcome::Lost;
            } catch (const std::exception&) {
                o = Outcome::Lost;
            }
            if (o == Outcome::Skipped)
                continue;
            m_out.push_back(Sample{kind, bench::ms(t), db::retriesOnThisThread() - retriesBefore, o == Outcome::Lost,
                                   o == Outcome::Refused});
        }
        m_con.close();
    }

private:
    enum class Outcome { Done, Refused, Lost, Skipped };

    qint64 anyVehicle() { return m_f.vehicles.at(int(m_rng() % m_f.vehicles.size())); }
    QDateTime now() const { return QDateTime::currentDateTime(); }

    Outcome perform(int kind) {
        switch (kind) {
        case Dispatch: return dispatch();
        case Return: return giveBack();
        case Fuel: return fuel();
        case Visit: return visit();
        case Collect: return collect();
        case Request: return request();
        case Decide: return decide();
        case BoardTick: return boardTick();
        case HomeTick: return homeTick();
        case DueCount: return dueCount();
        case ListLoad: return listLoad();
        default: return Outcome::Skipped;
        }
    }

    Outcome dispatch() {
        const qint64 car = anyVehicle();
        EditRecord rec(Datasets::get(QStringLiteral("dst_CCGLEdit")));
        rec.load(m_con, QStringLiteral("-1"));
        rec.setValue(QStringLiteral("CARID"), car);
        rec.setValue(QStringLiteral("DTDATE"), now());
        rec.setValue(QStringLiteral("CCLC"), Trips::defaultReading(m_con, car));
        const Trips::VehicleDriver d = Trips::vehicleDriver(m_con, car);
        rec.setValue(QStringLiteral("DRIVERID"), d.id);
        rec.setValue(QStringLiteral("DRIVERNAME"), d.name);
        // Now and then from a decided request of the day (two workstations may take the same).
        QVariant request;
        {
            QMutexLocker lock(&m_f.requestsLock);
            if (!m_f.requests.isEmpty() && m_rng() % 3 == 0)
                request = m_f.requests.at(int(m_rng() % m_f.requests.size()));
        }
        if (request.isValid()) {
            const QVariant number = m_con.scalar(QStringLiteral("SELECT BILLNO FROM TUSEQUESTION WHERE AUTOID=?"), {request});
            rec.setValue(QStringLiteral("APPID"), request);
            rec.setValue(QStringLiteral("BILLNO"), number);
        }
        const Trips::WriteResult r = Trips::writeDispatch(m_con, rec, {}, {});
        return r.outcome == Trips::WriteResult::Done     ? Outcome::Done
               : r.outcome == Trips::WriteResult::Failed ? Outcome::Lost
                                                         : Outcome::Refused;
    }

    Outcome giveBack() {
        const db::RowSet open = m_con.select(
            QStringLiteral("SELECT FIRST 1 A.AUTOID FROM TCCGL A WHERE A.SCDATE IS NULL AND A.CARID=?"), {anyVehicle()});
        if (open.isEmpty())
            return Outcome::Skipped;
        EditRecord rec(Datasets::get(QStringLiteral("dst_CCGLEditSC")));
        rec.load(m_con, open.value(0, 0).toString());
        rec.setValue(QStringLiteral("SCDATE"), now());
        rec.setValue(QStringLiteral("SCLC"), rec.value(QStringLiteral("CCLC")).toLongLong() + 20 + qint64(m_rng() % 80));
        const Trips::WriteResult r = Trips::writeReturn(m_con, rec, true);
        return r.outcome == Trips::WriteResult::Done     ? Outcome::Done
               : r.outcome == Trips::WriteResult::Failed ? Outcome::Lost
                                                         : Outcome::Refused;
    }

    Outcome fuel() {
        EditRecord rec(Datasets::get(QStringLiteral("dst_JYGLEdit")));
        rec.load(m_con, QStringLiteral("-1"));
        rec.setValue(QStringLiteral("CARID"), anyVehicle());
        rec.setValue(QStringLiteral("DTDATE"), m_f.now.date());
        rec.setValue(QStringLiteral("YDFLAG"), 0);
        rec.setValue(QStringLiteral("JYFS"), QStringLiteral("油卡"));
        rec.setValue(QStringLiteral("YCODE"), m_f.cards.at(int(m_rng() % m_f.cards.size())));
        const int cents = 5000 + int(m_rng() % 25000);
        rec.setValue(QStringLiteral("MONEY"), QVariant::fromValue(*db::Decimal::parse(QString::number(cents / 100.0, 'f', 2))));
        RecordStore::saveRetrying(m_con, rec);  // what the editor's save does
        return Outcome::Done;
    }

    Outcome visit() {
        EditRecord rec(Datasets::get(QStringLiteral("dst_WXGLEdit")));
        rec.load(m_con, QStringLiteral("-1"));
        rec.setValue(QStringLiteral("CARID"), anyVehicle());
        rec.setValue(QStringLiteral("DTDATE"), m_f.now.date());
        rec.setValue(QStringLiteral("UNITNAME"), QStringLiteral("修理厂"));
        return Maintenance::registerVisit(m_con, rec).isEmpty() ? Outcome::Done : Outcome::Refused;
    }

    Outcome collect() {
        const QVariant key = Maintenance::openVisit(m_con, anyVehicle());
        if (key.isNull())
            return Outcome::Skipped;
        EditRecord rec(Datasets::get(QStringLiteral("dst_WXGLEditQC")));
        rec.load(m_con, key.toString());
        if (rec.value(QStringLiteral("QCDATE")).isValid() && !rec.value(QStringLiteral("QCDATE")).isNull())
            return Outcome::Refused;
        rec.setValue(QStringLiteral("QCDATE"), m_f.now.date());
        DetailLines lines = Maintenance::visitLines();
        saveWithLines(m_con, rec, lines, QStringLiteral("PCODE"));
        return Outcome::Done;
    }

    Outcome request() {
        EditRecord rec(Datasets::get(QStringLiteral("dst_UseCarEdit")));
        rec.load(m_con, QStringLiteral("-1"));
        rec.setValue(QStringLiteral("MKDATE"), now());
        rec.setValue(QStringLiteral("DEPTID"), m_f.dept);
        rec.setValue(QStringLiteral("USERCODE"), m_f.staffCode);
        rec.setValue(QStringLiteral("DTDATE"), now().addDays(1));
        rec.setValue(QStringLiteral("STATUS"), 0);
        rec.setValue(QStringLiteral("STOP"), 0);
        rec.setValue(QStringLiteral("CAUSE"), QStringLiteral("开会"));
        // The request window's save: the number is taken in the same transaction as the row.
        const EditRecord before = rec;
        db::inTransaction(m_con, db::kRetryOnce, [&](db::Transaction& tx) {
            rec = before;  // a try that was rolled back stored nothing: still a new row
            rec.setValue(QStringLiteral("BILLNO"), Requests::takeNumber(m_con));
            rec.save(m_con);
            tx.commit();
        });
        QMutexLocker lock(&m_f.requestsLock);
        m_f.requests << rec.key().toLongLong();
        return Outcome::Done;
    }

    Outcome decide() {
        QVariant key;
        {
            QMutexLocker lock(&m_f.requestsLock);
            if (m_f.requests.isEmpty())
                return Outcome::Skipped;
            key = m_f.requests.at(int(m_rng() % m_f.requests.size()));
        }
        // The decision window's save: the request as it is now, under its lock.
        const Requests::Result r = Requests::inTransaction(m_con, [&] {
            const std::optional<Requests::State> s = Requests::readState(m_con, key, true);
            if (!s || s->closed)
                return Requests::Outcome::Missing;
            if (s->status != Requests::New)
                return Requests::Outcome::NotDispatched;  // decided or out already: nothing to do
            EditRecord rec(Datasets::get(QStringLiteral("dst_UseCarEdit")));
            rec.load(m_con, key.toString());
            rec.setValue(QStringLiteral("DDCHECK"), 1);
            rec.setValue(QStringLiteral("DDNAME"), QStringLiteral("领导"));
            rec.setValue(QStringLiteral("DCSJ"), now());
            rec.setValue(QStringLiteral("STATUS"), 1);
            rec.save(m_con);
            return Requests::Outcome::Done;
        });
        return r.outcome == Requests::Outcome::Done     ? Outcome::Done
               : r.outcome == Requests::Outcome::Failed ? Outcome::Lost
                                                        : Outcome::Refused;
    }

    Outcome boardTick() {
        Board::readVehicles(m_con, Board::VehicleFilter{}, db::SqlWhere());
        Board::readDrivers(m_con, Board::DriverFilter{}, db::SqlWhere());
        Board::RequestFilter rf;
        rf.from = m_f.now.date().addDays(-7);
        rf.to = m_f.now.date();
        Board::readRequests(m_con, rf, db::SqlWhere());
        return Outcome::Done;
    }

    Outcome homeTick() {
        Dashboard::FleetCounts counts;
        Dashboard::readVehicleCounts(m_con, db::SqlWhere(), counts);
        Dashboard::readDriverCounts(m_con, db::SqlWhere(), counts);
        Dashboard::Figures figures;
        const Dashboard::Span span = Dashboard::spanOf(Dashboard::Period::Today, m_f.now.date());
        Dashboard::readRequestFigures(m_con, span, db::SqlWhere(), figures);
        Dashboard::readTripFigures(m_con, span, db::SqlWhere(), figures);
        return Outcome::Done;
    }

    Outcome dueCount() {
        RecordStore::rows(m_con, DueSets::summary(db::SqlWhere(), m_f.now.date().addDays(30)));
        return Outcome::Done;
    }

    Outcome listLoad() {
        // The fuel list of the current month, as it opens.
        const QDate first(m_f.now.date().year(), m_f.now.date().month(), 1);
        RecordStore::rows(m_con, Datasets::get(QStringLiteral("dst_JYGL"))
                                     .listStatement(db::SqlWhere(QStringLiteral(" AND A.DTDATE>=? AND A.DTDATE<=?"),
                                                                 {first, m_f.now.date()})));
        return Outcome::Done;
    }

    Fixture& m_f;
    db::Connection m_con;
    std::mt19937 m_rng;
    int m_operations;
    double m_think;
    std::vector<Sample>& m_out;
};

// ---- a run and its figures

struct KindFigures {
    int count = 0;
    double p50 = 0, p95 = 0;
    int retries = 0, refused = 0, lost = 0;
};

struct RunFigures {
    std::map<int, KindFigures> kinds;
    double seconds = 0;
    int operations = 0;
    int lost = 0;
    double worstSaveP95 = 0;
    QStringList broken;  // invariants that do not hold
};

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(std::ceil(p * v.size())) - (p > 0 ? 1 : 0));
    return v[i];
}

QStringList checkInvariants(db::Connection& con, const Fixture& f, const QMap<QString, db::Decimal>& cardStart) {
    QStringList broken;
    auto count = [&](const QString& sql) { return con.scalar(sql).toLongLong(); };
    if (const qint64 n = count(QStringLiteral(
            "SELECT COUNT(*) FROM (SELECT CARID FROM TCCGL WHERE SCDATE IS NULL GROUP BY CARID HAVING COUNT(*)>1)")))
        broken << QStringLiteral("%1 vehicles with two open trips").arg(n);
    if (const qint64 n = count(QStringLiteral(
            "SELECT COUNT(*) FROM TCAR C WHERE EXISTS (SELECT 1 FROM TCCGL T WHERE T.CARID=C.AUTOID AND T.SCDATE IS NULL) "
            "AND EXISTS (SELECT 1 FROM TWXGL W WHERE W.CARID=C.AUTOID AND W.QCDATE IS NULL)")))
        broken << QStringLiteral("%1 vehicles out and in the workshop at once").arg(n);
    QStringList keys;
    for (qint64 k : f.vehicles)
        keys << QString::number(k);
    const QString pool = keys.join(u',');
    if (const qint64 n = count(QStringLiteral(
            "SELECT COUNT(*) FROM TCAR C WHERE C.AUTOID IN (%1) AND TRIM(C.STATUS) <> "
            "CASE WHEN EXISTS (SELECT 1 FROM TCCGL T WHERE T.CARID=C.AUTOID AND T.SCDATE IS NULL) THEN '出车' "
            "WHEN EXISTS (SELECT 1 FROM TWXGL W WHERE W.CARID=C.AUTOID AND W.QCDATE IS NULL) THEN '维修' ELSE '可用' END")
                                   .arg(pool)))
        broken << QStringLiteral("%1 vehicles whose state does not match their open trip or visit").arg(n);
    if (const qint64 n = count(QStringLiteral(
            "SELECT COUNT(*) FROM TDRIVER D WHERE D.AUTOID IN (SELECT DRIVERID FROM TCAR WHERE AUTOID IN (%1)) AND "
            "(EXISTS (SELECT 1 FROM TCCGL T WHERE T.DRIVERID=D.AUTOID AND T.SCDATE IS NULL)) <> (TRIM(D.STATUS)='出车')")
                                   .arg(pool)))
        broken << QStringLiteral("%1 drivers whose state does not match their open trips").arg(n);
    if (const qint64 n = count(QStringLiteral(
            "SELECT COUNT(*) FROM TUSEQUESTION Q WHERE (Q.STATUS=2) <> EXISTS (SELECT 1 FROM TCCGL T WHERE T.APPID=Q.AUTOID)")))
        broken << QStringLiteral("%1 requests whose state does not match their trips").arg(n);
    for (auto it = cardStart.cbegin(); it != cardStart.cend(); ++it) {
        const db::RowSet r = con.select(
            QStringLiteral("SELECT C.YE, (SELECT COALESCE(SUM(ROUND(J.MONEY,2)),0) FROM TJYGL J WHERE J.YCODE=C.CODE) "
                           "FROM TYCARD C WHERE C.CODE=?"),
            {it.key()});
        const db::Decimal balance = Formats::toDecimal(r.value(0, 0));
        const db::Decimal booked = Formats::toDecimal(r.value(0, 1));
        if (!(balance == it.value() - booked))
            broken << QStringLiteral("card %1: balance %2, bookings %3 from %4")
                          .arg(it.key(), balance.toString(), booked.toString(), it.value().toString());
    }
    return broken;
}

// The samples of one size, gathered over one run or several rounds.
struct DayRun {
    std::vector<Sample> samples;
    double seconds = 0;
    QStringList broken;  // invariants that did not hold after a run
};

// N workstations work through `operationsEach` operations each; their samples join `into`,
// and the invariants are checked afterwards.
void runDay(Fixture& f, int workstations, int round, int operationsEach, double thinkFactor, db::Connection& check,
            const QMap<QString, db::Decimal>& cardStart, DayRun& into) {
    std::vector<std::vector<Sample>> samples(workstations);
    std::vector<std::unique_ptr<Workstation>> ws;
    for (int i = 0; i < workstations; ++i)
        ws.push_back(std::make_unique<Workstation>(f, i, round, operationsEach, thinkFactor, samples[i]));
    QElapsedTimer t;
    t.start();
    std::vector<std::thread> threads;
    for (auto& w : ws)
        threads.emplace_back([&w] { w->run(); });
    for (auto& th : threads)
        th.join();
    into.seconds += t.elapsed() / 1000.0;
    for (const auto& list : samples)
        into.samples.insert(into.samples.end(), list.begin(), list.end());
    into.broken << checkInvariants(check, f, cardStart);
}

RunFigures figuresOf(const DayRun& run) {
    RunFigures r;
    r.seconds = run.seconds;
    r.broken = run.broken;
    std::map<int, std::vector<double>> times;
    for (const Sample& s : run.samples) {
        KindFigures& k = r.kinds[s.kind];
        ++k.count;
        k.retries += s.retries;
        k.refused += s.refused;
        k.lost += s.failed;
        r.lost += s.failed;
        ++r.operations;
        times[s.kind].push_back(s.ms);
    }
    for (auto& [kind, k] : r.kinds) {
        k.p50 = percentile(times[kind], 0.5);
        k.p95 = percentile(times[kind], 0.95);
        if (isSave(kind))
            r.worstSaveP95 = std::max(r.worstSaveP95, k.p95);
    }
    return r;
}

void print(const char* title, int n, const RunFigures& r) {
    std::printf("\n%s, N = %d: %d operations in %.1f s (%.1f per second)\n", title, n, r.operations, r.seconds,
                r.operations / std::max(0.001, r.seconds));
    std::printf("  %-20s %6s %9s %9s %8s %8s %6s\n", "operation", "count", "p50 ms", "p95 ms", "retried", "refused", "lost");
    for (const auto& [kind, k] : r.kinds)
        std::printf("  %-20s %6d %9.1f %9.1f %8d %8d %6d\n", kKindNames[kind], k.count, k.p50, k.p95, k.retries, k.refused,
                    k.lost);
    std::printf("  invariants: %s\n", r.broken.isEmpty() ? "all hold" : qPrintable(r.broken.join(QStringLiteral("; "))));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::QuietMessages quiet;
    // For looking into one size: --office 1,20 runs only those office days, --no-stress leaves
    // the stress runs out. The last line needs the office days at 1 and 20.
    QList<int> sizes{1, 5, 20, 50};
    bool stress = true;
    // The copy's page cache (gfix -buffers): 65,536 pages of 8 KiB, as docs/install.md sets up a
    // server; --buffers 0 leaves the server's default (2,048 pages, 16 MiB for the whole server).
    int buffers = 65536;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--office") && i + 1 < args.size()) {
            sizes.clear();
            for (const QString& n : args[++i].split(u','))
                sizes << n.toInt();
        } else if (args[i] == QStringLiteral("--no-stress")) {
            stress = false;
        } else if (args[i] == QStringLiteral("--buffers") && i + 1 < args.size()) {
            buffers = args[++i].toInt();
        }
    }
    const int scale = 100;
    const QString demo = bench::demoPath(scale);
    if (!bench::makeDemo(demo, scale))
        return 1;
    if (!serverUp()) {
        std::printf("no Firebird server on 127.0.0.1 and none could be started\n");
        return 1;
    }
    // A copy the server can read and write, removed at the end.
    QTemporaryDir dir(QStringLiteral("/tmp/jy_bench_ws-XXXXXX"));
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
    const QString copy = dir.filePath(QStringLiteral("workstations.fdb"));
    if (!QFile::copy(demo, copy) || !QFile::setPermissions(copy, QFileDevice::Permissions(0x6666))) {
        std::printf("the working copy could not be made\n");
        return 1;
    }
    if (buffers > 0 && QProcess::execute(QStringLiteral("gfix"), {QStringLiteral("-buffers"), QString::number(buffers), copy}) != 0) {
        std::printf("gfix -buffers failed\n");
        return 1;
    }
    Fixture f;
    f.params.server = QStringLiteral("127.0.0.1");
    f.params.database = copy;
    f.params.user = qEnvironmentVariable("ISC_USER", fromPasswordFile("ISC_USER"));
    f.params.password = qEnvironmentVariable("ISC_PASSWORD", fromPasswordFile("ISC_PASSWORD"));
    db::Connection con;
    try {
        con.open(f.params);
    } catch (const db::DbError& e) {
        std::printf("cannot attach %s on the server: %s\n", qPrintable(copy), qPrintable(e.message()));
        return 1;
    }
    f.now = bench::demoToday(con);
    // The pool: vehicles at hand, with their drivers; few enough that workstations collide.
    const db::RowSet pool = con.select(QStringLiteral(
        "SELECT FIRST 60 C.AUTOID FROM TCAR C WHERE TRIM(C.STATUS)='可用' AND C.STOP=0 AND C.DRIVERID IS NOT NULL "
        "AND NOT EXISTS (SELECT 1 FROM TCCGL T WHERE T.CARID=C.AUTOID AND T.SCDATE IS NULL) "
        "AND NOT EXISTS (SELECT 1 FROM TWXGL W WHERE W.CARID=C.AUTOID AND W.QCDATE IS NULL) ORDER BY C.AUTOID"));
    for (int i = 0; i < pool.rowCount(); ++i)
        f.vehicles << pool.value(i, 0).toLongLong();
    const db::RowSet staff = con.select(QStringLiteral("SELECT FIRST 1 CODE,DEPTID FROM TDRIVER WHERE DEPTID IS NOT NULL"));
    f.staffCode = staff.value(0, 0).toString();
    f.dept = staff.value(0, 1);
    QMap<QString, db::Decimal> cardStart;
    for (int i = 1; i <= 3; ++i) {
        const QString code = QStringLiteral("BW-SHARED-%1").arg(i);
        con.execute(QStringLiteral("INSERT INTO TYCARD (CODE,YDFLAG,YE,STOP) VALUES (?,0,1000000,0)"), {code});
        f.cards << code;
        cardStart.insert(code, *db::Decimal::parse(QStringLiteral("1000000")));
    }
    std::printf("server 127.0.0.1, %lld vehicles in the pool, 3 shared fuel cards, demo of scale %d, page cache %s\n",
                qlonglong(f.vehicles.size()), scale,
                buffers > 0 ? qPrintable(QStringLiteral("%1 pages").arg(buffers)) : "of the server");

    // Office day: 3 s average think time, shortened ten times for the run (each workstation
    // works ten times faster than a person would, so N = 20 loads the server as some 200 people
    // do). N = 1 makes more operations than the others, so that its p95 rests on enough samples.
    const double thinkFactor = 0.1;
    std::map<int, RunFigures> office;
    bool allHold = true;
    int lost = 0;
    // The sizes take turns, round after round, so that whatever else the machine does weighs on
    // each of them alike; each size's samples are gathered over the rounds.
    const int rounds = 4;
    std::map<int, DayRun> days;
    for (int round = 0; round < rounds; ++round)
        for (int n : sizes)
            runDay(f, n, round, (n == 1 ? 400 : 60) / rounds, thinkFactor, con, cardStart, days[n]);
    for (int n : sizes) {
        office[n] = figuresOf(days[n]);
        print("office day", n, office[n]);
        allHold = allHold && office[n].broken.isEmpty();
        lost += office[n].lost;
    }
    // Stress: no pauses, N doubled until a save's p95 passes 300 ms.
    int limit = 0;
    double opsAtLimit = 0;
    for (int n = 2; stress && n <= 128; n *= 2) {
        DayRun run;
        runDay(f, n, 0, 25, 0, con, cardStart, run);
        const RunFigures r = figuresOf(run);
        print("stress", n, r);
        allHold = allHold && r.broken.isEmpty();
        lost += r.lost;
        limit = n;
        opsAtLimit = r.operations / std::max(0.001, r.seconds);
        if (r.worstSaveP95 > 300)
            break;
    }
    std::printf("\nstress limit: N = %d at %.1f operations per second\n", limit, opsAtLimit);
    // The ratio: each save's p95 at N = 20 against its p95 at N = 1.
    double worst = 0;
    QString worstKind;
    double worstP95 = 0;
    for (const auto& [kind, k] : office[20].kinds) {
        if (!isSave(kind) || !office[1].kinds.count(kind) || office[1].kinds[kind].p95 <= 0)
            continue;
        const double ratio = k.p95 / office[1].kinds[kind].p95;
        worstP95 = std::max(worstP95, k.p95);
        if (ratio > worst) {
            worst = ratio;
            worstKind = QString::fromLatin1(kKindNames[kind]);
        }
    }
    std::printf("lost or half-written operations: %d; invariants: %s\n", lost, allHold ? "all hold" : "BROKEN");
    std::printf("office day N=20 vs N=1, worst save p95 ratio: %.2f (%s; goal <= 3), worst save p95 at N=20: %.0f ms "
                "(goal <= 300), lost %d (goal 0), invariants %s\n",
                worst, qPrintable(worstKind), worstP95, lost, allHold ? "hold" : "BROKEN");
    return 0;
}
