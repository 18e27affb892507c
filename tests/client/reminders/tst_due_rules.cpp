/*
 * Writes small sets of rows into a copy of the template database and checks that DueSets picks out
 * the right ones as due, and that DueMarks flags only what it should. Helpers insert vehicles,
 * trips, items and drivers over one shared connection and hand back their AUTOID keys; three
 * readers then ask for the same answer as a detail list, as counts and as a summary.
 * initTestCase() must have signed in before a helper runs, and init() empties the tables again, so
 * the tests can expect exact lists and totals.
 */
#include "client/framework/DatasetDef.h"
#include "client/boards/DueSets.h"
#include "client/boards/DueMarks.h"
#include "tests/support/SignIn.h"
#include "tests/support/TestDb.h"
#include "client/framework/Tfm_DM.h"
#include "db/Transaction.h"

#include <QRandomGenerator>
#include <QtTest>

#include <functional>
#include <memory>
#include <tuple>

using db::Decimal;

// The due-date rules of the reminders, read through their indexes: each kind at the edges of
// its rule, the indexed statements against the plain wording of the rules on mixed rows, the
// plans (every count reads its index, never the whole table), and marking items as dealt with.
class TestDueRules : public QObject {
    Q_OBJECT
    TestDb m_db;
    // Null until initTestCase() signs in. Declared after m_db, so it is destroyed before the
    // database copy its connection was opened on.
    std::unique_ptr<Tfm_DM> m_dm;

    // Dereferences m_dm without a check, so it may be called only after the sign-in.
    db::Connection& con() { return m_dm->connection(); }
    // RETURNING makes the INSERT yield a row, which is why it goes through select() and not
    // execute(). The statement passed in must insert one row into a table with an AUTOID column
    // and carry no RETURNING clause of its own.
    qint64 insert(const QString& sql, const QVariantList& p = {}) {
        return con().select(sql + QStringLiteral(" RETURNING AUTOID"), p).int64(0, QStringLiteral("AUTOID"));
    }
    // Mileages are bound as Decimal, not as int. It takes whole numbers only, so the one reading
    // with a fraction, 7999.5, is written straight into its SQL.
    static QVariant dec(int v) { return QVariant::fromValue(Decimal(v, 0)); }

    // Without a fleet the null variant is stored in SSCD, which is how a vehicle in no fleet looks
    // to the fleet conditions.
    qint64 car(const QString& code, const QVariant& fleet = {}) {
        return insert(QStringLiteral("INSERT INTO TCAR (CODE,STOP,SSCD) VALUES (?,0,?)"), {code, fleet});
    }
    // A trip that brings the vehicle's highest reading to `km`.
    void trip(qint64 carId, int km) {
        // The rules compare against TCAR.MAXSCLC, a column no helper writes. The mileage cases
        // therefore rely on this insert to raise it.
        con().execute(QStringLiteral("INSERT INTO TCCGL (CARID,DTDATE,CCLC,SCLC,SCDATE) VALUES (?,'2020-01-01 08:00:00',0,?,"
                                     "'2020-01-01 18:00:00')"),
                      {carId, dec(km)});
    }
    // `until` is a QVariant so that an inspection with no date can be stored. Of the flag values
    // only 1 means dealt with; 0 and 2 both leave the item open.
    qint64 inspection(qint64 carId, const QVariant& until, int flag = 0) {
        return insert(QStringLiteral("INSERT INTO TNJGL (CARID,DTDATE,YXQX,NOTEFLAG) VALUES (?,'2020-01-01',?,?)"), {carId, until, flag});
    }
    qint64 insurance(qint64 carId, const QDate& until, int flag = 0) {
        return insert(QStringLiteral("INSERT INTO TBXGL (CARID,DTDATE,YXQX,MONEY,NOTEFLAG) VALUES (?,'2020-01-01',?,100,?)"),
                      {carId, until, flag});
    }
    // Serves TFEE and TSRGL, which share these columns; a table name cannot be bound, so it is put
    // into the text. No due date is stored: the rule works it out as DTDATE plus AMOUT months, and
    // only when MODE fits the table.
    qint64 periodic(const char* table, qint64 carId, const QVariant& date, const QVariant& months, const QString& mode,
                    int flag = 0) {
        return insert(QStringLiteral("INSERT INTO %1 (CARID,DTDATE,TYPEID,MODE,AMOUT,NOTEFLAG) VALUES (?,?,-1,?,?,?)")
                          .arg(QLatin1String(table)),
                      {carId, date, mode, months, flag});
    }
    // Two flags are easily mixed up here: `flag` goes to FLAG, where 1 is a routine service and 0
    // a repair, while `noteFlag` goes to NOTEFLAG, the dealt-with mark. Either nextDate or nextKm
    // may be null, leaving the other as the only way to become due.
    qint64 service(qint64 carId, const QVariant& flag, const QVariant& nextDate, const QVariant& nextKm, int noteFlag = 0) {
        return insert(QStringLiteral("INSERT INTO TWXGL (CARID,DTDATE,FLAG,DQDATE,XCBYLC,QCDATE,NOTEFLAG) "
                                     "VALUES (?,'2020-01-01',?,?,?,'2020-01-02',?)"),
                      {carId, flag, nextDate, nextKm, noteFlag});
    }
    // The code doubles as the name. There is no NOTEFLAG among the columns, in line with licences
    // being dealt with by a new check date.
    qint64 driver(const QString& code, const QVariant& isDriver, int stop, const QVariant& check, const QVariant& fleet = {}) {
        return insert(QStringLiteral("INSERT INTO TDRIVER (CODE,NAME,STOP,DEPTID,SJFLAG,DQRQ,SSCD) VALUES (?,?,?,-1,?,?,?)"),
                      {code, code, stop, isDriver, check, fleet});
    }

