// Column expressions, value conversion and the settings checks of the import (no database).
#include "import/ColumnExpr.h"
#include "db/Decimal.h"
#include "codes/DictionaryCategories.h"
#include "import/ImportKinds.h"
#include "import/ImportScheme.h"
#include "import/ImportValues.h"
#include "tests/import/MemorySheet.h"

#include <QtTest>

using namespace imp;

// Checks the import's pure conversion steps, from the text a user types for a column down to the
// typed value and the accepted settings. Qt Test runs each private slot as a test and, where a
// slot with the same name plus _data exists, calls that first and repeats the test once per row.
// Rows go through ColumnExpr::parse and evaluate, parseDateTimeText, convertValue and
// checkSettings, while the last test inspects the kind table directly. The tests share no members,
// so every row builds its own input and the order does not matter.
class TestImportValues : public QObject {
    Q_OBJECT
private slots:
    void parsesExpressions_data();
    void parsesExpressions();
    void evaluatesExpressions_data();
    void evaluatesExpressions();
    void readsChineseDates_data();
    void readsChineseDates();
    void convertsValues_data();
    void convertsValues();
    void checksSettings_data();
    void checksSettings();
    void kindsAreComplete();
};

// Column names and types here must match the QFETCH lines in parsesExpressions, and each row must
// stream its values in the order of the addColumn calls.
void TestImportValues::parsesExpressions_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("normalised");
    QTest::addColumn<int>("parts");
    // Blank text is valid and yields zero parts, so a column without an expression is not a parse
    // error. Compare "[]" below, which is also valid but counts as one part, a fixed text of
    // length zero.
    QTest::newRow("empty") << "" << true << "" << 0;
    QTest::newRow("blank") << "   " << true << "" << 0;
    QTest::newRow("one column") << "c" << true << "C" << 1;
    QTest::newRow("two letters") << " ab " << true << "AB" << 1;
    QTest::newRow("fixed") << "[可用]" << true << "[可用]" << 1;
    QTest::newRow("fixed trimmed") << "[ 可用 ]" << true << "[可用]" << 1;
    QTest::newRow("fixed empty") << "[]" << true << "[]" << 1;
    // A comma inside brackets belongs to the fixed text, so this is one part. Splitting on commas
    // before looking at brackets would turn it into two broken ones.
    QTest::newRow("fixed with comma") << "[a,b]" << true << "[a,b]" << 1;
    QTest::newRow("joined") << "B,[年],C" << true << "B,[年],C" << 3;
    QTest::newRow("blanks around") << " A , C " << true << "A,C" << 2;
    // XFD is column 24*676 + 6*26 + 4 = 16384, the last one in an xlsx sheet. XFE is 16385 and
    // must be refused although it consists of letters only.
    QTest::newRow("column past XFD") << "XFE" << false << "" << 0;
    QTest::newRow("digits") << "1" << false << "" << 0;
    QTest::newRow("empty part") << "A,,C" << false << "" << 0;
    QTest::newRow("trailing comma") << "A," << false << "" << 0;
    QTest::newRow("unclosed bracket") << "[abc" << false << "" << 0;
    QTest::newRow("text after bracket") << "[a]B" << false << "" << 0;
    // The full-width comma is not taken as a separator, so text typed with a Chinese input method
    // is refused rather than split.
    QTest::newRow("full-width comma") << "A，C" << false << "" << 0;
    QTest::newRow("quote") << "A'" << false << "" << 0;
}

void TestImportValues::parsesExpressions() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, normalised);
    QFETCH(int, parts);
    QString why;
    const auto e = ColumnExpr::parse(text, &why);
    QCOMPARE(e.has_value(), valid);
    if (valid) {
        // toString gives the normal form: column letters in upper case and blanks around parts
        // removed, so " A , C " comes back as "A,C".
        QCOMPARE(e->toString(), normalised);
        QCOMPARE(e->parts().size(), parts);
    } else {
        // A refusal has to come with a reason, because checkSettings puts such a text into its
        // message, as the row "bad expression refused" shows.
        QVERIFY(!why.isEmpty());
    }
}

