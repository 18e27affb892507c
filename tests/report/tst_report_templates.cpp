/*
 * Compares the built-in templates with the list in expected() and lays each of them out over
 * generated rows. templates() runs once per entry: collect() walks the template's expressions for
 * the fields they name, demoData() turns those into data sources whose cells come from
 * demoValue(), and render() adds the variables and a fixed clock and returns the Document to be
 * checked. The width of the demo values matters, since the checks for clipped and broken texts
 * depend on it. A new template needs an entry in expected() and, for fields with a special type or
 * width, a value in demoValue().
 */
#include "report/BuiltinTemplates.h"
#include "report/Engine.h"
#include "report/ExcelExport.h"
#include "report/Painter.h"
#include "tests/report/ReportTestUtil.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QtTest>

using namespace report;

// The built-in templates: all there, all valid, and each lays out over demo rows of the
// fields it names without unknown names or clipped texts. With JY_REPORT_LOOK_DIR set, the
// pages are also written there as PNG, PDF and XLSX for a look.
class TestReportTemplates : public QObject {
    Q_OBJECT

    // Template code → the window caption it prints for.
    static const QList<QPair<QString, QString>>& expected() {
        // The order counts: everyCodeIsThere() compares the codes with builtinTemplates() as
        // lists, so a new entry goes in the same place as there. The caption must equal both the
        // name of the built-in entry and the name inside the template itself.
        static const QList<QPair<QString, QString>> e = {
            {"01001", "角色设置"},   {"01002", "用户设置"},     {"02001", "系统字典"},     {"02002", "部门信息"},
            {"02003", "职员信息"},   {"02005", "往来单位"},     {"02006", "车辆档案"},     {"02007", "贵宾信息"},
            {"02008", "配件信息"},   {"02009", "油卡电卡信息"}, {"02010", "油卡充值"},     {"02011", "ETC信息"},
            {"02012", "ETC充值"},    {"03001", "到期提醒"},     {"04001", "出车记录"},     {"04002", "加油充电记录"}, {"04003", "维修保养"},
            {"04004", "费用管理"},   {"04006", "违章记录"},     {"04007", "事故记录"},     {"04008", "年检记录"},
            {"04009", "保险记录"},   {"04010", "出车登记单"},   {"04011", "请假记录"},     {"04012", "收入管理"},
            {"04013", "收款单"},     {"04029", "维修保养单"},   {"04030", "用车申请单"},
            {"04031", "油耗分析"},   {"04032", "费用分析"},     {"04033", "保养预测"},     {"06005", "操作日志"},
        };
        return e;
    }

