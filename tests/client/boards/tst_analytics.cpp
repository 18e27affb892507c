#include "client/boards/AnalyticsBook.h"
#include "client/boards/ChartPages.h"
#include "client/framework/Tfm_DM.h"
#include "db/Transaction.h"
#include "tests/support/SignIn.h"
#include "tests/support/TestDb.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

using db::Decimal;
using namespace Analytics;

namespace {
QVariant dec(const char* text) {
    return QVariant::fromValue(*Decimal::parse(QString::fromLatin1(text)));
}
// "" for an empty figure, otherwise the figure's text normalised.
QString shown(const std::optional<Decimal>& v) {
    return v ? v->normalized().toString() : QString();
}
QString shown(const Decimal& v) {
    return v.normalized().toString();
}
QString shown(const std::optional<QDate>& d) {
    return d ? d->toString(Qt::ISODate) : QString();
}
}  // namespace

// The three pages of the vehicle analysis on small fixtures whose figures are worked out by
// hand in each test's table, and the plans of the statements they run.
class TestAnalytics : public QObject {
    Q_OBJECT
    TestDb m_db;
    std::unique_ptr<Tfm_DM> m_dm;
    qint64 m_typeSedan = 0, m_typeVan = 0, m_deptA = 0, m_deptB = 0;
    qint64 m_driverX = 0, m_driverY = 0;

