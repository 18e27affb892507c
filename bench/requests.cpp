// Vehicle requests and the message queues on the demo database of scale 100, each against a
// bare statement doing the same database work in the same run:
//  - saving a new request in the request window with its text messages and push notices to
//    the approvers (the bare work: the request insert and the notice inserts, prepared);
//  - looking up the approvers of a request among 300 more accounts holding the approval right
//    (bare: the same reads as prepared statements);
//  - opening the text-message list over 10,000 messages in its date range (bare: the list's
//    statement fetched through the database layer);
//  - re-sending 1,000 selected messages (bare: one UPDATE over the same keys).
//
//   bench_requests [DATABASE]
//
// Without DATABASE the demo database bench-data/demo100.fdb beside the build's bin folder is
// used (made with jy_dbadmin on first use). The benchmark adds its own messages and requests
// and removes them again at the end.
#include "bench/BenchSupport.h"
#include "client/framework/DatasetDef.h"
#include "client/framework/DateBox.h"
#include "common/IniFile.h"
#include "client/dispatch/RequestBook.h"
#include "client/framework/Tfm_DM.h"
#include "client/messaging/Tfm_SMS.h"
#include "client/dispatch/Tfm_UseDJ.h"

#include <QApplication>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using bench::ms;

namespace {

// Used twice: to build the default database path, and as the scale passed to makeDemo, even when a
// path is given on the command line.
const int kScale = 100;
// Goes into OPTNAME of the rows the bare statements write, so that the later updates and counts on
// TSMSTASK can be limited to them.
const QString kBench = QStringLiteral("bench");

// Runs the work the given number of times and returns the shortest time in milliseconds, so rounds
// slowed by a cold cache or other load do not count. The start value 1e300 is above any real time
// and is replaced by the first round; with rounds at 0 it would be returned as it is.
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

// Prints one result row. The goal applies to the layer's own time, not to the ratio: 120 ms
// against a bare 60 ms with a goal of 200 gives ratio 2.00 and "ok". A bare time of 0 prints ratio
// 0.00 instead of dividing. "OVER" is only text and does not change the exit code.
void line(const char* what, double took, double bare, double goal) {
    std::printf("%-34s: %8.1f ms  bare %8.1f ms  ratio %5.2f  (goal <= %.0f ms) %s\n", what, took, bare,
                bare > 0 ? took / bare : 0.0, goal, took <= goal ? "ok" : "OVER");
}

}  // namespace

