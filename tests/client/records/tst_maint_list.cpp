/*
 * Runs the maintenance list and its query dialog on a test database that initTestCase fills once
 * with four visits, v1 to v4, whose memo serves as their label. The tests turn what they get,
 * query rows or list rows, into memos and compare these with the expected labels, order included.
 * A handler gathers print jobs in m_jobs, where the voucher test reads them. Qt Test runs the
 * slots in the order of their declaration on the same data, so a test that adds a visit has to
 * take it away again.
 */
#include "tests/support/CheckedCast.h"
#include "client/framework/DetailLines.h"
#include "tests/client/records/RecordsFixture.h"
#include "client/records/Tfm_WXGL.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

// The maintenance list: its collect command, the conditions of its query dialog checked by the
// visits they list, the voucher with its lines, and deleting a visit.
class TestMaintList : public QObject {
    Q_OBJECT
    RecordsFixture f;
    // Keys of the fleet and the two categories, filled by initTestCase; the visits refer to the
    // categories through TYPEID.
    qint64 m_fleet = 0;
    qint64 m_repair = 0;
    qint64 m_service = 0;
    // Jobs received by the print handler since the last clear(). The list outlives a single test,
    // so it is cleared before each print whose jobs are checked.
    QList<ListPrintJob> m_jobs;

    // The caller owns the window, which is destroyed with the pointer at the end of the test. The
    // result is null if the created window is no Tfm_WXGL, and show() is skipped then.
    std::unique_ptr<Tfm_WXGL> openList() {
        std::unique_ptr<Tfm_WXGL> list(qobject_cast<Tfm_WXGL*>(Windows::create(QStringLiteral("Tfm_WXGL"))));
        if (list)
            list->show();
        return list;
    }
    // Both overloads read the memo column, this one from query rows and the other from the open
    // list, so both results can be held against the same labels. No rows give an empty list.
    static QStringList memos(const db::RowSet& rows) {
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.text(r, "SXMEMO");
        return out;
    }
    static QStringList memos(Tfm_BaseOperate* list) {
        QStringList out;
        for (int r = 0; r < list->rowCount(); ++r)
            out << list->model()->value(r, QStringLiteral("SXMEMO")).toString();
        return out;
    }

private slots:
    void initTestCase() {
        // The date belongs with the visits below: listAndCollectCommand expects the default month
        // to hold 20 April but not 10 April. A QSKIP in initTestCase skips all tests of the class.
        if (!f.open(QDateTime(QDate(2024, 5, 15), QTime(9, 0))))
            QSKIP("no template database");
        ListPrinting::setHandler([this](const ListPrintJob& job, QWidget*) { m_jobs << job; });
        m_fleet = f.fleet(QStringLiteral("一车队"));
        m_repair = f.dictionary(QStringLiteral("009"), QStringLiteral("小修"));
        m_service = f.dictionary(QStringLiteral("012"), QStringLiteral("一级保养"));
        const qint64 car1 = f.vehicle(QStringLiteral("京M0001"));
        const qint64 car2 = f.vehicle(QStringLiteral("京M0002"), m_fleet);
        // Adds one visit. {} leaves the collection date, category or due date unset. Every visit
        // gets a PCODE of its own, the key by which voucher() attaches lines to it.
        auto visit = [&](const char* memo, qint64 car, const QDate& sent, int flag, const QVariant& collected, const QVariant& type,
                         const char* workshop, const char* handler, const QVariant& due) {
            f.insert("TWXGL", {{"CARID", car}, {"DTDATE", sent}, {"FLAG", flag}, {"QCDATE", collected}, {"TYPEID", type},
                               {"UNITNAME", QString::fromUtf8(workshop)}, {"HANDLER", QString::fromUtf8(handler)}, {"DQDATE", due},
                               {"SXMEMO", QString::fromUtf8(memo)}, {"PCODE", DetailLines::newKey()}, {"MONEY", 100}});
        };
        // The values are spread so that the conditions split the four: FLAG is 0 on v1 and v3 and
        // 1 on v2 and v4, only v1 and v2 are collected, and only v2 has a due date. A change here
        // changes the expected lists further down.
        visit("v1", car1, QDate(2024, 4, 10), 0, QDate(2024, 4, 12), m_repair, "城东修理厂", "张三", {});
        visit("v2", car2, QDate(2024, 4, 20), 1, QDate(2024, 4, 21), m_service, "城西保养站", "李四", QDate(2024, 10, 21));
        visit("v3", car1, QDate(2024, 5, 14), 0, {}, {}, "城东修理厂", "张三丰", {});
        visit("v4", car2, QDate(2024, 5, 15), 1, {}, {}, "城南4S店", "王五", {});
    }
    // Runs before each test and each data row. car2 has a fleet and car1 has none, and the
    // expected lists hold visits of both.
    void init() { f.dm->changeSession([&](Session& s) { s.FleetFilter = QStringLiteral("ALL"); }); }

