/*
 * Fills an empty database with an invented but consistent vehicle fleet. fill() makes a Filler and
 * calls run(), which writes master data first, then the past records of the vehicles one by one,
 * then the present state. The steps share the Filler's members: keys and names stored by an early
 * step are looked up by position in later ones, so the order of the steps is fixed. Dates count
 * from the given day, and the random numbers come from a generator with a fixed seed. The work is
 * committed in batches.
 */
#include "dbadmin/DemoData.h"

#include "db/Connection.h"
#include "db/Transaction.h"

#include <QHash>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <optional>
#include <random>
#include <stdexcept>

using db::Connection;
using db::Decimal;

namespace {

// Amounts pass through Decimal so that they are rounded to a fixed number of places. The default
// of 2 suits money; distances and quantities are passed with 4.
QVariant dec(double v, int places = 2) {
    return QVariant::fromValue(Decimal::fromDouble(v, places));
}

QVariant nullValue() {
    return QVariant();
}

// NOTEFLAG of a record whose due-date reminder was dealt with (1) or is still open (0).
QVariant handled(bool dealtWith) {
    return dealtWith ? 1 : 0;
}

// py holds the pinyin initials of the name, as in BMJL for 部门经理. Latin letters and digits in a
// name are kept, as in GPSFWF for GPS服务费.
struct Entry {
    const char* name;
    const char* py;
};

// A name and its pinyin initials, one letter per character.
struct NamePart {
    const char* text;
    const char* py;
};

// There are 24 surnames here and 38 given names below. personName() relies on the sizes of the two
// arrays, not on these numbers, but changing either array changes the names of the whole demo
// staff.
const NamePart kSurnames[] = {
    {"王", "W"}, {"李", "L"}, {"张", "Z"}, {"刘", "L"}, {"陈", "C"}, {"杨", "Y"}, {"黄", "H"}, {"赵", "Z"},
    {"吴", "W"}, {"周", "Z"}, {"徐", "X"}, {"孙", "S"}, {"马", "M"}, {"朱", "Z"}, {"胡", "H"}, {"郭", "G"},
    {"何", "H"}, {"高", "G"}, {"林", "L"}, {"罗", "L"}, {"郑", "Z"}, {"梁", "L"}, {"谢", "X"}, {"宋", "S"},
};
const NamePart kGiven[] = {
    {"伟", "W"}, {"芳", "F"}, {"娜", "N"}, {"敏", "M"}, {"静", "J"}, {"丽", "L"}, {"强", "Q"}, {"磊", "L"},
    {"军", "J"}, {"洋", "Y"}, {"勇", "Y"}, {"艳", "Y"}, {"杰", "J"}, {"娟", "J"}, {"涛", "T"}, {"明", "M"},
    {"超", "C"}, {"秀英", "XY"}, {"霞", "X"}, {"平", "P"}, {"刚", "G"}, {"建华", "JH"}, {"文", "W"}, {"华", "H"},
    {"辉", "H"}, {"鹏", "P"}, {"飞", "F"}, {"斌", "B"}, {"宇", "Y"}, {"浩", "H"}, {"凯", "K"}, {"俊", "J"},
    {"志强", "ZQ"}, {"国庆", "GQ"}, {"海燕", "HY"}, {"晓东", "XD"}, {"红梅", "HM"}, {"立新", "LX"},
};

// The entries list refers to an array that lives as long as kDictionary, because the table is
// initialised in place. A Category built from a temporary list and kept would point at an array
// that is gone.
struct Category {
    const char* ccode;
    std::initializer_list<Entry> entries;
};

// Later steps address the entries by their position within a category: people() takes entry 4 of
// '004' as the duty of a driver, and kKinds points into '006', '007' and '008'. New entries
// therefore belong at the end of their category. The order of the categories themselves does not
// matter, since they are looked up by code.
const Category kDictionary[] = {
    {"001", {{"汉族", "HZ"}, {"回族", "HZ"}, {"满族", "MZ"}, {"蒙古族", "MGZ"}, {"壮族", "ZZ"}}},
    {"002", {{"北京", "BJ"}, {"河北", "HB"}, {"山东", "SD"}, {"河南", "HN"}, {"江苏", "JS"}, {"湖北", "HB"}}},
    {"003", {{"高中", "GZ"}, {"中专", "ZZ"}, {"大专", "DZ"}, {"本科", "BK"}, {"硕士", "SS"}}},
    {"004", {{"总经理", "ZJL"}, {"部门经理", "BMJL"}, {"主管", "ZG"}, {"职员", "ZY"}, {"驾驶员", "JSY"}, {"调度员", "DDY"}}},
    {"005", {{"白色", "BS"}, {"黑色", "HS"}, {"银色", "YS"}, {"红色", "HS"}, {"蓝色", "LS"}}},
    {"006", {{"大众", "DZ"}, {"丰田", "FT"}, {"别克", "BK"}, {"比亚迪", "BYD"}, {"宇通", "YT"}, {"江铃", "JL"}}},
    {"007", {{"帕萨特", "PST"}, {"凯美瑞", "KMR"}, {"GL8", "GL8"}, {"汉EV", "HEV"}, {"ZK6122", "ZK6122"}, {"顺达", "SD"}}},
    {"008", {{"轿车", "JC"}, {"商务车", "SWC"}, {"越野车", "YYC"}, {"中型客车", "ZXKC"}, {"货车", "HC"}, {"新能源车", "XNYC"}}},
    {"010", {{"92#汽油", "92#QY"}, {"95#汽油", "95#QY"}, {"98#汽油", "98#QY"}, {"0#柴油", "0#CY"}}},
    {"009", {{"发动机维修", "FDJWX"}, {"底盘维修", "DPWX"}, {"电气维修", "DQWX"}, {"钣金喷漆", "BJPQ"}, {"事故维修", "SGWX"}}},
    {"011", {{"停车费", "TCF"}, {"路桥费", "LQF"}, {"车船税", "CCS"}, {"GPS服务费", "GPSFWF"}, {"洗车费", "XCF"}}},
    {"012", {{"常规保养", "CGBY"}, {"首次保养", "SCBY"}, {"大保养", "DBY"}}},
    {"013", {{"超速行驶", "CSXS"}, {"违章停车", "WZTC"}, {"闯红灯", "CHD"}, {"不按导向车道行驶", "BADXCDXS"}}},
    {"014", {{"交强险", "JQX"}, {"车损险", "CSX"}, {"第三者责任险", "DSZZRX"}, {"车上人员责任险", "CSRYZRX"}, {"不计免赔", "BJMP"}}},
    {"015", {{"病假", "BJ"}, {"事假", "SJ"}, {"年假", "NJ"}, {"婚假", "HJ"}}},
    {"016", {{"租车收入", "ZCSR"}, {"运费收入", "YFSR"}, {"包车收入", "BCSR"}}},
    {"017", {{"首都机场", "SDJC"}, {"北京南站", "BJNZ"}, {"市政府", "SZF"}, {"天津分公司", "TJFGS"}, {"石家庄办事处", "SJZBSC"}}},
    {"018", {{"个", "G"}, {"套", "T"}, {"升", "S"}, {"件", "J"}, {"桶", "T"}}},
    {"019", {{"更换机油", "GHJY"}, {"更换机滤", "GHJL"}, {"更换刹车片", "GHSCP"}, {"四轮定位", "SLDW"}, {"更换轮胎", "GHLT"}, {"空调检修", "KTJX"}}},
    {"020", {{"第一车队", "DYCD"}, {"第二车队", "DECD"}, {"第三车队", "DSCD"}}},
    {"021", {{"公务接待", "GWJD"}, {"业务洽谈", "YWQT"}, {"会议用车", "HYYC"}, {"物资运输", "WZYS"}, {"接送机", "JSJ"}}},
    {"022", {{"地下车库", "DXCK"}, {"办公楼东侧", "BGLDC"}, {"停车场A区", "TCCAQ"}}},
};
// Kilometres attached to the destinations of category '017', in the order above.
const int kDestinationKm[] = {35, 20, 10, 130, 290};

// The last department is the drivers' own: people() puts the drivers there and spreads other
// staff, as fleet() spreads the vehicles, over the ones before it. A new department has to be
// inserted ahead of it.
const Entry kDepartments[] = {
    {"办公室", "BGS"}, {"财务部", "CWB"}, {"人力资源部", "RLZYB"}, {"行政部", "XZB"},
    {"市场部", "SCB"}, {"技术部", "JSB"}, {"后勤保障部", "HQBZB"}, {"车队管理中心", "CDGLZX"},
};

struct Partner {
    const char* name;
    const char* py;
    int type;
    const char* contact;
    const char* phone;
};
// Addressed by position: 0 and 1 are workshops, 2 and 3 fuel stations, 4 the charging station, 5
// the vehicle administration, 6 and 7 insurers. A new partner belongs at the end, or the records
// will name the wrong kind of partner.
const Partner kPartners[] = {
    {"北京中汽南方4S店", "BJZQNF4SD", 1, "钱经理", "010-67891234"},
    {"鑫源汽车维修中心", "XYQCWXZX", 1, "孙师傅", "010-83456721"},
    {"中国石化加油站(西直门)", "ZGSHJYZ(XZM)", 2, "", "010-62251188"},
    {"中国石油加油站(望京)", "ZGSYJYZ(WJ)", 2, "", "010-64723355"},
    {"国家电网充电站(亦庄)", "GJDWCDZ(YZ)", 2, "", "95598"},
    {"北京市公安局交通管理局车辆管理所", "BJSGAJJTGLJCLGLS", 3, "", "010-12345678"},
    {"中国人民财产保险股份有限公司", "ZGRMCCBXGFYXGS", 4, "周经理", "95518"},
    {"平安财产保险股份有限公司", "PACCBXGFYXGS", 4, "吴经理", "95511"},
};

// price is the price of one unit; the maintenance lines in vehicleHistory() multiply it by the
// quantity.
struct Part {
    const char* code;
    const char* name;
    const char* py;
    const char* spec;
    double price;
    const char* unit;
};
const Part kParts[] = {
    {"001", "机油", "JY", "5W-30 4L", 298, "桶"},     {"002", "机油滤清器", "JYLQQ", "通用型", 45, "个"},
    {"003", "空气滤清器", "KQLQQ", "通用型", 68, "个"}, {"004", "刹车片", "SCP", "前轮", 360, "套"},
    {"005", "轮胎", "LT", "215/55 R17", 680, "个"},   {"006", "雨刮片", "YGP", "24寸+18寸", 120, "套"},
    {"007", "火花塞", "HHS", "铱金", 85, "个"},       {"008", "蓄电池", "XDC", "60Ah", 560, "个"},
    {"009", "防冻液", "FDY", "-35℃ 4L", 110, "桶"},   {"010", "变速箱油", "BSXY", "ATF 1L", 95, "升"},
};

// The kind of a vehicle, tied to the dictionary entries above.
struct VehicleKind {
    int type;   // index in '008'
    int brand;  // index in '006'
    int model;  // index in '007'
    int seats;
    double weight;
    // Used per 100 km, in the unit of the fuel kind: 200 km at 8.5 come to 17 before
    // vehicleHistory() varies the quantity by up to 8 percent.
    double consumption;
    double price;
    const char* size;
    // Decides the form of the plate, the prefix of the card, the partner that issues the card and
    // the way fill-ups are priced.
    bool electric;
};
// fleet() takes row 5 for every sixth vehicle and rows 0 to 4 in turn for the others, so the
// electric kind has to stay at row 5. Rows with type 3 or 4, the bus and the truck, get diesel and
// hire income in vehicleHistory().
const VehicleKind kKinds[] = {
    {0, 0, 0, 5, 0.5, 8.5, 218000, "4948×1836×1469", false},
    {0, 1, 1, 5, 0.5, 7.8, 245000, "4885×1840×1455", false},
    {1, 2, 2, 7, 0.7, 10.5, 329000, "5238×1878×1776", false},
    {3, 4, 4, 45, 3.5, 22.0, 980000, "11980×2550×3650", false},
    {4, 5, 5, 3, 1.5, 11.0, 126000, "5996×2000×2300", false},
    {5, 3, 3, 5, 0.5, 15.0, 259800, "4995×1910×1495", true},
};

// Does the filling for a single run. The members collect what was written so far, and nothing
// resets them, so a second fill needs a new Filler.
class Filler {
public:
    // Keeps references to the connection and the options, which therefore have to outlive the
    // object. The fixed seed makes a run with the same options on the same build draw the same
    // numbers; the keys made by QUuid still differ.
    Filler(Connection& c, const DemoData::Options& o) : conn(c), opt(o), rng(20240501u) {
        scale = std::max(1, o.scale);
        // The number of 90-day periods of past records. It grows more slowly than the fleet:
        // scales 1 to 7 give 1 period, 8 gives 2 and 40 gives 10.
        history = std::max(1, scale / 4);
        today = o.today;
    }

