// Lays out the fuel-record list report (built-in template 04002: title, column header, one
// master-data band per record, summary with sums, page footer with page numbers) over 1,000
// records, then writes it to PDF and to an Excel workbook. Each step is timed (median of five)
// and set against its goal: layout <= 1 s, each export <= 2 s. The baseline, in the same run,
// writes the same rows without the report layer: a bare QPdfWriter/QPainter loop drawing the
// cells as a table, page by page, and a bare libxlsxwriter loop writing them as cells. The last
// line is the ratio of the layer (layout + export) to the bare loops, with its goal.
//
//   bench_report [ROWS]
#include "report/BuiltinTemplates.h"
#include "db/Decimal.h"
#include "report/Engine.h"
#include "report/ExcelExport.h"
#include "report/Painter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <xlsxwriter.h>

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

double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

QString cellText(const QVariant& v) {
    if (v.userType() == qMetaTypeId<db::Decimal>())
        return v.value<db::Decimal>().normalized().toString();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString();
}

// The rows drawn as a table straight onto PDF pages: a header row and 30 rows a page, the cells
// framed, in the report's font; what the report layer does, without the layer.
int barePdf(const db::RowSet& rows, const QList<report::Field>& fields, const QString& path) {
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(QPageLayout::Landscape);
    pdf.setResolution(300);
    QPainter p(&pdf);
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(8);
    p.setFont(font);
    const int perPage = 30;
    const double cellW = pdf.width() / double(fields.size()), cellH = pdf.height() / double(perPage + 2);
    QList<int> index;
    for (const report::Field& f : fields)
        index << rows.indexOf(f.column);
    int pages = 1;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const int line = r % perPage;
        if (line == 0) {
            if (r > 0) {
                pdf.newPage();
                ++pages;
            }
            for (int c = 0; c < fields.size(); ++c) {
                const QRectF cell(c * cellW, 0, cellW, cellH);
                p.drawRect(cell);
                p.drawText(cell, Qt::AlignCenter | Qt::TextWordWrap, fields[c].caption);
            }
        }
        for (int c = 0; c < fields.size(); ++c) {
            const QRectF cell(c * cellW, (line + 1) * cellH, cellW, cellH);
            p.drawRect(cell);
            p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, cellText(rows.value(r, index[c])));
        }
    }
    p.end();
    return pages;
}

// The rows as cells of one sheet, numbers as numbers, with a header row.
bool bareXlsx(const db::RowSet& rows, const QList<report::Field>& fields, const QString& path) {
    lxw_workbook* wb = workbook_new(path.toLocal8Bit().constData());
    if (!wb)
        return false;
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    QList<int> index;
    for (int c = 0; c < fields.size(); ++c) {
        index << rows.indexOf(fields[c].column);
        worksheet_write_string(ws, 0, lxw_col_t(c), fields[c].caption.toUtf8().constData(), nullptr);
    }
    for (int r = 0; r < rows.rowCount(); ++r)
        for (int c = 0; c < fields.size(); ++c) {
            const QVariant v = rows.value(r, index[c]);
            if (v.userType() == qMetaTypeId<db::Decimal>())
                worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), v.value<db::Decimal>().toDouble(), nullptr);
            else
                worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), cellText(v).toUtf8().constData(), nullptr);
        }
    return workbook_close(wb) == LXW_NO_ERROR;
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

    QList<double> layouts, pdfs, excels, barePdfs, bareExcels;
    report::Document doc;
    int barePages = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        report::Engine engine(report::Template::parse(xml));
        engine.addData(report::DataSource(QStringLiteral("报表字段"), rows, fuelFields()));
        engine.setVariable(QStringLiteral("单位名称"), QStringLiteral("景辕示范物流有限公司"));
        engine.setVariable(QStringLiteral("操作员"), QStringLiteral("admin"));
        engine.setClock(QDateTime(QDate(2026, 3, 31), QTime(10, 0)));
        doc = engine.layout();
        layouts << seconds(t);

        t.restart();
        QString error;
        if (!report::writePdf(doc, pdf, &error)) {
            std::printf("PDF export failed: %s\n", qPrintable(error));
            return 1;
        }
        pdfs << seconds(t);

        t.restart();
        if (!report::writeXlsx(doc, xlsx, &error)) {
            std::printf("Excel export failed: %s\n", qPrintable(error));
            return 1;
        }
        excels << seconds(t);

        // the same rows without the report layer (alternating which goes first would not
        // change anything here: neither reads the database or a cache the other fills)
        t.restart();
        barePages = barePdf(rows, fuelFields(), dir.filePath(QStringLiteral("bare.pdf")));
        barePdfs << seconds(t);
        t.restart();
        if (!bareXlsx(rows, fuelFields(), dir.filePath(QStringLiteral("bare.xlsx")))) {
            std::printf("bare Excel loop failed\n");
            return 1;
        }
        bareExcels << seconds(t);
    }
    const double layout = median(layouts), toPdf = median(pdfs), toExcel = median(excels);
    const double bareP = median(barePdfs), bareX = median(bareExcels);
    if (doc.pageCount() < 2 || barePages < 2) {
        std::printf("fault: %d report pages, %d bare pages for %d rows\n", doc.pageCount(), barePages, rows.rowCount());
        return 1;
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
    std::printf("worst step/goal = %.2f (goal <= 1.0; layout %.3f s, PDF %.3f s, Excel %.3f s)\n", worst, layout, toPdf, toExcel);
    std::printf("bare loops   : PDF %6.3f s (%d pages), Excel %6.3f s\n", bareP, barePages, bareX);
    // The Excel export keeps the printed pages (a sheet a page, framed and merged cells), which
    // the bare loop's one plain sheet does not: its goal is wider.
    std::printf("ratio layer/bare: PDF (layout + export) %.2f (goal <= 1.5), Excel (layout + export) %.2f (goal <= 8.0)\n",
                (layout + toPdf) / bareP, (layout + toExcel) / bareX);
    return 0;
}