void TestImportValues::evaluatesExpressions_data() {
    QTest::addColumn<QString>("expr");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("cell trimmed") << "A" << QVariant(QStringLiteral("京A12345"));
    QTest::newRow("fixed") << "[可用]" << QVariant(QStringLiteral("可用"));
    // Parts are joined without a separator: B holds "2024", the fixed text is "年" and C holds "3",
    // which gives "2024年3".
    QTest::newRow("joined") << "B,[年],C" << QVariant(QStringLiteral("2024年3"));
    QTest::newRow("empty cell") << "E" << QVariant(QString());
    // A lone column keeps the type of its cell, so a date stays a QDate and convertValue need not
    // read it back from text. Once joined with another part, as in the next row, it becomes ISO
    // text.
    QTest::newRow("date cell") << "D" << QVariant(QDate(2024, 3, 5));
    QTest::newRow("date joined") << "[到],D" << QVariant(QStringLiteral("到2024-03-05"));
    // The data row has five cells, A to E. A column beyond them reads as empty text and is not an
    // error.
    QTest::newRow("outside the sheet") << "Z" << QVariant(QString());
    QTest::newRow("blank parts trimmed") << "[ ],E,[ ]" << QVariant(QString());
}

void TestImportValues::evaluatesExpressions() {
    QFETCH(QString, expr);
    QFETCH(QVariant, expected);
    MemorySheet sheet({{QStringLiteral("head")},
                       {QStringLiteral("  京A12345 "), QStringLiteral("2024"), QStringLiteral("3"), QDate(2024, 3, 5), QVariant()}});
    const auto e = ColumnExpr::parse(expr);
    QVERIFY(e);
    // Rows count from 1 and row 1 is the heading, so row 2 is the data row built above.
    QCOMPARE(e->evaluate(sheet, 2), expected);
}

void TestImportValues::readsChineseDates_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");  // invalid: not a date
    // Text without a time is expected as midnight, so the date-only rows can all share this one
    // value.
    const QDateTime d(QDate(2024, 3, 5), QTime(0, 0));
    QTest::newRow("iso") << "2024-03-05" << d;
    QTest::newRow("slashes") << "2024/3/5" << d;
    QTest::newRow("dots") << "2024.3.5" << d;
    QTest::newRow("chinese") << "2024年3月5日" << d;
    QTest::newRow("chinese without day mark") << "2024年3月5" << d;
    QTest::newRow("compact") << "20240305" << d;
    QTest::newRow("blanks") << " 2024-3-5 " << d;
    QTest::newRow("with time") << "2024-03-05 8:30" << QDateTime(QDate(2024, 3, 5), QTime(8, 30));
    QTest::newRow("with seconds") << "2024/3/5 08:30:15" << QDateTime(QDate(2024, 3, 5), QTime(8, 30, 15));
    // Both separators must be the same. A dash followed by a slash is refused even though the
    // numbers would form a real date.
    QTest::newRow("mixed separators") << "2024-3/5" << QDateTime();
    QTest::newRow("no such day") << "2024-02-30" << QDateTime();
    QTest::newRow("month 13") << "20241305" << QDateTime();
    QTest::newRow("text") << "明天" << QDateTime();
    // The year has to come first. Day and month could not be told apart in "05/03/2024", so it is
    // refused and not guessed.
    QTest::newRow("day first") << "05/03/2024" << QDateTime();
    QTest::newRow("bad time") << "2024-03-05 25:00" << QDateTime();
}

void TestImportValues::readsChineseDates() {
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const auto got = parseDateTimeText(text);
    // An invalid expected value stands for an empty optional, so one column covers both outcomes.
    // The result is dereferenced only after this comparison.
    QCOMPARE(got.has_value(), expected.isValid());
    if (got)
        QCOMPARE(*got, expected);
}