    DemoData::Counts run();

private:
    Connection& conn;
    const DemoData::Options& opt;
    // The one source of random numbers for all steps. A draw added or removed anywhere shifts the
    // values of everything written after it.
    std::mt19937 rng;
    int scale = 1;
    int history = 1;
    QDate today;
    DemoData::Counts counts;

    QHash<QString, QList<qint64>> dict;  // category -> keys in list order
    // Filled together with dict, so the same position in both lists means the same entry: dict
    // gives the key for a foreign key column, dictNames the text for a column that holds the name.
    QHash<QString, QStringList> dictNames;
    // Runs parallel to deptNames; newRequest() finds a department's name by the position of its
    // key here.
    QList<qint64> depts;
    QStringList deptNames;
    struct Person {
        qint64 id;
        QString code;
        QString name;
        qint64 dept;
        qint64 fleet;
        QString mobile;
    };
    QList<Person> staff;
    QList<int> drivers;  // indexes into staff
    // Copies of the staff members who got a login, in the order of the list in usersAndRights(): 0
    // is the dispatcher, 1 the department leader, then the two clerks. newRequest() and queues()
    // rely on these positions.
    QList<Person> users;
    struct Vehicle {
        qint64 id;
        QString plate;
        // Points into the static table kKinds, so copies of a Vehicle may share it freely.
        const VehicleKind* kind;
        int driver;  // index into staff
        qint64 dept;
        qint64 fleet;
        QString card;  // fuel or charging card
        QString etc;
        // The reading after the last returned trip. trip() moves it on, and a trip still out
        // leaves it alone. Trips of one vehicle have to be made in the order of their dates, or
        // the readings would run backwards.
        double odometer;
        int fuelKind;  // 0 fuel, 1 electricity
    };
    QList<Vehicle> vehicles;
    // Kept in step by hand with the rows written for top-ups and card payments, since it is not
    // read back from the database. Code that writes such a row has to change the balance too.
    QHash<QString, double> balance;  // card number -> balance we expect (to top up in time)
    QHash<QString, double> etcBalance;
    QString mainCard = QStringLiteral("ZK0001");
    // The number of the request made last. trip() writes it beside the request's key, so the two
    // calls have to follow each other directly.
    int billNo = 0;
    // The request made last: a trip that serves it takes its requester, cause and destination.
    struct RequestMade {
        int requester = 0;
        int dest = 0;
        int cause = 0;
    } lastRequest;
    QSet<int> busyDrivers;  // drivers out on an open trip

    // Both ends are included: rnd(0, 4) can give 0, 1, 2, 3 or 4. An index into a list of n
    // entries therefore needs n - 1 as its upper end.
    int rnd(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); }
    double rndf(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }
    template <typename T>
    const T& pick(const QList<T>& l) { return l[rnd(0, int(l.size()) - 1)]; }

    void log(const QString& s) {
        if (opt.log)
            opt.log(s);
    }
    // Runs an INSERT through select(), because RETURNING makes the statement give back a row, here
    // with the new key. The statement passed in must not have a RETURNING clause of its own, and
    // its table needs the column AUTOID.
    qint64 insert(const QString& sql, const QVariantList& params) {
        return conn.select(sql + QStringLiteral(" RETURNING AUTOID"), params).int64(0, QStringLiteral("AUTOID"));
    }
    void exec(const QString& sql, const QVariantList& params = {}) { conn.execute(sql, params); }
    // The batch under way, committed every 20 vehicles; rolled back with the filler when a step throws.
    std::optional<db::Transaction> batch;
    // emplace() destroys the old transaction before it starts the new one. The commit has to come
    // first: after it the old destructor does nothing, without it the destructor would roll the
    // batch back.
    void commitBatch() {
        batch->commit();
        batch.emplace(conn);
    }

    // Gives the same name for the same number, without drawing at random. The surname changes with
    // each step and the given name after every 24: number 30 is surname 6 with given name 1, 黄芳
    // with the initials HF. The initials are returned through py, which must not be null.
    QString personName(int i, QString* py) {
        const int ns = int(std::size(kSurnames));
        const int ng = int(std::size(kGiven));
        const NamePart& s = kSurnames[i % ns];
        const NamePart& g1 = kGiven[(i / ns) % ng];
        QString name = QString::fromUtf8(s.text) + QString::fromUtf8(g1.text);
        *py = QString::fromLatin1(s.py) + QString::fromLatin1(g1.py);
        // From number 24 * 38 = 912 on, the pairs would repeat. Number 912 starts again with the
        // first pair and adds given name 1, which makes 王伟芳.
        if (i >= ns * ng) {  // a third character keeps large sets of names apart
            const NamePart& g2 = kGiven[(i / (ns * ng)) % ng];
            name += QString::fromUtf8(g2.text);
            *py += QString::fromLatin1(g2.py);
        }
        return name;
    }
    // The remainder is taken before the sum, so the number after 13 stays within nine digits: i =
    // 1 gives 13900007919. The factor spreads neighbouring people over distant numbers.
    QString mobile(int i) { return QStringLiteral("13%1").arg(900000000 + i * 7919 % 99999999, 9, 10, QLatin1Char('0')); }
    QDateTime at(const QDate& d, int hour, int minute) { return QDateTime(d, QTime(hour, minute)); }

    void organisation();
    void dictionary();
    void departmentsAndPartners();
    void people();
    void usersAndRights();
    void cards();
    void fleet();
    void vehicleHistory(Vehicle& v, int index);
    void requestsAndCurrentState();
    void leave();
    void queues();

    void chargeCard(const QString& card, double amount, const QDate& date);
    void chargeEtc(const QString& card, double amount, const QDate& date);
    qint64 newRequest(int requester, int status, int agreed, bool closed, const QDateTime& made, const QDateTime& needed);
    qint64 trip(Vehicle& v, const QDateTime& out, qint64 request, bool returned);
};

// These are updates: where a row with the code is missing, nothing is written and no error is
// raised. The name in the first statement stands again as a literal in queues(), so the two have
// to change together.
void Filler::organisation() {
    exec(QStringLiteral("UPDATE TDICTIONARY SET NAME=? WHERE CCODE='A999'"), {QStringLiteral("景辕示范物流有限公司")});
    exec(QStringLiteral("UPDATE TDICTIONARY SET NAME=? WHERE CCODE='B999'"), {QStringLiteral("0.5")});
}

