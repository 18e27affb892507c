/*
 * Opens query dialogs on a template database, works them through their own widgets and compares
 * what comes out: the SQL text and bound values that a click on OK leaves in FilterConditions, or
 * the rows that a chooser offers. Choosers are handled by a DialogWatch set up before the click
 * that opens them, because its handler has to run inside that click. initTestCase() prepares what
 * the tests share: the database, the registered window classes and the dictionary entries listed
 * by the choosers. Without a database the tests are skipped.
 */
#include "tests/support/DialogDriver.h"
#include "tests/client/records/RecordsFixture.h"
#include "client/shell/ShellWindows.h"
#include "client/framework/Tfm_BaseFilter.h"
#include "client/framework/Tfm_BaseList.h"
#include "client/records/Tfm_JYGL.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

// What query dialogs declare beyond criteria: a tick that stands for a range, and a chooser
// whose kind follows another box of the dialog.
class TestRecordFilter : public QObject {
    Q_OBJECT
    RecordsFixture f;

private slots:
    void initTestCase() {
        if (!f.open(QDateTime(QDate(2024, 5, 15), QTime(9, 0))))
            QSKIP("no template database");
        registerClientWindows();
        f.dictionary(QStringLiteral("011"), QStringLiteral("停车费"));
        f.dictionary(QStringLiteral("016"), QStringLiteral("包车"));
    }

    void tickStandsForTheRange() {
        Tfm_BaseFilter dlg(QStringLiteral("维修保养"), {});
        // Both period boxes are emptied so that the comparisons below see the added range and its
        // tick alone.
        dlg.dt_Begin->clear();
        dlg.dt_End->clear();
        const Tfm_BaseFilter::Range r = dlg.addRange(QStringLiteral("取车日期："), QStringLiteral("A.QCDATE"), QStringLiteral("QC"));
        QCheckBox* tick = dlg.addRangeTick(r, QStringLiteral(" 维修未取车"), QStringLiteral("chk_WQC"), QStringLiteral(" AND A.QCDATE IS NULL"));
        QVERIFY(tick);
        QCOMPARE(dlg.findChild<QCheckBox*>("chk_WQC"), tick);
        r.begin->setDate(QDate(2024, 5, 1));
        r.end->setDate(QDate(2024, 5, 31));
        tick->setChecked(true);
        // Ticking has to empty and lock both boxes, or the dates of May would be combined with IS
        // NULL and match nothing.
        QVERIFY(r.begin->isEmpty() && r.end->isEmpty());
        QVERIFY(!r.begin->isEnabled() && !r.end->isEnabled());
        dlg.btn_OK->click();
        QCOMPARE(dlg.FilterConditions.text, QStringLiteral(" AND A.QCDATE IS NULL"));
        QVERIFY(dlg.FilterConditions.params.isEmpty());
        tick->setChecked(false);
        QVERIFY(r.begin->isEnabled() && r.end->isEnabled());
        // Unticking unlocks the boxes but does not bring the old dates back; with only the begin
        // filled, one half of the range and one value are expected.
        r.begin->setDate(QDate(2024, 5, 1));
        dlg.btn_OK->click();
        QCOMPARE(dlg.FilterConditions.text, QStringLiteral(" AND A.QCDATE >= ?"));
        QCOMPARE(dlg.FilterConditions.params, QVariantList{QDate(2024, 5, 1)});
    }

    void chooserKindFollowsAnotherBox_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("pick");
        QTest::newRow("fees") << 1 << "011" << QStringLiteral("停车费");
        QTest::newRow("income") << 2 << "016" << QStringLiteral("包车");
    }
    void chooserKindFollowsAnotherBox() {
        QFETCH(int, entry);
        QFETCH(QString, category);
        QFETCH(QString, pick);
        ScriptedMessages msgs;
        using C = Tfm_BaseFilter::Criterion;
        Tfm_BaseFilter dlg(QStringLiteral("收支"), {C::key(QStringLiteral("项目："), QStringLiteral("A.TYPEID"), QStringLiteral("edt_Type"),
                                                          QStringLiteral("fm_Dictionary"))});
        QComboBox* kind = dlg.addList(QStringLiteral("类别："), QStringLiteral("A.KIND"), QStringLiteral("cmb_Kind"),
                                      {QStringLiteral("011"), QStringLiteral("016")});
        // The function reads the box whenever it is called, so the entry set below, after this
        // call, is the one that counts.
        dlg.setChooserKind(QStringLiteral("edt_Type"), [kind] { return kind->currentText(); });
        // Entry 1 is 011 and entry 2 is 016, so one entry stands ahead of the two passed to
        // addList().
        kind->setCurrentIndex(entry);
        QStringList categories;
        DialogWatch watch(&dlg, [&](QDialog* d) {
            auto* list = qobject_cast<Tfm_BaseList*>(d);
            for (int r = 0; list && r < list->rowCount(); ++r)
                categories << list->model()->value(r, "CCODE").toString();
            for (int r = 0; list && r < list->rowCount(); ++r)
                if (list->model()->value(r, "NAME").toString() == pick) {
                    list->selectModelRow(r);
                    list->choose();
                }
        });
        dlg.findChild<QToolButton*>("btn_Type")->click();
        QVERIFY(!categories.isEmpty());
        // Rows of one category collapse to a single entry; a row of another category would leave a
        // second one and fail the comparison.
        categories.removeDuplicates();
        QCOMPARE(categories, QStringList{category});
        QCOMPARE(dlg.criterionField("edt_Type")->text(), pick);
        // Back to the first entry, so that this box adds no value and only the picked key remains
        // among the parameters.
        kind->setCurrentIndex(0);
        dlg.btn_OK->click();
        const qint64 key = f.con().scalar("SELECT AUTOID FROM TDICTIONARY WHERE NAME=?", {pick}).toLongLong();
        QCOMPARE(dlg.FilterConditions.params, QVariantList{key});
    }

    // The query dialog's station chooser lists fuel and charging stations, not garages.
    void queryStations() {
        // Both stations have STOP 0; they differ in CCODE, 2 for the one expected and 1 for the
        // one that must be left out.
        f.insert("TUNIT", {{"CODE", "QS-2"}, {"NAME", QStringLiteral("测试加油站")}, {"CCODE", 2}, {"STOP", 0}});
        f.insert("TUNIT", {{"CODE", "QS-1"}, {"NAME", QStringLiteral("测试修理厂")}, {"CCODE", 1}, {"STOP", 0}});
        ScriptedMessages msgs;
        Tfm_JYGLFilter dlg;
        QStringList names;
        DialogWatch watch(&dlg, [&](QDialog* d) {
            auto* list = qobject_cast<Tfm_BaseList*>(d);
            for (int r = 0; list && r < list->rowCount(); ++r)
                names << list->model()->value(r, "NAME").toString();
            d->reject();
        });
        dlg.findChild<QToolButton*>("btn_Unit")->click();
        QVERIFY2(names.contains(QStringLiteral("测试加油站")), qPrintable(names.join(",")));
        QVERIFY(!names.contains(QStringLiteral("测试修理厂")));
    }
};

QTEST_MAIN(TestRecordFilter)
#include "tst_record_filter.moc"