    // The value is chosen by column name alone, whatever dataset it belongs to, and i is the row
    // counted from 0. The groups are tried from top to bottom and the first match wins, so a name
    // listed in two groups gets the type of the earlier one. Names are compared in upper case, the
    // form in which collect() stores them.
    static QVariant demoValue(const QString& name, int i) {
        static const QSet<QString> dates = {"GRDATE", "BIRTHDAY", "RZDATE", "DQRQ", "YXQX", "QCDATE", "DQDATE",
                                            "YJQCDATE", "OPTDATE", "LZRQ", "ZCRQ", "FZRQ", "YXQ",
                                            "PROJECTED", "DUE"};
        static const QSet<QString> times = {"DTDATE", "SCDATE", "YJFH", "DCSJ", "MKDATE", "SJDATE"};
        static const QSet<QString> flags = {"STOP", "FLAG", "ADMIN", "ZKFLAG", "SJFLAG", "YDFLAG", "DDCHECK", "CTFLAG", "BACKWARDS"};
        static const QSet<QString> money = {"MONEY", "JE", "DJ", "CLF", "GSF", "PRICE", "YE", "FSE", "GRJG", "YFSR",
                                            "ETCGLF", "GLF", "QTF", "BXMONEY", "BZJE"};
        static const QSet<QString> amounts = {"SL", "CCLC", "SCLC", "BCXC", "TS", "ACOUNT", "JYLC", "YH", "WXLC", "XCBYLC",
                                              // the vehicle analysis' figures
                                              "DISTANCE", "FUEL", "CHARGE", "PER100", "RATED", "VSRATED", "TYPEMEDIAN",
                                              "VSTYPE", "KM", "PERKM", "INCOME", "INCOMEPERKM", "TOTAL", "READING",
                                              "PERDAY", "C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8"};
        static const QHash<QString, QString> texts = {
            {"CARNO", "京AD%1"}, {"NAME", "张晓明"}, {"PY", "ZXM"}, {"DEPTNAME", "综合办公室"}, {"DEPTNAME2", "综合办公室"},
            {"DUTYNAME", "科员"}, {"SEX", "男"}, {"MOBILE", "13800138000"}, {"PHONE", "010-88886666"},
            {"FAX", "010-88886667"}, {"CDNAME", "一车队"}, {"DRIVECARD", "110101198001011234"},
            {"CARD", "110101198001011234"}, {"ZJCX", "C1"}, {"STATUS", "可用"}, {"EMPNAME", "李主任"},
            {"TYPENAME", "常规保养"}, {"CONTACT", "王经理"}, {"ADDRESS", "北京市朝阳区建国路88号"},
            {"BANK", "工商银行朝阳支行"}, {"ACCOUNT", "6222020200112233445"}, {"PPNAME", "大众"}, {"SPEC", "帕萨特"},
            {"LXNAME", "轿车"}, {"COLOR", "白色"}, {"DRIVERNAME", "赵师傅"}, {"USENAME", "张晓明"},
            {"DESTINATION", "首都机场"}, {"CAUSE", "接送客人"}, {"UNITNAME", "中石化朝阳加油站"},
            {"JYFS", "油卡"}, {"YCODE", "1000113300012345"}, {"YLNAME", "92号"}, {"HANDLER", "刘会计"},
            {"DWNAME", "中石化北京分公司"}, {"FKFS", "主卡充副卡"}, {"ZKCODE", "1000113300000001"},
            {"OPTNAME", "管理员"}, {"DW", "个"}, {"PJDW", "个"}, {"XMNAME", "更换机油"}, {"PJCODE", "PJ0012"},
            {"PJNAME", "机油滤清器"}, {"PJSPEC", "W712"}, {"MODE", "一次付"}, {"FKR", "北京某某公司"},
            {"NJZH", "NJ20240012"}, {"TBH", "PDAA202411010000012345"}, {"XZNAME", "交强险,商业三者险"},
            {"ZCODE", "SG0012"}, {"FCODE", "京交(2024)012号"}, {"DESCRIPTION", "倒车时与对方车辆发生剐蹭"},
            {"RESULT", "已定损"}, {"ZR", "对方全责"}, {"USELEN", "半天"}, {"CMEMO", "需要七座车"},
            {"DDNAME", "王局长"}, {"DDMEMO", "注意安全"}, {"YCTYPE", "职员"}, {"SXRY", "李四,王五"},
            {"OUTMEMO", "带齐证件"}, {"SXMEMO", "异响"}, {"QCMEMO", "已试车"}, {"SYXZ", "非营运"}};
        // One day per row from 1 January 2024; the last of 120 rows, i = 119, gets 29 April.
        if (dates.contains(name))
            return QDate(2024, 1, 1).addDays(i);
        // The hour runs from 8 to 17 and then starts again, so it stays valid for any number of
        // rows.
        if (times.contains(name))
            return QDateTime(QDate(2024, 1, 1).addDays(i), QTime(8 + i % 10, 30));
        // Alternates 0 and 1, so any dataset with two or more rows shows both states of a flag.
        if (flags.contains(name))
            return i % 2;
        // Two decimals: row 0 is 123.45 and row 1 is 133.56.
        if (money.contains(name))
            return QVariant::fromValue(db::Decimal(12345 + i * 1011, 2));
        // Four decimals: row 0 is 12.0000 and row 1 is 12.3333, so a template that prints fewer
        // has something to round.
        if (amounts.contains(name))
            return QVariant::fromValue(db::Decimal(120000 + i * 3333, 4));
        if (name == QLatin1String("AUTOID") || name == QLatin1String("BILLNO"))
            return 1000 + i;
        if (name == QLatin1String("SEAT") || name == QLatin1String("KF") || name == QLatin1String("AMOUT") ||
            name == QLatin1String("PCOUNT") || name == QLatin1String("ANOMALIES") || name == QLatin1String("DAYS"))
            return 1 + i % 6;
        if (name == QLatin1String("CODE"))
            return QStringLiteral("C%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        // Rows 0, 5, 10 and so on get the long text, so even a dataset of three rows has one that
        // may wrap next to short ones.
        if (name == QLatin1String("MEMO"))
            return i % 5 == 0 ? QStringLiteral("这是一条较长的备注，用来检查折行以后格子是否一起变高。") : QStringLiteral("无");
        // value() gives an empty string for an unknown name, which then falls through to the
        // general sample text. Only an entry with %1 varies by row: the plate is 京AD10000 in row 0
        // and 京AD10119 in row 119, so it keeps the five digits that the pattern in templates()
        // expects.
        const QString t = texts.value(name);
        if (!t.isEmpty())
            return t.contains(QLatin1String("%1")) ? t.arg(10000 + i) : t;
        return QStringLiteral("示例");
    }

    // Names per dataset that a template needs: fields of data bands go to their dataset,
    // qualified names to theirs, other names to the template's first dataset.
    static void collect(const Expr* e, const QString& set, const QString& mainSet, bool inData,
                        QHash<QString, QSet<QString>>& out) {
        // Callers pass whatever pointer the element holds; a null expression names no field.
        if (!e)
            return;
        // Names inside an aggregate belong to its scope, or to the main dataset when it has none,
        // whatever band it stands in. Passing true for inData makes them go to that dataset:
        // SUM(MONEY) in a summary band asks for MONEY in mainSet.
        if (e->kind == Expr::Aggregate) {
            const QString s = e->scope.isEmpty() ? mainSet : e->scope;
            for (const ExprPtr& a : e->args)
                collect(a.get(), s, mainSet, true, out);
            return;
        }
        if (e->kind == Expr::Name && !e->args.empty()) {
            // "[A+B]" names the field "A+B" only when one exists; the demo rows give A and B
            collect(e->args[0].get(), set, mainSet, inData, out);
            return;
        }
        if (e->kind == Expr::Name) {
            static const QSet<QString> builtins = {"PAGE", "PAGES", "LINE", "DATE", "TIME", "NOW", "单位名称", "操作员", "字典类别"};
            // Page numbers, clock values and the variables set in render() are supplied without a
            // data source, so they must not become columns. A variable added there belongs in this
            // set too.
            const QString up = e->name.toUpper();
            if (builtins.contains(up))
                return;
            // "SET.Code" adds CODE to the dataset SET: the field is put in upper case, the dataset
            // name is kept as written. A dot in first place has no dataset before it, so such a
            // name is treated as unqualified.
            const int dot = int(e->name.indexOf(u'.'));
            if (dot > 0)
                out[e->name.left(dot)].insert(e->name.mid(dot + 1).toUpper());
            else
                out[inData ? set : mainSet].insert(up);
            return;
        }
        // Other kinds of expression name no field themselves; their operands are visited with the
        // same dataset.
        for (const ExprPtr& a : e->args)
            collect(a.get(), set, mainSet, inData, out);
    }

    static QList<DataSource> demoData(const Template& t, int listRows) {
        // The first declared dataset, or the template's main one when it declares none. It also
        // stands in for the master dataset when there is no master band.
        const QString first = t.datasets.empty() ? t.mainDataset() : t.datasets.front().name;
        const Band* master = t.band(BandType::MasterData);
        const QString masterSet = master ? master->dataset : first;
        // Sets, so a field used in several bands still becomes one column.
        QHash<QString, QSet<QString>> names;
        for (const Band& b : t.bands) {
            const bool data = b.type == BandType::MasterData || b.type == BandType::DetailData;
            // Outside data bands this value is not used for plain names, since collect() sends
            // those to masterSet when inData is false.
            const QString set = data ? b.dataset : first;
            for (const Element& e : b.elements) {
                for (const TextPart& p : e.text.parts)
                    collect(p.expr.get(), set, masterSet, data, names);
                collect(e.imageValue.get(), set, masterSet, data, names);
            }
        }
        QList<DataSource> out;
        // Only datasets from which some field is used appear here; one that is declared but never
        // named gets no data source.
        QStringList sets = names.keys();
        // Puts the first dataset in front. All others compare as equal, so their order among
        // themselves is not fixed.
        std::sort(sets.begin(), sets.end(), [&](const QString& a, const QString& b) { return (a == first) > (b == first); });
        for (const QString& s : sets) {
            QStringList cols = names.value(s).values();
            // A set has no fixed order; sorting gives the same columns on each run, and the cells
            // below are filled in this same order.
            cols.sort();
            // Only the dataset of the master band grows with listRows; every other one gets three
            // rows.
            const int n = (master && s == master->dataset) ? listRows : 3;
            QList<QVariantList> rows;
            for (int i = 0; i < n; ++i) {
                QVariantList r;
                for (const QString& c : cols)
                    r << demoValue(c, i);
                rows << r;
            }
            // The last argument is 1 for the row counts used here (120, 5 and 3) and would be 0
            // for a single row, so it stays below n.
            out << DataSource(s, makeRows(cols, rows), {}, {}, std::min(1, n - 1));
        }
        return out;
    }

    static Document render(const BuiltinTemplate& b, int listRows) {
        const Template t = Template::parse(b.content);
        Engine e(t);
        for (const DataSource& d : demoData(t, listRows))
            e.addData(d);
        // templates() searches the pages for this very text, so the two strings must be changed
        // together.
        e.setVariable(QStringLiteral("单位名称"), QStringLiteral("景辕示范单位"));
        e.setVariable(QStringLiteral("操作员"), QStringLiteral("管理员"));
        e.setVariable(QStringLiteral("字典类别"), QStringLiteral("车辆颜色"));
        // A fixed time keeps printed dates, and with them text widths, the same whatever day the
        // test runs.
        e.setClock(QDateTime(QDate(2024, 6, 30), QTime(9, 0)));
        return e.layout();
    }

private slots:
    void everyCodeIsThere() {
        const QList<BuiltinTemplate> all = builtinTemplates();
        QStringList codes;
        for (const BuiltinTemplate& b : all)
            codes << b.code;
        QStringList want;
        for (const auto& [code, name] : expected())
            want << code;
        // Comparing ordered lists catches a missing, an extra, a doubled and a misplaced code
        // alike.
        QCOMPARE(codes, want);
        for (const BuiltinTemplate& b : all) {
            QVERIFY2(b.version >= 1, qPrintable(QStringLiteral("%1: version %2").arg(b.code).arg(b.version)));
            QFile f(QDir(QStringLiteral(JY_REPORT_TEMPLATE_DIR)).filePath(b.code + QStringLiteral(".rmf")));
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
            // The comparison is byte for byte, so even a changed line ending in the template file
            // counts as a difference.
            QVERIFY2(b.content == f.readAll(), qPrintable(b.code + QStringLiteral(": built-in content differs from ") + f.fileName()));
        }
    }

    void templates_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        // The row is named after the code, so a single template can be run alone by passing
        // templates:02001 on the command line.
        for (const auto& [code, name] : expected())
            QTest::newRow(qPrintable(code)) << code << name;
    }

