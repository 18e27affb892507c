/*
 * Runs the report engine on small templates and checks the text, position and paging of what it
 * lays out, along with value formatting, SQL parameter binding and the refusal of bad templates.
 * Layout tests typically build rows, wrap bands with reportXml, pass both to run and compare the
 * strings from pageTexts or allTexts. The clock is pinned in run, so results that use the date are
 * repeatable. Slots ending in _data fill a table, and Qt Test calls the slot of the same name once
 * per row of it. The tests share no state and can run in any order.
 */
#include "report/Engine.h"
#include "report/Format.h"
#include "tests/report/ReportTestUtil.h"

#include <QtTest>

using namespace report;

// Templates laid out over rows made in memory: expressions, formats, aggregates, pages,
// groups, detail bands, stretching, and the messages for templates that cannot be used.
class TestReportEngine : public QObject {
    Q_OBJECT

    static DataSource oneRow() {
        // EMPTY holds an invalid QVariant, so it is a null and not an empty string. CODE, NAME and
        // WEIGHT also get captions, so a template can name them either way.
        db::RowSet r = makeRows({"CODE", "NAME", "MONEY", "QTY", "D", "EMPTY", "WEIGHT", "STOP"},
                                {{QStringLiteral("D01"), QStringLiteral("办公室"), dec("12.50"), 3, QDate(2024, 5, 1),
                                  QVariant(), dec("5"), 1}});
        return DataSource(QStringLiteral("报表字段"), r,
                          {{QStringLiteral("CODE"), QStringLiteral("部门编码")},
                           {QStringLiteral("NAME"), QStringLiteral("部门名称")},
                           {QStringLiteral("WEIGHT"), QStringLiteral("载重[吨]")}});
    }

    // A report of `count` rows: CODE R0001…, DEPT, MONEY = row number.
    static DataSource numbered(int count, const QString& name = QStringLiteral("报表字段")) {
        // DEPT changes after ten rows, as (i - 1) / 10 is integer division: rows 1 to 10 are 部门0
        // and row 11 starts 部门1. A count of 0 still gives the three columns, with no rows.
        QList<QVariantList> rows;
        for (int i = 1; i <= count; ++i)
            rows << QVariantList{QStringLiteral("R%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("部门%1").arg((i - 1) / 10),
                                 QVariant::fromValue(db::Decimal::fromInt(i))};
        return DataSource(name, makeRows({"CODE", "DEPT", "MONEY"}, rows));
    }

    static Document run(const QByteArray& xml, const QList<DataSource>& data, const QVariantMap& vars = {}) {
        // A bad template makes parse throw here, before data is added. Data, variables and clock
        // have to be set before layout, which uses them.
        Engine e(Template::parse(xml));
        for (const DataSource& d : data)
            e.addData(d);
        for (auto it = vars.begin(); it != vars.end(); ++it)
            e.setVariable(it.key(), it.value());
        // A fixed time makes DATE() 2024-06-30 and NOW() 08:15 on that day; with the real clock
        // the expected texts would go stale.
        e.setClock(QDateTime(QDate(2024, 6, 30), QTime(8, 15, 0)));
        return e.layout();
    }

    // The text of a one-text title.
    static QString evalText(const QString& content, QStringList* warnings = nullptr) {
        // Escaping keeps the <, > and & of an expression from being read as XML markup. The
        // template has no data band, so fields are taken from the dataset's current row.
        const QByteArray xml = reportXml(
            QStringLiteral("<band type=\"title\" height=\"10\"><text x=\"0\" y=\"0\" width=\"150\" height=\"8\">") +
            content.toHtmlEscaped() + QStringLiteral("</text></band>"));
        const Document d = run(xml, {oneRow()}, {{QStringLiteral("单位名称"), QStringLiteral("测试公司")}});
        if (warnings)
            *warnings = d.warnings;
        // value(0) gives an empty string if the page has no text item, so an expression with an
        // empty result passes whether or not an item was made for it.
        return pageTexts(d, 0).value(0);
    }

private slots:
    // Fields may be named by column, by caption or as dataset.field, and text outside the brackets
    // is copied as it stands.
    void expressions_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("column name") << "[CODE]" << "D01";
        QTest::newRow("caption") << "[部门编码]" << "D01";
        // The caption itself contains a bracket pair, so the end of the expression must be found
        // by matching brackets; stopping at the first closing one would cut the name short.
        QTest::newRow("caption with brackets") << "[载重[吨]]" << "5";
        QTest::newRow("dataset.field") << "[报表字段.NAME]" << "办公室";
        QTest::newRow("text around") << "编码:[CODE] 名称:[部门名称]" << "编码:D01 名称:办公室";
        // After C++ unescaping, the template has one backslash before each bracket, which makes
        // the brackets plain text.
        QTest::newRow("escaped brackets") << "a\\[b\\]" << "a[b]";
        QTest::newRow("variable") << "[单位名称]" << "测试公司";
        // 12.50 * 3 is 37.50 and prints as 37.5: without a format, trailing zeros are dropped.
        QTest::newRow("exact product") << "[MONEY*QTY]" << "37.5";
        QTest::newRow("exact sum") << "[MONEY+0.125]" << "12.625";
        QTest::newRow("division") << "[10/4]" << "2.5";
        // Division by zero gives an empty text and, as expressions() checks, no warning.
        QTest::newRow("division by zero") << "[1/0]" << "";
        // The product comes first: 1 + 6 - 3 = 4.
        QTest::newRow("precedence") << "[1+2*3-(4-1)]" << "4";
        QTest::newRow("unary minus") << "[-MONEY]" << "-12.5";
        QTest::newRow("iif") << "[IIF(QTY>2,'多','少')]" << "多";
        QTest::newRow("check box") << "[IIF(STOP=1,'√','')]" << "√";
        // QTY is 3, so NOT (QTY=3) is false and the CODE test alone makes the OR true.
        QTest::newRow("and or not") << "[IIF(NOT (QTY=3) OR CODE='D01','是','否')]" << "是";
        QTest::newRow("comparison text") << "[IIF(NAME<>'办公室','x','y')]" << "y";
        // A null compares equal to the empty string here, unlike in standard SQL.
        QTest::newRow("null is empty") << "[IIF(EMPTY='','空','有')]" << "空";
        QTest::newRow("format number") << "[FORMAT(MONEY,'0.00')]" << "12.50";
        QTest::newRow("format date") << "[FORMAT(D,'yyyy年MM月dd日')]" << "2024年05月01日";
        // Adding a number to a date counts days, and the result is still a date.
        QTest::newRow("date plus days") << "[D+1]" << "2024-05-02";
        QTest::newRow("concatenation") << "[CODE & '-' & NAME]" << "D01-办公室";
        QTest::newRow("text plus text") << "[CODE + NAME]" << "D01办公室";
        QTest::newRow("upper") << "[UPPER('ab')]" << "AB";
        // LEN counts characters: 办公室 gives 3, not its 9 UTF-8 bytes.
        QTest::newRow("len") << "[LEN(NAME)]" << "3";
        // Positions start at 1, so three characters from position 2 are bcd; a zero-based start
        // would give cde.
        QTest::newRow("substr") << "[SUBSTR('abcdef',2,3)]" << "bcd";
        QTest::newRow("left right") << "[LEFT('abcdef',2) & RIGHT('abcdef',2)]" << "abef";
        QTest::newRow("coalesce") << "[COALESCE(EMPTY,'无')]" << "无";
        // The half is rounded away from zero, 2.345 to 2.35; rounding halves to even would give
        // 2.34.
        QTest::newRow("round") << "[ROUND(2.345,2)]" << "2.35";
        QTest::newRow("int") << "[INT(7.9)]" << "7";
        QTest::newRow("abs") << "[ABS(-2.5)]" << "2.5";
        QTest::newRow("year month day") << "[YEAR(D)]/[MONTH(D)]/[DAY(D)]" << "2024/5/1";
        QTest::newRow("money in figures") << "[CNMONEY(1234.5)]" << "壹仟贰佰叁拾肆元伍角整";
        QTest::newRow("today") << "[DATE()]" << "2024-06-30";
        QTest::newRow("now") << "[FORMAT(NOW(),'yyyy-MM-dd HH:mm')]" << "2024-06-30 08:15";
        QTest::newRow("var function") << "[VAR('单位名称')]" << "测试公司";
        // Inside quoted text, two single quotes stand for one.
        QTest::newRow("quotes doubled") << "['it''s']" << "it's";
        // Outside a data band COUNT() covers the whole dataset, which has one row here.
        QTest::newRow("count outside rows") << "[COUNT()]" << "1";
    }