void TestImportValues::convertsValues_data() {
    QTest::addColumn<QVariant>("raw");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QVariant>("expected");
    // ValueType travels through the table as a plain int and convertsValues casts it back.
    const int text = int(ValueType::Text), integer = int(ValueType::Integer), number = int(ValueType::Number),
              date = int(ValueType::Date), stamp = int(ValueType::Timestamp);
    QTest::newRow("text stays") << QVariant(QStringLiteral("abc")) << text << true << QVariant(QStringLiteral("abc"));
    QTest::newRow("empty text stays empty") << QVariant(QString()) << text << true << QVariant(QString());
    QTest::newRow("date cell as text") << QVariant(QDate(2024, 3, 5)) << text << true << QVariant(QStringLiteral("2024-03-05"));
    // Empty input for a number, integer or date succeeds with a null value. That differs from a
    // failure, which returns no value at all and is marked by ok = false.
    QTest::newRow("empty number is null") << QVariant(QString()) << number << true << QVariant();
    QTest::newRow("empty integer is null") << QVariant(QString()) << integer << true << QVariant();
    QTest::newRow("empty date is null") << QVariant(QString()) << date << true << QVariant();
    // Decimal takes the digits without the point and then the number of places: 125 with 1 place
    // is 12.5.
    QTest::newRow("number") << QVariant(QStringLiteral("12.5")) << number << true
                            << QVariant::fromValue(db::Decimal(125, 1));
    QTest::newRow("negative number") << QVariant(QStringLiteral("-3")) << number << true << QVariant::fromValue(db::Decimal(-3, 0));
    QTest::newRow("not a number") << QVariant(QStringLiteral("12元")) << number << false << QVariant();
    QTest::newRow("integer") << QVariant(QStringLiteral("7")) << integer << true << QVariant(qint64(7));
    // Places are accepted when they are all zero, so "7.0" becomes 7. The next row, "7.5", fails
    // instead of being rounded.
    QTest::newRow("integer written with places") << QVariant(QStringLiteral("7.0")) << integer << true << QVariant(qint64(7));
    QTest::newRow("fraction is no integer") << QVariant(QStringLiteral("7.5")) << integer << false << QVariant();
    QTest::newRow("date cell") << QVariant(QDate(2024, 3, 5)) << date << true << QVariant(QDate(2024, 3, 5));
    // Converting to a date drops the time of day, here 09:00.
    QTest::newRow("date time cell into date") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(9, 0))) << date << true
                                              << QVariant(QDate(2024, 3, 5));
    QTest::newRow("text date") << QVariant(QStringLiteral("2024年3月5日")) << date << true << QVariant(QDate(2024, 3, 5));
    QTest::newRow("bad text date") << QVariant(QStringLiteral("3月5日")) << date << false << QVariant();
    QTest::newRow("date into timestamp") << QVariant(QStringLiteral("2024-03-05 08:30")) << stamp << true
                                         << QVariant(QDateTime(QDate(2024, 3, 5), QTime(8, 30)));
    // A date cell is refused for a number column and is not turned into a day count.
    QTest::newRow("date cell into number") << QVariant(QDate(2024, 3, 5)) << number << false << QVariant();
}

void TestImportValues::convertsValues() {
    QFETCH(QVariant, raw);
    QFETCH(int, type);
    QFETCH(bool, ok);
    QFETCH(QVariant, expected);
    const auto got = convertValue(raw, ValueType(type));
    QCOMPARE(got.has_value(), ok);
    // A refused value leaves the optional empty, so nothing below may dereference it.
    if (!ok)
        return;
    QCOMPARE(got->isNull(), expected.isNull());
    // Decimals are unwrapped first so that they are compared as Decimal values and not as
    // QVariants of a custom type.
    if (expected.userType() == qMetaTypeId<db::Decimal>())
        QCOMPARE(got->value<db::Decimal>(), expected.value<db::Decimal>());
    else if (!expected.isNull())
        QCOMPARE(*got, expected);
}

