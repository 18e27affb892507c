// Lays out the fuel-record list report (built-in template 04002: title, column header, one
// master-data band per record, summary with sums, page footer with page numbers) over 1,000
// records, then writes it to PDF and to an Excel workbook. Each step is timed (best of three)
// and set against its goal: layout <= 1 s, each export <= 2 s.
//
//   bench_report [ROWS]
#include "BuiltinTemplates.h"
#include "Decimal.h"
#include "Engine.h"
#include "ExcelExport.h"
#include "Painter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

db::Column column(const char* name, db::ColumnType type, int scale = 0) {
    db::Column c;
    c.name = QString::fromLatin1(name);
    c.field = c.name;
    c.type = type;
    c.scale = scale;
    return c;
}

db::Decimal money(double v, int places) {
    return db::Decimal::fromDouble(v, places);
}

// Fuel and charging records as the list window hands them to the report (its result columns).
db::RowSet fuelRecords(int count) {
    using T = db::ColumnType;
    db::RowSet rows({column("AUTOID", T::BigInt), column("YDFLAG", T::SmallInt), column("CARNO", T::Text),
                     column("DTDATE", T::Date), column("UNITNAME", T::Text), column("YCODE", T::Text),
                     column("JYFS", T::Text), column("YLNAME", T::Text), column("PRICE", T::Decimal, 8),
                     column("ACOUNT", T::Decimal, 8), column("MONEY", T::Decimal, 8), column("JYLC", T::Decimal, 8),
                     column("SCLC", T::Decimal, 8), column("BCXC", T::Decimal, 8), column("YH", T::Decimal, 8),
                     column("HANDLER", T::Text), column("MEMO", T::Text)});
    const QStringList stations = {QStringLiteral("中国石化北京第三十六加油站"), QStringLiteral("中国石油北京朝阳路加油站"),
                                  QStringLiteral("国家电网望京充电站")};
    const QStringList handlers = {QStringLiteral("王建国"), QStringLiteral("李秀英"), QStringLiteral("张伟"),
                                  QStringLiteral("刘洋"), QStringLiteral("陈静")};
    std::mt19937 rng(20240501u);
    auto between = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    double odometer = 12000;
    for (int i = 0; i < count; ++i) {
        const bool electric = i % 6 == 5;
        const double price = electric ? 1.2 : 7.6 + between(0, 80) / 100.0;
        const double paid = electric ? between(60, 150) : between(250, 450);
        const double distance = between(150, 600);
        odometer += distance;
        const QDate day = QDate(2025, 1, 1).addDays(i * 365 / count);
        rows.appendRow({qint64(i + 1), electric ? 1 : 0, QStringLiteral("京%1%2").arg(QChar(u'A' + i % 12)).arg(10000 + i % 400),
                        day, stations[electric ? 2 : i % 2],
                        i % 5 ? QVariant(QStringLiteral("%1K%2").arg(electric ? u'D' : u'Y').arg(i % 400 + 1, 4, 10, QChar(u'0')))
                              : QVariant(),
                        i % 5 ? QStringLiteral("油卡") : QStringLiteral("现金"),
                        electric ? QStringLiteral("CD%1%2").arg(day.toString(QStringLiteral("yyyyMMdd"))).arg(i, 4, 10, QChar(u'0'))
                                 : QStringLiteral("92#汽油"),
                        QVariant::fromValue(money(price, 2)), QVariant::fromValue(money(paid / price, 4)),
                        QVariant::fromValue(money(paid, 2)), QVariant::fromValue(money(odometer, 4)),
                        QVariant::fromValue(money(odometer - distance, 4)), QVariant::fromValue(money(distance, 4)),
                        QVariant::fromValue(money(paid / price / distance * 100, 4)), handlers[i % handlers.size()],
                        i % 7 == 0 ? QStringLiteral("高速服务区加油，发票已交财务") : QString()});
    }
    return rows;
}

QList<report::Field> fuelFields() {
    return {{QStringLiteral("CARNO"), QStringLiteral("车牌号")},  {QStringLiteral("DTDATE"), QStringLiteral("日期")},
            {QStringLiteral("UNITNAME"), QStringLiteral("油气站/充电站")}, {QStringLiteral("YCODE"), QStringLiteral("油电卡号")},
            {QStringLiteral("YLNAME"), QStringLiteral("油料标号/订单编号")}, {QStringLiteral("PRICE"), QStringLiteral("单价")},
            {QStringLiteral("ACOUNT"), QStringLiteral("加油量/充电度数")}, {QStringLiteral("MONEY"), QStringLiteral("金额")},
            {QStringLiteral("BCXC"), QStringLiteral("上次行程")}, {QStringLiteral("HANDLER"), QStringLiteral("经手人")},
            {QStringLiteral("MEMO"), QStringLiteral("备注")}};
}

double seconds(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const QString code = QStringLiteral("04002");

    QByteArray xml;
    for (const report::BuiltinTemplate& t : report::builtinTemplates())
        if (t.code == code)
            xml = t.content;
    if (xml.isEmpty()) {
        std::printf("the built-in template %s is missing\n", qPrintable(code));
        return 1;
    }
    const db::RowSet rows = fuelRecords(count);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    const QString xlsx = dir.filePath(QStringLiteral("report.xlsx"));

    double layout = 1e300, toPdf = 1e300, toExcel = 1e300;
    report::Document doc;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        report::Engine engine(report::Template::parse(xml));
        engine.addData(report::DataSource(QStringLiteral("报表字段"), rows, fuelFields()));
        engine.setVariable(QStringLiteral("单位名称"), QStringLiteral("景辕示范物流有限公司"));
        engine.setVariable(QStringLiteral("操作员"), QStringLiteral("admin"));
        engine.setClock(QDateTime(QDate(2026, 3, 31), QTime(10, 0)));
        doc = engine.layout();
        layout = std::min(layout, seconds(t));

        t.restart();
        QString error;
        if (!report::writePdf(doc, pdf, &error)) {
            std::printf("PDF export failed: %s\n", qPrintable(error));
            return 1;
        }
        toPdf = std::min(toPdf, seconds(t));

        t.restart();
        if (!report::writeXlsx(doc, xlsx, &error)) {
            std::printf("Excel export failed: %s\n", qPrintable(error));
            return 1;
        }
        toExcel = std::min(toExcel, seconds(t));
    }
    size_t items = 0;
    for (const report::Page& p : doc.pages)
        items += p.items.size();
    std::printf("report %s over %d rows: %d pages, %zu items\n", qPrintable(code), rows.rowCount(), doc.pageCount(), items);
    std::printf("layout       : %6.3f s  ratio to goal %.2f (goal <= 1 s)\n", layout, layout / 1.0);
    std::printf("PDF export   : %6.3f s  ratio to goal %.2f (goal <= 2 s), %lld KiB\n", toPdf, toPdf / 2.0,
                QFileInfo(pdf).size() / 1024);
    std::printf("Excel export : %6.3f s  ratio to goal %.2f (goal <= 2 s), %lld KiB\n", toExcel, toExcel / 2.0,
                QFileInfo(xlsx).size() / 1024);
    const double worst = std::max({layout / 1.0, toPdf / 2.0, toExcel / 2.0});
    std::printf("ratio worst/goal = %.2f (goal <= 1.0; layout %.3f s, PDF %.3f s, Excel %.3f s)\n", worst, layout, toPdf, toExcel);
    return 0;
}
