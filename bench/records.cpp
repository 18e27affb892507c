// Opens the list window of every kind of operating record (fuel, fees, violations, accidents,
// inspections, insurance, leave, income) with its default month over the demo database of
// scale 100 and times loading the list with its first paint against fetching the same
// SELECT through the database layer in the same run. The accident list must read no photos.
// The fuel editor's look-ups (previous reading, default price, card) are timed one by one on
// the vehicle with the most fuel records, with their plans. The maintenance editors' look-ups
// (vehicle state, open visit, the visit's lines, the state rule, new line keys) likewise, and a
// collection with 200 lines saved through the collection editor against the same rows
// written by prepared statements in one transaction.
//
//   bench_records [DATABASE]
//
// Without DATABASE the demo database bench-data/demo100.fdb beside the build's bin folder is
// used, made first with `jy_dbadmin create` and `jy_dbadmin demo --scale 100` when missing.
#include "bench/BenchSupport.h"
#include "client/records/RecordsWindows.h"
#include "client/framework/DateBox.h"
#include "client/framework/DetailGrid.h"
#include "client/framework/DetailLines.h"
#include "client/records/Maintenance.h"
#include "client/records/Tfm_WXGLEditQC.h"
#include "client/framework/Tfm_BaseOperate.h"
#include "client/framework/Tfm_DM.h"
#include "client/framework/WindowRegistry.h"
#include "db/Transaction.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {
// The scale picks the default database file and is also handed to makeDemo for a path given on the
// command line, so both uses must keep the same number.
const int kScale = 100;
}  // namespace

using bench::ms;