// The order of the phases matters: the approvers come first because their numbers and devices give
// both the counts expected from the saves and the rows of the bare save. The result rows are
// printed together after the re-send rounds, so a fault before that ends the run with no result
// row.
int main(int argc, char** argv) {
    // Comes before QApplication because Qt picks its platform plugin while that object is
    // constructed.
    bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    const bench::ProgramFolder programDir;
    // Stays alive for the whole run. Its texts list is how the program learns what a window said:
    // it is cleared before a step and read after it.
    bench::QuietMessages messages;

    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : bench::demoPath(kScale);
    if (!bench::makeDemo(path, kScale)) {
        std::printf("the demo database could not be made\n");
        return 1;
    }
    // Declared before dm, so it is destroyed after dm and the connection inside it. The connection
    // opens copy.path(), while the path printed below is the one chosen above.
    const bench::WorkingCopy copy(path);  // requests and messages are written
    if (!copy.ok())
        return 1;
    Tfm_DM dm;
    db::ConnectionParams p;
    p.database = copy.path();
    p.user = QStringLiteral("SYSDBA");
    dm.connection().open(p);
    db::Connection& con = dm.connection();

    // A requester of no fleet: every approver is told.
    const db::RowSet who = con.select(QStringLiteral(
        "SELECT FIRST 1 D.CODE,D.NAME FROM TDRIVER D WHERE D.SSCD IS NULL AND D.MOBILE IS NOT NULL ORDER BY D.AUTOID"));
    if (who.isEmpty()) {
        std::printf("the demo database has no staff without a fleet\n");
        return 1;
    }
    // The chosen staff member becomes the signed-in user. The approver look-up, the bare reads and
    // the bare request insert all take the code from this session, so both sides work for the same
    // requester.
    dm.changeSession([&](Session& s) {
        s.UserCode = who.text(0, "CODE");
        s.UserName = who.text(0, "NAME");
        s.IsAdmin = true;  // every right, including 021014 (notices)
        s.FleetFilter = QStringLiteral("ALL");
    });
    // Set before today is read. The 10,000 messages and the date range of the list are both built
    // from today, so they have to come from the same day.
    dm.clock().fix(bench::demoToday(con));
    const QDate today = dm.today();

    std::printf("database                          : %s\n", qPrintable(path));
    // A table name cannot be bound as a parameter, so it is joined into the statement; the names
    // come only from this fixed list.
    for (const char* t : {"TUSEQUESTION", "TDRIVER", "TUSER", "TRUAUTH", "TSMSTASK", "TAPPTS", "TCCGL"})
        std::printf("  %-12s rows                   : %lld\n", t,
                    con.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t)).toLongLong());

    // ---- the approvers: 300 more accounts holding the right, half by a grant, half by a role
    const qint64 firstUser = con.scalar(QStringLiteral("SELECT coalesce(MAX(AUTOID),0) FROM TUSER")).toLongLong();
    // The highest AUTOID before the benchmark adds rows; the clean-up deletes what lies above it.
    // On an empty table coalesce gives 0, so every added row is still covered.
    const qint64 firstGrant = con.scalar(QStringLiteral("SELECT coalesce(MAX(AUTOID),0) FROM TRUAUTH")).toLongLong();
    const qint64 firstMember = con.scalar(QStringLiteral("SELECT coalesce(MAX(AUTOID),0) FROM TUSERROLE")).toLongLong();
    // RETURNING makes the insert deliver a row, hence select and not execute. The new id is needed
    // for the grant, the memberships and the final delete.
    const qint64 benchRole =
        con.select(QStringLiteral("INSERT INTO TROLE (CODE,NAME,STOP) VALUES ('BENCH','BENCH',0) RETURNING AUTOID"))
            .int64(0, "AUTOID");
    // PID holds a role id when FLAG is 1 and a user code when FLAG is 2. It is compared as text,
    // so the id is written as a string.
    con.execute(QStringLiteral("INSERT INTO TRUAUTH (FLAG,PID,AUTHCODE,STATEINDEX) VALUES (1,?,'021010',2)"),
                {QString::number(benchRole)});
    {
        // Takes staff without an account, so no code gets a second TUSER row, and leaves the
        // requester out. Fewer than 300 may come back; the loop goes by the real row count.
        const db::RowSet staff = con.select(QStringLiteral(
            "SELECT FIRST 300 D.CODE FROM TDRIVER D WHERE NOT EXISTS (SELECT 1 FROM TUSER U WHERE U.CODE=D.CODE) "
            "AND D.CODE<>? ORDER BY D.AUTOID DESC"),
                                            {dm.session().UserCode});
        con.startTransaction();
        for (int i = 0; i < staff.rowCount(); ++i) {
            const QString code = staff.text(i, "CODE");
            // ADMIN is 0, so these accounts become approvers only through the grant or role added
            // next. The device id contains the code and so differs from one account to the next.
            con.execute(QStringLiteral("INSERT INTO TUSER (CODE,\"ADMIN\",STOP,CID) VALUES (?,0,0,?)"),
                        {code, QStringLiteral("device-") + code});
            // Even positions get a direct grant, odd ones membership of the bench role: with 300
            // staff, 150 each, so both ways of holding the right are exercised.
            if (i % 2 == 0)
                con.execute(QStringLiteral("INSERT INTO TRUAUTH (FLAG,PID,AUTHCODE,STATEINDEX) VALUES (2,?,'021010',2)"), {code});
            else
                con.execute(QStringLiteral("INSERT INTO TUSERROLE (CODE,ROLEID) VALUES (?,?)"), {code, benchRole});
        }
        con.commit();
    }
    const QList<Requests::Recipient> approvers = Requests::approvers(con, dm.session().UserCode);
    const QStringList phones = Requests::mobiles(approvers);
    const QList<Requests::Recipient> devices = Requests::devices(approvers);
    std::printf("approvers of %s                  : %lld (%lld numbers, %lld devices)\n", qPrintable(dm.session().UserCode),
                qint64(approvers.size()), qint64(phones.size()), qint64(devices.size()));
    // The same call has just run once above, so the timed rounds do not include the very first
    // look-up.
    const double lookup = bestOf(20, [&] { Requests::approvers(con, dm.session().UserCode); });
    // Bare: the same reads for a requester of no fleet, prepared once.
    db::Statement fleetOf = con.prepare(QStringLiteral("SELECT SSCD FROM TDRIVER WHERE CODE=?"));
    // Direct grants to a user. The left joins keep a grant whose code has no staff row, with empty
    // name, number and device.
    db::Statement grants = con.prepare(QStringLiteral(
        "SELECT B.NAME,B.MOBILE,C.CID FROM TRUAUTH A LEFT JOIN TDRIVER B ON A.PID=B.CODE LEFT JOIN TUSER C ON "
        "B.CODE=C.CODE WHERE A.FLAG=2 AND A.AUTHCODE='021010' AND A.STATEINDEX IN (2,3)"));
    // Administrators hold the right without a grant. The inner join drops an administrator account
    // that has no staff row.
    db::Statement admins = con.prepare(QStringLiteral(
        "SELECT B.NAME,B.MOBILE,C.CID FROM TUSER C JOIN TDRIVER B ON B.CODE=C.CODE WHERE C.\"ADMIN\"=1"));
    // Members of a role that holds the grant. ROLEID is cast to text because PID stores role ids
    // and user codes in one text column.
    db::Statement roles = con.prepare(QStringLiteral(
        "SELECT B.NAME,B.MOBILE,C.CID FROM TUSERROLE A LEFT JOIN TDRIVER B ON A.CODE=B.CODE LEFT JOIN TUSER C ON "
        "B.CODE=C.CODE WHERE CAST(A.ROLEID AS VARCHAR(60)) IN (SELECT PID FROM TRUAUTH WHERE FLAG=1 AND "
        "AUTHCODE='021010' AND STATEINDEX IN (2,3))"));
    // The four results are read and dropped without being merged, so a person reached in two ways
    // appears twice here.
    const double lookupBare = bestOf(20, [&] {
        fleetOf.select({dm.session().UserCode});
        grants.select();
        admins.select();
        roles.select();
    });

    // ---- saving a request with its notices
    IniFile().writeBool(QStringLiteral("SysSet"), QStringLiteral("SMSSend"), true);
    // Both settings are written before the first request window is made, since the check after the
    // saves expects rows in TSMSTASK as well as in TAPPTS.
    IniFile().writeBool(QStringLiteral("SysSet"), QStringLiteral("TSSend"), true);
    // These marks are taken before the first save, so the rows of the window saves, the bare saves
    // and the message list all lie above them.
    const qint64 firstRequest = con.scalar(QStringLiteral("SELECT coalesce(MAX(AUTOID),0) FROM TUSEQUESTION")).toLongLong();
    const qint64 firstSms = con.scalar(QStringLiteral("SELECT coalesce(MAX(AUTOID),0) FROM TSMSTASK")).toLongLong();
    const qint64 firstPush = con.scalar(QStringLiteral("SELECT coalesce(MAX(AUTOID),0) FROM TAPPTS")).toLongLong();
    double save = 1e300;
    // Each round uses a new window; making it, showing it and filling in the cause happen before
    // the timer starts.
    for (int i = 0; i < 5; ++i) {
        Tfm_UseDJ w;
        w.show();
        qobject_cast<QLineEdit*>(w.field(QStringLiteral("edt_Cause")))->setText(QStringLiteral("开会"));
        w.setValue(QStringLiteral("CAUSE"), QStringLiteral("开会"));
        messages.texts.clear();
        QElapsedTimer t;
        t.start();
        // click() emits its signal before it returns, so handlers connected directly run inside
        // the timed span.
        w.btn_Save->click();
        save = std::min(save, ms(t));
        // The save must report exactly this one text. Any further message, or none, ends the run,
        // so a refused save cannot pass as a fast one.
        if (messages.texts != QStringList{QStringLiteral("操作成功!")}) {
            std::printf("the save said: %s\n", qPrintable(messages.texts.join(QStringLiteral(" | "))));
            return 1;
        }
    }
    // Five saves, each with a message to every approver's number and a notice to every device.
    {
        // Guards the timing: a save that skipped its notices would look quick. With 300 numbers,
        // for example, the five saves must have added 1,500 messages.
        const qint64 sms = con.scalar(QStringLiteral("SELECT COUNT(*) FROM TSMSTASK WHERE AUTOID>?"), {firstSms}).toLongLong();
        const qint64 push = con.scalar(QStringLiteral("SELECT COUNT(*) FROM TAPPTS WHERE AUTOID>?"), {firstPush}).toLongLong();
        if (sms != 5 * phones.size() || push != 5 * devices.size()) {
            std::printf("fault: the saves wrote %lld messages and %lld notices, not %lld and %lld\n", sms, push,
                        qint64(5 * phones.size()), qint64(5 * devices.size()));
            return 1;
        }
    }
    db::Statement insertRequest = con.prepare(QStringLiteral(
        "INSERT INTO TUSEQUESTION (BILLNO,MKDATE,DEPTID,USERCODE,USENAME,DTDATE,CAUSE,STATUS,STOP,OPTNAME) "
        "VALUES (?,?,-1,?,?,?,'开会',0,0,?)"));
    db::Statement insertSms = con.prepare(QStringLiteral(
        "INSERT INTO TSMSTASK (PHONE,MSG,DTDATE,OPTNAME,SENDFLAG,SENDCOUNT) VALUES (?,?,?,?,0,0)"));
    db::Statement insertPush = con.prepare(QStringLiteral(
        "INSERT INTO TAPPTS (TITLE,CONTENT,JSR,JSRCID,SENDFLAG,OPTNAME,OPTTIME) VALUES (?,?,?,?,0,?,?)"));
    // Raised before each use, so the five bare rounds write the bill numbers 900000001 to
    // 900000005 and none repeats.
    qint64 bareNumber = 900000000;
    // One transaction per round, with the commit inside the timed span: one request, one message
    // per number and one notice per device, matching the counts checked for the window.
    const double saveBare = bestOf(5, [&] {
        const QDateTime now = QDateTime::currentDateTime();
        con.startTransaction();
        insertRequest.execute({++bareNumber, now, dm.session().UserCode, dm.session().UserName, now, kBench});
        for (const QString& phone : phones)
            insertSms.execute({phone, QStringLiteral("用车申请"), now, kBench});
        for (const Requests::Recipient& r : devices)
            insertPush.execute({QStringLiteral("审批提示"), QStringLiteral("用车申请"), r.name, r.deviceId, kBench, now});
        con.commit();
    });

    // ---- the text-message list over 10,000 messages in its range, and re-sending 1,000
    const QDateTime inRange(today, QTime(9, 0));
    con.startTransaction();
    // The counter is padded to eight digits, so each message has its own number: i = 42 gives
    // 13900000042. All are dated 9:00 today, inside the range the list is opened with.
    for (int i = 0; i < 10000; ++i)
        insertSms.execute({QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')),
                           QStringLiteral("出车通知：车辆京A%1于今日出车，请准时到达。").arg(i), inRange, kBench});
    // The prepared insert leaves SENDFLAG at 0, so the rows are marked as sent here; the re-send
    // rounds pick their keys among sent rows.
    con.execute(QStringLiteral("UPDATE TSMSTASK SET SENDFLAG=1,SENDCOUNT=1,SENDDATE=DTDATE WHERE AUTOID>? AND OPTNAME=?"),
                {firstSms, kBench});
    con.commit();
    double list = 1e300, listBare = 1e300, worstRatio = 0;
    int listed = 0;
    db::SqlWhere listSql;
    for (int i = 0; i < 3; ++i) {
        Tfm_SMS w;
        // The range is set before show(), because opening the window is what is timed; the row
        // count is read straight afterwards.
        w.dt_Begin->setDate(today);
        w.dt_End->setDate(today);
        QElapsedTimer t;
        t.start();
        w.show();
        list = std::min(list, ms(t));
        listed = w.rowCount();
        // Only the last round goes on to re-sending, while its window is still open. By then the
        // best opening time covers all three rounds, so the results can be printed inside this
        // block.
        if (i == 2) {
            // The first 1,000 rows of the list are re-sent.
            // Re-sending, through the window and by a bare loop over the same keys, taking
            // turns; the rows are marked sent again before each round.
            const QList<qint64> keys = [&] {
                QList<qint64> k;
                const db::RowSet rows = con.select(QStringLiteral(
                    "SELECT FIRST 1000 AUTOID FROM TSMSTASK WHERE AUTOID>? AND OPTNAME=? AND SENDFLAG=1 ORDER BY AUTOID"),
                                                   {firstSms, kBench});
                for (int n = 0; n < rows.rowCount(); ++n)
                    k << rows.value(n, 0).toLongLong();
                return k;
            }();
            // Both sides turn the flag to 0, so it has to be set back before each turn. Otherwise
            // a turn that did nothing would still find the 1,000 waiting rows of the turn before.
            auto markSent = [&] {
                con.execute(QStringLiteral("UPDATE TSMSTASK SET SENDFLAG=1,SENDCOUNT=1,SENDDATE=DTDATE WHERE AUTOID>? AND OPTNAME=?"),
                            {firstSms, kBench});
            };
            auto waiting = [&] {
                return con.scalar(QStringLiteral("SELECT COUNT(*) FROM TSMSTASK WHERE AUTOID>? AND OPTNAME=? AND SENDFLAG=0"),
                                  {firstSms, kBench})
                    .toLongLong();
            };
            db::Statement bare = con.prepare(
                QStringLiteral("UPDATE TSMSTASK SET SENDFLAG=0,SENDCOUNT=0,SENDDATE=NULL,MEMO=NULL WHERE AUTOID=?"));
            // The same 1,000 rows selected in the window (it lists the day's other messages too);
            // made again before each round, as the window reloads after a re-send.
            const QSet<qint64> wanted(keys.cbegin(), keys.cend());
            auto selectKeys = [&] {
                QAbstractItemModel* view = w.gd_List->model();
                auto* proxy = qobject_cast<QSortFilterProxyModel*>(view);
                QItemSelection rows;
                QModelIndex first;
                for (int v = 0; v < view->rowCount(); ++v) {
                    const QModelIndex at = view->index(v, 0);
                    // keyOf is given the row of the source model. When the view sorts through a
                    // proxy, its row 0 may be any source row, so the position is mapped back
                    // first; without a proxy the two are the same.
                    const int row = proxy ? proxy->mapToSource(at).row() : v;
                    if (wanted.contains(w.keyOf(row).toLongLong())) {
                        rows.select(at, at);
                        if (!first.isValid())
                            first = at;
                    }
                }
                // NoUpdate moves the current row without touching the selection. The next call
                // then replaces the selection in one step, and the Rows flag widens the collected
                // first-column cells to whole rows.
                w.gd_List->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
                w.gd_List->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            };
            QList<double> layerTimes, bareTimes;
            for (int round = 0; round < 4; ++round) {
                for (int turn = 0; turn < 2; ++turn) {
                    markSent();
                    // The side that starts changes each round: in round 0 the window goes first
                    // and the bare loop second, in round 1 the other way round. Neither side
                    // always gains from pages the other has just read.
                    const bool layerTurn = (turn == 0) == (round % 2 == 0);
                    if (layerTurn)
                        selectKeys();  // the user's selection, not timed
                    QElapsedTimer r;
                    r.start();
                    if (layerTurn) {
                        messages.texts.clear();
                        w.resend();
                    } else {
                        // All keys are updated in one transaction, so the bare time holds a single
                        // commit, not one per row.
                        con.startTransaction();
                        for (qint64 k : keys)
                            bare.execute({k});
                        con.commit();
                    }
                    const double took = ms(r);
                    // Checked after the time is taken, so the count is not part of it. This also
                    // runs in the warm-up round, whose time is then dropped.
                    if (waiting() != 1000) {
                        std::printf("fault: %s re-sent %lld rows, not 1000\n", layerTurn ? "the window" : "the bare loop", waiting());
                        return 1;
                    }
                    if (round == 0)
                        continue;  // warm-up
                    (layerTurn ? layerTimes : bareTimes) << took;
                }
            }
            std::sort(layerTimes.begin(), layerTimes.end());
            std::sort(bareTimes.begin(), bareTimes.end());
            // Three times per side remain after the warm-up, so index 3 / 2 = 1 of the sorted list
            // is the median.
            const double resend = layerTimes[layerTimes.size() / 2];
            const double resendBare = bareTimes[bareTimes.size() / 2];
            std::printf("messages listed                   : %d\n", listed);
            std::printf("re-sent                           : %s\n", qPrintable(messages.texts.join(QStringLiteral(" | "))));
            line("approver look-up", lookup, lookupBare, 50);
            line("request save with its notices", save, saveBare, 200);
            // The list's own statement over the same day.
            listSql = Datasets::get(QStringLiteral("dst_SMS"))
                          .listStatement(db::SqlWhere(QStringLiteral(" AND A.DTDATE BETWEEN ? AND ?"),
                                                      {QDateTime(today, QTime(0, 0)), QDateTime(today, QTime(23, 59, 59))}));
            // Three rounds with the shortest kept, as with the three window openings, so both
            // figures are chosen the same way.
            for (int n = 0; n < 3; ++n) {
                QElapsedTimer f;
                f.start();
                con.select(listSql.text, listSql.params);
                listBare = std::min(listBare, ms(f));
            }
            line("SMS list of 10,000 (open)", list, listBare, 1000);
            line("re-send of 1,000 rows", resend, resendBare, 1000);
            // Only a smaller number is a fault: the list may show more than 10,000, since other
            // messages of the day are in it too.
            if (listed < 10000) {
                std::printf("fault: the list showed %d messages, not the 10,000 of the day\n", listed);
                return 1;
            }
            // The largest of the four ratios, regardless of the millisecond goals: 1.2, 2.5, 1.1
            // and 1.8 would give 2.5.
            worstRatio = std::max({lookup / lookupBare, save / saveBare, list / listBare, resend / resendBare});
        }
    }

    // ---- clean up
    con.startTransaction();
    // The mark dates from before the first save, so this one delete takes the messages of the
    // window saves, the bare saves and the list.
    con.execute(QStringLiteral("DELETE FROM TSMSTASK WHERE AUTOID>?"), {firstSms});
    con.execute(QStringLiteral("DELETE FROM TAPPTS WHERE AUTOID>?"), {firstPush});
    con.execute(QStringLiteral("DELETE FROM TUSEQUESTION WHERE AUTOID>?"), {firstRequest});
    con.execute(QStringLiteral("DELETE FROM TUSER WHERE AUTOID>?"), {firstUser});
    con.execute(QStringLiteral("DELETE FROM TRUAUTH WHERE AUTOID>?"), {firstGrant});
    con.execute(QStringLiteral("DELETE FROM TUSERROLE WHERE AUTOID>?"), {firstMember});
    // The role goes by its own id, after the grant and the memberships that carry that id.
    con.execute(QStringLiteral("DELETE FROM TROLE WHERE AUTOID=?"), {benchRole});
    con.commit();
    // The ratio is only printed: missing its goal still returns 0. A return of 1 means that the
    // setup, a save or a count check failed.
    std::printf("worst ratio layer/bare = %.2f (goal <= 3.0)\n", worstRatio);
    return 0;
}