    // The query dialog's conditions, each checked by the visits listed.
    void queryDialog_data() {
        QTest::addColumn<QVariantMap>("set");  // box → value (dates as yyyy-MM-dd, ticks "1", lists by index)
        QTest::addColumn<QStringList>("expected");
        using M = QVariantMap;
        QTest::newRow("nothing: every visit") << M{} << QStringList{"v1", "v2", "v3", "v4"};
        QTest::newRow("sent from") << M{{"dt_Begin", "2024-04-20"}} << QStringList{"v2", "v3", "v4"};
        // v2 was sent on 20 April itself, so the end date has to be included.
        QTest::newRow("sent up to, its whole day") << M{{"dt_End", "2024-04-20"}} << QStringList{"v1", "v2"};
        QTest::newRow("collected between") << M{{"dt_QCBegin", "2024-04-11"}, {"dt_QCEnd", "2024-04-12"}} << QStringList{"v1"};
        // The dates alone give v1, as in the row above. With the tick they no longer count, and
        // the two visits without QCDATE remain.
        QTest::newRow("not collected ignores collection dates")
            << M{{"dt_QCBegin", "2024-04-11"}, {"dt_QCEnd", "2024-04-12"}, {"chk_WQC", "1"}} << QStringList{"v3", "v4"};
        // Part of the text is enough: M0002 finds 京M0002, and in the handler row 张三 finds 张三丰 too.
        QTest::newRow("plate") << M{{"edt_CarNo", "M0002"}} << QStringList{"v2", "v4"};
        QTest::newRow("workshop") << M{{"edt_Unit", "城东"}} << QStringList{"v1", "v3"};
        QTest::newRow("handler") << M{{"edt_Handler", "张三"}} << QStringList{"v1", "v3"};
        // The list index is one above the stored FLAG: index 1 finds FLAG 0, index 2 finds FLAG 1.
        QTest::newRow("repair visits") << M{{"cmb_Flag", 1}} << QStringList{"v1", "v3"};
        QTest::newRow("maintenance visits") << M{{"cmb_Flag", 2}} << QStringList{"v2", "v4"};
        QTest::newRow("next service due") << M{{"dt_DQBegin", "2024-10-01"}, {"dt_DQEnd", "2024-10-31"}} << QStringList{"v2"};
        // Both conditions must hold: the date leaves v3 and v4, the plate v1 and v3, so only v3 is
        // in both.
        QTest::newRow("sent and plate together") << M{{"dt_Begin", "2024-05-01"}, {"edt_CarNo", "M0001"}} << QStringList{"v3"};
    }
    void queryDialog() {
        QFETCH(QVariantMap, set);
        QFETCH(QStringList, expected);
        ScriptedMessages msgs;
        Tfm_WXGLFilter d;
        QCOMPARE(d.windowTitle(), QStringLiteral("维修记录『查询』"));
        // The map runs in key order, so chk_WQC is ticked before dt_QCBegin and dt_QCEnd get their
        // dates. A tick is set whatever its value says, and a box that is neither date, tick nor
        // list is taken as a line edit.
        for (auto it = set.cbegin(); it != set.cend(); ++it) {
            QObject* w = d.findChild<QObject*>(it.key());
            QVERIFY2(w, qPrintable(it.key()));
            if (auto* date = qobject_cast<DateBox*>(w))
                date->setDate(QDate::fromString(it.value().toString(), Qt::ISODate));
            else if (auto* tick = qobject_cast<QCheckBox*>(w))
                tick->setChecked(true);
            else if (auto* box = qobject_cast<QComboBox*>(w))
                box->setCurrentIndex(it.value().toInt());
            else
                checkedCast<QLineEdit>(w)->setText(it.value().toString());
        }
        // FilterConditions is read only after the click on OK. The data set turns it into SQL with
        // parameters, which runs straight on the connection, so no list window takes part.
        d.btn_OK->click();
        const db::SqlWhere sql = Datasets::get("dst_WXGL").listStatement(d.FilterConditions);
        QCOMPARE(memos(f.con().select(sql.text, sql.params)), expected);
        QVERIFY(msgs.texts().isEmpty());
    }