    // Keeps the order in which the statement returns its rows. The mixed-rows test compares this
    // with a list sorted by key, so the detail statement has to deliver ascending AUTOIDs.
    QList<qint64> detailKeys(const QString& set, const db::SqlWhere& fleet, const QDate& by) {
        const db::SqlWhere s = DueSets::detail(set, fleet, by);
        const db::RowSet r = con().select(s.text, s.params);
        QList<qint64> keys;
        for (int i = 0; i < r.rowCount(); ++i)
            keys << r.int64(i, QStringLiteral("AUTOID"));
        return keys;
    }
    // A kind may have several count statements and the total is their sum. Maintenance has two,
    // one for each way of becoming due, so they must not overlap: a service due by date and by
    // mileage has to add 1, not 2.
    qint64 counted(const QString& set, const db::SqlWhere& fleet, const QDate& by) {
        qint64 n = 0;
        for (const db::SqlWhere& s : DueSets::counts(set, fleet, by))
            n += con().scalar(s.text, s.params).toLongLong();
        return n;
    }
    // Returns -1 when the summary has no row for the kind. That differs from a row with count 0,
    // so a kind dropped from the summary fails even where nothing is expected to be due.
    qint64 summarised(const QString& set, const db::SqlWhere& fleet, const QDate& by) {
        const db::SqlWhere s = DueSets::summary(fleet, by);
        const db::RowSet r = con().select(s.text, s.params);
        for (int i = 0; i < r.rowCount(); ++i)
            if (r.text(i, QStringLiteral("DQTYPE")) == DueSets::type(set))
                return r.int64(i, QStringLiteral("DQCOUNT"));
        return -1;
    }
    // Rows that carry a CARID go before TCAR, so no item is left pointing at a deleted vehicle on
    // the way. TDICTIONARY is not in the list, so fleets added by a test stay.
    void clear() {
        for (const char* t : {"TNJGL", "TBXGL", "TFEE", "TSRGL", "TWXGL", "TCCGL", "TDRIVER", "TCAR"})
            con().execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    }
    // A null flag would also read as 0, because toInt() turns a null variant into 0.
    int flagOf(const char* table, qint64 key) {
        return con().scalar(QStringLiteral("SELECT NOTEFLAG FROM %1 WHERE AUTOID=?").arg(QLatin1String(table)), {key}).toInt();
    }

private slots:
    // Runs once before all tests. A QSKIP here skips the whole class, so con() is not reached with
    // a null m_dm.
    void initTestCase() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
        m_dm = signInAdmin(m_db.params());
    }
    // Qt Test calls this before each test function and again before each data row, so a row of
    // eachRuleAtItsEdges() finds no item left by the row before.
    void init() { clear(); }

    // One item per case, due by `by` or not: the detail set, its counts and the summary agree.
    void eachRuleAtItsEdges_data() {
        QTest::addColumn<QString>("set");
        QTest::addColumn<int>("make");  // index into makers()
        QTest::addColumn<QDate>("by");
        QTest::addColumn<bool>("listed");
        // Must stay the same date as `d` in eachRuleAtItsEdges(): the items are dated from `d` and
        // judged by this one, and "on the day" or "a day later" holds only while they match.
        const QDate by(2024, 3, 10);
        struct Row {
            const char* tag;
            const char* set;
            int make;
            QDate by;
            bool listed;
        };
        // Adding months stops at the end of a shorter month: 31 Jan plus 1 month is 29 Feb in 2024
        // but 28 Feb in 2023, so each year is tried on that day and on the day before. The cases
        // due by mileage only use the year 2000 as `by`, to show that the date plays no part in
        // them.
        const Row rows[] = {
            {"inspection due on the day", "dst_DQMX_NJ", 0, by, true},
            {"inspection a day later", "dst_DQMX_NJ", 1, by, false},
            {"inspection overdue, days ahead 0", "dst_DQMX_NJ", 2, by, true},
            {"inspection dealt with", "dst_DQMX_NJ", 3, by, false},
            {"inspection flag 2 is not dealt with", "dst_DQMX_NJ", 4, by, true},
            {"inspection without a date", "dst_DQMX_NJ", 5, by, false},
            {"insurance due on the day", "dst_DQMX_BX", 6, by, true},
            {"insurance a day later", "dst_DQMX_BX", 7, by, false},
            {"insurance dealt with", "dst_DQMX_BX", 8, by, false},
            {"fee 31 Jan + 1 month, by 28 Feb 2024", "dst_DQMX_GF", 9, QDate(2024, 2, 28), false},
            {"fee 31 Jan + 1 month, by 29 Feb 2024", "dst_DQMX_GF", 9, QDate(2024, 2, 29), true},
            {"fee 31 Jan + 1 month, by 27 Feb 2023", "dst_DQMX_GF", 10, QDate(2023, 2, 27), false},
            {"fee 31 Jan + 1 month, by 28 Feb 2023", "dst_DQMX_GF", 10, QDate(2023, 2, 28), true},
            {"fee paid once is never due", "dst_DQMX_GF", 11, by, false},
            {"fee without a period", "dst_DQMX_GF", 12, by, false},
            {"fee dealt with", "dst_DQMX_GF", 13, by, false},
            {"income 31 Dec + 2 months", "dst_DQMX_SR", 14, QDate(2024, 2, 29), true},
            {"income 31 Dec + 2 months, a day before", "dst_DQMX_SR", 14, QDate(2024, 2, 28), false},
            {"income with the fee's mode", "dst_DQMX_SR", 15, by, false},
            {"service due by date", "dst_DQMX_BY", 16, by, true},
            {"service a day later", "dst_DQMX_BY", 17, by, false},
            {"repair visit never", "dst_DQMX_BY", 18, by, false},
            {"service without a kind never", "dst_DQMX_BY", 19, by, false},
            {"mileage only, reading reached", "dst_DQMX_BY", 20, QDate(2000, 1, 1), true},
            {"mileage only, reading short", "dst_DQMX_BY", 21, QDate(2000, 1, 1), false},
            {"mileage 0 is no mileage", "dst_DQMX_BY", 22, by, false},
            {"mileage, vehicle without trips", "dst_DQMX_BY", 23, by, false},
            {"due by date and mileage: once", "dst_DQMX_BY", 24, by, true},
            {"mileage reached, dealt with", "dst_DQMX_BY", 25, by, false},
            {"mileage reached, date later", "dst_DQMX_BY", 26, by, true},
            {"licence due", "dst_DQMX_JZ", 27, by, true},
            {"licence of staff, not a driver", "dst_DQMX_JZ", 28, by, false},
            {"licence of a stopped driver", "dst_DQMX_JZ", 29, by, false},
            {"licence without a date", "dst_DQMX_JZ", 30, by, false},
            {"licence, driver flag empty", "dst_DQMX_JZ", 31, by, false},
            {"licence a day later", "dst_DQMX_JZ", 32, by, false},
        };
        for (const Row& r : rows)
            QTest::newRow(r.tag) << QString::fromLatin1(r.set) << r.make << r.by << r.listed;
    }
    // Inserts the single item picked by `make` and expects all three readers to list it once or
    // not at all.
    void eachRuleAtItsEdges() {
        QFETCH(QString, set);
        QFETCH(int, make);
        QFETCH(QDate, by);
        QFETCH(bool, listed);
        const QDate d(2024, 3, 10);
        const qint64 c = car(QStringLiteral("A1"));
        // A fee can fall due only with the mode in `pay` and an income only with the one in `get`;
        // `once` suits neither.
        const QString once = QStringLiteral("一次付"), pay = QStringLiteral("周期付"), get = QStringLiteral("周期收");
        // Building the list inserts nothing; only the chosen lambda runs. The position is the
        // number used in the data rows, so a new maker belongs at the end, or every later number
        // shifts.
        const QList<std::function<qint64()>> makers = {
            [&] { return inspection(c, d); },                                         // 0
            [&] { return inspection(c, d.addDays(1)); },                              // 1
            [&] { return inspection(c, d.addYears(-2)); },                            // 2
            [&] { return inspection(c, d, 1); },                                      // 3
            [&] { return inspection(c, d, 2); },                                      // 4
            [&] { return inspection(c, QVariant()); },                                // 5
            [&] { return insurance(c, d); },                                          // 6
            [&] { return insurance(c, d.addDays(1)); },                               // 7
            [&] { return insurance(c, d.addDays(-5), 1); },                           // 8
            [&] { return periodic("TFEE", c, QDate(2024, 1, 31), 1, pay); },          // 9
            [&] { return periodic("TFEE", c, QDate(2023, 1, 31), 1, pay); },          // 10
            [&] { return periodic("TFEE", c, QDate(2000, 1, 1), 1, once); },          // 11
            [&] { return periodic("TFEE", c, QDate(2000, 1, 1), QVariant(), pay); },  // 12
            [&] { return periodic("TFEE", c, QDate(2000, 1, 1), 1, pay, 1); },        // 13
            [&] { return periodic("TSRGL", c, QDate(2023, 12, 31), 2, get); },        // 14
            [&] { return periodic("TSRGL", c, QDate(2000, 1, 1), 1, pay); },          // 15
            [&] { return service(c, 1, d, QVariant()); },                             // 16
            [&] { return service(c, 1, d.addDays(1), QVariant()); },                  // 17
            [&] {  // 18: a repair, overdue by date and by mileage
                // Both ways of being due are met, 9000 against 100 km and a date a year past, so
                // FLAG 0 alone keeps the repair out.
                trip(c, 9000);
                return service(c, 0, d.addYears(-1), dec(100));
            },
            [&] { return service(c, QVariant(), d.addYears(-1), QVariant()); },  // 19
            [&] {                                                                // 20
                // Reading and target are equal, which must already count as reached.
                trip(c, 8000);
                return service(c, 1, QVariant(), dec(8000));
            },
            [&] {  // 21
                // Half a kilometre short of 8000. If the reading were rounded to a whole number
                // anywhere, it would become 8000 and the service would be listed.
                con().execute(QStringLiteral("INSERT INTO TCCGL (CARID,DTDATE,CCLC,SCLC,SCDATE) VALUES (?,'2020-01-01 08:00:00',0,"
                                             "7999.5,'2020-01-01 18:00:00')"),
                              {c});
                return service(c, 1, QVariant(), dec(8000));
            },
            [&] {  // 22
                // A reading of 100 is above 0, so a bare comparison would call this due; the
                // target must be greater than 0 to count at all.
                trip(c, 100);
                return service(c, 1, QVariant(), dec(0));
            },
            [&] { return service(c, 1, QVariant(), dec(10)); },  // 23
            [&] {                                                // 24
                // Three days overdue and 1000 km over. A detail set that simply joined the two
                // ways would give the key twice, and the counts would add up to 2.
                trip(c, 9000);
                return service(c, 1, d.addDays(-3), dec(8000));
            },
            [&] {  // 25
                // The mileage is reached, so NOTEFLAG 1 is the only thing that holds the item
                // back.
                trip(c, 9000);
                return service(c, 1, QVariant(), dec(8000), 1);
            },
            [&] {  // 26
                // A service date still a year away must not hold back a mileage that has been
                // reached.
                trip(c, 9000);
                return service(c, 1, d.addYears(1), dec(8000));
            },
            [&] { return driver(QStringLiteral("J1"), 1, 0, d); },            // 27
            [&] { return driver(QStringLiteral("J2"), 0, 0, d); },            // 28
            [&] { return driver(QStringLiteral("J3"), 1, 1, d); },            // 29
            [&] { return driver(QStringLiteral("J4"), 1, 0, QVariant()); },   // 30
            [&] { return driver(QStringLiteral("J5"), QVariant(), 0, d); },   // 31
            [&] { return driver(QStringLiteral("J6"), 1, 0, d.addDays(1)); }, // 32
        };
        const qint64 key = makers.at(make)();
        const QList<qint64> keys = detailKeys(set, {}, by);
        // Compares the whole list, so a repeated key fails as well as a missing one.
        QCOMPARE(keys, listed ? QList<qint64>{key} : QList<qint64>{});
        QCOMPARE(counted(set, {}, by), qint64(listed ? 1 : 0));
        // For an unlisted item this expects 0 and not -1, so the summary must carry a row even for
        // a kind with nothing due.
        QCOMPARE(summarised(set, {}, by), qint64(listed ? 1 : 0));
    }

    // Mixed rows (fixed seed) in three fleets and none: for several dates and fleet conditions
    // the indexed statements give exactly the rows of the rules as plainly worded.
    void indexedStatementsMatchThePlainRules() {
        // Every draw comes from this one sequence. Adding, removing or moving a draw changes all
        // the rows made after it, and with them the share of comparisons that find something.
        QRandomGenerator rnd(20240310);
        const qint64 f1 = insert(QStringLiteral("INSERT INTO TDICTIONARY (CCODE,CODE,NAME,STOP) VALUES ('020','91','一队',0)"));
        const qint64 f2 = insert(QStringLiteral("INSERT INTO TDICTIONARY (CCODE,CODE,NAME,STOP) VALUES ('020','92','二队',0)"));
        // Indexed by i % 3, so a third of the 24 vehicles have no fleet and a third belong to each
        // of the two.
        const QVariantList fleets = {QVariant(), f1, f2};
        const QDate base(2024, 3, 10);
        // One draw in eight gives no date; the others run from 60 days before `base` to 59 days
        // after it, which is 10 January to 8 May 2024.
        auto someDate = [&]() -> QVariant {
            if (rnd.bounded(8) == 0)
                return QVariant();
            return base.addDays(int(rnd.bounded(120)) - 60);
        };
        // One in five is null, one in five is 0 and the rest lie in 3000 to 6999. Trip readings
        // are drawn from the same range, so targets are both reached and missed.
        auto someKm = [&]() -> QVariant {
            switch (rnd.bounded(5)) {
            case 0: return QVariant();
            case 1: return dec(0);
            default: return dec(int(rnd.bounded(4000)) + 3000);
            }
        };
        const QStringList modes = {QStringLiteral("周期付"), QStringLiteral("周期收"), QStringLiteral("一次付")};
        QList<qint64> cars;
        // Every fourth vehicle gets no trip, which leaves 6 of the 24 without a reading.
        for (int i = 0; i < 24; ++i) {
            cars << car(QStringLiteral("R%1").arg(i), fleets[i % 3]);
            if (i % 4 != 0)
                trip(cars.last(), int(rnd.bounded(4000)) + 3000);
        }
        for (int i = 0; i < 400; ++i) {
            const qint64 c = cars[int(rnd.bounded(cars.size()))];
            const int flag = int(rnd.bounded(3));  // 0, 1 and 2
            // Shared by the inspection, fee and income of this round. Insurance draws a date of
            // its own because its helper takes a QDate, which someDate() cannot promise.
            const QVariant when = someDate();
            inspection(c, when, flag);
            insurance(c, base.addDays(int(rnd.bounded(120)) - 60), flag);
            // Either no period at all or 0 to 12 months, so a period of zero is tried apart from a
            // missing one.
            const QVariant months = rnd.bounded(6) == 0 ? QVariant() : QVariant(int(rnd.bounded(13)));
            periodic("TFEE", c, when, months, modes[int(rnd.bounded(3))], flag);
            periodic("TSRGL", c, when, months, modes[int(rnd.bounded(3))], flag);
            // Draws null, 0, 1 or 2, of which only 1 is a routine service that may fall due.
            const QVariant kind = rnd.bounded(6) == 0 ? QVariant() : QVariant(int(rnd.bounded(3)));
            service(c, kind, someDate(), someKm(), flag);
            if (i % 10 == 0)
                driver(QStringLiteral("D%1").arg(i), rnd.bounded(4) == 0 ? QVariant() : QVariant(int(rnd.bounded(2))),
                       int(rnd.bounded(2)), someDate(), fleets[i % 3]);
        }

        // The rules as the reminder centre describes them, one statement each.
        const QString carJoin = QStringLiteral(" LEFT JOIN TCAR B ON A.CARID=B.AUTOID WHERE 1=1 ");
        // %F marks where a fleet condition goes. It stands before the date's placeholder in each
        // text, which fixes the order of the bound values. Alias B is the vehicle for items and
        // the driver for licences, so one condition fits both. A null date or a null flag makes
        // its comparison unknown, and the row drops out.
        const QList<QPair<QString, QString>> plain = {
            {"dst_DQMX_NJ", "SELECT A.AUTOID FROM TNJGL A" + carJoin + "%F AND CAST(? AS DATE)>=A.YXQX AND A.NOTEFLAG<>1"},
            {"dst_DQMX_BX", "SELECT A.AUTOID FROM TBXGL A" + carJoin + "%F AND CAST(? AS DATE)>=A.YXQX AND A.NOTEFLAG<>1"},
            {"dst_DQMX_GF", "SELECT A.AUTOID FROM TFEE A" + carJoin +
                                "%F AND A.MODE='周期付' AND CAST(? AS DATE)>=ADDMONTH(A.DTDATE,A.AMOUT) AND A.NOTEFLAG<>1"},
            {"dst_DQMX_SR", "SELECT A.AUTOID FROM TSRGL A" + carJoin +
                                "%F AND A.MODE='周期收' AND CAST(? AS DATE)>=ADDMONTH(A.DTDATE,A.AMOUT) AND A.NOTEFLAG<>1"},
            {"dst_DQMX_BY", "SELECT A.AUTOID FROM TWXGL A" + carJoin +
                                "%F AND coalesce(A.FLAG,0)=1 AND ((A.DQDATE IS NOT NULL AND CAST(? AS DATE)>=A.DQDATE) or "
                                "(coalesce(A.XCBYLC,0)>0 AND B.MAXSCLC>=coalesce(A.XCBYLC,0))) AND A.NOTEFLAG<>1"},
            {"dst_DQMX_JZ", "SELECT B.AUTOID FROM TDRIVER B WHERE SJFLAG=1 %F AND CAST(? AS DATE)>=DQRQ AND STOP=0"},
        };
        // Each text begins with AND because it follows an existing WHERE. The last condition
        // contradicts itself, fleet f2 and at the same time none or f1, so it must give no rows;
        // swapping or dropping one of its two values would show.
        const QList<db::SqlWhere> conditions = {
            {},
            db::SqlWhere(QStringLiteral(" AND coalesce(B.SSCD,0)=?"), {f1}),
            db::SqlWhere(QStringLiteral(" AND (B.SSCD IS NULL)")),
            db::SqlWhere(QStringLiteral(" AND ((B.SSCD IS NULL) OR (coalesce(B.SSCD,0) in (?,?)))"), {f1, f2}),
            db::SqlWhere(QStringLiteral(" AND coalesce(B.SSCD,0)=? AND ((B.SSCD IS NULL) OR (coalesce(B.SSCD,0) in (?)))"), {f2, f1}),
        };
        int nonEmpty = 0;
        // The first date, 31 December 2023, is before every date drawn, so only mileage can make
        // something due. The last, 24 May 2024, is after them all.
        for (const QDate& by : {base.addDays(-70), base, base.addDays(7), base.addDays(75)}) {
            for (const db::SqlWhere& f : conditions) {
                for (const auto& [set, text] : plain) {
                    QString sql = text;
                    sql.replace(QStringLiteral("%F"), f.text);
                    QList<qint64> want;
                    // The fleet values come first and the date last, following the placeholders.
                    // Sorting by key gives a fixed order to compare with.
                    const db::RowSet r = con().select(sql + QStringLiteral(" ORDER BY 1"), f.params + QVariantList{by});
                    for (int i = 0; i < r.rowCount(); ++i)
                        want << r.value(i, 0).toLongLong();
                    // Names the kind, date and condition in the two QVERIFY2 messages below, since
                    // the loops have no data tag of their own.
                    const QString where = set + QStringLiteral(" by ") + by.toString(Qt::ISODate) + QStringLiteral(" with ") + f.text;
                    QCOMPARE(detailKeys(set, f, by), want);
                    QVERIFY2(counted(set, f, by) == want.size(), qPrintable(where));
                    QVERIFY2(summarised(set, f, by) == want.size(), qPrintable(where));
                    nonEmpty += want.isEmpty() ? 0 : 1;
                }
            }
        }
        // There are 4 dates, 5 conditions and 6 kinds, so 120 comparisons. The contradictory
        // condition accounts for 24 that are always empty, leaving at most 96 that can count.
        // Without this check, two empty lists agreeing everywhere would pass.
        QVERIFY(nonEmpty > 60);  // the rows do make most of the comparisons count
    }

    // The index each kind's items are read through, and the fleet conditions the plans are read with.
    static QList<QPair<QString, QStringList>> dueIndexes() {
        // The order within an entry matters: countsReadTheirIndexes() matches name i with count
        // statement i, so for maintenance the date index comes before the mileage index.
        return {
            {"dst_DQMX_NJ", {"IX_TNJGL_DUEOPEN"}},
            {"dst_DQMX_BX", {"IX_TBXGL_DUEOPEN"}},
            {"dst_DQMX_GF", {"IX_TFEE_DUEOPEN"}},
            {"dst_DQMX_SR", {"IX_TSRGL_DUEOPEN"}},
            {"dst_DQMX_BY", {"IX_TWXGL_DUEOPEN", "IX_TWXGL_DUEKM"}},
            {"dst_DQMX_JZ", {"IX_TDRIVER_DUEOPEN"}},
        };
    }
    // Shared by two data functions. Their rows must add the text and then the parameters, in this
    // order, after any columns of their own.
    static void addFleetConditionColumn() {
        QTest::addColumn<QString>("fleetText");
        QTest::addColumn<QVariantList>("fleetParams");
    }
    // The numbers 1, 1 and 2 only fill the three placeholders. The plans are asked for by
    // statement text alone, so no such fleets need to exist.
    static QList<std::tuple<const char*, QString, QVariantList>> fleetConditions() {
        return {
            {"no fleet condition", QString(), {}},
            {"fleet conditions",
             QStringLiteral(" AND coalesce(B.SSCD,0)=? AND ((B.SSCD IS NULL) OR (coalesce(B.SSCD,0) in (?,?)))"),
             {1, 1, 2}},
        };
    }

    // Every count and every detail set reads its items through the index of its kind, with and
    // without fleet conditions: no plan scans an item table whole.
    void countsReadTheirIndexes_data() {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QStringList>("names");
        addFleetConditionColumn();
        // Crosses the 6 kinds with the 2 fleet conditions, which makes 12 rows.
        for (const auto& [set, names] : dueIndexes())
            for (const auto& [tag, text, params] : fleetConditions())
                QTest::addRow("%s, %s", qPrintable(set), tag) << set << names << text << params;
    }
    void countsReadTheirIndexes() {
        QFETCH(QString, set);
        QFETCH(QStringList, names);
        QFETCH(QString, fleetText);
        QFETCH(QVariantList, fleetParams);
        const db::SqlWhere f(fleetText, fleetParams);
        const QDate by(2024, 3, 10);
        const QList<db::SqlWhere> counts = DueSets::counts(set, f, by);
        // Also guards the loop below, which uses one index for both lists.
        QCOMPARE(counts.size(), names.size());
        for (int i = 0; i < counts.size(); ++i) {
            const QString plan = con().plan(counts[i].text);
            QVERIFY2(plan.contains(names[i]), qPrintable(plan));
            // Firebird's plan writes NATURAL after the alias of a table it reads from end to end.
            // The text looked for is tied to alias A, the one the item tables go by in the rules
            // above.
            QVERIFY2(!plan.contains(QStringLiteral("A NATURAL")), qPrintable(plan));
        }
        // Detail is one statement, so the plan for maintenance has to name both indexes, where
        // each count names just its own.
        const QString detail = con().plan(DueSets::detail(set, f, by).text);
        for (const QString& n : names)
            QVERIFY2(detail.contains(n), qPrintable(n + ": " + detail));
        QVERIFY2(!detail.contains(QStringLiteral("A NATURAL")), qPrintable(detail));
    }

    // The summary of all kinds reads every kind's index, with and without fleet conditions.
    void summaryReadsEveryIndex_data() {
        addFleetConditionColumn();
        for (const auto& [tag, text, params] : fleetConditions())
            QTest::newRow(tag) << text << params;
    }
    void summaryReadsEveryIndex() {
        QFETCH(QString, fleetText);
        QFETCH(QVariantList, fleetParams);
        const QList<QPair<QString, QStringList>> indexes = dueIndexes();
        // A kind added to DueSets without an entry in dueIndexes() fails here, before its index
        // could go unchecked.
        QCOMPARE(DueSets::names().size(), indexes.size());
        QStringList summaryIndexes;
        for (const auto& [set, names] : indexes)
            summaryIndexes << names;
        const QString summary = con().plan(DueSets::summary(db::SqlWhere(fleetText, fleetParams), QDate(2024, 3, 10)).text);
        for (const QString& n : summaryIndexes)
            QVERIFY2(summary.contains(n), qPrintable(n + ": " + summary));
        QVERIFY2(!summary.contains(QStringLiteral("A NATURAL")), qPrintable(summary));
    }

    // 3,000 ticked items are marked at once (more than one IN list may hold); items marked
    // meanwhile, repairs and unknown keys are left alone; only the named kind changes.
    void marksManyItemsInOneGo() {
        const qint64 c = car(QStringLiteral("M1"));
        QList<qint64> keys;
        {
            db::Transaction tx(con());
            for (int i = 0; i < 3000; ++i)
                keys << inspection(c, QDate(2024, 1, 1));
            tx.commit();
        }
        // Just as overdue and on the same vehicle, but of another kind, so it must keep its flag
        // 0.
        const qint64 other = insurance(c, QDate(2024, 1, 1));
        // Another user deals with two of them first.
        con().execute(QStringLiteral("UPDATE TNJGL SET NOTEFLAG=1 WHERE AUTOID IN (?,?)"), {keys[7], keys[2999]});
        int marked = -1;
        {
            db::Transaction tx(con());
            // 3001 keys go in: 3000 inspections and -5, which matches no row. Two are already
            // marked, so 2998 rows change. The result counts rows changed, not keys given, and the
            // caller owns the transaction and commits it.
            marked = DueMarks::markDealtWith(con(), QStringLiteral("dst_DQMX_NJ"), keys + QList<qint64>{-5});
            tx.commit();
        }
        QCOMPARE(marked, 2998);
        // The 2998 marked here and the 2 marked before them.
        QCOMPARE(con().scalar(QStringLiteral("SELECT COUNT(*) FROM TNJGL WHERE NOTEFLAG=1")).toInt(), 3000);
        QCOMPARE(flagOf("TBXGL", other), 0);
        QCOMPARE(counted(QStringLiteral("dst_DQMX_NJ"), {}, QDate(2024, 3, 10)), qint64(0));

        // Maintenance marks routine services only.
        const qint64 routine = service(c, 1, QDate(2024, 1, 1), QVariant());
        // Same vehicle and same past date as the routine service, so FLAG is the only difference
        // the marking can go by.
        const qint64 repair = service(c, 0, QDate(2024, 1, 1), QVariant());
        {
            db::Transaction tx(con());
            marked = DueMarks::markDealtWith(con(), QStringLiteral("dst_DQMX_BY"), {routine, repair});
            tx.commit();
        }
        QCOMPARE(marked, 1);
        QCOMPARE(flagOf("TWXGL", routine), 1);
        QCOMPARE(flagOf("TWXGL", repair), 0);
        // Licences have no flag: they are dealt with by moving the check date.
        QVERIFY(DueSets::mark(QStringLiteral("dst_DQMX_JZ"), 3).isEmpty());
        // A kind without a mark statement has to throw; returning 0 would look like items that
        // someone else had already marked.
        QVERIFY_THROWS_EXCEPTION(db::DbError, DueMarks::markDealtWith(con(), QStringLiteral("dst_DQMX_JZ"), {1}));
    }

    // A chunk that fails after others went through leaves every item as it was.
    void aFailureChangesNothing() {
        const qint64 c = car(QStringLiteral("F1"));
        QList<qint64> keys;
        {
            db::Transaction tx(con());
            for (int i = 0; i < 1800; ++i)
                keys << insurance(c, QDate(2024, 1, 1));
            tx.commit();
        }
        con().execute(QStringLiteral("CREATE EXCEPTION DUE_TEST_REFUSED 'refused'"));
        // The trigger refuses just one key, at position 1600 of 1800. As long as a chunk holds no
        // more than 1600 keys, at least one chunk has been updated before the refusal. The key is
        // put into the text because a trigger definition takes no bound values.
        con().execute(QStringLiteral("CREATE TRIGGER DUE_TEST_REFUSE FOR TBXGL BEFORE UPDATE AS BEGIN "
                                     "IF (NEW.AUTOID = %1) THEN EXCEPTION DUE_TEST_REFUSED; END").arg(keys[1600]));
        QString error;
        // The exception leaves the block before commit(), so `tx` is destroyed uncommitted, and
        // that is what has to undo the chunks already updated.
        try {
            db::Transaction tx(con());
            DueMarks::markDealtWith(con(), QStringLiteral("dst_DQMX_BX"), keys);
            tx.commit();
        } catch (const db::DbError& e) {
            // Stays empty if nothing is thrown, and the check for "refused" below then fails.
            error = e.message();
        }
        QVERIFY(!con().inTransaction());
        // Dropped before the checks on the outcome, because a failing QVERIFY returns at once and
        // clear() removes only rows, not triggers. The trigger goes first since it refers to the
        // exception.
        con().execute(QStringLiteral("DROP TRIGGER DUE_TEST_REFUSE"));
        con().execute(QStringLiteral("DROP EXCEPTION DUE_TEST_REFUSED"));
        QVERIFY(error.contains(QStringLiteral("refused")));
        // All 1800 must be open again, including those in chunks that had succeeded.
        QCOMPARE(con().scalar(QStringLiteral("SELECT COUNT(*) FROM TBXGL WHERE NOTEFLAG=0")).toInt(), 1800);
        QVERIFY(!con().inTransaction());
    }
};

// Runs with a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDueRules)
#include "tst_due_rules.moc"