// kind, mapped labels ("label=expr;..."), generate, duplicate → the first message ("" = accepted)
void TestImportValues::checksSettings_data() {
    // In the duplicate column -1 means that no choice was made. checkSettings may change the
    // choice, and duplicateAfter holds what must be left in the scheme afterwards.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("mappings");
    QTest::addColumn<bool>("generate");
    QTest::addColumn<int>("duplicate");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("duplicateAfter");
    QTest::newRow("vehicle plate mapped") << "vehicle" << "车牌号（字符）=A" << false << -1 << "" << 0;
    // For vehicles the choice goes from -1 to 0 even when the settings are refused, so the change
    // does not depend on acceptance.
    QTest::newRow("vehicle plate missing") << "vehicle" << "" << false << -1 << "对不起,必须设置车牌号对应的EXCEL列!" << 0;
    QTest::newRow("vehicle label case ignored") << "vehicle" << "ETC卡号（字符）=C|车牌号（字符）=A" << false << -1 << "" << 0;
    QTest::newRow("staff mapped and generated") << "staff" << "编码（字符）=A|所在部门（字符）=B" << true << 0
                                                << "对不起,设置了职员编码EXCEL列,不能再自动生成职员编码!" << 0;
    QTest::newRow("staff no duplicate choice") << "staff" << "编码（字符）=A|所在部门（字符）=B" << false << -1
                                               << "对不起,请设置职员编码重复时的处理方式!" << -1;
    QTest::newRow("staff neither") << "staff" << "所在部门（字符）=B" << false << -1
                                   << "对不起,不自动生成职员编码时,必须设置其对应的EXCEL列!" << -1;
    // Generated staff codes make a choice about duplicates pointless, so 1 is reset to -1. In the
    // refused row "staff mapped and generated" the choice stays at 0.
    QTest::newRow("staff generated clears choice") << "staff" << "所在部门（字符）=B" << true << 1 << "" << -1;
    QTest::newRow("staff department required") << "staff" << "编码（字符）=A" << false << 0
                                               << "对不起,\"所在部门\"对应的EXCEL列不能为空!" << 0;
    QTest::newRow("dictionary category required") << "dictionary" << "编码（字符）=A" << false << 1
                                                  << "对不起,\"所属分类\"对应的EXCEL列不能为空!" << 1;
    // Only the first problem is reported. The three request rows map one more column each time,
    // which pins the order: requester, time, cause.
    QTest::newRow("request requester first") << "request" << "编码（数字）=A" << false << 0
                                             << "对不起,\"用车人\"对应的EXCEL列不能为空!" << 0;
    QTest::newRow("request time") << "request" << "编码（数字）=A|用车人（字符）=B" << false << 0
                                  << "对不起,\"用车时间\"对应的EXCEL列不能为空!" << 0;
    QTest::newRow("request cause") << "request" << "编码（数字）=A|用车人（字符）=B|用车时间（日期）=C" << false << 0
                                   << "对不起,\"用车事由\"对应的EXCEL列不能为空!" << 0;
    QTest::newRow("fuel flag") << "fuel" << "车牌号（字符）=B" << false << -1 << "对不起,\"标识\"对应的EXCEL列不能为空!" << -1;
    QTest::newRow("fuel plate") << "fuel" << "标识（0:加油;1:充电）=A" << false << -1 << "对不起,\"车牌号\"对应的EXCEL列不能为空!" << -1;
    QTest::newRow("fee name") << "fee" << "车牌号（字符）=A" << false << -1 << "对不起,\"费用名称\"对应的EXCEL列不能为空!" << -1;
    QTest::newRow("inspection due") << "inspection" << "车牌号（字符）=A|年检日期（日期）=B" << false << -1
                                    << "对不起,\"到期日期\"对应的EXCEL列不能为空!" << -1;
    QTest::newRow("insurance company") << "insurance" << "车牌号（字符）=A|投保日期（日期）=B|保险种类（字符）=C|到期日期（日期）=D"
                                       << false << -1 << "对不起,\"保险公司\"对应的EXCEL列不能为空!" << -1;
    QTest::newRow("maintenance category") << "maintenance" << "车牌号（字符）=A|维保标志（取值:0-维修;1-保养）=B" << false << -1
                                          << "对不起,\"维保类别\"对应的EXCEL列不能为空!" << -1;
    QTest::newRow("income item") << "income" << "车牌号（字符）=A" << false << -1 << "对不起,\"收入项目\"对应的EXCEL列不能为空!" << -1;
    QTest::newRow("income complete") << "income" << "车牌号（字符）=A|收入项目（字符）=B" << false << -1 << "" << -1;
    // The required columns are mapped here, so the check reaches the optional one. Its message
    // quotes the full label, the expression as typed and the reason for the refusal.
    QTest::newRow("bad expression refused") << "income" << "车牌号（字符）=A|收入项目（字符）=B|备注（字符）=A,,B" << false << -1
                                            << "对不起,\"备注（字符）\"对应的EXCEL列〖A,,B〗有误:逗号之间缺少列!" << -1;
}