void Filler::dictionary() {
    for (const Category& cat : kDictionary) {
        const QString ccode = QString::fromLatin1(cat.ccode);
        int n = 0;
        for (const Entry& e : cat.entries) {
            ++n;
            // Stays without a value except for the destinations of '017', which carry their
            // distance. Both lists have to be equally long: a sixth destination without a sixth
            // distance would be read past the end of kDestinationKm.
            QVariant num;
            if (ccode == QLatin1String("017"))
                num = dec(kDestinationKm[n - 1], 0);
            const qint64 id = insert(QStringLiteral("INSERT INTO TDICTIONARY (CCODE,CODE,NAME,PY,STOP,NUMFIELD) VALUES (?,?,?,?,0,?)"),
                                     {ccode, QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')), QString::fromUtf8(e.name),
                                      QString::fromUtf8(e.py), num});
            // The key and the name are appended in the same pass, which keeps the positions in
            // dict and dictNames equal.
            dict[ccode].append(id);
            dictNames[ccode].append(QString::fromUtf8(e.name));
        }
    }
}

void Filler::departmentsAndPartners() {
    int n = 0;
    for (const Entry& d : kDepartments) {
        ++n;
        QString py;
        // The heads use the name numbers 101 to 108. They are written as names into the department
        // row and get no staff record of their own. personName() needs a place for the initials,
        // which are not used here.
        const QString head = personName(100 + n, &py);
        depts.append(insert(QStringLiteral("INSERT INTO TDEPARTMENT (CODE,NAME,PY,PHONE,EMPNAME,STOP) VALUES (?,?,?,?,?,0)"),
                            {QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')), QString::fromUtf8(d.name),
                             QString::fromUtf8(d.py), QStringLiteral("010-6688%1").arg(1000 + n), head}));
        deptNames.append(QString::fromUtf8(d.name));
    }
    n = 0;
    for (const Partner& p : kPartners) {
        ++n;
        exec(QStringLiteral("INSERT INTO TUNIT (CODE,NAME,PY,CCODE,CONTACT,PHONE,ADDRESS,STOP) VALUES (?,?,?,?,?,?,?,0)"),
             {QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')), QString::fromUtf8(p.name), QString::fromUtf8(p.py), p.type,
              QString::fromUtf8(p.contact), QString::fromLatin1(p.phone), QStringLiteral("北京市")});
    }
    // The codes come from the table, not from a counter, because the maintenance lines repeat them
    // as the part's code.
    for (const Part& p : kParts)
        exec(QStringLiteral("INSERT INTO TPJ (CODE,NAME,PY,SPEC,PRICE,DW,STOP) VALUES (?,?,?,?,?,?,0)"),
             {QString::fromLatin1(p.code), QString::fromUtf8(p.name), QString::fromLatin1(p.py), QString::fromUtf8(p.spec),
              dec(p.price, 2), QString::fromUtf8(p.unit)});
}

// Writes staff in three groups whose positions others rely on. At scale 1, positions 0 to 5 are
// office staff, 6 to 17 drivers and 18 to 29 further staff. usersAndRights() takes positions 0 to
// 3 as users, and requestsAndCurrentState() draws requesters from the first 6 * scale.
void Filler::people() {
    // Office staff first (the demo users are among them), then drivers, then more staff.
    const int office = 6 * scale;
    const int driverCount = 12 * scale;
    const int total = 30 * scale;
    const QList<qint64>& fleets = dict[QStringLiteral("020")];
    for (int i = 0; i < total; ++i) {
        QString py;
        const QString name = personName(i, &py);
        const bool driver = i >= office && i < office + driverCount;
        // A driver goes to the last department; the others are dealt in turn to the departments
        // before it.
        const int d = driver ? int(depts.size()) - 1 : i % int(depts.size() - 1);
        const qint64 fleet = driver ? fleets[i % fleets.size()] : 0;
        const QString code = QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        const QString mob = mobile(i);
        const QDate birthday = today.addYears(-rnd(23, 55)).addDays(-rnd(0, 364));
        // The 17 values that both INSERTs below begin with, in the order of their columns. STOP
        // and STATUS are literals in the statements, so no value stands here for them. The duty
        // follows the later role: position 0 becomes 调度员 and position 1 部门经理, as these two get the
        // dispatcher and leader logins.
        QVariantList params = {code, name, py, (i % 3 == 1) ? QStringLiteral("女") : QStringLiteral("男"), birthday,
                               QStringLiteral("1101051980%1").arg(10000000 + i * 7, 8, 10, QLatin1Char('0')),
                               QStringLiteral("010-8765%1").arg(1000 + i % 9000), mob,
                               QStringLiteral("staff%1@example.com").arg(i + 1), QStringLiteral("北京市朝阳区"),
                               today.addYears(-rnd(1, 15)), depts[d], dictNames[QStringLiteral("001")][i % 3 == 2 ? 1 : 0],
                               dictNames[QStringLiteral("002")][i % 6], dictNames[QStringLiteral("003")][driver ? 1 : 3],
                               dictNames[QStringLiteral("004")][driver ? 4 : (i == 0 ? 5 : (i == 1 ? 1 : 3))], driver ? 1 : 0};
        qint64 id;
        if (driver) {
            // Licence check falls due within a week for every sixth driver.
            const QDate due = (i % 6 == 0) ? today.addDays(rnd(1, 6)) : today.addDays(rnd(40, 700));
            // Adds the eight values for the driver's columns, from SSCD to DQRQ. Their order has
            // to match the end of the column list below.
            params << (fleet ? QVariant(fleet) : nullValue()) << QStringLiteral("1101%1").arg(i + 1, 8, 10, QLatin1Char('0'))
                   << QStringLiteral("6年") << today.addYears(-rnd(3, 20)) << QStringLiteral("%1年").arg(rnd(3, 25))
                   << (i % 4 == 0 ? QStringLiteral("A1") : QStringLiteral("C1")) << QStringLiteral("北京市公安局交通管理局") << due;
            id = insert(QStringLiteral(
                            "INSERT INTO TDRIVER (CODE,NAME,PY,SEX,BIRTHDAY,CARD,PHONE,MOBILE,EMAIL,ADDRESS,RZDATE,DEPTID,"
                            "MZNAME,JGNAME,XLNAME,DUTYNAME,SJFLAG,STOP,STATUS,SSCD,DRIVECARD,YXQ,LZRQ,JL,ZJCX,FZJG,DQRQ) "
                            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,'空闲',?,?,?,?,?,?,?,?)"),
                        params);
            // Done before the person is appended, when the size of staff is still the position
            // this person is about to get.
            drivers.append(int(staff.size()));
        } else {
            // Every fifth person outside the drivers is attached to the first fleet; for the
            // others the column is left without a value.
            params << (i % 5 == 0 ? QVariant(fleets[0]) : nullValue());
            id = insert(QStringLiteral("INSERT INTO TDRIVER (CODE,NAME,PY,SEX,BIRTHDAY,CARD,PHONE,MOBILE,EMAIL,ADDRESS,RZDATE,DEPTID,"
                                       "MZNAME,JGNAME,XLNAME,DUTYNAME,SJFLAG,STOP,STATUS,SSCD) "
                                       "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,'空闲',?)"),
                        params);
        }
        staff.append({id, code, name, depts[d], fleet, mob});
    }
    counts.staff = int(staff.size());
    // VIP guests, without department.
    const char* titles[] = {"董事长", "总经理", "区域总监", "合作方代表", "特邀专家"};
    // The guests' names start at number 500 and go up in steps of 3, and their mobile numbers
    // start at 900, apart from the low numbers that the first staff members use.
    for (int i = 0; i < 5 * scale; ++i) {
        QString py;
        const QString name = personName(500 + i * 3, &py);
        exec(QStringLiteral("INSERT INTO TGBXX (CODE,NAME,PY,SEX,MOBILE,DEPTID,DUTYNAME,MEMO,STOP) VALUES (?,?,?,?,?,-1,?,?,0)"),
             {QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0')), name, py, QStringLiteral("男"), mobile(900 + i),
              QString::fromUtf8(titles[i % 5]), QStringLiteral("重要来宾")});
    }
}

