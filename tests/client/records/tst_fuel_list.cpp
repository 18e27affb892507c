/*
 * Runs the fuel and charging list, its query dialog and its Excel export against a small fixed set
 * of records, and recognises each record by its MEMO text. The records are inserted once before
 * the first test and shared by all tests, so a test that adds rows has to delete them again. Each
 * test opens its own list, sets panel fields or hands over a dialog filter, lets the list reload,
 * and compares the memos in row order. The export test goes further: it unzips the written
 * workbook and checks its XML.
 */
#include "client/framework/ListExport.h"
#include "tests/client/records/RecordsFixture.h"
#include "client/records/Tfm_JYGL.h"
#include "import/ZipPackage.h"

#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

// The fuel and charging list: its quick kind box, its panel and the conditions of its query
// dialog, each checked by the records the list then shows.
class TestFuelList : public QObject {
    Q_OBJECT
    RecordsFixture f;
    // Key of the one fleet, set in initTestCase. Only the second vehicle belongs to it, which is
    // what lets a fleet filter split the records.
    qint64 m_fleet = 0;

    // Reads the memos from the model row by row, so a comparison with the result checks the order
    // of the rows as well as which records are shown.
    static QStringList memos(Tfm_BaseOperate* list) {
        QStringList out;
        for (int r = 0; r < list->rowCount(); ++r)
            out << list->model()->value(r, QStringLiteral("MEMO")).toString();
        return out;
    }
    // Creates the window through the registry by its class name. The cast gives null if the result
    // is no Tfm_JYGL, so callers check the pointer with QVERIFY before using it.
    std::unique_ptr<Tfm_JYGL> openList() {
        std::unique_ptr<Tfm_JYGL> list(qobject_cast<Tfm_JYGL*>(Windows::create(QStringLiteral("Tfm_JYGL"))));
        if (list)
            list->show();
        return list;
    }
    // The list over every date.
    std::unique_ptr<Tfm_JYGL> openAllDates() {
        // Both dates are cleared before the one explicit reload, so the rows read afterwards are
        // not limited by the range the panel opens with.
        auto list = openList();
        if (list) {
            list->dt_Begin->clear();
            list->dt_End->clear();
            list->refresh();
        }
        return list;
    }

private slots:
    // Runs once before all tests. A QSKIP here skips the whole class, so without a database
    // nothing is reported as failed. The fixed clock, 15 May 2024, makes the default date range
    // predictable.
    void initTestCase() {
        if (!f.open(QDateTime(QDate(2024, 5, 15), QTime(9, 0))))
            QSKIP("no template database");
        m_fleet = f.fleet(QStringLiteral("一车队"));
        // The first vehicle gets no fleet and the second gets one. Records r1 and r3 therefore
        // belong to a vehicle without a fleet, r2 and r4 to one inside it.
        const qint64 car1 = f.vehicle(QStringLiteral("京L0001"));
        const qint64 car2 = f.vehicle(QStringLiteral("京L0002F"), m_fleet);
        f.insert("TYCARD", {{"CODE", "YK-L1"}, {"YDFLAG", 0}, {"YE", 1000}, {"STOP", 0}});
        f.insert("TYCARD", {{"CODE", "DK-L1"}, {"YDFLAG", 1}, {"YE", 1000}, {"STOP", 0}});
        auto rec = [&](const char* memo, qint64 car, const QDate& d, const QVariant& kind, const char* station, const char* payment,
                       const char* card, const char* grade, const char* handler) {
            // An empty card text is stored as NULL rather than as an empty string. The kind is a
            // QVariant for the same reason: r3 passes an invalid one to leave YDFLAG empty.
            f.insert("TJYGL", {{"CARID", car}, {"DTDATE", d}, {"YDFLAG", kind}, {"UNITNAME", QString::fromUtf8(station)},
                               {"JYFS", QString::fromUtf8(payment)}, {"YCODE", *card ? QVariant(QString::fromUtf8(card)) : QVariant()},
                               {"YLNAME", QString::fromUtf8(grade)}, {"HANDLER", QString::fromUtf8(handler)},
                               {"MONEY", 100}, {"ACOUNT", "12.5"}, {"MEMO", QString::fromUtf8(memo)}});
        };
        // The values overlap on purpose, so that partial matches can be told from exact ones: "中石"
        // fits r1 and r3, "张三" fits r1 and r3, "92" fits r1 and r4. The dates sit on both sides of
        // the default range: r2 and r3 are expected inside it, r1 and r4 lie one day outside.
        rec("r1", car1, QDate(2024, 4, 15), 0, "中石化一站", "现金", "", "92#", "张三");
        rec("r2", car2, QDate(2024, 4, 16), 1, "国网充电站", "电卡", "DK-L1", "DD001", "李四");
        rec("r3", car1, QDate(2024, 5, 15), QVariant(), "中石油二站", "油卡", "YK-L1", "95#", "张三丰");
        rec("r4", car2, QDate(2024, 5, 16), 0, "加油站", "微信", "", "92#", "王五");
    }
    // Runs before every test and every data row, so a fleet filter set by one row of panel does
    // not reach the next.
    void init() { f.dm->changeSession([&](Session& s) { s.FleetFilter = QStringLiteral("ALL"); }); }

