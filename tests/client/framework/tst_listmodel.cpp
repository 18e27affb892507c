#include "db/Decimal.h"
#include "client/framework/ListModel.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>
#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <numeric>
#include <random>

Q_DECLARE_METATYPE(db::ColumnType)

namespace {
const QVariant kNull;

db::Column column(const QString& name, db::ColumnType type, int scale = 0) {
    db::Column c;
    c.name = name;
    c.field = name;
    c.type = type;
    c.scale = scale;
    return c;
}

// Rows numbered from 0 in ID, with the given values in VAL.
db::RowSet rowsOf(db::ColumnType type, const QVariantList& values, int scale = 0) {
    db::RowSet r({column("ID", db::ColumnType::Integer), column("VAL", type, scale)});
    for (int i = 0; i < values.size(); ++i)
        r.appendRow({i, values[i]});
    return r;
}

ListColumn gridColumn(const QString& field, ListColumn::Footer footer = ListColumn::NoFooter, const QString& format = {},
                      const QString& footerFormat = {}) {
    ListColumn c;
    c.field = field;
    c.caption = field;
    c.footer = footer;
    c.format = format;
    c.footerFormat = footerFormat;
    return c;
}

QVariant dec(const char* text) {
    return QVariant::fromValue(*db::Decimal::parse(QString::fromLatin1(text)));
}

QString zh(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The order the grid promises: NULL first; numbers by value; dates and timestamps in time
// order; any other value as text in the user's collation.
bool promisedLess(const QVariant& a, const QVariant& b) {
    if (!a.isValid() || !b.isValid())
        return !a.isValid() && b.isValid();
    auto number = [](const QVariant& v) {
        return v.metaType() == QMetaType::fromType<db::Decimal>() ? v.value<db::Decimal>().toDouble() : v.toDouble();
    };
    switch (a.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return number(a) < number(b);
    case QMetaType::QDate:
        return a.toDate() < b.toDate();
    case QMetaType::QDateTime:
        return a.toDateTime() < b.toDateTime();
    default:
        if (a.metaType() == QMetaType::fromType<db::Decimal>())
            return number(a) < number(b);
        return QString::localeAwareCompare(a.toString(), b.toString()) < 0;
    }
}

// Row numbers in the order a stable sort by the promised order gives (equal values keep the
// order they were loaded in).
QList<int> promisedOrder(const QVariantList& values, Qt::SortOrder order) {
    QList<int> rows(values.size());
    std::iota(rows.begin(), rows.end(), 0);
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        return order == Qt::AscendingOrder ? promisedLess(values[a], values[b]) : promisedLess(values[b], values[a]);
    });
    return rows;
}

// A model with the grid's proxy, showing ID and VAL.
// Every grid of these tests runs under Qt's model checker: each change the model and the
// proxy report is checked for consistency as it happens.
struct Grid {
    ListModel model;
    ListSortProxy proxy;
    QAbstractItemModelTester modelCheck{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
    QAbstractItemModelTester proxyCheck{&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest};
    explicit Grid(const QList<ListColumn>& columns = {gridColumn("ID"), gridColumn("VAL")}) {
        model.setColumns(columns);
        proxy.setSourceModel(&model);
    }
    // The IDs of the rows in grid order.
    QList<int> ids() const {
        QList<int> out;
        for (int p = 0; p < proxy.rowCount(); ++p)
            out << model.value(proxy.mapToSource(proxy.index(p, 0)).row(), "ID").toInt();
        return out;
    }
    QList<int> sortedBy(int column, Qt::SortOrder order) {
        proxy.sort(column, order);
        return ids();
    }
};

// Values drawn with a fixed seed from a small pool, so that there are ties and NULLs.
QVariantList drawn(const QVariantList& pool, int count) {
    std::mt19937 rng(20240501u);
    std::uniform_int_distribution<int> pick(0, int(pool.size()) - 1);
    QVariantList out;
    for (int i = 0; i < count; ++i)
        out << pool[pick(rng)];
    return out;
}
}  // namespace