// Writes three roles with their rights and four users with a role and fleets. Needs the rights
// catalogue in TAUTHLIST, the fleets from dictionary() and the first four staff members from
// people().
void Filler::usersAndRights() {
    // Roles and their rights: every right whose code starts with one of the given codes,
    // stored like the rights tree does: fully granted nodes with 2, their partly granted
    // ancestors (the root "00" included) with 3.
    const db::RowSet catalogue = conn.select(QStringLiteral("SELECT CODE FROM TAUTHLIST ORDER BY CODE"));
    QStringList all;
    for (int r = 0; r < catalogue.rowCount(); ++r)
        all.append(catalogue.text(r, QStringLiteral("CODE")).trimmed());
    // A right is granted when its code starts with one of the prefixes and with none of the
    // exceptions; the exceptions are applied last and so always win. The codes form a tree in
    // which a child's code begins with that of its parent.
    auto grant = [&](qint64 role, const QStringList& prefixes, const QStringList& except) {
        QSet<QString> granted;
        for (const QString& c : all) {
            bool in = false;
            for (const QString& p : prefixes)
                in = in || c.startsWith(p);
            for (const QString& e : except)
                in = in && !c.startsWith(e);
            if (in)
                granted.insert(c);
        }
        QStringList nodes = all;
        nodes.prepend(QStringLiteral("00"));
        for (const QString& node : nodes) {
            const bool root = node == QLatin1String("00");
            bool any = false;
            // full starts with the node's own grant and is then lost with the first descendant
            // that is not granted. The root counts as granted itself, so that its state depends on
            // the rights below it alone.
            bool full = granted.contains(node) || root;
            for (const QString& c : all) {
                if ((root || (c.startsWith(node) && c != node))) {
                    any = any || granted.contains(c);
                    full = full && granted.contains(c);
                }
            }
            // Take the clerk, with 021001 to 021005: a granted node with nothing missing below it
            // gets 2, and an ancestor such as 02, which is not granted itself, gets 3 because
            // something below it is. A granted node with an excepted right below it also gets 3.
            int state = 0;
            if (granted.contains(node) || any)
                state = full ? 2 : 3;
            // Nodes without a grant get no row at all. The role key is passed as text because PID
            // holds user codes as well: FLAG 1 goes with a role, FLAG 2 with a user, as in the
            // last statement of this method.
            if (state)
                exec(QStringLiteral("INSERT INTO TRUAUTH (FLAG,PID,AUTHCODE,STATEINDEX) VALUES (1,?,?,?)"),
                     {QString::number(role), node, state});
        }
    };
    const qint64 dispatcher = insert(QStringLiteral("INSERT INTO TROLE (CODE,NAME,PY,STOP) VALUES ('001','调度员','DDY',0)"), {});
    const qint64 leader = insert(QStringLiteral("INSERT INTO TROLE (CODE,NAME,PY,STOP) VALUES ('002','部门领导','BMLD',0)"), {});
    const qint64 clerk = insert(QStringLiteral("INSERT INTO TROLE (CODE,NAME,PY,STOP) VALUES ('003','普通职员','PTZY',0)"), {});
    // 021010 is taken out again although the prefix 02 covers it, so a node above it such as 02 is
    // stored as partly granted.
    grant(dispatcher, {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04"),
                       QStringLiteral("0503"), QStringLiteral("0507"), QStringLiteral("0510"), QStringLiteral("0511"),
                       QStringLiteral("0512"), QStringLiteral("0513"), QStringLiteral("0604")},
          {QStringLiteral("021010")});
    grant(leader, {QStringLiteral("01"), QStringLiteral("0201"), QStringLiteral("0210"), QStringLiteral("03"),
                   QStringLiteral("04"), QStringLiteral("0604")},
          {QStringLiteral("021020"), QStringLiteral("021021"), QStringLiteral("021022"), QStringLiteral("021023")});
    grant(clerk, {QStringLiteral("021001"), QStringLiteral("021002"), QStringLiteral("021003"), QStringLiteral("021004"),
                  QStringLiteral("021005")},
          {});

    // Users: the first office staff members, each with a role and fleets.
    const QList<qint64>& fleets = dict[QStringLiteral("020")];
    // person is a position in staff; fleets are the keys of the fleets the user may work with,
    // written to TRUCDAUTH one by one.
    struct U {
        int person;
        qint64 role;
        QList<qint64> fleets;
        const char* cid;
    };
    // The dispatcher gets every fleet, the leader two and the clerks one each. The cid texts of
    // the first two users are built again in queues(), so they have to stay the same in both
    // places.
    const QList<U> list = {{0, dispatcher, fleets, "demo-cid-0001"},
                           {1, leader, {fleets[0], fleets[1]}, "demo-cid-0002"},
                           {2, clerk, {fleets[0]}, ""},
                           {3, clerk, {fleets[1]}, ""}};
    // The demo users share one password hash, the one given in the options. The login code is the
    // staff code, so the first user is 00001.
    for (const U& u : list) {
        const Person& p = staff[u.person];
        exec(QStringLiteral("INSERT INTO TUSER (CODE,PWD,\"ADMIN\",STOP,CID) VALUES (?,?,0,0,?)"),
             {p.code, opt.userPasswordHash, QString::fromLatin1(u.cid)});
        exec(QStringLiteral("INSERT INTO TUSERROLE (CODE,ROLEID) VALUES (?,?)"), {p.code, u.role});
        for (qint64 f : u.fleets)
            exec(QStringLiteral("INSERT INTO TRUCDAUTH (CODE,SSCD) VALUES (?,?)"), {p.code, f});
        users.append(p);
    }
    // One user holds a right of its own besides its role: printing the dispatch sheet.
    exec(QStringLiteral("INSERT INTO TRUAUTH (FLAG,PID,AUTHCODE,STATEINDEX) VALUES (2,?,'020111',2)"), {staff[2].code});
}

void Filler::cards() {
    exec(QStringLiteral("INSERT INTO TYCARD (CODE,DTDATE,HANDLER,DWNAME,MEMO,STOP,ZKFLAG,YDFLAG) VALUES (?,?,?,?,?,0,1,0)"),
         {mainCard, today.addYears(-3), staff[0].name, QString::fromUtf8(kPartners[2].name), QStringLiteral("单位主卡")});
    balance.insert(mainCard, 0);
    // The first deposit is dated ten days before the vehicle histories begin, so that no payment
    // by card comes before the money for it. The period has to stay in line with the 90 * history
    // days in vehicleHistory().
    const QDate first = today.addDays(-90 * history - 10);
    exec(QStringLiteral("INSERT INTO TCZJL (CODE,FSE,OPTDATE,FKFS,ZKCODE,OPTNAME,MEMO) VALUES (?,?,?,?,'',?,?)"),
         {mainCard, dec(50000), first, QStringLiteral("对公帐户"), staff[0].name, QStringLiteral("主卡充值")});
    balance[mainCard] += 50000;
}

// To be called before a card payment is written, with the amount and the day of that payment. It
// adds at most one fixed sum and does not subtract the payment; the caller does that after writing
// its record.
void Filler::chargeCard(const QString& card, double amount, const QDate& date) {
    // Tops a card up in time, the way the fleet office does, before it pays.
    if (balance.value(card) >= amount)
        return;
    // The prefix given in fleet() decides where the money comes from: YK cards are filled from the
    // main card, while the DK cards of electric vehicles are paid for directly.
    const bool subCard = card.startsWith(QLatin1String("YK"));
    if (subCard) {
        // The main card is filled up first when it could not cover the 3000 to be moved. With 2000
        // left it goes to 52000 and then to 49000, so the transfer does not take it below 0.
        if (balance.value(mainCard) < 3000) {
            exec(QStringLiteral("INSERT INTO TCZJL (CODE,FSE,OPTDATE,FKFS,ZKCODE,OPTNAME,MEMO) VALUES (?,?,?,?,'',?,?)"),
                 {mainCard, dec(50000), date, QStringLiteral("对公帐户"), staff[0].name, QString()});
            balance[mainCard] += 50000;
        }
        exec(QStringLiteral("INSERT INTO TCZJL (CODE,FSE,OPTDATE,FKFS,ZKCODE,OPTNAME,MEMO) VALUES (?,?,?,?,?,?,?)"),
             {card, dec(3000), date, QStringLiteral("主卡充副卡"), mainCard, staff[0].name, QString()});
        balance[mainCard] -= 3000;
        balance[card] += 3000;
    } else {
        exec(QStringLiteral("INSERT INTO TCZJL (CODE,FSE,OPTDATE,FKFS,ZKCODE,OPTNAME,MEMO) VALUES (?,?,?,?,'',?,?)"),
             {card, dec(1000), date, QStringLiteral("微信"), staff[0].name, QString()});
        balance[card] += 1000;
    }
    ++counts.operatingRecords;  // counted with the card records
}

// The counterpart of chargeCard for toll cards. trip() asks for 120 at most, so one top-up of 1000
// covers the toll.
void Filler::chargeEtc(const QString& card, double amount, const QDate& date) {
    if (etcBalance.value(card) >= amount)
        return;
    exec(QStringLiteral("INSERT INTO TETCCZJL (CODE,FSE,OPTDATE,OPTNAME,MEMO) VALUES (?,?,?,?,?)"),
         {card, dec(1000), date, staff[0].name, QString()});
    etcBalance[card] += 1000;
}