    db::Connection& con() { return m_dm->connection(); }
    qint64 insert(const QString& sql, const QVariantList& p = {}) {
        return con().select(sql + QStringLiteral(" RETURNING AUTOID"), p).int64(0, QStringLiteral("AUTOID"));
    }
    qint64 car(const QString& code, qint64 type, const QVariant& rated = {}, qint64 dept = -1) {
        return insert(QStringLiteral("INSERT INTO TCAR (CODE,STOP,LXID,YH,DEPTID) VALUES (?,0,?,?,?)"), {code, type, rated, dept});
    }
    qint64 fill(qint64 carId, const QDate& d, const char* amount, const QVariant& reading, int energy = 0,
                const char* money = "0") {
        return insert(QStringLiteral("INSERT INTO TJYGL (CARID,DTDATE,ACOUNT,JYLC,YDFLAG,MONEY) VALUES (?,?,?,?,?,?)"),
                      {carId, d, dec(amount), reading, energy, dec(money)});
    }
    void trip(qint64 carId, const QDateTime& out, const char* from, const char* to, const QVariant& driver = {},
              const char* tolls = "0", const char* subsidy = "0", const char* income = "0") {
        con().execute(QStringLiteral("INSERT INTO TCCGL (CARID,DTDATE,CCLC,SCLC,SCDATE,DRIVERID,GLF,BZJE,YFSR) "
                                     "VALUES (?,?,?,?,?,?,?,?,?)"),
                      {carId, out, dec(from), dec(to), out.addSecs(3600), driver, dec(tolls), dec(subsidy), dec(income)});
    }
    void clear() {
        for (const char* t : {"TJYGL", "TCCGL", "TWXGL", "TFEE", "TBXGL", "TNJGL", "TSGCL", "TWZGL", "TSRGL", "TCAR"})
            con().execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    }
    Filter january() const {
        Filter f;
        f.from = QDate(2024, 1, 1);
        f.to = QDate(2024, 1, 31);
        return f;
    }

private slots:
    void initTestCase() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
        m_dm = signInAdmin(m_db.params());
        m_typeSedan = insert(QStringLiteral("INSERT INTO TDICTIONARY (CCODE,CODE,NAME) VALUES ('T1','S1','轿车')"));
        m_typeVan = insert(QStringLiteral("INSERT INTO TDICTIONARY (CCODE,CODE,NAME) VALUES ('T1','S2','面包车')"));
        m_deptA = insert(QStringLiteral("INSERT INTO TDEPARTMENT (CODE,NAME) VALUES ('D1','一部')"));
        m_deptB = insert(QStringLiteral("INSERT INTO TDEPARTMENT (CODE,NAME) VALUES ('D2','二部')"));
        m_driverX = insert(QStringLiteral("INSERT INTO TDRIVER (CODE,NAME,STOP,DEPTID) VALUES ('X','张三',0,-1)"));
        m_driverY = insert(QStringLiteral("INSERT INTO TDRIVER (CODE,NAME,STOP,DEPTID) VALUES ('Y','李四',0,-1)"));
    }
    void init() { clear(); }

    void medianOfEvenAndOdd_data() {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QStringList{} << QString();
        QTest::newRow("one") << QStringList{"8"} << "8";
        QTest::newRow("odd, unsorted") << QStringList{"9", "8", "15"} << "9";
        QTest::newRow("even: mean of the middle two") << QStringList{"10.5", "9.7368"} << "10.1184";
    }
    void medianOfEvenAndOdd() {
        QFETCH(QStringList, values);
        QFETCH(QString, expected);
        QList<Decimal> list;
        for (const QString& v : values)
            list << *Decimal::parse(v);
        QCOMPARE(shown(median(list)), expected);
    }

    // The trend chart: the vehicle's points and its rated and median lines, always three series
    // (a later option goes into the chart in place), empty where a figure is unknown.
    void trendChartOption_data() {
        QTest::addColumn<bool>("known");
        QTest::newRow("rated and median known") << true;
        QTest::newRow("neither known") << false;
    }
    void trendChartOption() {
        QFETCH(bool, known);
        const QList<Decimal> values{*Decimal::parse(QStringLiteral("8")), *Decimal::parse(QStringLiteral("9.126"))};
        const QByteArray option = ChartPages::consumptionTrend(
            QStringLiteral("A"), {QStringLiteral("01-05"), QStringLiteral("01-10")}, values,
            known ? std::optional<Decimal>(Decimal::fromInt(8)) : std::nullopt,
            known ? Decimal::parse(QStringLiteral("10.1184")) : std::nullopt);
        const QJsonArray series = QJsonDocument::fromJson(option).object().value(QStringLiteral("series")).toArray();
        QCOMPARE(series.size(), 3);
        QCOMPARE(series[0].toObject().value(QStringLiteral("data")).toArray(), (QJsonArray{8, 9.13}));
        QCOMPARE(series[1].toObject().value(QStringLiteral("data")).toArray(), known ? (QJsonArray{8, 8}) : QJsonArray());
        QCOMPARE(series[2].toObject().value(QStringLiteral("data")).toArray(), known ? (QJsonArray{10.12, 10.12}) : QJsonArray());
    }

    // Fuel economy in January 2024 (type 轿车 unless said):
    //  A (rated 8): 11-10 40 L @0, 11-30 40 L @500, 12-20 40 L @1000 (before the range: six
    //     fill-ups before the 60 L one, enough to judge what A ever took), 01-05 40 L @1500 (500 km, 8),
    //     01-10 45 L @2000 (9), 01-15 40 L @2500 (8), 01-20 60 L @2900 (400 km, 15: the
    //     median of 8, 9, 8 is 8, 87.5 % off; 60 L is more than the 45 L ever taken),
    //     01-20 5 L @2900 (the same day, no distance). 190 L; 1900 km measured by 185 L:
    //     18500 / 1900 = 9.7368; against 8: +21.71 %.
    //  B (rated 10): 01-02 30 L @10000, 01-12 50 L @10500 (10), 01-22 55 L @11000 (11).
    //     135 L, 1000 km by 105 L = 10.5; +5 %.
    //  C: 01-03 @5000, 01-13 @4800 (back), 01-23 @5300: no consumption, not in the median.
    //  D: 01-06 and 01-16 both @700: no distance, no consumption (no division by zero).
    //  E (electric, rated 15): 01-04 30 kWh @100, 01-14 30 kWh @300: 200 km, 15 kWh/100 km.
    //  V (面包车): one fill-up, no segment.
    // Median of 轿车 fuel: (9.7368 + 10.5) / 2 = 10.1184 (C and D have none, E is electric):
    //  A −3.77 %, B +3.77 %. Electric median 15 (E alone).
    void fuelEconomyPerVehicle_data() {
        QTest::addColumn<QString>("plate");
        QTest::addColumn<int>("energy");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("distance");
        QTest::addColumn<QString>("per100");
        QTest::addColumn<QString>("vsRated");
        QTest::addColumn<QString>("typeMedian");
        QTest::addColumn<QString>("vsType");
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<int>("anomalies");
        QTest::newRow("A") << "A" << 0 << "190" << "1900" << "9.7368" << "21.71" << "10.1184" << "-3.77" << false << 3;
        QTest::newRow("B") << "B" << 0 << "135" << "1000" << "10.5" << "5" << "10.1184" << "3.77" << false << 0;
        QTest::newRow("C backwards") << "C" << 0 << "120" << "500" << "" << "" << "10.1184" << "" << true << 1;
        QTest::newRow("D no distance") << "D" << 0 << "40" << "0" << "" << "" << "10.1184" << "" << false << 0;
        QTest::newRow("E electric") << "E" << 1 << "60" << "200" << "15" << "0" << "15" << "0" << false << 0;
        QTest::newRow("V alone") << "V" << 0 << "20" << "0" << "" << "" << "" << "" << false << 0;
    }
    void fuelEconomyPerVehicle() {
        QFETCH(QString, plate);
        QFETCH(int, energy);
        fuelFixture();
        const FuelEconomy got = fuelEconomy(con(), january());
        QCOMPARE(got.vehicles.size(), 6);
        const VehicleEconomy* row = nullptr;
        for (const VehicleEconomy& v : got.vehicles)
            if (v.carNo == plate && v.energy == energy)
                row = &v;
        QVERIFY(row);
        QTEST(shown(row->quantity), "quantity");
        QTEST(shown(row->distance), "distance");
        QTEST(shown(row->per100), "per100");
        QTEST(shown(row->vsRated), "vsRated");
        QTEST(shown(row->typeMedian), "typeMedian");
        QTEST(shown(row->vsType), "vsType");
        QTEST(row->backwards, "backwards");
        QTEST(int(row->anomalies), "anomalies");
    }

    void fuelAnomalies_data() {
        QTest::addColumn<int>("threshold");
        QTest::addColumn<QStringList>("expected");  // date plate kind, in order
        QTest::newRow("30 %") << 30
                              << QStringList{"2024-01-13 C 里程倒退", "2024-01-20 A 油耗偏离", "2024-01-20 A 超出最大加注量",
                                             "2024-01-20 A 同日重复加注"};
        QTest::newRow("90 %: 87.5 % is within") << 90
                                                << QStringList{"2024-01-13 C 里程倒退", "2024-01-20 A 超出最大加注量",
                                                               "2024-01-20 A 同日重复加注"};
    }
    void fuelAnomalies() {
        QFETCH(int, threshold);
        QFETCH(QStringList, expected);
        const QHash<QString, qint64> keys = fuelFixture();
        const FuelEconomy got = fuelEconomy(con(), january(), threshold);
        QStringList seen;
        for (const Anomaly& a : got.anomalies)
            seen << a.date.toString(Qt::ISODate) + QLatin1Char(' ') + a.carNo + QLatin1Char(' ') + anomalyText(a.kind);
        QCOMPARE(seen, expected);
        // Each names the record it was found on.
        QCOMPARE(got.anomalies.first().key, keys.value(QStringLiteral("C2")));
        QCOMPARE(got.anomalies.last().key, keys.value(QStringLiteral("A6")));
        QCOMPARE(got.anomalies[1].key, keys.value(QStringLiteral("A5")));
    }

    // What each anomaly says it found, as the list shows it.
    void fuelAnomalyDetails() {
        fuelFixture();
        const FuelEconomy got = fuelEconomy(con(), january(), 30);
        QStringList details;
        for (const Anomaly& a : got.anomalies)
            details << a.detail;
        QCOMPARE(details, (QStringList{QStringLiteral("本次 4800 低于上次 5000"), QStringLiteral("15 / 中位 8 (87.5%)"),
                                       QStringLiteral("60 > 以往最大 45"), QStringLiteral("2024-01-20")}));
    }

    void fuelTrendOfOneVehicle() {
        fuelFixture();
        const FuelEconomy got = fuelEconomy(con(), january());
        for (const VehicleEconomy& v : got.vehicles)
            if (v.carNo == QStringLiteral("A")) {
                QStringList t;
                for (const TrendPoint& p : v.trend)
                    t << p.date.toString(QStringLiteral("MM-dd")) + QLatin1Char(' ') + shown(p.per100);
                QCOMPARE(t, (QStringList{"01-05 8", "01-10 9", "01-15 8", "01-20 15"}));
                return;
            }
        QFAIL("no row for A");
    }

    // Drivers on 轿车 in January: X drove A 1000 km and B 500 km: 1000 × 9.7368 / 100 +
    // 500 × 10.5 / 100 = 149.868 L over 1500 km = 9.9912 (−1.26 % against 10.1184); Y drove B
    // 1000 km: 10.5 (+3.77 %). Y's 300 km on C (no consumption) and a trip in February count
    // for nothing.
    void fuelPerDriver() {
        fuelFixture();
        const QHash<QString, qint64> cars = plates();
        trip(cars[QStringLiteral("A")], QDateTime(QDate(2024, 1, 8), QTime(8, 0)), "1000", "2000", m_driverX);
        trip(cars[QStringLiteral("B")], QDateTime(QDate(2024, 1, 9), QTime(8, 0)), "10000", "10500", m_driverX);
        trip(cars[QStringLiteral("B")], QDateTime(QDate(2024, 1, 18), QTime(8, 0)), "10500", "11500", m_driverY);
        trip(cars[QStringLiteral("C")], QDateTime(QDate(2024, 1, 19), QTime(8, 0)), "5000", "5300", m_driverY);
        trip(cars[QStringLiteral("A")], QDateTime(QDate(2024, 2, 1), QTime(8, 0)), "3000", "4000", m_driverY);
        const FuelEconomy got = fuelEconomy(con(), january());
        QStringList seen;
        for (const DriverEconomy& d : got.drivers)
            seen << d.typeName + QLatin1Char(' ') + d.driverName + QLatin1Char(' ') + shown(d.distance) + QLatin1Char(' ') +
                        shown(d.quantity) + QLatin1Char(' ') + shown(d.per100) + QLatin1Char(' ') + shown(d.vsType);
        // By type, then the most economical first.
        QCOMPARE(seen, (QStringList{"轿车 张三 1500 149.868 9.9912 -1.26", "轿车 李四 1000 105 10.5 3.77"}));
    }

    // Costs in January and February 2024:
    //  P (轿车, 一部): Jan fuel 300, maintenance 500, fee 100, accident 800, tolls 50,
    //     subsidy 20 = 1770, income 400; a returned trip of 500 km (its fill-up has no earlier
    //     reading). Feb fuel 350, insurance 1200, inspection 200, violation 150 = 1900, income
    //     600; no trip: the fill-ups' 400 km count. 3670 / 900 = 4.0778; income 1000 / 900.
    //  Q (面包车, 二部): Jan fee 90, no kilometres: no cost per kilometre.
    void costsPerGrouping_data() {
        QTest::addColumn<int>("grouping");
        QTest::addColumn<QStringList>("expected");  // label costs… total income km perKm incomePerKm
        QTest::newRow("vehicle") << int(Grouping::Vehicle)
                                 << QStringList{"P 650 500 100 1200 200 800 150 50 20 3670 1000 900 4.0778 1.1111",
                                                "Q 0 0 90 0 0 0 0 0 0 90 0 0  "};
        QTest::newRow("type") << int(Grouping::Type)
                              << QStringList{"轿车 650 500 100 1200 200 800 150 50 20 3670 1000 900 4.0778 1.1111",
                                             "面包车 0 0 90 0 0 0 0 0 0 90 0 0  "};
        QTest::newRow("department") << int(Grouping::Department)
                                    << QStringList{"一部 650 500 100 1200 200 800 150 50 20 3670 1000 900 4.0778 1.1111",
                                                   "二部 0 0 90 0 0 0 0 0 0 90 0 0  "};
        QTest::newRow("month") << int(Grouping::Month)
                               << QStringList{"2024-01 300 500 190 0 0 800 0 50 20 1860 400 500 3.72 0.8",
                                              "2024-02 350 0 0 1200 200 0 150 0 0 1900 600 400 4.75 1.5"};
    }
    void costsPerGrouping() {
        QFETCH(int, grouping);
        QFETCH(QStringList, expected);
        const qint64 p = car(QStringLiteral("P"), m_typeSedan, {}, m_deptA);
        const qint64 q = car(QStringLiteral("Q"), m_typeVan, {}, m_deptB);
        fill(p, QDate(2024, 1, 10), "40", dec("1000"), 0, "300");
        fill(p, QDate(2024, 2, 10), "45", dec("1400"), 0, "350");
        con().execute(QStringLiteral("INSERT INTO TWXGL (CARID,DTDATE,QCDATE,MONEY) VALUES (?,'2024-01-14','2024-01-15',500)"), {p});
        con().execute(QStringLiteral("INSERT INTO TFEE (CARID,DTDATE,TYPEID,MODE,MONEY) VALUES (?,'2024-01-20',-1,'一次付',100)"), {p});
        con().execute(QStringLiteral("INSERT INTO TFEE (CARID,DTDATE,TYPEID,MODE,MONEY) VALUES (?,'2024-01-03',-1,'一次付',90)"), {q});
        con().execute(QStringLiteral("INSERT INTO TFEE (CARID,DTDATE,TYPEID,MODE,MONEY) VALUES (?,'2024-03-01',-1,'一次付',999)"), {p});
        con().execute(QStringLiteral("INSERT INTO TBXGL (CARID,DTDATE,YXQX,MONEY) VALUES (?,'2024-02-01','2025-02-01',1200)"), {p});
        con().execute(QStringLiteral("INSERT INTO TNJGL (CARID,DTDATE,MONEY) VALUES (?,'2024-02-05',200)"), {p});
        con().execute(QStringLiteral("INSERT INTO TSGCL (CARID,DTDATE,DRIVERID,MYMONEY,BXMONEY) VALUES (?,'2024-01-25',?,800,300)"),
                      {p, m_driverX});
        con().execute(QStringLiteral("INSERT INTO TWZGL (CARID,DTDATE,DRIVERID,MONEY) VALUES (?,'2024-02-15',?,150)"), {p, m_driverX});
        con().execute(QStringLiteral("INSERT INTO TSRGL (CARID,DTDATE,TYPEID,MODE,MONEY) VALUES (?,'2024-02-20',-1,'一次收',600)"), {p});
        trip(p, QDateTime(QDate(2024, 1, 5), QTime(8, 0)), "500", "1000", m_driverX, "50", "20", "400");

        Filter f;
        f.from = QDate(2024, 1, 1);
        f.to = QDate(2024, 2, 29);
        QStringList seen;
        for (const CostRow& r : costs(con(), f, Grouping(grouping))) {
            QStringList parts{r.label};
            for (const Decimal& c : r.costs)
                parts << shown(c);
            parts << shown(r.total) << shown(r.income) << shown(r.km) << shown(r.perKm) << shown(r.incomePerKm);
            seen << parts.join(QLatin1Char(' '));
        }
        seen.sort();
        expected.sort();
        QCOMPARE(seen, expected);
    }

    void costsKeepToTheDepartmentChosen() {
        const qint64 p = car(QStringLiteral("P"), m_typeSedan, {}, m_deptA);
        const qint64 q = car(QStringLiteral("Q"), m_typeVan, {}, m_deptB);
        con().execute(QStringLiteral("INSERT INTO TFEE (CARID,DTDATE,TYPEID,MODE,MONEY) VALUES (?,'2024-01-20',-1,'一次付',100)"), {p});
        con().execute(QStringLiteral("INSERT INTO TFEE (CARID,DTDATE,TYPEID,MODE,MONEY) VALUES (?,'2024-01-03',-1,'一次付',90)"), {q});
        Filter f = january();
        f.deptKey = m_deptB;
        const QList<CostRow> rows = costs(con(), f, Grouping::Vehicle);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].label, QStringLiteral("Q"));
        QCOMPARE(shown(rows[0].total), QStringLiteral("90"));
    }

    // Services projected on 2024-03-31, 7 days ahead (the last 90 days from 2024-01-01):
    //  S: next at 12000 (or 2024-06-30); readings 10000 (trip out 01-15) to 11800 (fill-up
    //     03-20): 1800 / 90 = 20 km a day; 200 km left: 10 days, 2024-04-10; not within.
    //  T: next at 12100 or 2024-04-05; trip 12000 → 12090 on 03-01: 1 km a day, 10 km left:
    //     2024-04-10; the date comes first: 2024-04-05, within.
    //  U: next at 5000, already driven to 5200 (a trip long before): due today, within.
    //  V: next at 9000, no readings and no date: nothing projected, listed last.
    //  W: next at 20000 or 2024-03-20, no readings: overdue.
    //  A repair visit, a service dealt with and S's older service (next at 11000) are not listed.
    void serviceForecastSortedByDate_data() {
        QTest::addColumn<QStringList>("expected");  // plate perDay projected due within overdue
        QTest::newRow("fixture") << QStringList{"W   2024-03-20 1 1", "U  2024-03-31 2024-03-31 1 0",
                                                "T 1 2024-04-10 2024-04-05 1 0", "S 20 2024-04-10 2024-04-10 0 0",
                                                "V    0 0"};
    }
    void serviceForecastSortedByDate() {
        QFETCH(QStringList, expected);
        auto service = [&](qint64 carId, const char* km, const QVariant& date, int flag = 1, int noteFlag = 0) {
            con().execute(QStringLiteral("INSERT INTO TWXGL (CARID,DTDATE,FLAG,XCBYLC,DQDATE,NOTEFLAG,QCDATE) "
                                         "VALUES (?,'2023-12-01',?,?,?,?,'2023-12-02')"),
                          {carId, flag, dec(km), date, noteFlag});
        };
        const qint64 s = car(QStringLiteral("S"), m_typeSedan);
        const qint64 t = car(QStringLiteral("T"), m_typeSedan);
        const qint64 u = car(QStringLiteral("U"), m_typeSedan);
        const qint64 v = car(QStringLiteral("V"), m_typeSedan);
        const qint64 w = car(QStringLiteral("W"), m_typeSedan);
        service(s, "12000", QDate(2024, 6, 30));
        service(t, "12100", QDate(2024, 4, 5));
        service(u, "5000", {});
        service(v, "9000", {});
        service(w, "20000", QDate(2024, 3, 20));
        service(s, "10600", {}, 0);     // repair visit
        con().execute(QStringLiteral("INSERT INTO TWXGL (CARID,DTDATE,FLAG,XCBYLC,NOTEFLAG) VALUES (?,'2023-06-01',1,?,0)"),
                      {s, dec("11000")});  // overtaken by the later service
        service(t, "12010", {}, 1, 1);  // dealt with
        trip(s, QDateTime(QDate(2024, 1, 15), QTime(8, 0)), "10000", "10500");
        fill(s, QDate(2024, 3, 20), "40", dec("11800"));
        trip(t, QDateTime(QDate(2024, 3, 1), QTime(8, 0)), "12000", "12090");
        trip(u, QDateTime(QDate(2023, 6, 1), QTime(8, 0)), "0", "5200");
        Filter f;
        QStringList seen;
        for (const ServiceForecast& r : serviceForecast(con(), f, QDate(2024, 3, 31), 7))
            seen << QStringList{r.carNo, shown(r.perDay), shown(r.projected), shown(r.due), QString::number(r.withinLead),
                                QString::number(r.overdue)}
                        .join(QLatin1Char(' '));
        QCOMPARE(seen, expected);
    }

    // Each page's statements read the record tables through an index for a year's range.
    void plansReadThroughIndexes_data() {
        QTest::addColumn<int>("page");
        QTest::newRow("fuel") << 0;
        QTest::newRow("costs") << 1;
        QTest::newRow("forecast") << 2;
    }
    void plansReadThroughIndexes() {
        QFETCH(int, page);
        Filter f;
        f.from = QDate(2024, 1, 1);
        f.to = QDate(2024, 12, 31);
        const QList<db::SqlWhere> st = page == 0   ? fuelStatements(f)
                                       : page == 1 ? costStatements(f)
                                                   : forecastStatements(f, QDate(2024, 12, 31));
        QVERIFY(!st.isEmpty());
        for (const db::SqlWhere& s : st) {
            const QString plan = con().plan(s.text);
            qInfo().noquote() << plan;
            // The dated record tables are read through an index, never whole (A is the record).
            if (s.text.contains(QStringLiteral(" A ")))
                QVERIFY2(!plan.contains(QStringLiteral("A NATURAL")), qPrintable(s.text + QLatin1Char('\n') + plan));
        }
    }