// The list model behind every grid: the sort order of its columns and its footers.
class TestListModel : public QObject {
    Q_OBJECT
    QLocale m_locale;

private slots:
    void init() { m_locale = QLocale(); }
    void cleanup() { QLocale::setDefault(m_locale); }

    void sortOrder_data() {
        QTest::addColumn<QString>("collation");
        QTest::addColumn<db::ColumnType>("type");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QVariantList>("pool");
        const QVariantList texts = {zh("张三"), zh("李四"), zh("阿"), "a", "A", "b", "", "10", "9", zh("Ａ"),
                                    zh("😀"), zh("李四 "), zh("ß"), "ss", kNull};
        const QVariantList decimals = {dec("10"), dec("2"), dec("-3.5"), dec("0"), dec("2.25"), dec("-0.01"), kNull};
        const QVariantList doubles = {10.0, 2.5, -3.25, 0.0, 1e6, -0.125, kNull};
        const QVariantList ints = {10, 2, -3, 0, 9, kNull};
        const QVariantList bigints = {qint64(10000000000LL), qint64(2), qint64(-3), qint64(0), kNull};
        const QVariantList dates = {QDate(2026, 3, 1), QDate(2025, 12, 31), QDate(2026, 2, 28), QDate(1999, 1, 1), kNull};
        const QVariantList times = {QDateTime(QDate(2026, 3, 1), QTime(8, 0)), QDateTime(QDate(2026, 3, 1), QTime(7, 59, 59)),
                                    QDateTime(QDate(2025, 3, 1), QTime(23, 0)), kNull};
        const QVariantList clock = {QTime(8, 0), QTime(17, 30), QTime(0, 0), kNull};
        const QVariantList flags = {true, false, kNull};
        for (const char* collation : {"zh_CN", "C"}) {
            auto row = [&](const char* name, db::ColumnType type, int scale, const QVariantList& pool) {
                QTest::addRow("%s %s", collation, name) << QString::fromLatin1(collation) << type << scale << pool;
            };
            row("text", db::ColumnType::Text, 0, texts);
            row("decimal", db::ColumnType::Decimal, 2, decimals);
            row("double", db::ColumnType::Double, 0, doubles);
            row("integer", db::ColumnType::Integer, 0, ints);
            row("bigint", db::ColumnType::BigInt, 0, bigints);
            row("date", db::ColumnType::Date, 0, dates);
            row("timestamp", db::ColumnType::Timestamp, 0, times);
            row("time", db::ColumnType::Time, 0, clock);
            row("boolean", db::ColumnType::Boolean, 0, flags);
        }
    }