// Makes 20 vehicles per scale step, each with a fuel or charging card and two in three with a toll
// card. Needs the drivers, departments and dictionary entries of the steps before.
void Filler::fleet() {
    const int count = 20 * scale;
    const QList<qint64>& fleets = dict[QStringLiteral("020")];
    const QString letters = QStringLiteral("ABCEFGHJKLMNPQ");
    for (int i = 0; i < count; ++i) {
        // At scale 1 the vehicles 5, 11 and 17 are electric. The others take rows 0 to 4 by their
        // position, so the kinds are spread evenly without a draw.
        const VehicleKind& k = kKinds[i % 6 == 5 ? 5 : (i % 5)];
        // The running number makes the plate unique; the letter just repeats after 14 vehicles.
        // Vehicle 0 gets 京A10000, and the electric vehicle 5 gets 京GD10005 with a D in front of
        // the number.
        const QString plate = k.electric ? QStringLiteral("京%1D%2").arg(letters[i % letters.size()]).arg(10000 + i, 5, 10, QLatin1Char('0'))
                                         : QStringLiteral("京%1%2").arg(letters[i % letters.size()]).arg(10000 + i, 5, 10, QLatin1Char('0'));
        // There are 20 vehicles for 12 drivers per scale step, so some drivers have two: at scale
        // 1 vehicles 0 and 12 share a driver.
        const int driver = drivers[i % drivers.size()];
        const qint64 dept = depts[i % (depts.size() - 1)];
        // Gives the vehicle the same fleet as its driver. The drivers begin at position 6 * scale
        // and number 12 * scale, both multiples of the three fleets, so the two remainders agree.
        // Another number of fleets would break this match.
        const qint64 fleetId = fleets[i % fleets.size()];
        const QString card = k.electric ? QStringLiteral("DK%1").arg(i + 1, 4, 10, QLatin1Char('0'))
                                        : QStringLiteral("YK%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        // Every third vehicle has no toll card; the empty text tells trip() to book the toll as
        // paid without one.
        const QString etc = (i % 3 != 2) ? QStringLiteral("ETC%1").arg(i + 1, 5, 10, QLatin1Char('0')) : QString();
        const QDate bought = today.addYears(-rnd(1, 6)).addDays(-rnd(0, 300));
        // A whole number of thousands from 2000 to 60000. It is stored as the vehicle's initial
        // reading and is where the trips start to count.
        const double initial = rnd(2, 60) * 1000;
        exec(QStringLiteral("INSERT INTO TYCARD (CODE,DTDATE,HANDLER,DWNAME,STOP,ZKFLAG,YDFLAG,SSCD) VALUES (?,?,?,?,0,0,?,?)"),
             {card, bought, staff[driver].name,
              QString::fromUtf8(k.electric ? kPartners[4].name : kPartners[2].name), k.electric ? 1 : 0, fleetId});
        // A new card starts empty, in line with the database, where no deposit has been written
        // for it. The first payment then makes chargeCard add one.
        balance.insert(card, 0);
        if (!etc.isEmpty()) {
            exec(QStringLiteral("INSERT INTO TETC (CODE,DTDATE,HANDLER,DWNAME,STOP) VALUES (?,?,?,?,0)"),
                 {etc, bought, staff[driver].name, QStringLiteral("北京速通科技有限公司")});
            etcBalance.insert(etc, 0);
        }
        // The card goes into YCODE or DCODE, with the other left empty, depending on the kind. The
        // last vehicle is written with STOP 1; it gets a history like the others, but
        // requestsAndCurrentState() leaves it out by counting to vehicles.size() - 1.
        const qint64 id = insert(
            QStringLiteral("INSERT INTO TCAR (CODE,PPNAME,SPEC,LXID,COLOR,SEAT,WEIGHT,YH,INITLC,BYLC,BYZQ,FDJH,CJH,GRDATE,GRJG,"
                           "UNITNAME,DRIVERID,DEPTID,DEPTNAME2,SSCZ,CZMOBILE,SSCD,STATUS,YCODE,DCODE,ETC,DABH,SYXZ,WKCC,ZCRQ,FZRQ,"
                           "MEMO,STOP) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,'可用',?,?,?,?,?,?,?,?,?,?)"),
            {plate, dictNames[QStringLiteral("006")][k.brand], dictNames[QStringLiteral("007")][k.model],
             dict[QStringLiteral("008")][k.type], dictNames[QStringLiteral("005")][i % 5], k.seats, dec(k.weight, 4),
             dec(k.consumption, 4), dec(initial, 4), dec(5000, 4), 180, QStringLiteral("E%1").arg(700000 + i * 13),
             QStringLiteral("LSVAM4187C%1").arg(2000000 + i * 17), bought, dec(k.price, 2), QString::fromUtf8(kPartners[0].name),
             staff[driver].id, dept, deptNames[i % (depts.size() - 1)], staff[driver].name, staff[driver].mobile, fleetId,
             k.electric ? QString() : card, k.electric ? card : QString(), etc, QStringLiteral("1100%1").arg(100000 + i),
             QStringLiteral("非营运"), QString::fromUtf8(k.size), bought.addDays(7), bought.addDays(7), QString(),
             (i == count - 1) ? 1 : 0});
        // The position in vehicles is the loop's i, which run() passes on as the index that
        // decides which vehicles get the special cases.
        vehicles.append({id, plate, &k, driver, dept, fleetId, card, etc, initial, k.electric ? 1 : 0});
    }
    counts.vehicles = count;
}

// Writes a request and returns its key. status 0 is a request not yet decided, for which agreed
// has no effect; status 1 is decided, and agreed tells a consent from a refusal. requester is a
// position in staff. A trip for this request has to be made before the next call.
qint64 Filler::newRequest(int requester, int status, int agreed, bool closed, const QDateTime& made, const QDateTime& needed) {
    const Person& p = staff[requester];
    const int dest = rnd(0, 4);
    const int cause = rnd(0, 4);
    // Remembered because trip() receives the key alone and has to repeat the requester, cause and
    // destination.
    lastRequest = {requester, dest, cause};
    // An undecided request leaves the decision, its text and the name of the decider without a
    // value. A refusal fills these three; an agreed one also gets a time half an hour after the
    // request was made.
    const bool decided = status >= 1;
    const Person& leaderUser = users[1];
    // Raised before the insert, so the row carries the new number and a following trip() finds the
    // same one.
    ++billNo;
    ++counts.requests;
    return insert(QStringLiteral("INSERT INTO TUSEQUESTION (BILLNO,MKDATE,DEPTID,DEPTNAME,USERCODE,USENAME,DTDATE,CAUSE,DESTINATION,"
                                 "PCOUNT,USELEN,CTFLAG,CARID,STATUS,DDCHECK,DDMEMO,DDNAME,DCSJ,CMEMO,OPTNAME,YCTYPE,STOP) "
                                 "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,'职员',?)"),
                  {billNo, made, p.dept, deptNames[depts.indexOf(p.dept)], p.code, p.name, needed,
                   dictNames[QStringLiteral("021")][cause], dictNames[QStringLiteral("017")][dest], QString::number(rnd(1, 4)),
                   dest >= 3 ? QStringLiteral("1天") : QStringLiteral("半天"), dest >= 3 ? 1 : 0,
                   dict[QStringLiteral("008")][rnd(0, 2)], decided ? 1 : 0, decided ? QVariant(agreed) : nullValue(),
                   decided ? QVariant(agreed ? QStringLiteral("同意") : QStringLiteral("车辆紧张，请改期")) : nullValue(),
                   decided ? QVariant(leaderUser.name) : nullValue(), decided && agreed ? QVariant(made.addSecs(1800)) : nullValue(),
                   QString(), p.name, closed ? 1 : 0});
}

// Writes one trip and returns its key. A request of 0 means a trip without one, for which
// passenger, cause and destination are drawn. returned decides between a finished trip with all
// its figures and one still out.
qint64 Filler::trip(Vehicle& v, const QDateTime& out, qint64 request, bool returned) {
    // A trip serving a request goes where the request says, for its requester and department.
    const int dest = request ? lastRequest.dest : rnd(0, 4);
    // There and back plus up to 30 km of detours: destination 3 gives 260 to 290 km. Trips over
    // 200 km, which only destinations 3 and 4 reach, take most of a day.
    const double km = kDestinationKm[dest] * 2 + rnd(0, 30);
    const int hours = km > 200 ? rnd(8, 12) : rnd(2, 6);
    const QDateTime back = out.addSecs(hours * 3600 + rnd(0, 59) * 60);
    const int passenger = request ? lastRequest.requester : rnd(0, int(staff.size()) - 1);
    const int cause = request ? lastRequest.cause : rnd(0, 4);
    const double start = v.odometer;
    // The 12 values that both forms of the INSERT begin with, in column order. A finished trip
    // appends 12 more to this list further down.
    QVariantList p = {v.id, out, out.addSecs(hours * 3600), staff[v.driver].id, staff[passenger].dept, staff[passenger].name,
                      QStringLiteral("职员"), dictNames[QStringLiteral("021")][cause], dictNames[QStringLiteral("017")][dest],
                      request ? QVariant(request) : nullValue(), request ? QVariant(billNo) : nullValue(), dec(start, 4)};
    // A trip still out has no return time, reading or costs, and v.odometer stays as it was,
    // because the distance is not known yet.
    if (!returned) {
        const qint64 id = insert(QStringLiteral("INSERT INTO TCCGL (CARID,DTDATE,YJFH,DRIVERID,DEPTID,USENAME,YCTYPE,CAUSE,DESTINATION,"
                                                "APPID,BILLNO,CCLC) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
                                 p);
        ++counts.trips;
        return id;
    }
    // Tolls arise on the two far destinations. The amount goes into one of two columns: ETCGLF
    // when the vehicle has a toll card, GLF otherwise, with 0 in the other.
    const double toll = dest >= 3 ? rnd(40, 120) : 0;
    const bool byEtc = toll > 0 && !v.etc.isEmpty();
    if (byEtc) {
        chargeEtc(v.etc, toll, out.date());
        etcBalance[v.etc] -= toll;
    }
    // Moved on only now, since start had to go into the record as the reading at departure. The
    // next trip and the next fill-up continue from here.
    v.odometer = start + km;
    // The duration is stored in days with four places, so 6 hours give 0.25 and 8 hours 0.3333.
    // The allowance is 0.5 for each kilometre, 130 for a trip of 260 km.
    p << back << dec(v.odometer, 4) << dec(std::round(hours / 24.0 * 10000) / 10000, 4)
      << (byEtc ? QVariant(v.etc) : QVariant(QString())) << dec(byEtc ? toll : 0) << dec(byEtc ? 0 : toll)
      << dec(rnd(0, 1) ? 20 : 0) << dec(rnd(0, 3) == 0 ? 30 : 0) << dec(0.5, 4) << dec(0.5 * km)
      << dec(dest >= 3 ? 100 : 0) << dictNames[QStringLiteral("022")][rnd(0, 2)];
    const qint64 id = insert(QStringLiteral("INSERT INTO TCCGL (CARID,DTDATE,YJFH,DRIVERID,DEPTID,USENAME,YCTYPE,CAUSE,DESTINATION,"
                                            "APPID,BILLNO,CCLC,SCDATE,SCLC,TS,ETC,ETCGLF,GLF,TCF,XCF,BZBZ,BZJE,CLBT,POS) "
                                            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                             p);
    ++counts.trips;
    return id;
}

// Writes the past records of one vehicle over 90 * history days up to today. index is the
// vehicle's position and picks the special cases, such as reminders falling due or odd fill-ups,
// so they land on the same vehicles in every run.
void Filler::vehicleHistory(Vehicle& v, int index) {
    const int days = 90 * history;
    const QDate start = today.addDays(-days);
    const bool electric = v.fuelKind == 1;
    const int trips = 8 * history;
    const int fuels = 6 * history;
    // The reading at the last fill-up, or at the start of the history before the first one; the
    // next quantity is worked out from the distance since then.
    double lastFill = v.odometer;
    const double firstKm = v.odometer;
    int fuelDone = 0;
    for (int t = 0; t < trips; ++t) {
        // Spreads the trips evenly: with 8 trips in 90 days they lie 10 or 11 days apart, plus 0
        // to 2 days at random. The gap is wider than the random part, so the dates stay in order.
        // The last one falls at least 12 days before today, which leaves room for the recent trips
        // of requestsAndCurrentState().
        const QDate d = start.addDays((days - 3) * t / trips + rnd(0, 2));
        trip(v, at(d, rnd(7, 10), rnd(0, 59)), 0, true);
        // Fuel every so often, paid by card most of the time.
        while (fuelDone < fuels && fuelDone * trips <= t * fuels) {
            // With 8 trips and 6 fill-ups, the loop is entered after trips 0, 2, 3, 4, 6 and 7.
            // The condition compares the two shares without dividing, so the fill-ups keep pace
            // with the trips and all of them are made.
            ++fuelDone;
            const bool byCard = rnd(0, 4) != 0;
            const double price = electric ? 1.2 : rndf(7.6, 8.4);
            const double distance = v.odometer - lastFill;
            // What the distance since the last fill took, near the vehicle's rated consumption.
            // One vehicle in ten has one fill-up that looks wrong, for the vehicle analysis to
            // find: twice the usual quantity, a reading typed lower than the one before, or a second
            // fill-up the same day.
            enum Odd { None, Excess, LowReading, SameDay };
            // Falls on the last fill-up but one, so that an ordinary record follows. Vehicle 3
            // gets Excess, vehicle 13 LowReading and vehicle 23 SameDay; the last needs a scale of
            // 2 or more, as scale 1 has just 20 vehicles.
            const Odd odd = index % 10 == 3 && fuelDone == fuels - 1 ? Odd((index / 10) % 3 + 1) : None;
            double quantity = distance > 0 ? distance * v.kind->consumption / 100 * rndf(0.92, 1.08)
                                           : (electric ? rnd(50, 120) : rnd(30, 55));
            // Doubled before the money and the consumption are worked out, so the record agrees
            // with itself and stands out by its size alone.
            if (odd == Excess)
                quantity *= 2;
            // Only the reading written to the record is lowered. v.odometer, the distance and the
            // next fill-up go on with the true value, so one record looks wrong and not the rest
            // of the history. The limit of 200 keeps the lowered reading above 0.
            const double reading = odd == LowReading && lastFill > 200 ? lastFill - 150 : v.odometer;
            const double money = std::round(quantity * price * 100) / 100;
            // Electric vehicles get a charging number made of the day and the vehicle's index.
            // Buses and trucks take entry 3 of '010', diesel; the others take one of the first two
            // petrol grades.
            const QString grade = electric ? QStringLiteral("CD%1%2").arg(d.toString(QStringLiteral("yyyyMMdd"))).arg(index, 4, 10, QLatin1Char('0'))
                                           : dictNames[QStringLiteral("010")][v.kind->type == 3 || v.kind->type == 4 ? 3 : rnd(0, 1)];
            // The top-up comes before the payment and bears the same date; the balance is reduced
            // after the record is written.
            if (byCard)
                chargeCard(v.card, money, d);
            exec(QStringLiteral("INSERT INTO TJYGL (CARID,DTDATE,YDFLAG,YCODE,JYFS,YLNAME,UNITNAME,PRICE,ACOUNT,MONEY,JYLC,SCLC,BCXC,YH,"
                                "HANDLER,MEMO) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                 {v.id, d, v.fuelKind, byCard ? v.card : QString(),
                  byCard ? (electric ? QStringLiteral("电卡") : QStringLiteral("油卡")) : QStringLiteral("现金"), grade,
                  QString::fromUtf8(electric ? kPartners[4].name : kPartners[2 + rnd(0, 1)].name), dec(price, 2),
                  dec(quantity, 4), dec(money, 2), dec(reading, 4), dec(lastFill, 4), dec(distance, 4),
                  distance > 0 ? dec(quantity / (distance / 100), 4) : nullValue(), staff[v.driver].name, QString()});
            if (byCard)
                balance[v.card] -= money;
            // The second fill-up is paid in cash and leaves the card balance alone. It repeats the
            // same reading with a distance of 0, so it has no consumption figure.
            if (odd == SameDay) {
                const double topUp = electric ? rnd(8, 15) : rnd(5, 10);
                exec(QStringLiteral("INSERT INTO TJYGL (CARID,DTDATE,YDFLAG,JYFS,YLNAME,UNITNAME,PRICE,ACOUNT,MONEY,JYLC,SCLC,BCXC,"
                                    "HANDLER,MEMO) VALUES (?,?,?,?,?,?,?,?,?,?,?,0,?,?)"),
                     {v.id, d, v.fuelKind, QStringLiteral("现金"), grade,
                      QString::fromUtf8(electric ? kPartners[4].name : kPartners[2].name), dec(price, 2), dec(topUp, 4),
                      dec(std::round(topUp * price * 100) / 100, 2), dec(v.odometer, 4), dec(v.odometer, 4),
                      staff[v.driver].name, QString()});
                ++counts.operatingRecords;
            }
            // Taken from the true odometer once the record is written, since the record itself
            // still needs the previous value.
            lastFill = v.odometer;
            ++counts.operatingRecords;
        }
    }

    // Maintenance: a repair and a routine service, both collected, with their line items.
    for (int m = 0; m < 2 * history; ++m) {
        // Even numbers are repairs, odd ones services, so the last visit of a vehicle is a service
        // that carries the next due date and mileage.
        const bool service = m % 2 == 1;
        // Divides the period into equal parts with a visit at each inner boundary: for 90 days and
        // two visits, days 30 and 60.
        const QDate sent = start.addDays(days * (m + 1) / (2 * history + 1));
        const QDate back = sent.addDays(rnd(0, 3));
        // Ties the line items to their visit, as both carry it in PCODE. The lines are written
        // first because the visit's row needs their total.
        const QString pcode = QUuid::createUuid().toString();
        double total = 0;
        const int lines = rnd(1, 3);
        for (int l = 0; l < lines; ++l) {
            const Part& part = kParts[rnd(0, int(std::size(kParts)) - 1)];
            const double qty = rnd(1, 4);
            const double material = part.price * qty;
            const double labour = rnd(0, 3) * 50;
            // Sums the same material and labour that go into the line, so the visit's amount
            // equals the sum of its lines.
            total += material + labour;
            exec(QStringLiteral("INSERT INTO TWXMX (AUTOID,PCODE,XMNAME,PJCODE,PJNAME,PJSPEC,PJDW,DJ,SL,CLF,GSF,JE,MEMO) "
                                "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                 {QUuid::createUuid().toString(), pcode, dictNames[QStringLiteral("019")][rnd(0, 5)], QString::fromLatin1(part.code),
                  QString::fromUtf8(part.name), QString::fromUtf8(part.spec), QString::fromUtf8(part.unit), dec(part.price, 2),
                  dec(qty, 4), dec(material, 2), dec(labour, 2), dec(material + labour, 2), QString()});
        }
        // The latest service falls due: by date within a week for some vehicles, by mileage for others.
        const bool last = m == 2 * history - 1;
        // the reading on the day of the visit, between the first and the present one
        const double visitKm = std::round(firstKm + (v.odometer - firstKm) * start.daysTo(sent) / std::max(1, days));
        QVariant nextKm = nullValue();
        QVariant nextDate = nullValue();
        // Repairs leave both limits without a value. For vehicle 1, a last visit at 31500 and a
        // present reading of 33000 give a next service at 32900, which is already passed by 100
        // km. Without that case it would be 36500.
        if (service) {
            // due by mileage: the next service falls just below the present reading (never below
            // the visit's own)
            nextKm = dec(last && index % 8 == 1 ? std::max(visitKm + 500, v.odometer - 100) : visitKm + 5000, 4);
            // For vehicle 2, 10, 18 and so on, the latest service falls due in 1 to 6 days;
            // otherwise it does 180 days after the vehicle came back.
            nextDate = last && index % 8 == 2 ? today.addDays(rnd(1, 6)) : back.addDays(180);
        }
        exec(QStringLiteral("INSERT INTO TWXGL (CARID,DTDATE,PCODE,FLAG,TYPEID,UNITNAME,HANDLER,CAUSE,SXMEMO,YJQCDATE,QCDATE,QCMEMO,"
                            "MONEY,WXLC,DQDATE,XCBYLC,MEMO,NOTEFLAG) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
             {v.id, sent, pcode, service ? 1 : 0,
              service ? dict[QStringLiteral("012")][rnd(0, 2)] : dict[QStringLiteral("009")][rnd(0, 4)],
              QString::fromUtf8(kPartners[rnd(0, 1)].name), staff[v.driver].name,
              service ? QStringLiteral("定期保养") : QStringLiteral("行驶中有异响"), QString(), back, back,
              QStringLiteral("已修好"), dec(total, 2), dec(visitKm, 4), nextDate, nextKm, QString(), handled(!last)});
        ++counts.operatingRecords;
    }

    // Fees: a one-off fee and a yearly one; the yearly one of every third vehicle falls due soon.
    // As in an office that has used the system for years, the reminders of every record but the
    // latest of its kind were dealt with long ago (NOTEFLAG 1); only the latest can still be due.
    const QList<qint64>& feeItems = dict[QStringLiteral("011")];
    for (int h = 0; h < history; ++h) {
        exec(QStringLiteral("INSERT INTO TFEE (CARID,DTDATE,TYPEID,MONEY,MODE,AMOUT,UNITNAME,HANDLER,MEMO) VALUES (?,?,?,?,?,?,?,?,?)"),
             {v.id, start.addDays(rnd(0, days)), feeItems[0], dec(rnd(10, 80)), QStringLiteral("一次付"), nullValue(),
              QStringLiteral("首都停车管理中心"), staff[v.driver].name, QString()});
        // The yearly fee has a period of 12, so a payment made a year ago less 1 to 5 days comes
        // round again in the next 1 to 5 days. This applies to the latest record of vehicles 0, 3,
        // 6 and so on.
        const QDate paid = (h == history - 1 && index % 3 == 0) ? today.addMonths(-12).addDays(rnd(1, 5))
                                                                : start.addDays(rnd(0, days / 2));
        // Odd vehicles pay the vehicle tax of 480 to the administration, even ones the GPS service
        // of 1200. The index picks the item, the amount and the payee in three separate places,
        // which have to agree.
        exec(QStringLiteral("INSERT INTO TFEE (CARID,DTDATE,TYPEID,MONEY,MODE,AMOUT,UNITNAME,HANDLER,MEMO,NOTEFLAG) VALUES (?,?,?,?,?,?,?,?,?,?)"),
             {v.id, paid, feeItems[index % 2 ? 2 : 3], dec(index % 2 ? 480 : 1200), QStringLiteral("周期付"), 12,
              QString::fromUtf8(index % 2 ? kPartners[5].name : "北京北斗星通导航"), staff[0].name, QString(),
              handled(h != history - 1)});
        counts.operatingRecords += 2;
    }

    // Inspection and insurance, valid for a year; some expire within the coming week.
    for (int h = 0; h < history; ++h) {
        // The loop ends with the current record, whose expiry lies ahead of today. The earlier
        // ones expire somewhere within the past period; with a history of 1 there are none of
        // them.
        const bool current = h == history - 1;
        const QDate until = current ? (index % 5 == 0 ? today.addDays(rnd(1, 6)) : today.addDays(rnd(30, 330)))
                                    : start.addDays(rnd(0, days));
        // The record is dated one year before its expiry, so the drawn expiry date decides both.
        // Vehicle 15 is among those whose inspection and insurance both expire within the week,
        // since 15 % 5 is 0 and 15 % 4 is 3.
        exec(QStringLiteral("INSERT INTO TNJGL (CARID,DTDATE,NJZH,MONEY,UNITNAME,HANDLER,YXQX,MEMO,NOTEFLAG) VALUES (?,?,?,?,?,?,?,?,?)"),
             {v.id, until.addYears(-1), QStringLiteral("NJ%1%2").arg(until.year()).arg(index + 1, 5, 10, QLatin1Char('0')),
              dec(rnd(2, 6) * 50), QString::fromUtf8(kPartners[5].name), staff[v.driver].name, until, QString(),
              handled(!current)});
        const QDate insured = current ? (index % 4 == 3 ? today.addDays(rnd(1, 6)) : today.addDays(rnd(30, 330)))
                                      : start.addDays(rnd(0, days));
        exec(QStringLiteral("INSERT INTO TBXGL (CARID,DTDATE,TBH,XZNAME,MONEY,UNITNAME,HANDLER,YXQX,MEMO,NOTEFLAG) VALUES (?,?,?,?,?,?,?,?,?,?)"),
             {v.id, insured.addYears(-1), QStringLiteral("PDAA%1%2").arg(insured.year()).arg(index + 1, 8, 10, QLatin1Char('0')),
              QStringLiteral("交强险,车损险,第三者责任险"), dec(rnd(30, 90) * 100), QString::fromUtf8(kPartners[6 + index % 2].name),
              staff[0].name, insured, QString(), handled(!current)});
        counts.operatingRecords += 2;
    }

    // Income for the trucks and buses: a monthly hire income.
    if (v.kind->type == 3 || v.kind->type == 4) {
        for (int h = 0; h < history; ++h) {
            // The period here is 1, a month: the latest hire income, dated a month ago plus 1 to 6
            // days, is due again in the coming 1 to 6 days. The second record below is paid once
            // and has no period.
            exec(QStringLiteral("INSERT INTO TSRGL (CARID,DTDATE,TYPEID,MONEY,MODE,AMOUT,FKR,HANDLER,MEMO,NOTEFLAG) VALUES (?,?,?,?,?,?,?,?,?,?)"),
                 {v.id, h == history - 1 ? today.addMonths(-1).addDays(rnd(1, 6)) : start.addDays(rnd(0, days)),
                  dict[QStringLiteral("016")][0], dec(rnd(30, 80) * 100), QStringLiteral("周期收"), 1,
                  QStringLiteral("北京华联商贸有限公司"), staff[0].name, QString(), handled(h != history - 1)});
            exec(QStringLiteral("INSERT INTO TSRGL (CARID,DTDATE,TYPEID,MONEY,MODE,AMOUT,FKR,HANDLER,MEMO) VALUES (?,?,?,?,?,?,?,?,?)"),
                 {v.id, start.addDays(rnd(0, days)), dict[QStringLiteral("016")][1], dec(rnd(5, 30) * 100),
                  QStringLiteral("一次收"), nullValue(), QStringLiteral("天津物流公司"), staff[0].name, QString()});
            counts.operatingRecords += 2;
        }
    }

    // Violations and accidents, now and then.
    if (index % 4 == 0) {
        for (int h = 0; h < history; ++h) {
            exec(QStringLiteral("INSERT INTO TWZGL (CARID,DTDATE,DRIVERID,TYPENAME,ADDRESS,MONEY,KF,MEMO) VALUES (?,?,?,?,?,?,?,?)"),
                 {v.id, start.addDays(rnd(0, days)), staff[v.driver].id, dictNames[QStringLiteral("013")][rnd(0, 3)],
                  QStringLiteral("长安街与西单路口"), dec(rnd(1, 4) * 50), dec(rnd(0, 2) * 3, 4), QString()});
            ++counts.operatingRecords;
        }
    }
    if (index % 10 == 3) {
        // The amounts belong together: the insurance pays 4400, the sum of the 1800 for the own
        // damage and the 2600 for the other side.
        exec(QStringLiteral("INSERT INTO TSGCL (CARID,DTDATE,DRIVERID,ADDRESS,DESCRIPTION,RESULT,MYQK,DFQK,MYMONEY,DFMONEY,BXMONEY,"
                            "ZCODE,FCODE,XLDD,ZR,CLQK,DSR,MEMO) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
             {v.id, start.addDays(rnd(0, days)), staff[v.driver].id, QStringLiteral("京承高速出京方向12公里处"),
              QStringLiteral("跟车过近与前车追尾"), QStringLiteral("保险理赔完毕"), QStringLiteral("前保险杠受损"),
              QStringLiteral("后备箱盖凹陷"), dec(1800), dec(2600), dec(4400), QStringLiteral("SG%1").arg(index + 1),
              QStringLiteral("BA%1").arg(20240000 + index), QString::fromUtf8(kPartners[0].name), QStringLiteral("我方全责"),
              QStringLiteral("快速处理"), QStringLiteral("李定损"), QString()});
        ++counts.operatingRecords;
    }
}

// Writes requests in their different stages and then puts vehicles out on trips, into the workshop
// or aside. Has to run after the vehicle histories, since its trips carry the readings on from
// there, and before leave(), which needs busyDrivers.
void Filler::requestsAndCurrentState() {
    const int reqBase = 40 * scale;
    // Nine o'clock on the given day, not the time on the clock, so the dates do not depend on when
    // the tool is run.
    const QDateTime now = QDateTime(today, QTime(9, 0));
    // Requests from the clerks and other office staff, made during the last three weeks.
    auto requester = [&](int n) { return n % 2 == 0 ? 2 + (n / 2) % 2 : (n % (6 * scale)); };
    // Counts on through all the loops, so that the requesters keep alternating. Even numbers give
    // the two clerks in turn, 0 to staff member 2, 2 to 3 and 4 to 2 again; odd numbers run
    // through the office staff.
    int n = 0;
    // At scale 1 the loops make 8 new requests, 5 agreed ones, 2 refused, 2 closed and 10 served.
    // The comma in the loop header moves n on together with i.
    for (int i = 0; i < reqBase / 5; ++i, ++n)  // new
        newRequest(requester(n), 0, 0, false, now.addDays(-rnd(0, 3)).addSecs(-rnd(0, 7200)), now.addDays(rnd(1, 5)));
    for (int i = 0; i < reqBase / 8; ++i, ++n)  // agreed, waiting for a vehicle
        newRequest(requester(n), 1, 1, false, now.addDays(-rnd(1, 4)), now.addDays(rnd(0, 3)));
    for (int i = 0; i < reqBase / 20; ++i, ++n)  // refused
        newRequest(requester(n), 1, 0, false, now.addDays(-rnd(2, 10)), now.addDays(-rnd(0, 5)));
    for (int i = 0; i < reqBase / 20; ++i, ++n)  // closed
        newRequest(requester(n), 0, 0, true, now.addDays(-rnd(5, 20)), now.addDays(-rnd(1, 10)));

    // Served requests: each with its trip of the last two days, already returned.
    const int served = reqBase / 4;
    for (int i = 0; i < served; ++i, ++n) {
        // Steps of 7 scatter the trips over the fleet: at scale 1 the ten trips go to the vehicles
        // 3, 10, 17, 5, 12, 0, 7, 14, 2 and 9. The remainder leaves out the last vehicle, which is
        // stopped.
        Vehicle& v = vehicles[(i * 7 + 3) % (vehicles.size() - 1)];
        // The trip starts a day after the request, so one or two days ago at nine, and is back the
        // same evening. That is before the trips still out begin, which keeps the readings of a
        // vehicle in order.
        const QDateTime made = now.addDays(-rnd(2, 3));
        // Nothing may come between this call and trip(), which reads lastRequest and billNo.
        const qint64 req = newRequest(requester(n), 1, 1, false, made, made.addDays(1));
        trip(v, made.addDays(1), req, true);
    }

    // The vehicles' present state: some out on a trip (from a request), some at the workshop,
    // one set aside by hand.
    for (int i = 0; i < vehicles.size() - 1; ++i) {
        Vehicle& v = vehicles[i];
        if (i % 10 == 1 || i % 10 == 2) {
            // Between 4:00 and 8:00 on the given day; the request for it was made exactly one day
            // earlier.
            const QDateTime out = now.addSecs(-rnd(1, 5) * 3600);
            const qint64 req = newRequest(requester(n++), 1, 1, false, out.addDays(-1), out);
            trip(v, out, req, false);
            // Remembered by the driver's position in staff, as leave() must not send a driver away
            // who is on the road.
            busyDrivers.insert(v.driver);
        } else if (i % 10 == 5) {
            const QDate sent = today.addDays(-rnd(0, 3));
            // The collection date and the amount are left out, which makes this a visit still
            // going on, unlike those of vehicleHistory(). Vehicle 5 is in for a service, vehicle
            // 15 for a repair.
            exec(QStringLiteral("INSERT INTO TWXGL (CARID,DTDATE,PCODE,FLAG,UNITNAME,HANDLER,CAUSE,SXMEMO,YJQCDATE) "
                                "VALUES (?,?,?,?,?,?,?,?,?)"),
                 {v.id, sent, QUuid::createUuid().toString(), i % 20 == 5 ? 1 : 0, QString::fromUtf8(kPartners[0].name),
                  staff[v.driver].name, i % 20 == 5 ? QStringLiteral("到期保养") : QStringLiteral("空调不制冷"), QString(),
                  sent.addDays(rnd(1, 4))});
            ++counts.operatingRecords;
        } else if (i % 20 == 7) {
            // The state is written to the vehicle itself here, since no record stands behind it.
            // The two branches above add a record and do not touch TCAR themselves.
            exec(QStringLiteral("UPDATE TCAR SET STATUS='其它', MEMO='借调外单位' WHERE AUTOID=?"), {v.id});
        }
    }
}

void Filler::leave() {
    // Finished leave in the past, and a few drivers away now.
    int away = 0;
    // Every driver gets one finished leave, begun 20 to 80 days ago and lasting up to 3 days, so
    // it is over well before today. The -1 in CARID stands where other records name a vehicle.
    for (int d = 0; d < drivers.size(); ++d) {
        const int person = drivers[d];
        const QDateTime startPast = QDateTime(today.addDays(-rnd(20, 80)), QTime(8, 30));
        exec(QStringLiteral("INSERT INTO TBSJ (CARID,DTDATE,SJDATE,DRIVERID,TYPENAME,FLAG,MEMO) VALUES (-1,?,?,?,?,1,?)"),
             {startPast, startPast.addDays(rnd(1, 3)), staff[person].id, dictNames[QStringLiteral("015")][rnd(0, 3)], QString()});
        ++counts.operatingRecords;
        // At scale 1 this picks drivers 4 and 9. Drivers out on a trip are passed over, and the
        // count stops at 2 * scale, so enough drivers remain available.
        if (d % 5 == 4 && !busyDrivers.contains(person) && away < 2 * scale) {
            ++away;
            // Begun yesterday with an end 3 to 6 days after that, so the leave is still running
            // today. FLAG is 0 here and 1 for a finished leave.
            const QDateTime from = QDateTime(today.addDays(-1), QTime(8, 30));
            exec(QStringLiteral("INSERT INTO TBSJ (CARID,DTDATE,SJDATE,DRIVERID,TYPENAME,FLAG,MEMO) VALUES (-1,?,?,?,?,0,?)"),
                 {from, from.addDays(rnd(3, 6)), staff[person].id, dictNames[QStringLiteral("015")][d % 2], QStringLiteral("已批准")});
            ++counts.operatingRecords;
        }
    }
}

// Fills the two message tables with entries in each sending state. Uses the users, drivers,
// vehicles and destinations already made.
void Filler::queues() {
    const QDateTime now = QDateTime(today, QTime(8, 0));
    const QString company = QStringLiteral("景辕示范物流有限公司");
    for (int i = 0; i < 6 * scale; ++i) {
        const Person& p = staff[drivers[i % drivers.size()]];
        // The state goes round 0, 1, 2. State 0 has no attempt and no sending time, 1 has one
        // attempt and a time five seconds after the entry, and 2 has one attempt, no time and a
        // reason for the failure.
        const int flag = i % 3;
        exec(QStringLiteral("INSERT INTO TSMSTASK (PHONE,MSG,DTDATE,OPTNAME,SENDFLAG,SENDCOUNT,SENDDATE,MEMO) VALUES (?,?,?,?,?,?,?,?)"),
             {p.mobile,
              QStringLiteral("%1师傅：请于明日08:30到办公楼东侧出车，目的地%2。【%3】")
                  .arg(p.name, dictNames[QStringLiteral("017")][i % 5], company),
              now.addSecs(-i * 600), users[0].name, flag, flag == 0 ? 0 : 1, flag == 1 ? QVariant(now.addSecs(-i * 600 + 5)) : nullValue(),
              flag == 2 ? QStringLiteral("号码无效") : QString()});
    }
    for (int i = 0; i < 4; ++i) {
        const int flag = i % 3;
        // The messages go in turn to the first two users, and the number at the end of the cid
        // gives demo-cid-0001 and demo-cid-0002, the texts that usersAndRights() stored for them.
        exec(QStringLiteral("INSERT INTO TAPPTS (TITLE,CONTENT,PAYLOAD,JSR,JSRCID,SENDFLAG,SENDTIME,OPTNAME,OPTTIME,MEMO) "
                            "VALUES (?,?,NULL,?,?,?,?,?,?,?)"),
             {QStringLiteral("出车提示"), QStringLiteral("车牌：%1，目的地：%2").arg(vehicles[i].plate, dictNames[QStringLiteral("017")][i]),
              users[i % 2].name, QStringLiteral("demo-cid-000%1").arg(i % 2 + 1), flag,
              flag == 1 ? QVariant(now.addSecs(-i * 900 + 3)) : nullValue(), users[0].name, now.addSecs(-i * 900),
              flag == 2 ? QStringLiteral("设备离线") : QString()});
    }
}

DemoData::Counts Filler::run() {
    // RDB$DATABASE is a Firebird system table with exactly one row, so the query gives a single
    // sum of both counts. The check also turns away a database in which an earlier run got past
    // its first commit.
    const qint64 existing = conn.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM TCAR) + (SELECT COUNT(*) FROM TDRIVER) FROM RDB$DATABASE")).toLongLong();
    if (existing > 0)
        throw std::runtime_error("the database already holds vehicles or staff; demo data goes into an empty database only");
    // From here on the statements belong to the batch. If a step throws, the Filler's destruction
    // rolls back what was written since the last commit, and the batches before it stay.
    batch.emplace(conn);
    log(QStringLiteral("master data"));
    // The order follows the needs of each step: staff need the dictionary and the departments,
    // rights and cards need staff, and vehicles need drivers and fleets. They are committed
    // together, so the master data is there as a whole or not at all.
    organisation();
    dictionary();
    departmentsAndPartners();
    people();
    usersAndRights();
    cards();
    fleet();
    commitBatch();
    log(QStringLiteral("vehicle histories"));
    for (int i = 0; i < vehicles.size(); ++i) {
        vehicleHistory(vehicles[i], i);
        // Commits after vehicles 19, 39 and so on, which keeps a transaction from growing with the
        // scale. Progress is reported from scale 2 on, as scale 1 has a single batch.
        if (i % 20 == 19) {
            commitBatch();
            if (scale > 1)
                log(QStringLiteral("  %1 of %2 vehicles").arg(i + 1).arg(vehicles.size()));
        }
    }
    commitBatch();
    log(QStringLiteral("requests, trips out, workshop, leave, queues"));
    // Comes before leave() because it fills busyDrivers.
    requestsAndCurrentState();
    leave();
    queues();
    // Commits directly and not through commitBatch(), which would open another transaction that
    // nobody needs.
    batch->commit();
    return counts;
}

}  // namespace

// The Filler keeps a reference to options, which is valid here because it lives no longer than
// this call. When run() throws, the exception goes on to the caller after the open batch has been
// rolled back.
DemoData::Counts DemoData::fill(Connection& conn, const Options& options) {
    Filler f(conn, options);
    return f.run();
}