    void panel_data() {
        QTest::addColumn<bool>("defaultDates");
        QTest::addColumn<int>("kind");  // entry of the kind box
        QTest::addColumn<QString>("fleetFilter");
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("default month") << true << 0 << "ALL" << "" << QStringList{"r2", "r3"};
        QTest::newRow("all dates") << false << 0 << "ALL" << "" << QStringList{"r1", "r2", "r3", "r4"};
        QTest::newRow("fuel, an empty kind included") << false << 1 << "ALL" << "" << QStringList{"r1", "r3", "r4"};
        QTest::newRow("charging") << false << 2 << "ALL" << "" << QStringList{"r2"};
        QTest::newRow("charging in the default month") << true << 2 << "ALL" << "" << QStringList{"r2"};
        // An empty filter is not the same as "ALL": only records whose vehicle has no fleet
        // remain, which are the two of the first vehicle.
        QTest::newRow("no fleet rights: vehicles of no fleet") << false << 0 << "" << "" << QStringList{"r1", "r3"};
        // The plate is typed in lower case and in part. It fits r2 and r4 of the second vehicle,
        // and kind 1 then drops r2 as a charging record.
        QTest::newRow("plate") << false << 1 << "ALL" << "l0002" << QStringList{"r4"};
    }
    void panel() {
        QFETCH(bool, defaultDates);
        QFETCH(int, kind);
        QFETCH(QString, fleetFilter);
        QFETCH(QString, plate);
        QFETCH(QStringList, expected);
        const ScopedUser user(*f.dm);
        f.dm->changeSession([&](Session& s) { s.FleetFilter = fleetFilter; });
        ScriptedMessages msgs;
        auto list = openList();
        QVERIFY(list);
        if (!defaultDates)
            list->dt_Begin->clear();
        if (!defaultDates)
            list->dt_End->clear();
        // The plate is searched before the kind is chosen. setCurrentIndex signals nothing when
        // the index stays the same, so a row that keeps the box where it stands depends on this
        // search for its reload.
        list->edt_CarNo->setText(plate);
        list->searchPlate();
        // Choosing a kind reloads at once.
        list->cmb_Flag->setCurrentIndex(kind);
        QCOMPARE(memos(list.get()), expected);
        // The typed plate must not appear in the condition text. Every string contains the empty
        // string, so a row without a plate looks for a control character instead, which keeps the
        // check from failing for no reason.
        QVERIFY(!list->PanelFilter.text.contains(plate.isEmpty() ? QStringLiteral("\x01") : plate));
        QVERIFY2(msgs.texts().isEmpty(), qPrintable(msgs.texts().join(" | ")));
    }