    // Both directions of every kind of column, in either collation, ties in load order.
    void sortOrder() {
        QFETCH(QString, collation);
        QFETCH(db::ColumnType, type);
        QFETCH(int, scale);
        QFETCH(QVariantList, pool);
        QLocale::setDefault(QLocale(collation));
        const db::RowSet rows = rowsOf(type, drawn(pool, 300), scale);
        QVariantList loaded;  // the values as the model holds them
        for (int r = 0; r < rows.rowCount(); ++r)
            loaded << rows.value(r, 1);
        Grid g;
        g.model.setRows(rows);
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder, Qt::AscendingOrder})
            QCOMPARE(g.sortedBy(1, order), promisedOrder(loaded, order));
        QList<int> loadOrder(loaded.size());
        std::iota(loadOrder.begin(), loadOrder.end(), 0);
        g.proxy.sort(-1);
        QCOMPARE(g.ids(), loadOrder);
    }

    void explicitOrders_data() {
        QTest::addColumn<QString>("collation");
        QTest::addColumn<db::ColumnType>("type");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QList<int>>("ascending");
        const QVariantList names = {zh("张三"), kNull, "b", zh("李四"), "", zh("阿"), "A"};
        QTest::newRow("names by pinyin") << "zh_CN" << db::ColumnType::Text << names << QList<int>{1, 4, 5, 3, 0, 6, 2};
        QTest::newRow("names by code point") << "C" << db::ColumnType::Text << names << QList<int>{1, 4, 6, 2, 0, 3, 5};
        QTest::newRow("digits as text") << "zh_CN" << db::ColumnType::Text << QVariantList{"10", "9", "1", kNull}
                                        << QList<int>{3, 2, 0, 1};
        QTest::newRow("money as numbers") << "zh_CN" << db::ColumnType::Decimal
                                          << QVariantList{dec("10"), kNull, dec("2"), dec("-3.5"), dec("2.00")}
                                          << QList<int>{1, 3, 2, 4, 0};
        QTest::newRow("all NULL keeps load order") << "zh_CN" << db::ColumnType::Text << QVariantList{kNull, kNull, kNull}
                                                   << QList<int>{0, 1, 2};
    }

    void explicitOrders() {
        QFETCH(QString, collation);
        QFETCH(db::ColumnType, type);
        QFETCH(QVariantList, values);
        QFETCH(QList<int>, ascending);
        QLocale::setDefault(QLocale(collation));
        Grid g;
        g.model.setRows(rowsOf(type, values, 2));
        QCOMPARE(g.sortedBy(1, Qt::AscendingOrder), ascending);
    }

    // A list reloaded or thinned while sorted is sorted by its new values.
    void reloadAndDeleteWhileSorted() {
        Grid g;
        g.model.setRows(rowsOf(db::ColumnType::Decimal, {dec("3"), dec("1"), dec("2")}, 2));
        QCOMPARE(g.sortedBy(1, Qt::AscendingOrder), (QList<int>{1, 2, 0}));
        g.model.setRows(rowsOf(db::ColumnType::Decimal, {dec("1"), dec("5"), dec("-1"), dec("4")}, 2));
        QCOMPARE(g.ids(), (QList<int>{2, 0, 3, 1}));
        g.model.removeRowsAt({0, 2});  // ID 0 and 2
        QCOMPARE(g.ids(), (QList<int>{3, 1}));
        QCOMPARE(g.sortedBy(1, Qt::DescendingOrder), (QList<int>{1, 3}));
        // Text keys as well.
        g.model.setRows(rowsOf(db::ColumnType::Text, {"c", "a", "b"}));
        QCOMPARE(g.ids(), (QList<int>{0, 2, 1}));
    }

    // Rows are found by key through a hash, the key role gives a row's key in any column, and
    // a deletion removes its rows block by block: the view keeps the selection of the rows
    // that stay, and ticks stay with their rows.
    void keysAndDeletion() {
        ListColumn tick = gridColumn("SEL");
        tick.check = true;
        tick.editable = true;
        Grid g({gridColumn("ID"), tick});
        db::RowSet rows({column("ID", db::ColumnType::Integer), column("SEL", db::ColumnType::SmallInt)});
        for (int i = 0; i < 10; ++i)
            rows.appendRow({100 + i, 0});
        g.model.setKeyField("ID");
        g.model.setRows(rows);
        QCOMPARE(g.model.rowOfKey(107), 7);
        QCOMPARE(g.model.rowOfKey(QStringLiteral("103")), 3);  // compared as text
        QCOMPARE(g.model.rowOfKey(99), -1);
        QCOMPARE(g.model.rowOfKey(QVariant()), -1);
        QCOMPARE(g.model.index(4, 1).data(ListModel::KeyRole).toInt(), 104);
        g.model.setMark(6, "SEL", 1);

        QItemSelectionModel selection(&g.proxy);
        const QModelIndex keep = g.proxy.mapFromSource(g.model.index(4, 0));
        selection.select(keep, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        selection.setCurrentIndex(keep, QItemSelectionModel::NoUpdate);
        QSignalSpy removed(&g.model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&g.model, &QAbstractItemModel::modelReset);
        g.model.removeRowsAt({8, 1, 2, 7, 2, 0, 42, -1});  // repeats and rows that do not exist are ignored
        // Blocks from the bottom up: 7–8, then 0–2.
        QCOMPARE(removed.size(), 2);
        QCOMPARE(removed[0].at(1).toInt(), 7);
        QCOMPARE(removed[0].at(2).toInt(), 8);
        QCOMPARE(removed[1].at(1).toInt(), 0);
        QCOMPARE(removed[1].at(2).toInt(), 2);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(g.ids(), (QList<int>{103, 104, 105, 106, 109}));
        QCOMPARE(g.model.rowOfKey(104), 1);
        QCOMPARE(g.model.rowOfKey(107), -1);
        QCOMPARE(g.model.value(3, "SEL").toInt(), 1);  // the tick of ID 106 moved with it
        QCOMPARE(g.model.value(2, "SEL").toInt(), 0);
        QVERIFY(selection.isRowSelected(g.proxy.mapFromSource(g.model.index(1, 0)).row(), QModelIndex()));
        QCOMPARE(g.proxy.mapToSource(selection.currentIndex()).row(), 1);
        QCOMPARE(selection.selectedRows().size(), 1);
    }

    // The selection ticks sort as they are now, not as they were loaded.
    void ticksSortAsTicked() {
        ListColumn tick = gridColumn("SEL");
        tick.check = true;
        tick.editable = true;
        Grid g({gridColumn("ID"), tick});
        db::RowSet rows({column("ID", db::ColumnType::Integer), column("SEL", db::ColumnType::SmallInt)});
        for (int i = 0; i < 4; ++i)
            rows.appendRow({i, i % 2});
        g.model.setRows(rows);
        QCOMPARE(g.sortedBy(1, Qt::AscendingOrder), (QList<int>{0, 2, 1, 3}));
        g.model.setMark(0, "SEL", 1);
        g.model.setMark(3, "SEL", 0);
        g.proxy.sort(-1);
        QCOMPARE(g.sortedBy(1, Qt::AscendingOrder), (QList<int>{2, 3, 0, 1}));
        g.model.setAllMarks("SEL", 0);
        g.proxy.sort(-1);
        QCOMPARE(g.sortedBy(1, Qt::DescendingOrder), (QList<int>{0, 1, 2, 3}));
    }

    // Footers: count and sums of the loaded rows, worked out again after every change of rows
    // or columns.
    void footersFollowTheRows() {
        Grid g({gridColumn("ID", ListColumn::Count), gridColumn("VAL", ListColumn::Sum, "0.00##;-0.00##", ".00##")});
        g.model.setRows(rowsOf(db::ColumnType::Decimal, {dec("10.50"), kNull, dec("2.25")}, 2));
        QCOMPARE(g.model.footerText(0), QStringLiteral("记录数:3"));
        QCOMPARE(g.model.footerText(1), QStringLiteral("12.75"));
        QCOMPARE(g.model.footerText(2), QString());
        g.model.setRows(rowsOf(db::ColumnType::Decimal, {dec("1"), dec("-4.5")}, 2));
        QCOMPARE(g.model.footerText(0), QStringLiteral("记录数:2"));
        QCOMPARE(g.model.footerText(1), QStringLiteral("-3.50"));
        g.model.removeRowsAt({1});
        QCOMPARE(g.model.footerText(0), QStringLiteral("记录数:1"));
        QCOMPARE(g.model.footerText(1), QStringLiteral("1.00"));
        // A sum below 1 keeps its integer digit; an empty list has no sum (not ".00").
        g.model.setRows(rowsOf(db::ColumnType::Decimal, {dec("0.25"), dec("0.25")}, 2));
        QCOMPARE(g.model.footerText(1), QStringLiteral("0.50"));
        g.model.setRows(rowsOf(db::ColumnType::Decimal, {dec("0")}, 2));
        QCOMPARE(g.model.footerText(1), QStringLiteral("0.00"));
        g.model.clear();
        QCOMPARE(g.model.footerText(0), QStringLiteral("记录数:0"));
        QCOMPARE(g.model.footerText(1), QString());
        g.model.setRows(rowsOf(db::ColumnType::Decimal, {dec("0.5"), dec("7")}, 2));
        g.model.setColumns({gridColumn("ID", ListColumn::Count, {}, QStringLiteral("记录数：0")),
                            gridColumn("VAL", ListColumn::Sum)});
        QCOMPARE(g.model.footerText(0), QStringLiteral("记录数：2"));
        QCOMPARE(g.model.footerText(1), QStringLiteral("7.5"));
        QCOMPARE(g.model.footerText(-1), QString());
    }
};

QTEST_MAIN(TestListModel)
#include "tst_listmodel.moc"