    void templates() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        // If no built-in has the code, b keeps its empty name and the comparison after the loop
        // ends the test.
        BuiltinTemplate b;
        for (const BuiltinTemplate& t : builtinTemplates())
            if (t.code == code)
                b = t;
        QCOMPARE(b.name, name);
        Template t;
        // Parsing here turns a bad template into a failure with the parser's own text. render()
        // parses the same content again without a catch, so this has to come first.
        try {
            t = Template::parse(b.content);
        } catch (const TemplateError& e) {
            QFAIL(qPrintable(e.text()));
        }
        QCOMPARE(t.name, name);
        const Band* master = t.band(BandType::MasterData);
        // The dataset of the master band decides what is expected: a list gets 120 rows and must
        // fill several pages, any other template counts as a form, gets 5 rows and must fit on
        // one.
        const bool list = master && master->dataset == QStringLiteral("报表字段");
        const Document d = render(b, list ? 120 : 5);
        QVERIFY2(d.warnings.isEmpty(), qPrintable(d.warnings.join(u';')));
        QVERIFY(d.pageCount() >= 1);
        // Nothing is clipped; numbers, dates and plates (eight characters, as a new-energy
        // plate has) are never broken over lines.
        static const QRegularExpression figures(QStringLiteral("^([-0-9.,: ]+|京AD[0-9]{5})$"));
        for (int p = 0; p < d.pageCount(); ++p)
            for (const Item& it : d.pages[size_t(p)].items) {
                QVERIFY2(!it.overflow, qPrintable(QStringLiteral("page %1: “%2” does not fit").arg(p + 1).arg(it.text)));
                QVERIFY2(it.lines.isEmpty() || !figures.match(it.text).hasMatch(),
                         qPrintable(QStringLiteral("page %1: “%2” is broken over lines").arg(p + 1).arg(it.text)));
                // The 0.01 mm absorbs rounding in the sums of positions. On a page 210 mm wide
                // with a right margin of 10 mm, an item may end at 200.01 at most.
                QVERIFY2(it.rect.right() <= d.page.width() - d.page.right + 0.01 &&
                             it.rect.bottom() <= d.page.height() - d.page.bottom + 0.01,
                         qPrintable(QStringLiteral("page %1: “%2” is outside the margins").arg(p + 1).arg(it.text)));
            }
        const QStringList texts = allTexts(d);
        QVERIFY(texts.join(QString()).contains(QStringLiteral("景辕示范单位")));
        if (list) {
            // a list: several pages, the header on each, every row, the count at the end
            QVERIFY(d.pageCount() >= 3);
            const QString firstHeader = QStringLiteral("序号");
            // (a last page that holds only the totals has no column header)
            // one count per page, so a missing header names its page by index
            QList<qsizetype> headers;
            for (int p = 0; p + 1 < d.pageCount(); ++p)
                headers << pageTexts(d, p).count(firstHeader);
            // For four pages the list must be 1, 1, 1: a 0 marks a page without its header, a 2 a
            // page that has it twice.
            QCOMPARE(headers, QList<qsizetype>(d.pageCount() - 1, 1));
            QVERIFY(pageTexts(d, d.pageCount() - 1).count(firstHeader) <= 1);
            // The 120 here and in the next check is the row count passed to render() above; they
            // have to change together.
            QVERIFY(pageTexts(d, d.pageCount() - 1).contains(QStringLiteral("合计　记录数:120")));
            QVERIFY(texts.contains(QStringLiteral("120")));
            // Either of two footers will do: a print time as the last text of the first page, or a
            // page number with the total.
            QVERIFY(pageTexts(d, 0).last().startsWith(QStringLiteral("打印时间：")) ||
                    pageTexts(d, 0).contains(QStringLiteral("第1页　共%1页").arg(d.pageCount())));
        } else {
            QCOMPARE(d.pageCount(), 1);  // forms fit one page
        }

        const QString look = qEnvironmentVariable("JY_REPORT_LOOK_DIR");
        if (!look.isEmpty()) {
            // Reached only after the checks above have passed, so a failing template leaves no new
            // files. Images are made of the first page and, if there is more than one, the last;
            // the PDF and the workbook hold all pages.
            QDir().mkpath(look);
            renderPage(d, 0, 110).save(QDir(look).filePath(code + QStringLiteral("-1.png")));
            if (d.pageCount() > 1)
                renderPage(d, d.pageCount() - 1, 110).save(QDir(look).filePath(code + QStringLiteral("-last.png")));
            QVERIFY(writePdf(d, QDir(look).filePath(code + QStringLiteral(".pdf"))));
            QVERIFY(writeXlsx(d, QDir(look).filePath(code + QStringLiteral(".xlsx"))));
        }
    }
};

QTEST_MAIN(TestReportTemplates)
#include "tst_report_templates.moc"