    void expressions() {
        QFETCH(QString, content);
        QFETCH(QString, expected);
        QStringList warnings;
        QCOMPARE(evalText(content, &warnings), expected);
        // Warnings are checked too, because an unresolved name prints as empty text and could
        // otherwise pass where an empty result is expected.
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u';')));
    }

    void unknownNameIsEmptyWithWarning() {
        QStringList warnings;
        // The angle brackets show where the empty value went and that the text around it survives.
        QCOMPARE(evalText(QStringLiteral("<[NOSUCH]>"), &warnings), QStringLiteral("<>"));
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings[0].contains(QStringLiteral("NOSUCH")));
    }

    // A pattern can hold sections for positive, negative and zero values, split by semicolons. A 0
    // place is written even when its digit is zero, while a # place drops trailing zeros.
    void formats_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0.## fraction") << dec("12.5") << "0.##" << "12.5";
        // With no fraction digits left, the decimal point is dropped as well.
        QTest::newRow("0.## whole") << dec("12.00") << "0.##" << "12";
        QTest::newRow("0.## rounds half up") << dec("0.125") << "0.##" << "0.13";
        QTest::newRow("0.## negative rounds away") << dec("-0.125") << "0.##" << "-0.13";
        QTest::newRow("thousands") << dec("1234567.891") << "#,##0.00" << "1,234,567.89";
        // The negative section brings its own minus, so the digits must come from the absolute
        // value; otherwise the sign would appear twice.
        QTest::newRow("negative section") << dec("-5.5") << "0.00##;-0.00##" << "-5.50";
        QTest::newRow("positive of two sections") << dec("5.12345") << "0.00##;-0.00##" << "5.1235";
        // Without a 0 before the point the leading zero is left out, but a whole part that is not
        // zero is still written in full, as the next row shows with 12.00.
        QTest::newRow("no whole digit") << dec("0.5") << ".00##" << ".50";
        QTest::newRow("no whole digit, large") << dec("12") << ".00##" << "12.00";
        QTest::newRow("literal text") << QVariant(7) << "记录数:0" << "记录数:7";
        QTest::newRow("zero section") << QVariant(0) << "0.00;-0.00;'零'" << "零";
        // The brackets take the place of the minus: -3 gives (3.00).
        QTest::newRow("negative in brackets") << QVariant(-3) << "0.00;(0.00);'—'" << "(3.00)";
        QTest::newRow("no whole digit, zero") << QVariant(0) << ".00##" << ".00";
        QTest::newRow("count rounds") << dec("1234.5") << "记录数:0" << "记录数:1235";
        // At two places -0.001 rounds to zero, so the sign has to be decided after rounding, or
        // -0.00 would appear.
        QTest::newRow("no minus for rounded zero") << dec("-0.001") << "0.00" << "0.00";
        QTest::newRow("integer pattern") << QVariant(-3) << "0" << "-3";
        // The double nearest to 2.675 lies slightly below it, so rounding the binary value would
        // give 2.67. The expected 2.68 needs the decimal form to be rounded.
        QTest::newRow("double") << QVariant(2.675) << "0.00" << "2.68";
        // Text that reads as a number is formatted like one; the next row shows other text passing
        // through unchanged.
        QTest::newRow("text number") << QVariant(QStringLiteral("12.3")) << "0.00" << "12.30";
        QTest::newRow("text not number") << QVariant(QStringLiteral("abc")) << "0.00" << "abc";
        QTest::newRow("date qt") << QVariant(QDate(2024, 5, 1)) << "yyyy-MM-dd" << "2024-05-01";
        // In this pattern mm after yyyy is the month and nn the minutes, while the row above
        // writes the month as MM. Both styles must give the same kind of result.
        QTest::newRow("date pascal") << QVariant(QDateTime(QDate(2024, 5, 1), QTime(9, 7, 3))) << "yyyy-mm-dd hh:nn"
                                     << "2024-05-01 09:07";
        // A pattern of the wrong kind is ignored and the value prints in its default form; the
        // next row is the reverse case, a number with a date pattern.
        QTest::newRow("date with number pattern") << QVariant(QDate(2024, 5, 1)) << "0.00" << "2024-05-01";
        QTest::newRow("number with date pattern") << dec("3.5") << "yyyy-MM-dd" << "3.5";
        QTest::newRow("no pattern timestamp") << QVariant(QDateTime(QDate(2024, 5, 1), QTime(9, 7, 3))) << ""
                                              << "2024-05-01 09:07:03";
        QTest::newRow("null") << QVariant() << "0.00" << "";
        QTest::newRow("bool") << QVariant(true) << "" << "是";
    }

    void formats() {
        QFETCH(QVariant, value);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(formatValue(value, pattern), expected);
    }

    void excelFormats_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        // Under 0.## Excel shows 12 with a dangling decimal point, and here the expected result is
        // empty. The pattern 0.00## further down has fixed digits after the point and is kept.
        QTest::newRow("optional decimals") << "0.##" << "";
        QTest::newRow("fixed decimals") << "0.00" << "0.00";
        QTest::newRow("sections") << "0.00##;-0.00##" << "0.00##;-0.00##";
        QTest::newRow("literal") << "记录数:0" << "记录数:0";
        // A pattern of quoted text alone has no digit place, so it yields no number format.
        QTest::newRow("literal only") << "'合计'" << "";
        QTest::newRow("none") << "" << "";
    }

    void excelFormats() {
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(excelNumberFormat(pattern), expected);
    }

    // 整 closes an amount that has no fen, so it can follow yuan or jiao but does not appear after
    // fen.
    void chineseMoney_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << QVariant(0) << "零元整";
        QTest::newRow("ten") << QVariant(10) << "壹拾元整";
        // The jiao digit is 0 while fen follow, so a 零 marks the gap.
        QTest::newRow("cents after zero jiao") << dec("100.05") << "壹佰元零伍分";
        QTest::newRow("ten thousand") << QVariant(10000) << "壹万元整";
        // Digits are read in groups of four, here 10 and 0010. The leading zeros of the lower
        // group give a single 零 before 壹拾.
        QTest::newRow("zero inside groups") << QVariant(100010) << "壹拾万零壹拾元整";
        QTest::newRow("inner zero") << dec("1001.1") << "壹仟零壹元壹角整";
        QTest::newRow("jiao only") << dec("0.5") << "伍角整";
        // 3.456 is first rounded to 3.46, then read as 3 yuan, 4 jiao and 6 fen.
        QTest::newRow("rounded to cents") << dec("3.456") << "叁元肆角陆分";
        QTest::newRow("negative") << dec("-2") << "负贰元整";
        QTest::newRow("not a number") << QVariant(QStringLiteral("x")) << "";
    }

    void chineseMoney() {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        // The report:: qualifier is needed: inside the class the plain name finds this test slot,
        // which takes no argument.
        QCOMPARE(report::chineseMoney(value), expected);
    }

    // Rows continue over pages; the column header and the page footer are on every page;
    // page numbers and the page count are right; nothing is drawn below the footer.
    void pagingRepeatsHeaderAndNumbersPages() {
        // A4 less its margins leaves 277 mm, so at most 46 rows of 6 mm fit on a page and 100 rows
        // need at least three. That gives a first, a middle and a last page to check.
        const QByteArray xml = reportXml(QStringLiteral(R"(
            <band type="title" height="20"><text x="0" y="0" width="190" height="10" size="14">清单</text></band>
            <band type="pageHeader" height="6"><text x="0" y="0" width="190" height="6">[单位名称]</text></band>
            <band type="columnHeader" height="7"><text x="0" y="0" width="40" height="7" frame="all">编码</text></band>
            <band type="masterData" height="6"><text x="0" y="0" width="40" height="6" frame="all">[CODE]</text>
                <text x="40" y="0" width="20" height="6">[LINE]</text></band>
            <band type="summary" height="8"><text x="0" y="0" width="100" height="8">合计:[SUM(MONEY)] 记录数:[COUNT()]</text></band>
            <band type="pageFooter" height="8"><text x="0" y="2" width="190" height="6" align="center">第[PAGE]页 共[PAGES]页</text></band>)"));
        const Document d = run(xml, {numbered(100)}, {{QStringLiteral("单位名称"), QStringLiteral("景辕")}});
        QVERIFY(d.pageCount() >= 3);
        // One entry per page in each list, so a difference names its page by index.
        QStringList codes, footers, expectedFooters;
        QList<qsizetype> headers, units, titles, expectedTitles;
        for (int p = 0; p < d.pageCount(); ++p) {
            const QStringList t = pageTexts(d, p);
            headers << t.count(QStringLiteral("编码"));
            units << t.count(QStringLiteral("景辕"));
            // The footer is the lowest band on the page, so the sort in pageTexts puts it last.
            footers << t.last();
            expectedFooters << QStringLiteral("第%1页 共%2页").arg(p + 1).arg(d.pageCount());
            titles << t.count(QStringLiteral("清单"));
            expectedTitles << (p == 0 ? 1 : 0);
            // Among the texts of this template just the CODE cells start with R, so this gathers
            // them in print order across pages; a lost, repeated or misplaced row breaks the
            // comparison below.
            for (const QString& s : t)
                if (s.startsWith(u'R'))
                    codes << s;
            // The 0.01 allows for floating-point error in the positions.
            for (const Item& it : d.pages[size_t(p)].items)
                QVERIFY2(it.rect.bottom() <= d.page.height() - d.page.bottom + 0.01,
                         qPrintable(QStringLiteral("page %1: %2").arg(p + 1).arg(it.text)));
        }
        QCOMPARE(headers, QList<qsizetype>(d.pageCount(), 1));
        QCOMPARE(units, QList<qsizetype>(d.pageCount(), 1));
        QCOMPARE(footers, expectedFooters);
        QCOMPARE(titles, expectedTitles);
        QStringList expectedCodes;
        for (int i = 1; i <= 100; ++i)
            expectedCodes << QStringLiteral("R%1").arg(i, 4, 10, QLatin1Char('0'));
        QCOMPARE(codes, expectedCodes);
        // The rows hold 1 to 100, and 100 * 101 / 2 = 5050.
        QVERIFY(allTexts(d).contains(QStringLiteral("合计:5050 记录数:100")));
        // contains compares whole strings, so the summary text, which also has 100 in it, cannot
        // satisfy this check.
        QVERIFY(allTexts(d).contains(QStringLiteral("100")));  // LINE of the last row
        // The page header is under the title on the first page and at the top of the others.
        const QStringList first = pageTexts(d, 0);
        QCOMPARE(first.indexOf(QStringLiteral("清单")), 0);
        QCOMPARE(pageTexts(d, 1).first(), QStringLiteral("景辕"));
    }

    void columnHeaderOnceWhenNotRepeated() {
        // 60 rows of 10 mm need 600 mm and two pages offer at most 554, so a header repeated by
        // mistake would be counted more than once.
        const QByteArray xml = reportXml(QStringLiteral(R"(
            <band type="columnHeader" height="7" repeat="false"><text x="0" y="0" width="40" height="7">编码</text></band>
            <band type="masterData" height="10"><text x="0" y="0" width="40" height="10">[CODE]</text></band>)"));
        const Document d = run(xml, {numbered(60)});
        QVERIFY(d.pageCount() >= 2);
        QCOMPARE(allTexts(d).count(QStringLiteral("编码")), 1);
    }

    // Per-page sums in the page footer count only the rows on that page.
    void pageFooterSumsItsPage() {
        const QByteArray xml = reportXml(QStringLiteral(R"(
            <band type="masterData" height="10"><text x="0" y="0" width="40" height="10">[CODE]</text></band>
            <band type="pageFooter" height="10"><text x="0" y="0" width="100" height="10">本页:[SUM(MONEY)] [COUNT()]行</text></band>)"));
        const Document d = run(xml, {numbered(60)});
        QVERIFY(d.pageCount() >= 3);
        // One footer per page in the list, so a wrong sum names its page by index.
        QStringList footers, expected;
        int start = 1;
        for (int p = 0; p < d.pageCount(); ++p) {
            QStringList t = pageTexts(d, p);
            // Taking the footer off leaves one text per row, so the size of the list is the number
            // of rows on this page.
            footers << t.takeLast();
            const int n = int(t.size());
            // The expected sum is rebuilt from the row numbers: if rows 1 to 26 are on the first
            // page, its footer must read 本页:351 26行.
            int sum = 0;
            for (int i = start; i < start + n; ++i)
                sum += i;
            expected << QStringLiteral("本页:%1 %2行").arg(sum).arg(n);
            start += n;
        }
        QCOMPARE(footers, expected);
        // Ending at 61 means the pages together hold 60 rows, the whole list.
        QCOMPARE(start, 61);
    }

    void groups() {
        const QList<QVariantList> rows = {
            {QStringLiteral("A"), QStringLiteral("a1"), dec("1.5")}, {QStringLiteral("A"), QStringLiteral("a2"), dec("2")},
            {QStringLiteral("B"), QStringLiteral("b1"), dec("3")},   {QStringLiteral("B"), QStringLiteral("b2"), dec("4")},
            {QStringLiteral("B"), QStringLiteral("b3"), dec("5")},   {QStringLiteral("C"), QStringLiteral("c1"), dec("6.25")}};
        // The range of an aggregate depends on its band. The header counts the whole group before
        // its rows are printed, 2 for A, and the footer sums the group, 3 + 4 + 5 = 12 for B. In
        // the data band SUM is a running total that is not reset when the group changes: a2 gives
        // 3.5 and b1 goes on to 6.5. The summary covers the whole dataset.
        const QByteArray xml = reportXml(QStringLiteral(R"(
            <band type="groupHeader" height="7" group="[DEPT]"><text x="0" y="0" width="100" height="7">[DEPT] ([COUNT()]条)</text></band>
            <band type="masterData" height="6"><text x="0" y="0" width="40" height="6">[CODE] [SUM(MONEY)]</text></band>
            <band type="groupFooter" height="7"><text x="0" y="0" width="100" height="7">小计:[SUM(MONEY)]/[COUNT()]</text></band>
            <band type="summary" height="7"><text x="0" y="0" width="100" height="7">合计:[SUM(MONEY)]</text></band>)"));
        const Document d = run(xml, {DataSource(QStringLiteral("报表字段"), makeRows({"DEPT", "CODE", "MONEY"}, rows))});
        QCOMPARE(allTexts(d), QStringList({"A (2条)", "a1 1.5", "a2 3.5", "小计:3.5/2", "B (3条)", "b1 6.5", "b2 10.5",
                                           "b3 15.5", "小计:12/3", "C (1条)", "c1 21.75", "小计:6.25/1", "合计:21.75"}));
    }

    void nestedGroupsAndNewPage() {
        // G2 is 2 both before and after G1 changes from X to Y, so the inner group has to end
        // because the outer one does, not because its own value changed.
        const QList<QVariantList> rows = {{"X", "1", "a", 1}, {"X", "1", "b", 2}, {"X", "2", "c", 3},
                                          {"Y", "2", "d", 4}, {"Y", "2", "e", 5}};
        const QByteArray xml = reportXml(QStringLiteral(R"(
            <band type="groupHeader" name="outer" height="7" group="[G1]" newPage="true"><text x="0" y="0" width="100" height="7">[G1]</text></band>
            <band type="groupHeader" name="inner" height="7" group="[G2]"><text x="0" y="0" width="100" height="7">-[G2]</text></band>
            <band type="masterData" height="6"><text x="0" y="0" width="40" height="6">[CODE]</text></band>
            <band type="groupFooter" name="inner" height="7"><text x="0" y="0" width="100" height="7">-=[SUM(N)]</text></band>
            <band type="groupFooter" name="outer" height="7"><text x="0" y="0" width="100" height="7">=[SUM(N)]</text></band>)"));
        const Document d = run(xml, {DataSource(QStringLiteral("报表字段"), makeRows({"G1", "G2", "CODE", "N"}, rows))});
        // Two outer groups give two pages: newPage must not start a page before the first group,
        // which would leave a blank one.
        QCOMPARE(d.pageCount(), 2);
        // Inner footers close before the outer one: 1 + 2 = 3 for the first inner group, 3 for the
        // second, then 6 for X.
        QCOMPARE(pageTexts(d, 0), QStringList({"X", "-1", "a", "b", "-=3", "-2", "c", "-=3", "=6"}));
        QCOMPARE(pageTexts(d, 1), QStringList({"Y", "-2", "d", "e", "-=9", "=9"}));
    }

    // A group that runs over pages repeats its header, with the group's own count.
    void repeatedGroupHeader() {
        QList<QVariantList> rows;
        // Group A takes 8 + 60 * 6 = 368 mm, more than the 277 mm of a page, so it must run on to
        // the second page.
        for (int i = 0; i < 70; ++i)
            rows << QVariantList{i < 60 ? QStringLiteral("A") : QStringLiteral("B"), QStringLiteral("r%1").arg(i)};
        const QByteArray xml = reportXml(QStringLiteral(R"(
            <band type="groupHeader" height="8" group="[G]" repeat="true"><text x="0" y="0" width="100" height="8">组[G]:[COUNT()]</text></band>
            <band type="masterData" height="6"><text x="0" y="0" width="40" height="6">[CODE]</text></band>)"));
        const Document d = run(xml, {DataSource(QStringLiteral("报表字段"), makeRows({"G", "CODE"}, rows))});
        QVERIFY(d.pageCount() >= 2);
        QCOMPARE(pageTexts(d, 0).first(), QStringLiteral("组A:60"));
        // The repeated header shows the whole group's 60, not the number of rows left for this
        // page.
        QCOMPARE(pageTexts(d, 1).first(), QStringLiteral("组A:60"));
        QCOMPARE(allTexts(d).count(QStringLiteral("组B:10")), 1);
    }

    // Detail rows of a second dataset under each master row, linked by a field.
    void detailBand() {
        const DataSource visits(QStringLiteral("报表字段"),
                                makeRows({"PCODE", "CARNO"}, {{QStringLiteral("p1"), QStringLiteral("京A1")},
                                                              {QStringLiteral("p2"), QStringLiteral("京B2")},
                                                              {QStringLiteral("p3"), QStringLiteral("京C3")}}));
        // These rows are not in master order, so they have to be matched by PCODE: p1 takes the
        // second and third, p2 the first, and p3 none.
        const DataSource lines(
            QStringLiteral("报表字段配件"),
            makeRows({"PCODE", "PJNAME", "JE"}, {{QStringLiteral("p2"), QStringLiteral("机油"), dec("80")},
                                                 {QStringLiteral("p1"), QStringLiteral("轮胎"), dec("400")},
                                                 {QStringLiteral("p1"), QStringLiteral("刹车片"), dec("150.5")}}),
            {{QStringLiteral("PJNAME"), QStringLiteral("配件名称")}});
        // In the detail bands LINE, COUNT and SUM start again for each master row. The summary
        // passes the dataset name to reach the detail rows as a whole: 80 + 400 + 150.5 = 630.5
        // over 3 rows.
        const QByteArray xml = reportXml(QStringLiteral(R"(
            <band type="masterData" height="7"><text x="0" y="0" width="60" height="7">[CARNO]</text></band>
            <band type="detailHeader" height="6"><text x="0" y="0" width="60" height="6">配件([COUNT()])</text></band>
            <band type="detailData" dataset="报表字段配件" masterField="PCODE" detailField="PCODE" height="6">
                <text x="5" y="0" width="60" height="6">[LINE].[配件名称] [JE]</text></band>
            <band type="detailFooter" height="6"><text x="0" y="0" width="60" height="6">小计[SUM(JE)]</text></band>
            <band type="summary" height="6"><text x="0" y="0" width="60" height="6">[SUM(JE,'报表字段配件')]/[COUNT('报表字段配件')]</text></band>)"));
        const Document d = run(xml, {visits, lines});
        // 京C3 has no matching rows, so neither the detail header nor the detail footer is printed
        // for it.
        QCOMPARE(allTexts(d), QStringList({"京A1", "配件(2)", "1.轮胎 400", "2.刹车片 150.5", "小计550.5", "京B2", "配件(1)",
                                           "1.机油 80", "小计80", "京C3", "630.5/3"}));
    }

    // Without a master band, fields name the caller's current row (a form of one record).
    void formUsesCurrentRow() {
        DataSource ds = numbered(3);
        // current is a zero-based row index, so 1 selects R0002.
        ds.current = 1;
        const QByteArray xml = reportXml(QStringLiteral(
            R"(<band type="title" height="10"><text x="0" y="0" width="60" height="10">[CODE]/[MONEY]</text></band>)"));
        QCOMPARE(allTexts(run(xml, {ds})), QStringList({"R0002/2"}));
    }

    void rowOrderFromCaller() {
        DataSource ds = numbered(3);
        // order lists zero-based row indexes in the sequence they print: the third row, then the
        // first, then the second.
        ds.order = {2, 0, 1};
        const QByteArray xml = reportXml(QStringLiteral(
            R"(<band type="masterData" height="6"><text x="0" y="0" width="40" height="6">[CODE]</text></band>)"));
        QCOMPARE(allTexts(run(xml, {ds})), QStringList({"R0003", "R0001", "R0002"}));
    }

    // A long text wraps; the band grows, and the framed cells beside it grow with it.
    void stretchingBand() {
        const QString longText = QStringLiteral("这是一段很长的备注文字，需要在格子里自动换行才能完整地显示出来，不能被截断。");
        const DataSource ds(QStringLiteral("报表字段"),
                            makeRows({"CODE", "MEMO"}, {{QStringLiteral("A"), longText}, {QStringLiteral("B"), QStringLiteral("短")}}));
        const QByteArray xml = reportXml(QStringLiteral(R"(
            <band type="masterData" height="6" stretch="true">
              <text x="0" y="0" width="20" height="6" frame="all">[CODE]</text>
              <text x="20" y="0" width="30" height="6" frame="all" wrap="true">[MEMO]</text>
            </band>)"));
        const Document d = run(xml, {ds});
        const auto& items = d.pages[0].items;
        // Two rows with two texts each; a frame belongs to its text item and adds none of its own.
        QCOMPARE(items.size(), size_t(4));
        const Item& code = items[0];
        const Item& memo = items[1];
        QVERIFY(memo.lines.size() >= 3);
        // Joining the lines must give back the text, so that no character is lost or added at a
        // break.
        QCOMPARE(memo.lines.join(QString()), longText);
        QVERIFY(memo.rect.height() > 6);
        QCOMPARE(code.rect.height(), memo.rect.height());
        QCOMPARE(items[2].rect.top(), memo.rect.bottom());  // next row starts below
        // The second row has a short text and goes back to the template's height, so the growth of
        // one row does not carry over to the next.
        QCOMPARE(items[2].rect.height(), 6.0);
        QVERIFY(!memo.overflow);
    }

    void unstretchedTextOverflows() {
        const DataSource ds(QStringLiteral("报表字段"),
                            makeRows({"MEMO"}, {{QStringLiteral("一二三四五六七八九十一二三四五六七八九十")}}));
        const QByteArray xml = reportXml(QStringLiteral(
            R"(<band type="masterData" height="6"><text x="0" y="0" width="20" height="6">[MEMO]</text></band>)"));
        const Document d = run(xml, {ds});
        // Without stretch or wrap the box stays at 6 mm, and text that does not fit is flagged
        // through overflow.
        QVERIFY(d.pages[0].items[0].overflow);
        QCOMPARE(d.pages[0].items[0].rect.height(), 6.0);
    }

    void variablesDefaultAndCaller() {
        // A variable's default is itself an expression, so plain text needs quotes inside the
        // attribute. The ~ delimiter is needed because YEAR(DATE()) is followed by a double quote,
        // and that pair would end an ordinary raw string.
        const QByteArray xml = reportXml(QStringLiteral(R"~(
            <variable name="标题" value="'默认标题'"/>
            <variable name="年份" value="YEAR(DATE())"/>
            <band type="title" height="10"><text x="0" y="0" width="60" height="10">[标题]/[年份]</text></band>)~"));
        QCOMPARE(allTexts(run(xml, {})), QStringList({"默认标题/2024"}));
        // The caller's value replaces the default of 标题, while 年份, which the caller does not set,
        // keeps its computed one.
        QCOMPARE(allTexts(run(xml, {}, {{QStringLiteral("标题"), QStringLiteral("调用者")}})), QStringList({"调用者/2024"}));
    }

    // In a data band a field wins over a variable of the same name; elsewhere the variable.
    void fieldAndVariableOfSameName() {
        // The caption of OPTNAME is also the name of the variable passed below, so [操作员] could
        // mean either and the band has to decide.
        const DataSource ds(QStringLiteral("报表字段"), makeRows({"OPTNAME"}, {{QStringLiteral("张三")}}),
                            {{QStringLiteral("OPTNAME"), QStringLiteral("操作员")}});
        const QByteArray xml = reportXml(QStringLiteral(R"(
            <band type="masterData" height="6"><text x="0" y="0" width="40" height="6">[操作员]</text></band>
            <band type="pageFooter" height="6"><text x="0" y="0" width="40" height="6">制表:[操作员]</text></band>)"));
        QCOMPARE(allTexts(run(xml, {ds}, {{QStringLiteral("操作员"), QStringLiteral("管理员")}})),
                 QStringList({"张三", "制表:管理员"}));
    }

    void visibility() {
        // visible takes an expression without brackets, and its < has to be escaped in XML. The
        // second row has MONEY 2, so its text is left out. COUNT() is 3, not above 5, so the
        // summary band is not printed.
        const QByteArray xml = reportXml(QStringLiteral(R"(
            <band type="masterData" height="6"><text x="0" y="0" width="40" height="6" visible="MONEY&lt;&gt;2">[CODE]</text></band>
            <band type="summary" height="6" visible="COUNT()&gt;5"><text x="0" y="0" width="40" height="6">多</text></band>)"));
        QCOMPARE(allTexts(run(xml, {numbered(3)})), QStringList({"R0001", "R0003"}));
    }

    void emptyMasterPrintsHeadersOnly() {
        const QByteArray xml = reportXml(QStringLiteral(R"(
            <band type="columnHeader" height="6"><text x="0" y="0" width="40" height="6">编码</text></band>
            <band type="masterData" height="6"><text x="0" y="0" width="40" height="6">[CODE]</text></band>
            <band type="summary" height="6"><text x="0" y="0" width="40" height="6">[COUNT()]/[SUM(MONEY)]</text></band>)"));
        const Document d = run(xml, {numbered(0)});
        QCOMPARE(d.pageCount(), 1);
        // Over no rows SUM gives 0 rather than an empty text, and the column header is still
        // printed.
        QCOMPARE(allTexts(d), QStringList({"编码", "0/0"}));
    }

    void landscapeAndCustomPaper() {
        PageSetup p;
        // Paper names match without regard to case and are stored in their standard spelling. An
        // unknown name, such as B9 below, makes setPaper return false.
        QVERIFY(p.setPaper(QStringLiteral("a5")));
        QCOMPARE(p.paper, QStringLiteral("A5"));
        const QByteArray xml = reportXml(QStringLiteral(R"(<band type="title" height="6"/>)"),
                                         QStringLiteral(R"(<page paper="Custom" width="140" height="241" orientation="landscape" margins="5"/>)"));
        const Document d = run(xml, {});
        // Landscape swaps the sides: the template gives 140 by 241, and the page reports 241 wide
        // and 140 high.
        QCOMPARE(d.page.width(), 241.0);
        QCOMPARE(d.page.height(), 140.0);
        QCOMPARE(d.page.paper, QStringLiteral("Custom"));
        QVERIFY(!PageSetup().setPaper(QStringLiteral("B9")));
    }

    void images() {
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(Qt::red);
        // The buffer writes straight into png, so after save it holds the encoded picture, used
        // both as a field value and, in Base64, as the embedded image.
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        // The rows hold a picture, an empty value and bytes that are no image. The embedded image
        // does not depend on the field, so it appears in each of the three bands.
        const DataSource ds(QStringLiteral("报表字段"), makeRows({"PHOTO"}, {{png}, {QByteArray()}, {QByteArray("junk")}}));
        const QByteArray xml = reportXml(
            QStringLiteral(R"(<band type="masterData" height="22"><image x="0" y="0" width="20" height="20" field="PHOTO"/>)"
                           R"(<image x="30" y="0" width="10" height="10">%1</image></band>)")
                .arg(QString::fromLatin1(png.toBase64())));
        const Document d = run(xml, {ds});
        QList<QSize> images;
        for (const Item& it : d.pages[0].items)
            if (it.kind == Item::Image)
                images << it.image.size();
        // 1 from the field (empty and junk skipped) + 3 embedded, each the picture's own size
        QCOMPARE(images, QList<QSize>(4, QSize(40, 20)));
        const Item& first = d.pages[0].items[0];
        QCOMPARE(first.rect.width(), 20.0);  // keeps its aspect inside the 20 × 20 box
        QCOMPARE(first.rect.height(), 10.0);
        // The empty field and the junk one are both skipped, yet together they give just one
        // warning.
        QCOMPARE(d.warnings.size(), 1);
    }

    void bindParameters() {
        QVariantList fleets{1, 2, 3};
        // nullopt means the name is unknown, which is different from a known variable that holds
        // an empty list.
        auto lookup = [&](const QString& n) -> std::optional<QVariant> {
            if (n == QStringLiteral("起始日期"))
                return QVariant(QStringLiteral("2024-01-01"));
            if (n == QStringLiteral("车队"))
                return QVariant(fleets);
            if (n == QStringLiteral("无"))
                return QVariant(QVariantList());
            return std::nullopt;
        };
        // Colons inside quotes and comments must be left alone, or the placeholders would no
        // longer match the parameters.
        const db::SqlWhere w = Engine::bindParameters(
            QStringLiteral("SELECT ':not' A, \"x:y\" FROM T -- :comment\nWHERE D>=:起始日期 /* :no */ AND F IN (:车队) AND G IN (:无)"),
            lookup);
        // A list becomes one placeholder per value, three for 车队. The empty list still gets one,
        // bound to null: standard SQL does not allow IN (), and IN (NULL) matches no row.
        QCOMPARE(w.text, QStringLiteral("SELECT ':not' A, \"x:y\" FROM T -- :comment\nWHERE D>=? /* :no */ AND F IN (?,?,?) AND G IN (?)"));
        // Parameters follow the order of the question marks. The extra parentheses keep the commas
        // of the braced list from splitting the macro's arguments.
        QCOMPARE(w.params, (QVariantList{QStringLiteral("2024-01-01"), 1, 2, 3, QVariant()}));
        try {
            Engine::bindParameters(QStringLiteral("select * from t where a=:nosuch"), lookup);
            QFAIL("an unknown variable must be refused");
        } catch (const ReportError& e) {
            QVERIFY(e.message.contains(QStringLiteral(":nosuch")));
        }
    }

    void invalidTemplates_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("not xml") << QByteArray("<report name=\"x\">\n<band type=\"title\" height=\"5\">\n</report>") << 3
                                 << "XML";
        QTest::newRow("wrong root") << QByteArray("<?xml version=\"1.0\"?>\n<rpt/>") << 2 << "<report>";
        QTest::newRow("unknown band") << reportXml(QStringLiteral("<band type=\"header\" height=\"5\"/>")) << 4 << "header";
        QTest::newRow("missing height") << reportXml(QStringLiteral("<band type=\"title\"/>")) << 4 << "height";
        QTest::newRow("misspelt attribute")
            << reportXml(QStringLiteral("<band type=\"title\" height=\"5\">\n<text x=\"0\" y=\"0\" widht=\"5\" height=\"5\">a</text></band>"))
            << 5 << "widht";
        QTest::newRow("bad number")
            << reportXml(QStringLiteral("<band type=\"title\" height=\"abc\"/>")) << 4 << "abc";
        QTest::newRow("bad expression")
            << reportXml(QStringLiteral("<band type=\"title\" height=\"5\">\n\n<text x=\"0\" y=\"0\" width=\"5\" height=\"5\">[SUM(MONEY]</text></band>"))
            << 6 << "SUM(MONEY";
        QTest::newRow("unknown function")
            << reportXml(QStringLiteral("<band type=\"title\" height=\"5\"><text x=\"0\" y=\"0\" width=\"5\" height=\"5\">[FOO(1)]</text></band>"))
            << 4 << "FOO";
        QTest::newRow("group footer without header")
            << reportXml(QStringLiteral("<band type=\"masterData\" height=\"5\"/>\n<band type=\"groupFooter\" height=\"5\"/>"))
            << 5 << "分组";
        QTest::newRow("detail without master")
            << reportXml(QStringLiteral("<band type=\"detailData\" dataset=\"x\" height=\"5\"/>")) << 4 << "masterData";
        QTest::newRow("two titles")
            << reportXml(QStringLiteral("<band type=\"title\" height=\"5\"/>\n<band type=\"title\" height=\"5\"/>")) << 5
            << "title";
        QTest::newRow("unknown style")
            << reportXml(QStringLiteral("<band type=\"title\" height=\"5\"><text x=\"0\" y=\"0\" width=\"5\" height=\"5\" style=\"s\">a</text></band>"))
            << 4 << "s";
        QTest::newRow("unknown element")
            << reportXml(QStringLiteral("<band type=\"title\" height=\"5\">\n<circle/></band>")) << 5 << "circle";
        // The master band is there so that the missing group expression is what gets reported, not
        // a missing master.
        QTest::newRow("group without expression")
            << reportXml(QStringLiteral("<band type=\"masterData\" height=\"5\"/><band type=\"groupHeader\" height=\"5\"/>"))
            << 4 << "group";
        QTest::newRow("unknown paper") << reportXml(QString(), QStringLiteral("<page paper=\"A9\"/>")) << 3 << "A9";
        // A5 is 148 mm wide, so side margins of 100 mm each leave no room for content.
        QTest::newRow("margins too big") << reportXml(QString(), QStringLiteral("<page paper=\"A5\" left=\"100\" right=\"100\"/>"))
                                         << 3 << "页边距";
        QTest::newRow("image without picture")
            << reportXml(QStringLiteral("<band type=\"title\" height=\"5\"><image x=\"0\" y=\"0\" width=\"5\" height=\"5\"/></band>"))
            << 4 << "image";
        // The input simply stops, so the error falls on its last line.
        QTest::newRow("truncated") << QByteArray("<report name=\"x\">\n<band type=\"title\" height=\"5\">") << 2 << "不完整";
    }

    void invalidTemplates() {
        QFETCH(QByteArray, xml);
        QFETCH(int, line);
        QFETCH(QString, fragment);
        try {
            // parse alone must throw; no data or layout is involved.
            Template::parse(xml);
            QFAIL("the template must be refused");
        } catch (const TemplateError& e) {
            QVERIFY2(e.message.contains(fragment), qPrintable(e.text()));
            QCOMPARE(e.line, line);
            QVERIFY(e.text().startsWith(QStringLiteral("第%1行:").arg(line)));
        }
    }

    void missingDatasetIsReported() {
        const QByteArray xml = reportXml(QStringLiteral("<band type=\"masterData\" dataset=\"报表字段\" height=\"5\"/>"));
        // Parsing stays outside the try block because this template is valid: the dataset it names
        // can only be looked up once layout has the data.
        Engine e(Template::parse(xml));
        e.addData(numbered(2, QStringLiteral("别的")));
        try {
            e.layout();
            QFAIL("a missing dataset must be reported");
        } catch (const ReportError& err) {
            QVERIFY(err.message.contains(QStringLiteral("报表字段")));
        }
    }

    // A list of 10,000 rows with wrapped cells lays out on every page and sums every row (its
    // speed is measured by bench_report).
    void largeListLaysOutWhole() {
        // The decimals are built from an unscaled integer and a number of places: i * 137 + 5 with
        // 2 places is 0.05 in the first row and 1.42 in the second. One row in seven, starting
        // with the first, has a long remark that should wrap, so row heights vary.
        QList<QVariantList> rows;
        for (int i = 0; i < 10000; ++i)
            rows << QVariantList{QStringLiteral("京A%1").arg(i, 5, 10, QLatin1Char('0')), QDate(2024, 1, 1).addDays(i % 365),
                                 QStringLiteral("加油站%1").arg(i % 37), QVariant::fromValue(db::Decimal(i * 137 + 5, 2)),
                                 QVariant::fromValue(db::Decimal(i * 13, 4)), QStringLiteral("备注%1").arg(i),
                                 i % 7 == 0 ? QStringLiteral("这一行的备注比较长，需要折行显示在格子里") : QString(),
                                 QStringLiteral("张三"), i % 2};
        const DataSource ds(QStringLiteral("报表字段"),
                            makeRows({"CARNO", "DTDATE", "UNITNAME", "MONEY", "ACOUNT", "MEMO", "LONGMEMO", "HANDLER", "STOP"}, rows));
        // The nine columns add up to 277 mm, the width of landscape A4 less 10 mm on both sides.
        const QByteArray xml = reportXml(QStringLiteral(R"(
            <style name="cell" frame="all" size="9"/>
            <band type="title" height="12"><text x="0" y="0" width="277" height="10" size="16" align="center">加油记录</text></band>
            <band type="columnHeader" height="7">
              <text x="0" y="0" width="25" height="7" style="cell">车牌号</text><text x="25" y="0" width="25" height="7" style="cell">日期</text>
              <text x="50" y="0" width="40" height="7" style="cell">加油站</text><text x="90" y="0" width="25" height="7" style="cell">金额</text>
              <text x="115" y="0" width="25" height="7" style="cell">数量</text><text x="140" y="0" width="30" height="7" style="cell">备注</text>
              <text x="170" y="0" width="60" height="7" style="cell">说明</text><text x="230" y="0" width="30" height="7" style="cell">经手人</text>
              <text x="260" y="0" width="17" height="7" style="cell">停用</text></band>
            <band type="masterData" height="6" stretch="true">
              <text x="0" y="0" width="25" height="6" style="cell">[CARNO]</text><text x="25" y="0" width="25" height="6" style="cell">[DTDATE]</text>
              <text x="50" y="0" width="40" height="6" style="cell">[UNITNAME]</text><text x="90" y="0" width="25" height="6" style="cell" align="right" format="0.00">[MONEY]</text>
              <text x="115" y="0" width="25" height="6" style="cell" align="right" format="0.####">[ACOUNT]</text><text x="140" y="0" width="30" height="6" style="cell">[MEMO]</text>
              <text x="170" y="0" width="60" height="6" style="cell" wrap="true">[LONGMEMO]</text><text x="230" y="0" width="30" height="6" style="cell">[HANDLER]</text>
              <text x="260" y="0" width="17" height="6" style="cell" align="center">[IIF(STOP=1,'√','')]</text></band>
            <band type="summary" height="7"><text x="0" y="0" width="90" height="7" style="cell">合计 [COUNT()]</text>
              <text x="90" y="0" width="25" height="7" style="cell" format="0.00">[SUM(MONEY)]</text></band>
            <band type="pageFooter" height="6"><text x="0" y="0" width="277" height="6" align="center">第[PAGE]页 共[PAGES]页</text></band>)"),
                                         QStringLiteral("<page paper=\"A4\" orientation=\"landscape\"/>"));
        Engine e(Template::parse(xml));
        e.addData(ds);
        const Document d = e.layout();
        // At most 31 rows of 6 mm fit in the 190 mm between the margins, so 10,000 rows need at
        // least 323 pages; 200 is a loose lower limit.
        QVERIFY(d.pageCount() > 200);
        // sum of i*137+5 over i < 10000, in cents
        qint64 cents = 0;
        // The total is 6,849,365,000 cents, beyond 32 bits, so it is kept in a qint64. A single
        // term stays below 1.4 million and fits an int.
        for (int i = 0; i < 10000; ++i)
            cents += i * 137 + 5;
        // The summary cell must equal this total as a whole string, so a single row missing from
        // the sum fails the test.
        QVERIFY(allTexts(d).contains(db::Decimal(cents, 2).format(2, 2)));
    }
};

QTEST_MAIN(TestReportEngine)
#include "tst_report_engine.moc"