    // Checks the totals below the grid after rows are added and removed, then the text of the kind
    // column.
    void footer() {
        auto list = openAllDates();
        QVERIFY(list);
        QCOMPARE(list->rowCount(), 4);
        QCOMPARE(list->model()->footerText(0), QStringLiteral("记录数:4"));
        // Ten more charging records of today: a count of two digits.
        const qint64 car = f.con().scalar("SELECT AUTOID FROM TCAR WHERE CODE='京L0001'").toLongLong();
        for (int i = 0; i < 10; ++i)
            f.insert("TJYGL", {{"CARID", car}, {"DTDATE", QDate(2024, 5, 15)}, {"YDFLAG", 1}, {"MONEY", 1}, {"MEMO", "extra"}});
        list->refresh();
        QCOMPARE(list->model()->footerText(0), QStringLiteral("记录数:14"));
        // Four records of 100 and ten of 1 give 410. The ten extra rows carry no ACOUNT, so column
        // 9 is checked once they are gone: 4 × 12.5 = 50.
        QCOMPARE(list->model()->footerText(8), QStringLiteral("410"));
        // The database is shared with the tests that follow, and these expect exactly four
        // records.
        f.con().execute("DELETE FROM TJYGL WHERE MEMO='extra'");
        list->refresh();
        QCOMPARE(list->model()->footerText(8), QStringLiteral("400"));
        QCOMPARE(list->model()->footerText(9), QStringLiteral("50"));
        auto* charging = list->cmb_Flag;
        charging->setCurrentIndex(2);
        QCOMPARE(list->rowCount(), 1);
        // The kind column shows its text; an empty kind is fuel.
        charging->setCurrentIndex(0);
        QStringList kinds;
        for (int r = 0; r < list->rowCount(); ++r)
            kinds << list->model()->data(list->model()->index(r, 0)).toString();
        QCOMPARE(kinds, (QStringList{"加油", "充电", "加油", "加油"}));
    }

