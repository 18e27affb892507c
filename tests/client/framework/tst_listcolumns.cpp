#include "Decimal.h"
#include "ListModel.h"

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
        const auto money = [](const char* text) { return QVariant::fromValue(*db::Decimal::parse(QLatin1String(text))); };
        rows.appendRow({QStringLiteral("A1"), money("12.50"), 1, 0});
        rows.appendRow({QStringLiteral("A2"), money("5.50"), 0, 1});
        rows.appendRow({QStringLiteral("A3"), QVariant(), 0, 0});
        return rows;
    }

private slots:
    void declaredColumns() {
        using C = ListColumn;
        struct Case {
            const char* what;
            ListColumn column;
            QString caption;
            QString firstCell;   // display text of the first row
            QVariant firstTick;  // check state of the first row; invalid: no check box
            bool tickable;       // the user may tick it in the grid
            QString footer;
            int width;
            bool visible;
        };
        const QList<Case> cases = {
            {"plain text", C::text("CODE", QStringLiteral("编码")), QStringLiteral("编码"), QStringLiteral("A1"), QVariant(),
             false, QString(), 100, true},
            {"width and counted footer", C::text("CODE", QStringLiteral("ETC卡号")).width(120).count(QStringLiteral("记录数：0")),
             QStringLiteral("ETC卡号"), QStringLiteral("A1"), QVariant(), false, QStringLiteral("记录数：3"), 120, true},
            {"plain count", C::text("CODE", QStringLiteral("编码")).count(), QStringLiteral("编码"), QStringLiteral("A1"), QVariant(),
             false, QStringLiteral("记录数:3"), 100, true},
            {"number with pattern and sum", C::number("YE", QStringLiteral("当前余额"), "0.##").sum("0.00"),
             QStringLiteral("当前余额"), QStringLiteral("12.5"), QVariant(), false, QStringLiteral("18.00"), 100, true},
            {"number with default pattern and sum", C::number("YE", QStringLiteral("当前余额")).width(90).sum(),
             QStringLiteral("当前余额"), QStringLiteral("12.5"), QVariant(), false, QStringLiteral("18"), 90, true},
            {"check box", C::text("STOP", QStringLiteral("是否停用")).width(70).check(), QStringLiteral("是否停用"), QString(),
             int(Qt::Checked), false, QString(), 70, true},
            {"tickable check box", C::text("SMS", QStringLiteral("短信")).width(40).editable(), QStringLiteral("短信"), QString(),
             int(Qt::Unchecked), true, QString(), 40, true},
            {"hidden", C::text("CODE", QStringLiteral("编码")).hidden(), QStringLiteral("编码"), QStringLiteral("A1"), QVariant(),
             false, QString(), 100, false},
        };
        for (const Case& c : cases) {
            const QByteArray what(c.what);
            ListModel m;
            m.setColumns({c.column});
            m.setRows(cards());
            const QModelIndex first = m.index(0, 0);
            QVERIFY2(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString() == c.caption, what);
            QVERIFY2(m.data(first, Qt::DisplayRole).toString() == c.firstCell, what);
            const QVariant tick = m.data(first, Qt::CheckStateRole);
            QVERIFY2(tick.isValid() == c.firstTick.isValid(), what);
            if (c.firstTick.isValid())
                QVERIFY2(tick.toInt() == c.firstTick.toInt(), what);
            QVERIFY2(m.flags(first).testFlag(Qt::ItemIsUserCheckable) == c.tickable, what);
            QVERIFY2(m.footerText(0) == c.footer, what);
            QVERIFY2(m.columns().first().width == c.width, what);
            QVERIFY2(m.columns().first().visible == c.visible, what);
        }
    }

    // A tickable column takes the user's tick; a plain check column does not.
    void ticks() {
        ListModel m;
        m.setColumns({ListColumn::text("SMS", QStringLiteral("短信")).editable(),
                      ListColumn::text("STOP", QStringLiteral("是否停用")).check()});
        m.setRows(cards());
        QVERIFY(m.setData(m.index(0, 0), int(Qt::Checked), Qt::CheckStateRole));
        QCOMPARE(m.value(0, QStringLiteral("SMS")).toInt(), 1);
        QVERIFY(!m.setData(m.index(0, 1), int(Qt::Unchecked), Qt::CheckStateRole));
        QCOMPARE(m.data(m.index(0, 1), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    }
};

QTEST_GUILESS_MAIN(TestListColumns)
#include "tst_listcolumns.moc"