namespace {
// Each look-up of the fuel editor, best of five, with its plan.
void fuelLookups(db::Connection& con) {
    // One row with the car in column 0, its latest fuel date in column 1 and its record count in
    // column 2. ORDER BY 3 sorts by that count, so the look-ups below have the longest history to
    // search.
    const db::RowSet busiest = con.select(QStringLiteral(
        "SELECT FIRST 1 CARID,MAX(DTDATE),COUNT(*) FROM TJYGL GROUP BY CARID ORDER BY 3 DESC"));
    const db::RowSet grade = con.select(QStringLiteral("SELECT FIRST 1 YLNAME,COUNT(*) FROM TJYGL GROUP BY YLNAME ORDER BY 2 DESC"));
    const db::RowSet card = con.select(QStringLiteral("SELECT FIRST 1 CODE FROM TYCARD ORDER BY AUTOID DESC"));
    // Row 0 of each result is read below, so one empty result ends the function before anything is
    // timed. The program itself carries on with the other measurements.
    if (busiest.isEmpty() || grade.isEmpty() || card.isEmpty()) {
        std::printf("no fuel records or cards to look up\n");
        return;
    }
    const QVariant car = busiest.value(0, 0);
    const QVariant day = busiest.value(0, 1);
    struct Lookup {
        const char* what;
        QString sql;
        QVariantList params;
    };
    // DTDATE+0 makes the date an expression, which keeps Firebird from using a plain index on
    // DTDATE for that condition; the plan printed with each look-up shows the path taken. coalesce
    // counts a null YDFLAG as 0, so such rows belong to the first of the two readings and not to
    // the charging one.
    const QList<Lookup> lookups = {
        {"kind of the latest record", QStringLiteral("SELECT FIRST 1 YDFLAG FROM TJYGL WHERE CARID=? AND DTDATE+0<=? ORDER BY AUTOID DESC"),
         {car, day}},
        {"previous reading",
         QStringLiteral("SELECT FIRST 1 JYLC FROM TJYGL WHERE CARID=? AND DTDATE+0<=? AND coalesce(YDFLAG,0)=? ORDER BY AUTOID DESC"),
         {car, day, 0}},
        {"previous reading, charging",
         QStringLiteral("SELECT FIRST 1 JYLC FROM TJYGL WHERE CARID=? AND DTDATE+0<=? AND coalesce(YDFLAG,0)=? ORDER BY AUTOID DESC"),
         {car, day, 1}},
        {"vehicle's cards", QStringLiteral("SELECT YCODE,DCODE FROM TCAR WHERE AUTOID=?"), {car}},
        {"default price", QStringLiteral("SELECT FIRST 1 PRICE FROM TJYGL WHERE YLNAME=? ORDER BY AUTOID DESC"), {grade.value(0, 0)}},
        {"card", QStringLiteral("SELECT STOP,YE,YDFLAG FROM TYCARD WHERE CODE=?"), {card.value(0, 0)}},
    };
    std::printf("fuel editor look-ups (vehicle with %lld records, grade with %lld):\n", busiest.value(0, 2).toLongLong(),
                grade.value(0, 1).toLongLong());
    for (const Lookup& l : lookups) {
        double best = 1e300;
        for (int round = 0; round < 5; ++round) {
            QElapsedTimer t;
            t.start();
            // The rows are dropped, as only the time of the whole call matters. The plan is asked
            // for after the five rounds and so adds nothing to the figure.
            con.select(l.sql, l.params);
            best = std::min(best, ms(t));
        }
        std::printf("  %-26s %8.2f ms (goal <= 50)  %s\n", l.what, best, qPrintable(con.plan(l.sql).simplified()));
    }
}

// The maintenance editors' look-ups on the vehicle with the most visits, best of five.
void maintenanceLookups(db::Connection& con) {
    const db::RowSet busiest =
        con.select(QStringLiteral("SELECT FIRST 1 CARID,COUNT(*) FROM TWXGL GROUP BY CARID ORDER BY 2 DESC"));
    // This is chosen apart from the busiest vehicle: the visit with the most lines may belong to
    // another car.
    const db::RowSet lined = con.select(QStringLiteral("SELECT FIRST 1 PCODE,COUNT(*) FROM TWXMX GROUP BY PCODE ORDER BY 2 DESC"));
    if (busiest.isEmpty()) {
        std::printf("no maintenance visits to look up\n");
        return;
    }
    const QVariant car = busiest.value(0, 0);
    // A database without visit lines still gets its look-ups timed: the parameter falls back to a
    // text value and the heading prints 0 lines.
    const QVariant pcode = lined.isEmpty() ? QVariant(QString()) : lined.value(0, 0);
    // The statement comes from the dataset definition and not from SQL written here. The added
    // condition starts with AND and uses the alias A, so it depends on how dst_WXPJ words its own
    // statement.
    const db::SqlWhere lines = Datasets::get(QStringLiteral("dst_WXPJ")).listStatement(db::SqlWhere(QStringLiteral(" AND A.PCODE=?"), {pcode}));
    struct Lookup {
        const char* what;
        QString sql;
        QVariantList params;
    };
    // A visit is open while its QCDATE is null. MAX over no matching row still yields one row,
    // holding null, so a car without an open visit is a valid case too.
    const QList<Lookup> lookups = {
        {"vehicle state", QStringLiteral("SELECT STATUS FROM TCAR WHERE AUTOID=?"), {car}},
        {"open visit", QStringLiteral("SELECT MAX(AUTOID) FROM TWXGL WHERE CARID=? AND QCDATE IS NULL"), {car}},
        {"lines of a visit", lines.text, lines.params},
        {"state rule", QStringLiteral("SELECT RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME=?"), {QStringLiteral("TWXGL_BI0")}},
    };
    std::printf("maintenance editor look-ups (vehicle with %lld visits, visit with %lld lines):\n", busiest.value(0, 1).toLongLong(),
                lined.isEmpty() ? 0LL : lined.value(0, 1).toLongLong());
    for (const Lookup& l : lookups) {
        double best = 1e300;
        for (int round = 0; round < 5; ++round) {
            QElapsedTimer t;
            t.start();
            con.select(l.sql, l.params);
            best = std::min(best, ms(t));
        }
        std::printf("  %-26s %8.2f ms (goal <= 50)  %s\n", l.what, best, qPrintable(con.plan(l.sql).simplified()));
    }
    QElapsedTimer t;
    t.start();
    // One key is too quick to time alone, so a thousand are made and the total is divided: 20 ms
    // in all prints as 0.020 ms per key.
    for (int i = 0; i < 1000; ++i)
        DetailLines::newKey();
    std::printf("  %-26s %8.3f ms per key (goal <= 50)\n", "new line key", ms(t) / 1000);
}

// A collection with `count` lines saved through the collection editor, against the same visit
// update and line inserts by prepared statements in one transaction. The visit is deleted
// afterwards (its lines with it), so the demo database keeps its rows.
void collectionSave(db::Connection& con, int count) {
    const QVariant car = con.scalar(QStringLiteral("SELECT FIRST 1 AUTOID FROM TCAR WHERE STATUS='可用' ORDER BY AUTOID"));
    const QVariant type = con.scalar(QStringLiteral("SELECT FIRST 1 AUTOID FROM TDICTIONARY WHERE CCODE='009'"));
    if (!car.isValid() || car.isNull() || !type.isValid()) {
        std::printf("no available vehicle or repair category for a collection\n");
        return;
    }
    // Adds a visit for the chosen car with a fresh PCODE, the key its lines refer to, and returns
    // its AUTOID. QCDATE is left unset, so the visit is open and can be collected.
    auto visit = [&] {
        return con.select(QStringLiteral("INSERT INTO TWXGL (CARID,DTDATE,UNITNAME,PCODE) VALUES (?,CURRENT_DATE,'修理厂',?) RETURNING AUTOID"),
                          {car, DetailLines::newKey()})
            .value(0, 0);
    };
    double editor = 1e300, raw = 1e300, open = 1e300;
    for (int round = 0; round < 3; ++round) {
        const QVariant key = visit();
        // Must exist before the save and outlive the editor's block, since its collected texts are
        // compared once the editor is gone.
        bench::QuietMessages quiet;
        {
            QElapsedTimer t;
            t.start();
            Tfm_WXGLEditQC e;
            // Mode and key are set before show(), so the window already knows which visit it edits
            // when it opens. The opening time covers construction as well as show().
            e.EditMode = Tfm_BaseSingleEdit::Edit;
            e.RecordKey = key.toString();
            e.show();
            open = std::min(open, ms(t));
            e.setValue(QStringLiteral("TYPEID"), type);
            e.setValue(QStringLiteral("TYPENAME"), QStringLiteral("维修"));
            for (int i = 0; i < count; ++i) {
                const int n = e.lines().append();
                e.lines().setValue(n, QStringLiteral("XMNAME"), QStringLiteral("项目%1").arg(i));
                // The decimal is given as digits and a scale of 2: for i = 3 the price is 12.53,
                // and with quantity 2 the line comes to 25.06. The prepared inserts write that
                // amount directly as 2500 + 2 * i.
                e.lines().setValue(n, QStringLiteral("DJ"), QVariant::fromValue(db::Decimal(1250 + i, 2)));
                e.lines().setValue(n, QStringLiteral("SL"), QVariant::fromValue(db::Decimal::fromInt(2)));
                // Called once price and quantity are both in the line, so the rules for SL find
                // the two values they may need.
                Maintenance::lineRules(e.lines(), n, QStringLiteral("SL"));
            }
            e.gd_PJMX->setLines(&e.lines());
            // The timer starts afresh here, so filling the lines and handing them to the grid stay
            // out of the saving time. The click runs the editor's own save path and returns when
            // its handlers have finished.
            t.restart();
            e.btn_Save->click();
            editor = std::min(editor, ms(t));
        }
        // The list must hold exactly this one message. A different text or a second message is
        // printed, and the round still goes on to its clean-up.
        if (quiet.texts != QStringList{QStringLiteral("操作成功!")})
            std::printf("collection not saved: %s\n", qPrintable(quiet.texts.join(QStringLiteral(" | "))));
        if (con.scalar(QStringLiteral("SELECT COUNT(*) FROM TWXMX M JOIN TWXGL V ON V.PCODE=M.PCODE WHERE V.AUTOID=?"), {key}).toInt() != count)
            std::printf("the lines of the collection are missing\n");
        // The editor's visit goes before the bare one is added, so the car never carries two
        // visits from this measurement at once.
        con.execute(QStringLiteral("DELETE FROM TWXGL WHERE AUTOID=?"), {key});

        const QVariant bare = visit();
        // The code is read back before the timer starts, because the inserted lines need it to
        // belong to this visit.
        const QString pcode = con.scalar(QStringLiteral("SELECT PCODE FROM TWXGL WHERE AUTOID=?"), {bare}).toString();
        QElapsedTimer t;
        t.start();
        {
            // The transaction has its own block so that the commit and the end of the transaction
            // both fall inside the measured time.
            db::Transaction tx(con);
            con.execute(QStringLiteral("UPDATE TWXGL SET QCDATE=CURRENT_DATE,TYPEID=?,MONEY=? WHERE AUTOID=?"), {type, 1, bare});
            // Prepared once and executed for each line, so the statement is not parsed again 200
            // times.
            db::Statement insert = con.prepare(
                QStringLiteral("INSERT INTO TWXMX (AUTOID,PCODE,XMNAME,DJ,SL,CLF,JE) VALUES (?,?,?,?,?,?,?)"));
            for (int i = 0; i < count; ++i)
                insert.execute({DetailLines::newKey(), pcode, QStringLiteral("项目%1").arg(i), QVariant::fromValue(db::Decimal(1250 + i, 2)),
                                2, QVariant::fromValue(db::Decimal(2500 + 2 * i, 2)), QVariant::fromValue(db::Decimal(2500 + 2 * i, 2))});
            tx.commit();
        }
        raw = std::min(raw, ms(t));
        con.execute(QStringLiteral("DELETE FROM TWXGL WHERE AUTOID=?"), {bare});
    }
    std::printf("collection with %d lines: editor opened in %.1f ms, saved in %.1f ms (goal <= 500), prepared inserts %.1f ms, ratio %.2f\n",
                count, open, editor, raw, raw > 0 ? editor / raw : 0.0);
}
}  // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication, which chooses its platform plugin while it is being
    // constructed.
    bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    const bench::ProgramFolder programDir;
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : bench::demoPath(kScale);
    if (!bench::makeDemo(path, kScale)) {
        std::printf("the demo database could not be made\n");
        return 1;
    }
    // Declared before the data module, so it is destroyed after it and the copy outlives the
    // connection opened on it.
    const bench::WorkingCopy copy(path);  // the fuel editor's records are written
    if (!copy.ok())
        return 1;
    // The loop below creates its windows by class name, so they have to be registered first.
    registerRecordsWindows();
    Tfm_DM dm;
    db::ConnectionParams p;
    p.database = copy.path();
    p.user = QStringLiteral("SYSDBA");
    dm.connection().open(p);
    bench::signInAdmin(dm);  // the demo's newest day is "today"

    double worst = 0, worstAllDates = 0;
    bool photos = false;
    std::printf("%-10s %8s %10s %12s %10s %14s %13s\n", "list", "rows", "fetch ms", "open+paint", "all rows", "all dates ms", "its fetch ms");
    const QList<QPair<const char*, const char*>> kinds = {{"Tfm_JYGL", "TJYGL"}, {"Tfm_Fee", "TFEE"},   {"Tfm_WZGL", "TWZGL"}, {"Tfm_SGCL", "TSGCL"},
                                                          {"Tfm_NJGL", "TNJGL"}, {"Tfm_BXGL", "TBXGL"}, {"Tfm_BSJJL", "TBSJ"},
                                                          {"Tfm_SRGL", "TSRGL"}, {"Tfm_WXGL", "TWXGL"}};
    for (const auto& [cls, table] : kinds) {
        double raw = 1e300, open = 1e300;
        int rows = 0;
        for (int round = 0; round < 3; ++round) {
            // A new window each round makes every round a first opening. Creating and resizing it
            // are not timed; show() and grab() are, the latter forcing the paint to happen at
            // once.
            std::unique_ptr<Tfm_BaseOperate> w(qobject_cast<Tfm_BaseOperate*>(Windows::create(QLatin1String(cls))));
            w->resize(1280, 800);
            QElapsedTimer t;
            t.start();
            w->show();
            const QPixmap first = w->grab();
            open = std::min(open, ms(t));
            rows = w->rowCount();
            // Checked for each kind of list, not just accidents. Once set, the flag stays set and
            // turns the exit code into 1.
            if (w->model()->rows().indexOf(QStringLiteral("PHOTO")) >= 0)
                photos = true;
            const db::SqlWhere sql = w->statement();
            // Restarted after the statement is built, so the figure holds only the fetch.
            t.restart();
            const db::RowSet r = dm.connection().select(sql.text, sql.params);
            raw = std::min(raw, ms(t));
        }
        // A table name cannot be a bound parameter, so it is joined into the text; it comes from
        // the fixed list above.
        const qint64 total = dm.connection().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toLongLong();
        // Every record of the kind: the dates cleared, loaded and painted again, against its
        // statement fetched bare; taking turns after a warm-up, medians of three.
        double everything = 0, everythingRaw = 0;
        {
            std::unique_ptr<Tfm_BaseOperate> w(qobject_cast<Tfm_BaseOperate*>(Windows::create(QLatin1String(cls))));
            w->resize(1280, 800);
            w->show();
            w->dt_Begin->clear();
            w->dt_End->clear();
            // Taken after both dates are cleared, because the statement follows the window's
            // current conditions; earlier it would still carry the default month.
            const db::SqlWhere sql = w->statement();
            QList<double> layer, bare;
            for (int round = 0; round < 4; ++round) {
                for (int turn = 0; turn < 2; ++turn) {
                    // The order alternates so that neither side always profits from pages the
                    // other has just read: round 0 starts with the list, round 1 with the bare
                    // fetch, round 2 with the list again.
                    const bool layerTurn = (turn == 0) == (round % 2 == 0);
                    QElapsedTimer t;
                    t.start();
                    if (layerTurn) {
                        w->LoadList();
                        const QPixmap again = w->grab();
                    } else {
                        const db::RowSet all = dm.connection().select(sql.text, sql.params);
                    }
                    // Round 0 only warms up. Rounds 1 to 3 leave three times on each side.
                    if (round > 0)
                        (layerTurn ? layer : bare) << ms(t);
                }
            }
            std::sort(layer.begin(), layer.end());
            std::sort(bare.begin(), bare.end());
            // With three sorted times the index is 3 / 2 = 1, the middle one: 90, 120 and 400 ms
            // give 120, so one slow round does not count.
            everything = layer[layer.size() / 2];
            everythingRaw = bare[bare.size() / 2];
            // The ratio means something only if the list really holds the whole table, so a
            // differing count ends the run with 1.
            if (w->rowCount() != total) {
                std::printf("fault: %s lists %d of %lld rows\n", cls, w->rowCount(), total);
                return 1;
            }
            worstAllDates = std::max(worstAllDates, everythingRaw > 0 ? everything / everythingRaw : 0.0);
        }
        worst = std::max(worst, open);
        std::printf("%-10s %8d %10.1f %12.1f %10lld %14.1f %13.1f  ratio %.2f (goal <= 1.5)\n", cls, rows, raw, open, total, everything,
                    everythingRaw, everythingRaw > 0 ? everything / everythingRaw : 0.0);
    }
    fuelLookups(dm.connection());
    maintenanceLookups(dm.connection());
    // Runs last because it writes to the database, after the measurements that only read.
    collectionSave(dm.connection(), 200);
    std::printf("accident list reads photos: %s\n", photos ? "yes (fault)" : "no");
    std::printf("slowest default-month list = %.1f ms (goal <= 1000 ms)\n", worst);
    std::printf("worst all-dates ratio list/bare fetch = %.2f (goal <= 1.5)\n", worstAllDates);
    // A missed time goal is only printed and does not change the exit code.
    return photos ? 1 : 0;
}