private:
    QHash<QString, qint64> plates() {
        QHash<QString, qint64> out;
        const db::RowSet r = con().select(QStringLiteral("SELECT CODE,AUTOID FROM TCAR"));
        for (int i = 0; i < r.rowCount(); ++i)
            out.insert(r.text(i, QStringLiteral("CODE")), r.int64(i, QStringLiteral("AUTOID")));
        return out;
    }
    // The fuel fixture; the keys of the fill-ups by plate and number ("A5").
    QHash<QString, qint64> fuelFixture() {
        QHash<QString, qint64> k;
        const qint64 a = car(QStringLiteral("A"), m_typeSedan, dec("8"));
        const qint64 b = car(QStringLiteral("B"), m_typeSedan, dec("10"));
        const qint64 c = car(QStringLiteral("C"), m_typeSedan);
        const qint64 d = car(QStringLiteral("D"), m_typeSedan);
        const qint64 e = car(QStringLiteral("E"), m_typeSedan, dec("15"));
        const qint64 v = car(QStringLiteral("V"), m_typeVan);
        fill(a, QDate(2023, 11, 10), "40", dec("0"));
        fill(a, QDate(2023, 11, 30), "40", dec("500"));
        k[QStringLiteral("A1")] = fill(a, QDate(2023, 12, 20), "40", dec("1000"));
        k[QStringLiteral("A2")] = fill(a, QDate(2024, 1, 5), "40", dec("1500"));
        k[QStringLiteral("A3")] = fill(a, QDate(2024, 1, 10), "45", dec("2000"));
        k[QStringLiteral("A4")] = fill(a, QDate(2024, 1, 15), "40", dec("2500"));
        k[QStringLiteral("A5")] = fill(a, QDate(2024, 1, 20), "60", dec("2900"));
        k[QStringLiteral("A6")] = fill(a, QDate(2024, 1, 20), "5", dec("2900"));
        fill(a, QDate(2024, 2, 3), "99", dec("3000"));  // after the range
        fill(b, QDate(2024, 1, 2), "30", dec("10000"));
        fill(b, QDate(2024, 1, 12), "50", dec("10500"));
        fill(b, QDate(2024, 1, 22), "55", dec("11000"));
        fill(c, QDate(2024, 1, 3), "40", dec("5000"));
        k[QStringLiteral("C2")] = fill(c, QDate(2024, 1, 13), "40", dec("4800"));
        fill(c, QDate(2024, 1, 23), "40", dec("5300"));
        fill(d, QDate(2024, 1, 6), "20", dec("700"));
        fill(d, QDate(2024, 1, 16), "20", dec("700"));
        fill(e, QDate(2024, 1, 4), "30", dec("100"), 1);
        fill(e, QDate(2024, 1, 14), "30", dec("300"), 1);
        fill(v, QDate(2024, 1, 7), "20", dec("800"));
        return k;
    }
};

QTEST_GUILESS_MAIN(TestAnalytics)
#include "tst_analytics.moc"