void TestImportValues::checksSettings() {
    QFETCH(QString, kind);
    QFETCH(QString, mappings);
    QFETCH(bool, generate);
    QFETCH(int, duplicate);
    QFETCH(QString, message);
    QFETCH(int, duplicateAfter);
    const KindDef* k = kindByName(kind);
    QVERIFY(k);
    Scheme s;
    s.name = QStringLiteral("方案");
    s.generate = generate;
    s.duplicate = duplicate;
    // Pairs are separated by a vertical bar because a label may itself contain a semicolon, as the
    // fuel flag and the maintenance flag do. Each pair needs exactly one equals sign, since only
    // the first two pieces are used.
    for (const QString& m : mappings.split(u'|', Qt::SkipEmptyParts)) {
        const QStringList kv = m.split(u'=');
        s.setExpression(kv.at(0).toLower(), kv.at(1));  // labels match without regard to letter case
    }
    // This must run before the next comparison, because it is the call that may change
    // s.duplicate.
    QCOMPARE(checkSettings(*k, s), message);
    QCOMPARE(s.duplicate, duplicateAfter);
}

void TestImportValues::kindsAreComplete() {
    // The number is fixed on purpose of the test: adding or removing a kind fails here until the
    // count is updated.
    QCOMPARE(allKinds().size(), 10);
    QStringList classes, kinds;
    for (const KindDef& k : allKinds()) {
        classes << k.windowClass;
        kinds << k.kind;
        QVERIFY2(!k.mappingRows().isEmpty(), qPrintable(k.kind));
        // Defaults and row checks refer to fields by column name, which the compiler cannot
        // verify. A misspelt column fails here, and the output names the kind and the column.
        for (const Default& d : k.defaults)
            QVERIFY2(k.field(d.column), qPrintable(k.kind + u' ' + d.column));
        for (const RowCheck& c : k.checks)
            QVERIFY2(k.field(c.column), qPrintable(k.kind + u' ' + c.column));
    }
    // A set drops repeated entries, so equal sizes mean that no name occurs twice. kindByName
    // relies on names to pick one definition.
    QCOMPARE(classes.size(), QSet<QString>(classes.begin(), classes.end()).size());
    QCOMPARE(kinds.size(), QSet<QString>(kinds.begin(), kinds.end()).size());
    QCOMPARE(kindByName(QStringLiteral("maintenance"))->rightImport, QStringLiteral("020314"));
    // kindByName also accepts a name of this form, not just the short lower-case ones used in the
    // settings rows. The right codes are strings, which keeps their leading zero.
    QCOMPARE(kindByName(QStringLiteral("Tfm_UseInport"))->rightNew, QStringLiteral("021020"));
    QCOMPARE(Codes::dictionaryCategoryCode(QStringLiteral("目的地")), QStringLiteral("017"));
    QCOMPARE(Codes::dictionaryCategoryCode(QStringLiteral("油料标号")), QStringLiteral("010"));
    // An unknown category name gives an empty code.
    QCOMPARE(Codes::dictionaryCategoryCode(QStringLiteral("汽车")), QString());
}

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestImportValues)
#include "tst_import_values.moc"