    // The category needs the kind first; another kind empties it.
    void queryCategory() {
        ScriptedMessages msgs;
        Tfm_WXGLFilter d;
        d.findChild<QToolButton*>("btn_Type")->click();
        QCOMPARE(msgs.texts(), QStringList{"对不起,请先选择维保标志!"});
        // Read-only stops typing but not setText(). The text is there so that the change of kind
        // has something to empty.
        d.criterionField("edt_Type")->setText(QStringLiteral("小修"));
        d.cmb_Flag->setCurrentIndex(1);
        QCOMPARE(d.criterionField("edt_Type")->text(), QString());
        QVERIFY(d.criterionField("edt_Type")->isReadOnly());
        QVERIFY(d.findChild<QCheckBox*>("chk_WQC"));
        d.findChild<QCheckBox*>("chk_WQC")->setChecked(true);
        QVERIFY(!d.findChild<DateBox*>("dt_QCBegin")->isEnabled());
    }

    // The panel and the collect command, whose caption follows the current row.
    void listAndCollectCommand() {
        ScriptedMessages msgs;
        auto list = openList();
        QCOMPARE(list->windowTitle(), QStringLiteral("维修保养"));
        QCOMPARE(memos(list.get()), (QStringList{"v2", "v3", "v4"}));  // the default month, oldest first
        // Without a start date v1, sent on 10 April, is listed as well.
        list->dt_Begin->clear();
        list->LoadList();
        QCOMPARE(memos(list.get()), (QStringList{"v1", "v2", "v3", "v4"}));
        QVERIFY(list->btn_QC->isEnabled());
        // v1 and v2 have a collection date, so the command offers to change it; v3 and v4 are
        // still to be collected.
        const QStringList captions{"修改取车", "修改取车", "维保取车", "维保取车"};
        for (int r = 0; r < 4; ++r) {
            list->selectModelRow(r);
            QCOMPARE(list->btn_QC->text(), captions[r]);
        }
        list->edt_CarNo->setText(QStringLiteral("无此车"));
        list->searchPlate();
        QCOMPARE(list->rowCount(), 0);
        QVERIFY(!list->btn_QC->isEnabled());
        // Called directly, because click() does nothing on a disabled button.
        list->collect();
        QCOMPARE(msgs.texts(), QStringList{"对不起,当前无数据!"});
        QVERIFY(list->findChild<QAction*>("act_Import"));
        QCOMPARE(list->model()->footerText(0), QStringLiteral("记录数:0"));
    }

