/*
 * Builds single columns with the ListColumn builder, feeds them to a ListModel over three fixed
 * rows and checks what the model reports back. The data function pairs each built column with the
 * results expected for the first row, and its test runs once per pair with a fresh model. A second
 * test writes ticks through setData and reads them back. No view is involved: width and visibility
 * are read from the model's own column list.
 */
#include "db/Decimal.h"
#include "client/framework/ListModel.h"

#include <QtTest>

// The columns a list window declares, as its grid shows them: caption, cell text, tick,
// footer, width and visibility.
class TestListColumns : public QObject {
    Q_OBJECT

    // Three cards: a code, a balance (one NULL), a stop flag and a selection mark.
    static db::RowSet cards() {
        auto column = [](const char* name, db::ColumnType type, int scale = 0) {
            db::Column c;
            c.name = c.field = QLatin1String(name);
            c.type = type;
            c.scale = scale;
            return c;
        };
        db::RowSet rows({column("CODE", db::ColumnType::Text), column("YE", db::ColumnType::Decimal, 2),
                         column("STOP", db::ColumnType::Integer), column("SMS", db::ColumnType::Integer)});
        // The parse result is dereferenced unchecked, so the text must be a valid decimal.
        const auto money = [](const char* text) { return QVariant::fromValue(*db::Decimal::parse(QLatin1String(text))); };
        // Values follow the column order CODE, YE, STOP, SMS. This first row supplies the expected
        // cells and ticks, while footers cover all three rows.
        rows.appendRow({QStringLiteral("A1"), money("12.50"), 1, 0});
        rows.appendRow({QStringLiteral("A2"), money("5.50"), 0, 1});
        rows.appendRow({QStringLiteral("A3"), QVariant(), 0, 0});
        return rows;
    }

private slots:
    void declaredColumns_data() {
        using C = ListColumn;
        const auto col = [](const ListColumn& c) { return c; };  // a row holds the column, not its builder
        QTest::addColumn<ListColumn>("column");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("firstCell");   // display text of the first row
        QTest::addColumn<QVariant>("firstTick");  // check state of the first row; invalid: no check box
        QTest::addColumn<bool>("tickable");       // the user may tick it in the grid
        QTest::addColumn<QString>("footer");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("visible");
        QTest::newRow("plain text") << col(C::text("CODE", QStringLiteral("编码"))) << QStringLiteral("编码") << QStringLiteral("A1")
                                    << QVariant() << false << QString() << 100 << true;
        // The 0 in the footer pattern is replaced by the row count, and the text around it stays,
        // including its full-width colon. Without a pattern, as in the next case, the footer has
        // an ASCII colon.
        QTest::newRow("width and counted footer")
            << col(C::text("CODE", QStringLiteral("ETC卡号")).width(120).count(QStringLiteral("记录数：0"))) << QStringLiteral("ETC卡号")
            << QStringLiteral("A1") << QVariant() << false << QStringLiteral("记录数：3") << 120 << true;
        QTest::newRow("plain count") << col(C::text("CODE", QStringLiteral("编码")).count()) << QStringLiteral("编码")
                                     << QStringLiteral("A1") << QVariant() << false << QStringLiteral("记录数:3") << 100 << true;
        // The cell pattern turns 12.50 into 12.5. The footer has its own pattern: 12.50 + 5.50 =
        // 18.00, with the NULL balance adding nothing.
        QTest::newRow("number with pattern and sum")
            << col(C::number("YE", QStringLiteral("当前余额"), "0.##").sum("0.00")) << QStringLiteral("当前余额") << QStringLiteral("12.5")
            << QVariant() << false << QStringLiteral("18.00") << 100 << true;
        // With no patterns given, trailing zeros are dropped in both places: 12.5 and 18.
        QTest::newRow("number with default pattern and sum")
            << col(C::number("YE", QStringLiteral("当前余额")).width(90).sum()) << QStringLiteral("当前余额") << QStringLiteral("12.5")
            << QVariant() << false << QStringLiteral("18") << 90 << true;
        // A check column shows no text, only the box. STOP is 1 in the first row, hence Checked,
        // but check() alone does not let the user change it.
        QTest::newRow("check box") << col(C::text("STOP", QStringLiteral("是否停用")).width(70).check()) << QStringLiteral("是否停用")
                                   << QString() << QVariant(int(Qt::Checked)) << false << QString() << 70 << true;
        // editable() without check() is enough to get a box.
        QTest::newRow("tickable check box") << col(C::text("SMS", QStringLiteral("短信")).width(40).editable()) << QStringLiteral("短信")
                                            << QString() << QVariant(int(Qt::Unchecked)) << true << QString() << 40 << true;
        // Hiding only clears the visible flag; the model still answers with caption and cell text.
        QTest::newRow("hidden") << col(C::text("CODE", QStringLiteral("编码")).hidden()) << QStringLiteral("编码") << QStringLiteral("A1")
                                << QVariant() << false << QString() << 100 << false;
    }
    void declaredColumns() {
        QFETCH(ListColumn, column);
        QFETCH(QString, caption);
        QFETCH(QString, firstCell);
        QFETCH(QVariant, firstTick);
        QFETCH(bool, tickable);
        QFETCH(QString, footer);
        QFETCH(int, width);
        QFETCH(bool, visible);
        ListModel m;
        m.setColumns({column});
        m.setRows(cards());
        const QModelIndex first = m.index(0, 0);
        QCOMPARE(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), caption);
        QCOMPARE(m.data(first, Qt::DisplayRole).toString(), firstCell);
        const QVariant tick = m.data(first, Qt::CheckStateRole);
        // Validity is compared first because an invalid variant converts to 0, the same number as
        // Qt::Unchecked; a missing box would otherwise pass for an unticked one.
        QCOMPARE(tick.isValid(), firstTick.isValid());
        if (firstTick.isValid())
            QCOMPARE(tick.toInt(), firstTick.toInt());
        QCOMPARE(m.flags(first).testFlag(Qt::ItemIsUserCheckable), tickable);
        QCOMPARE(m.footerText(0), footer);
        QCOMPARE(m.columns().first().width, width);
        QCOMPARE(m.columns().first().visible, visible);
    }

    // A tickable column takes the user's tick; a plain check column does not.
    void ticks() {
        ListModel m;
        m.setColumns({ListColumn::text("SMS", QStringLiteral("短信")).editable(),
                      ListColumn::text("STOP", QStringLiteral("是否停用")).check()});
        m.setRows(cards());
        QVERIFY(m.setData(m.index(0, 0), int(Qt::Checked), Qt::CheckStateRole));
        // The field stores 1 for a tick, not the numeric value of Qt::Checked, which is 2.
        QCOMPARE(m.value(0, QStringLiteral("SMS")).toInt(), 1);
        // STOP starts at 1 in this row, so asking for Unchecked would show if the refused write
        // had still changed the value.
        QVERIFY(!m.setData(m.index(0, 1), int(Qt::Unchecked), Qt::CheckStateRole));
        QCOMPARE(m.data(m.index(0, 1), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    }
};

QTEST_GUILESS_MAIN(TestListColumns)
#include "tst_listcolumns.moc"