    // "数据导出": one sheet, one header row of the visible columns in the grid's order, then
    // the rows in the grid's order with typed cells (dates as dates, numbers as numbers, a
    // code as its text).
    void dataExport() {
        // Changes order, visibility and sorting in the grid first, exports, and then reads the
        // workbook back as raw XML.
        ScriptedMessages msgs;
        auto list = openAllDates();
        QVERIFY(list);
        QCOMPARE(list->rowCount(), 4);
        auto* grid = list->findChild<QTableView*>(QStringLiteral("gd_List"));
        QVERIFY(grid);
        // moveSection takes visual positions, while setSectionHidden and sortByColumn take logical
        // ones, which a move does not change. Only the first three columns trade places, so the
        // station stays fourth and lands in sheet column D.
        grid->horizontalHeader()->moveSection(2, 0);        // 日期 first
        grid->horizontalHeader()->setSectionHidden(15, true);  // no 备注
        grid->sortByColumn(3, Qt::DescendingOrder);          // by station, Z to A
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fuel.xlsx"));
        QVERIFY(list->exportData(path));
        QCOMPARE(msgs.texts().size(), 1);
        QVERIFY(msgs.texts().first().startsWith(QStringLiteral("数据已导出到Excel文件:")));

        sheets::ZipPackage zip;
        QVERIFY(zip.open(path));
        sheets::ZipPackage::Status st;
        const QByteArray book = zip.read(QStringLiteral("xl/workbook.xml"), &st);
        // The blank after "<sheet" keeps the enclosing "<sheets>" element out of the count.
        QCOMPARE(book.count("<sheet "), 1);
        QVERIFY(book.contains("name=\"加油充电记录\""));
        // Date formats by style index.
        QList<int> xfFormat;
        QHash<int, QString> formats;
        {
            QXmlStreamReader x(zip.read(QStringLiteral("xl/styles.xml"), &st));
            // Other parts of the style sheet, such as cellStyleXfs, hold xf elements too. A cell's
            // style number counts only those inside cellXfs, so the others must not enter the list
            // or every index would shift.
            bool inXfs = false;
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == QLatin1String("numFmt"))
                    formats.insert(x.attributes().value("numFmtId").toInt(), x.attributes().value("formatCode").toString());
                if (x.isStartElement() && x.name() == QLatin1String("cellXfs"))
                    inXfs = true;
                if (x.isEndElement() && x.name() == QLatin1String("cellXfs"))
                    inXfs = false;
                if (inXfs && x.isStartElement() && x.name() == QLatin1String("xf"))
                    xfFormat << x.attributes().value("numFmtId").toInt();
            }
        }
        // Type and style are the cell's "t" and "s" attributes. A missing "t" leaves the type
        // empty, which in a worksheet means a number; style is a position in xfFormat.
        struct Cell {
            QString type, value;
            int style = 0;
        };
        QMap<int, QMap<QString, Cell>> rows;  // row → column letters → cell
        {
            QXmlStreamReader x(zip.read(QStringLiteral("xl/worksheets/sheet1.xml"), &st));
            QString ref;
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == QLatin1String("c")) {
                    ref = x.attributes().value("r").toString();
                    Cell c;
                    c.type = x.attributes().value("t").toString();
                    c.style = x.attributes().value("s").toInt();
                    // Splits a reference at its first digit: "C12" gives column "C" and row 12.
                    const int digit = ref.indexOf(QRegularExpression(QStringLiteral("[0-9]")));
                    rows[ref.mid(digit).toInt()][ref.left(digit)] = c;
                } else if (x.isStartElement() && (x.name() == QLatin1String("v") || x.name() == QLatin1String("t"))) {
                    // The value element comes inside its cell, so ref still names the cell opened
                    // last. Plain values stand in "v", the text of inline strings in "t".
                    const int digit = ref.indexOf(QRegularExpression(QStringLiteral("[0-9]")));
                    rows[ref.mid(digit).toInt()][ref.left(digit)].value = x.readElementText();
                }
            }
        }
        QCOMPARE(rows.size(), 5);  // the header and four records, no footer
        QStringList header;
        // The map sorts its keys as text. That equals the sheet order only for single letters, as
        // "AA" would come before "B"; the fifteen columns here end at "O".
        for (const Cell& c : rows[1])
            header << c.value;
        QCOMPARE(header.size(), 15);  // 16 visible columns less 备注; no hidden ID
        QCOMPARE(header.mid(0, 4), (QStringList{"日期", "标识", "车牌号", "油气站/充电站"}));
        QVERIFY(!header.contains(QStringLiteral("备注")));
        QVERIFY(!header.contains(QStringLiteral("ID")));
        // Rows in the grid's order: stations Z to A as the user sorted them.
        QStringList stations;
        for (int r = 2; r <= 5; ++r)
            stations << rows[r]["D"].value;
        QStringList sorted = stations;
        // Sorts a copy with the locale's collation, as code point order would place Chinese names
        // differently. The strict comparison is what std::sort requires.
        std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.localeAwareCompare(b) > 0; });
        QCOMPARE(stations, sorted);
        for (int r = 2; r <= 5; ++r) {
            const Cell date = rows[r]["A"];
            QVERIFY2(date.type.isEmpty() || date.type == QLatin1String("n"), qPrintable(date.type));  // a number …
            const int fmt = xfFormat.value(date.style);
            // The map holds only formats declared in numFmt elements. A built-in date format would
            // give an empty text here and fail.
            QCOMPARE(formats.value(fmt), QStringLiteral("yyyy-mm-dd"));                                // … shown as a date
            // Excel's day numbers count from 30 December 1899 for dates after February 1900: 45427
            // is 15 May 2024. A value with a fraction or any text makes toInt return 0, and the
            // year check then fails.
            const QDate d = QDate(1899, 12, 30).addDays(date.value.toInt());
            QVERIFY2(d.year() == 2024 && (d.month() == 4 || d.month() == 5), qPrintable(d.toString(Qt::ISODate)));
            QCOMPARE(rows[r]["B"].type, QStringLiteral("inlineStr"));
            QVERIFY(rows[r]["B"].value == QStringLiteral("加油") || rows[r]["B"].value == QStringLiteral("充电"));
            const int money = header.indexOf(QStringLiteral("金额"));
            // Turns the header position into a column letter, which works up to "Z". If the header
            // is missing, the index of -1 gives "@", a cell without a value, and the comparison
            // with 100 fails.
            const QString col = QString(QChar(u'A' + money));
            QVERIFY(rows[r][col].type.isEmpty() || rows[r][col].type == QLatin1String("n"));
            QCOMPARE(rows[r][col].value.toDouble(), 100.0);
            QCOMPARE(xfFormat.value(rows[r][col].style), 0);  // "0.##" is General: 100 shows as 100, not "100."
        }
        // Grid patterns and the Excel formats they become.
        const QList<QPair<QString, QString>> patterns = {
            {"0.##", "General"}, {"0.####", "General"}, {"", "General"}, {"0", "0"}, {"0.00##;-0.00##", "0.00##"}, {"0.00", "0.00"}};
        // Patterns with only optional decimals, and the empty one, become General. Fixed decimals
        // are kept, and of a pattern with a separate negative part only the part before the
        // semicolon remains.
        for (const auto& p : patterns)
            QCOMPARE(ListExport::excelNumberFormat(p.first), p.second);
    }

    // Each filled field of the query dialog and the records it leaves.
    void dialog_data() {
        QTest::addColumn<QVariantMap>("fields");  // line edit → typed text, list → entry text, "dates" → "from to"
        QTest::addColumn<QStringList>("expected");
        using M = QVariantMap;
        QTest::newRow("nothing") << M{} << QStringList{"r1", "r2", "r3", "r4"};
        QTest::newRow("dates") << M{{"dates", "2024-04-16 2024-05-15"}} << QStringList{"r2", "r3"};
        QTest::newRow("plate") << M{{"edt_CarNo", "0002F"}} << QStringList{"r2", "r4"};
        QTest::newRow("station") << M{{"edt_Unit", "中石"}} << QStringList{"r1", "r3"};
        // One field searches both fuel grades and charging order numbers, as YLNAME holds either:
        // "92#" for r1 and r4, "DD001" for r2.
        QTest::newRow("grade or order") << M{{"edt_YL", "92"}} << QStringList{"r1", "r4"};
        QTest::newRow("handler") << M{{"edt_Handler", "张三"}} << QStringList{"r1", "r3"};
        QTest::newRow("card") << M{{"edt_YCode", "yk"}} << QStringList{"r3"};
        QTest::newRow("payment is exact") << M{{"cmb_JYFS", "油卡"}} << QStringList{"r3"};
        QTest::newRow("payment charging card") << M{{"cmb_JYFS", "电卡"}} << QStringList{"r2"};
        QTest::newRow("kind fuel") << M{{"cmb_Flag", "加油"}} << QStringList{"r1", "r3", "r4"};
        QTest::newRow("kind charging") << M{{"cmb_Flag", "充电"}} << QStringList{"r2"};
        QTest::newRow("station and handler") << M{{"edt_Unit", "中石"}, {"edt_Handler", "丰"}} << QStringList{"r3"};
        // The quote must reach the query as ordinary text: no record matches, and the message
        // check at the end shows that no error was reported.
        QTest::newRow("quote in a value") << M{{"edt_Handler", "张'三"}} << QStringList{};
    }
    void dialog() {
        QFETCH(QVariantMap, fields);
        QFETCH(QStringList, expected);
        ScriptedMessages msgs;
        auto list = openList();
        QVERIFY(list);
        Tfm_JYGLFilter dlg(list.get());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("加油充电记录『查询』"));
        // The dialog's dates are emptied so that each row tests only the fields it names; the
        // "dates" row fills them again.
        dlg.dt_Begin->clear();
        dlg.dt_End->clear();
        for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
            if (it.key() == QLatin1String("dates")) {
                const QStringList d = it.value().toString().split(u' ');
                dlg.dt_Begin->setDate(QDate::fromString(d[0], Qt::ISODate));
                dlg.dt_End->setDate(QDate::fromString(d[1], Qt::ISODate));
            } else if (auto* box = dlg.findChild<QComboBox*>(it.key())) {
                box->setCurrentIndex(box->findText(it.value().toString()));
                // findText gives -1 for an unknown entry, and entry 0 would not be a real choice.
                // Requiring more than 0 stops a misspelt entry from passing as an unfiltered
                // query.
                QVERIFY(box->currentIndex() > 0);
            } else {
                QLineEdit* e = dlg.criterionField(it.key());
                QVERIFY2(e, qPrintable(it.key()));
                e->setText(it.value().toString());
            }
        }
        // The dialog is never shown or executed; the click alone has to accept it.
        // FilterConditions is read only after that.
        dlg.btn_OK->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // Typed values travel as parameters, never inside the statement.
        for (const QVariant& v : fields)
            if (!v.toString().contains(u'-'))
                QVERIFY2(!dlg.FilterConditions.text.contains(v.toString()), qPrintable(dlg.FilterConditions.text));
        // The list opens with its own date range, which would apply besides the dialog's filter
        // and hide r1 and r4.
        list->dt_Begin->clear();
        list->dt_End->clear();
        list->DialogFilter = dlg.FilterConditions;
        list->refresh();
        QCOMPARE(memos(list.get()), expected);
        QVERIFY2(msgs.texts().isEmpty(), qPrintable(msgs.texts().join(" | ")));
    }
};

QTEST_MAIN(TestFuelList)
#include "tst_fuel_list.moc"