    // The voucher: the current row and its lines, with template 04029.
    void voucher() {
        ScriptedMessages msgs;
        const QString pcode = f.con().scalar("SELECT PCODE FROM TWXGL WHERE SXMEMO='v2'").toString();
        for (const char* item : {"换机油", "换滤芯"})
            f.insert("TWXMX", {{"AUTOID", DetailLines::newKey()}, {"PCODE", pcode}, {"XMNAME", QString::fromUtf8(item)}, {"JE", 10}});
        auto list = openList();
        list->dt_Begin->clear();
        list->LoadList();
        // Row 1 is v2 only because the start date was cleared: in the default month v2 is row 0
        // and row 1 is v3.
        list->selectModelRow(1);
        m_jobs.clear();
        list->findChild<QAction*>("act_VoucherPrint")->trigger();
        QCOMPARE(m_jobs.size(), 1);
        // Refers to an element of m_jobs, so it must not be read after the next clear().
        const ListPrintJob& job = m_jobs.first();
        QCOMPARE(job.reportCode, QStringLiteral("04029"));
        QCOMPARE(job.fieldSets.size(), 2);
        QCOMPARE(job.fieldSets[0].name, QStringLiteral("报表字段"));
        QCOMPARE(job.fieldSets[0].rows.text(job.fieldSets[0].current, "SXMEMO"), QStringLiteral("v2"));
        QCOMPARE(job.fieldSets[1].name, QStringLiteral("报表字段配件"));
        QCOMPARE(job.fieldSets[1].rows.rowCount(), 2);
        QCOMPARE(job.fieldSets[1].columns.first().caption, QStringLiteral("维修项目"));
        // The list's own print keeps its template and has no lines.
        m_jobs.clear();
        list->printList();
        QCOMPARE(m_jobs.first().reportCode, QStringLiteral("04003"));
        QCOMPARE(m_jobs.first().fieldSets.size(), 1);
        QVERIFY(!list->findChild<QAction*>("act_VoucherDesign")->isEnabled());
        QVERIFY(!list->findChild<QAction*>("act_VoucherUpload")->isEnabled());
        list->edt_CarNo->setText(QStringLiteral("无此车"));
        list->searchPlate();
        m_jobs.clear();
        list->printVoucher();
        QCOMPARE(msgs.last(), QStringLiteral("对不起,当前无数据!"));
        QVERIFY(m_jobs.isEmpty());
    }

    // Deleting a visit still at the workshop frees the vehicle and takes its lines along.
    void deleteVisit() {
        ScriptedMessages msgs;
        const qint64 car = f.vehicle(QStringLiteral("京M0009"));
        const QString pcode = DetailLines::newKey();
        // Without QCDATE the visit counts as not collected. It is sent on a day inside the default
        // month, so the list shows it without a change of dates.
        f.insert("TWXGL", {{"CARID", car}, {"DTDATE", QDate(2024, 5, 15)}, {"UNITNAME", "X"}, {"PCODE", pcode}, {"SXMEMO", "v9"}});
        f.insert("TWXMX", {{"AUTOID", DetailLines::newKey()}, {"PCODE", pcode}, {"XMNAME", "A"}});
        // Checked first, since finding 可用 after the deletion would prove nothing if the vehicle
        // had never left that state.
        QCOMPARE(f.con().scalar("SELECT STATUS FROM TCAR WHERE AUTOID=?", {car}).toString().trimmed(), QStringLiteral("维修"));
        auto list = openList();
        list->edt_CarNo->setText(QStringLiteral("京M0009"));
        list->searchPlate();
        QCOMPARE(memos(list.get()), QStringList{"v9"});
        // The answer has to be in place before deleteRecords(), which does not return to the test
        // in between.
        msgs.answer(true);
        list->deleteRecords();
        QCOMPARE(list->rowCount(), 0);
        QCOMPARE(f.con().scalar("SELECT STATUS FROM TCAR WHERE AUTOID=?", {car}).toString().trimmed(), QStringLiteral("可用"));
        QCOMPARE(f.con().scalar("SELECT COUNT(*) FROM TWXMX WHERE PCODE=?", {pcode}).toInt(), 0);
    }
};

// The class with Q_OBJECT stands in a .cpp, so its moc output is included below it.
QTEST_MAIN(TestMaintList)
#include "tst_maint_list.moc"
