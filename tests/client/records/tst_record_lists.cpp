/*
 * Seeds four dated records in each of seven tables, runs tables of cases over the list windows and
 * compares the MEMO texts of the rows shown with the expected r1 to r4. Cases reach a list in two
 * ways: panel() sets the window's own boxes and the session's fleet filter, while dialog() replays
 * steps in the query dialog from inside a DialogWatch. The remaining tests cover the change from
 * one way to the other, a box added to the panel, and the import windows. The seeded records are
 * shared by the tests, so seed() and the expected lists must be changed together.
 */
#include "tests/support/CheckedCast.h"
#include "tests/support/DialogDriver.h"
#include "tests/client/records/RecordsFixture.h"
#include "client/shell/ShellWindows.h"
#include "client/framework/Tfm_BaseFilter.h"
#include "client/framework/Tfm_BaseOperate.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>

// The lists of every kind and their query dialogs, as tables: the default month ends on today
// (a timestamp on that day is listed), the fleet condition (an empty filter shows only records
// of no fleet), the plate or driver box, and each dialog's own criteria (a typed fleet is no
// chosen fleet).
class TestRecordLists : public QObject {
    Q_OBJECT
    RecordsFixture f;
    // Keys of the two fleets, known only once seed() has inserted them; panel() needs the first
    // for its fleet filter.
    qint64 m_f1 = 0, m_f2 = 0;

    // Four records of each kind: r1 before the default month (no fleet), r2 on its first day
    // (fleet F1), r3 on today (fleet F2), r4 after today (no fleet).
    void seed() {
        m_f1 = f.fleet(QStringLiteral("一车队"));
        m_f2 = f.fleet(QStringLiteral("二车队"));
        // Indexed like days by the loop below; an empty QVariant means that the record's driver
        // and vehicle belong to no fleet.
        const QVariantList fleets = {QVariant(), m_f1, m_f2, QVariant()};
        // Today is 15 May, so the default month runs from 16 April: r1 lies one day before it and
        // r4 one day after it, which catches a limit that is off by a day.
        const QList<QDate> days = {QDate(2024, 4, 15), QDate(2024, 4, 16), QDate(2024, 5, 15), QDate(2024, 5, 16)};
        const qint64 feeName = f.dictionary(QStringLiteral("011"), QStringLiteral("停车费"));
        const qint64 incomeItem = f.dictionary(QStringLiteral("016"), QStringLiteral("包车"));
        for (int i = 0; i < 4; ++i) {
            const QString n = QString::number(i + 1);
            const QString memo = QStringLiteral("r") + n;
            const qint64 driver = f.driver(QStringLiteral("LD") + n, QStringLiteral("司机") + n, fleets[i]);
            // Only the third plate, 京B00003F2, contains F2, so a search for that text can find r3
            // alone.
            const qint64 car = f.vehicle(QStringLiteral("京B0000") + n + (i == 2 ? QStringLiteral("F2") : QString()), fleets[i], driver);
            const QDate day = days[i];
            const QVariantMap common = {{"CARID", car}, {"DTDATE", day}, {"MEMO", memo}};
            // Takes the map by value and lets the common entries win where a key occurs in both.
            // The references it holds are good for this pass of the loop only.
            auto with = [&](QVariantMap extra) {
                extra.insert(common);
                return extra;
            };
            // Fees and income: r1 every two months, r2 every month, r3 and r4 once.
            const bool periodic = i < 2;
            // The period is 2 - i: two months for r1 and one for r2, which makes them fall due on
            // 15 June and 16 May.
            f.insert("TFEE", with({{"TYPEID", feeName}, {"MONEY", 10}, {"MODE", periodic ? QStringLiteral("周期付") : QStringLiteral("一次付")},
                                   {"AMOUT", periodic ? QVariant(2 - i) : QVariant()}}));
            f.insert("TSRGL", with({{"TYPEID", incomeItem}, {"MONEY", 10}, {"MODE", periodic ? QStringLiteral("周期收") : QStringLiteral("一次收")},
                                    {"AMOUT", periodic ? QVariant(2 - i) : QVariant()}, {"FKR", QStringLiteral("付款") + n}}));
            f.insert("TWZGL", with({{"DRIVERID", driver}, {"TYPENAME", i == 1 ? QStringLiteral("超速") : QStringLiteral("闯红灯")}, {"KF", 3}}));
            f.insert("TSGCL", with({{"DRIVERID", driver}, {"ZCODE", QStringLiteral("SG00") + n}, {"FCODE", QStringLiteral("F-") + n}}));
            // One year less a day: 14 and 15 April 2025 for r1 and r2, 14 and 15 May 2025 for r3
            // and r4.
            const QDate valid = day.addYears(1).addDays(-1);
            f.insert("TNJGL", with({{"YXQX", valid}, {"NJZH", QStringLiteral("NJ") + n}}));
            f.insert("TBXGL", with({{"YXQX", valid}, {"XZNAME", QStringLiteral("交强险")}, {"UNITNAME", QStringLiteral("平安")}, {"MONEY", 1}}));
            // Leave: r1 over, r2 open-ended, r3 on today from 08:30, r4 tomorrow.
            const QList<QTime> starts = {QTime(9, 0), QTime(0, 0), QTime(8, 30), QTime(8, 0)};
            // Built without with(), whose common entries would replace this DTDATE, a date with a
            // time, by the bare day.
            QVariantMap leave = {{"DRIVERID", driver}, {"CARID", car}, {"TYPENAME", QStringLiteral("事假")},
                                 {"DTDATE", QDateTime(day, starts[i])}, {"MEMO", memo}};
            if (i == 0) {
                // r1 alone gets a FLAG of 1 and counts as over; r2 gets no end at all, which keeps
                // it out of the searches by end date.
                leave.insert("SJDATE", QDateTime(QDate(2024, 4, 16), QTime(18, 0)));
                leave.insert("FLAG", 1);
            } else if (i >= 2) {
                leave.insert("SJDATE", QDateTime(day, QTime(17, 0)));
            }
            f.insert("TBSJ", leave);
        }
    }

    static QStringList memos(Tfm_BaseOperate* list) {
        QStringList out;
        // Rows are taken in the order shown, so the comparisons cover sorting and duplicates as
        // well as the choice of records.
        for (int r = 0; r < list->rowCount(); ++r)
            out << list->model()->value(r, QStringLiteral("MEMO")).toString();
        return out;
    }
    // Typed key by key, as on a keyboard (a read-only box takes none).
    static void keys(QWidget* w, const QString& text) {
        // Chinese characters have no key code, so the character travels as the text of an event
        // with Key_unknown.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    static QStringList lists() {
        return {"Tfm_Fee", "Tfm_WZGL", "Tfm_SGCL", "Tfm_NJGL", "Tfm_BXGL", "Tfm_BSJJL", "Tfm_SRGL"};
    }
    std::unique_ptr<Tfm_BaseOperate> openList(const QString& cls) {
        // Comes back empty if the class name gives no Tfm_BaseOperate, which panel() and dialog()
        // test before going on. The caller owns the window.
        std::unique_ptr<Tfm_BaseOperate> list(qobject_cast<Tfm_BaseOperate*>(Windows::create(cls)));
        if (list)
            list->show();
        return list;
    }

private slots:
    void initTestCase() {
        if (!f.open(QDateTime(QDate(2024, 5, 15), QTime(20, 0))))
            QSKIP("no template database");
        registerClientWindows();
        seed();
    }
    // Qt Test calls init() before each row of a table too, so a fleet filter narrowed by an
    // earlier row cannot leak into the next.
    void init() { f.dm->changeSession([&](Session& s) { s.FleetFilter = QStringLiteral("ALL"); }); }

    void panel_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("fleetFilter");  // "F1": the first fleet's key list
        QTest::addColumn<bool>("defaultDates");
        QTest::addColumn<QDate>("end");            // with the dates cleared: an end date only
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        for (const QString& w : lists()) {
            const QByteArray k = w.toLatin1();
            QTest::newRow(k + ": default month, today included") << w << "ALL" << true << QDate() << "" << QStringList{"r2", "r3"};
            // From here on the rows pass false and have the dates cleared, so that only the
            // condition in the row's name can decide.
            QTest::newRow(k + ": empty fleet filter") << w << "" << false << QDate() << "" << QStringList{"r1", "r4"};
            // Records of no fleet stay visible next to those of the given fleet; only r3, of the
            // second fleet, drops out.
            QTest::newRow(k + ": one fleet") << w << "F1" << false << QDate() << "" << QStringList{"r1", "r2", "r4"};
            QTest::newRow(k + ": end date only") << w << "ALL" << false << QDate(2024, 4, 16) << "" << QStringList{"r1", "r2"};
            QTest::newRow(k + ": all dates") << w << "ALL" << false << QDate() << "" << QStringList{"r1", "r2", "r3", "r4"};
            // Leave is found by the driver's name, the others by the plate.
            const QString search = w == QLatin1String("Tfm_BSJJL") ? QStringLiteral("司机3") : QStringLiteral("f2");
            // The plate is stored with a capital F2 and searched for as f2, so the search must
            // ignore case.
            QTest::newRow(k + ": search box") << w << "ALL" << false << QDate() << search << QStringList{"r3"};
        }
    }
    void panel() {
        QFETCH(QString, window);
        QFETCH(QString, fleetFilter);
        QFETCH(bool, defaultDates);
        QFETCH(QDate, end);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        const ScopedUser user(*f.dm);
        // F1 becomes a bracketed key, (7) if m_f1 is 7; ALL and the empty text go in as they are.
        f.dm->changeSession([&](Session& s) { s.FleetFilter = fleetFilter == QLatin1String("F1") ? QStringLiteral("(%1)").arg(m_f1) : fleetFilter; });
        ScriptedMessages msgs;
        auto list = openList(window);
        QVERIFY(list);
        if (!defaultDates) {
            list->dt_Begin->clear();
            // An invalid QDate leaves the end open, as in the rows that expect every date.
            list->dt_End->setDate(end);
        }
        list->edt_CarNo->setText(search);
        // Needed even when the search text is empty, to reload the list with the dates just set.
        list->searchPlate();
        QCOMPARE(memos(list.get()), expected);
        QVERIFY2(msgs.texts().isEmpty(), qPrintable(msgs.texts().join(" | ")));
    }

    void dialog_data() {
        QTest::addColumn<QString>("window");
        // Dialog widget → value: a line edit is typed into (keys, as a user), a date box set,
        // a list set to an entry, a time box set; "choose:<box>" picks that name in the box's
        // chooser; "clear:<box>" presses Backspace in it. The dialog's dates start cleared.
        QTest::addColumn<QVariantList>("steps");
        QTest::addColumn<QStringList>("expected");
        using L = QVariantList;
        // The outer QVariant keeps the pair together as one element of the steps; dialog() takes
        // it apart again with value(0) and value(1).
        auto step = [](const QString& what, const QVariant& v) { return QVariant(QVariantList{what, v}); };
        const QStringList all = {"r1", "r2", "r3", "r4"};
        for (const QString& w : lists()) {
            const QByteArray k = w.toLatin1();
            QTest::newRow(k + ": nothing filled") << w << L{} << all;
            // The box must ignore the keys, so the list stays as if nothing had been filled in.
            QTest::newRow(k + ": typed fleet is no fleet") << w << L{step("edt_CD", QStringLiteral("一车队"))} << all;
            QTest::newRow(k + ": chosen fleet") << w << L{step("choose:edt_CD", QStringLiteral("一车队"))} << QStringList{"r2"};
            // The value of a clear step is not used. One Backspace must drop the whole choice, not
            // just its last character.
            QTest::newRow(k + ": chosen fleet cleared")
                << w << L{step("choose:edt_CD", QStringLiteral("一车队")), step("clear:edt_CD", {})} << all;
            // r3's leave starts at 08:30 on 15 May, so the end date has to reach to the end of
            // that day.
            QTest::newRow(k + ": date range, last day whole")
                << w << L{step("dt_Begin", QDate(2024, 4, 16)), step("dt_End", QDate(2024, 5, 15))} << QStringList{"r2", "r3"};
            QTest::newRow(k + ": plate") << w << L{step("edt_CarNo", QStringLiteral("F2"))} << QStringList{"r3"};
        }
        // Both limits count: r2 falls due on 16 May and r1 on 15 June. r3 and r4 are paid once,
        // have no period and so never fall due.
        QTest::newRow("fee: due dates, periodic only")
            << "Tfm_Fee" << L{step("dt_DQBegin", QDate(2024, 5, 16)), step("dt_DQEnd", QDate(2024, 6, 15))} << QStringList{"r1", "r2"};
        QTest::newRow("fee: due by a day") << "Tfm_Fee" << L{step("dt_DQEnd", QDate(2024, 5, 16))} << QStringList{"r2"};
        QTest::newRow("fee: paid once") << "Tfm_Fee" << L{step("cmb_Mode", 1)} << QStringList{"r3", "r4"};
        // One day after r2 falls due, so only r1 with its 15 June remains.
        QTest::newRow("income: due dates, periodic only")
            << "Tfm_SRGL" << L{step("dt_DQBegin", QDate(2024, 5, 17))} << QStringList{"r1"};
        QTest::newRow("income: payer") << "Tfm_SRGL" << L{step("edt_FKR", QStringLiteral("付款2"))} << QStringList{"r2"};
        // Part of the stored text is enough: 超 finds 超速.
        QTest::newRow("violation: item") << "Tfm_WZGL" << L{step("edt_Type", QStringLiteral("超"))} << QStringList{"r2"};
        QTest::newRow("accident: own number") << "Tfm_SGCL" << L{step("edt_ZCODE", QStringLiteral("003"))} << QStringList{"r3"};
        QTest::newRow("accident: file number") << "Tfm_SGCL" << L{step("edt_FCODE", QStringLiteral("F-4"))} << QStringList{"r4"};
        // Compared with the validity date, not the record's own: r1 ends on 14 April and r4 on 15
        // May, one day outside on either side.
        QTest::newRow("inspection: valid until")
            << "Tfm_NJGL" << L{step("dt_DQBegin", QDate(2025, 4, 15)), step("dt_DQEnd", QDate(2025, 5, 14))} << QStringList{"r2", "r3"};
        QTest::newRow("insurance: expiry from") << "Tfm_BXGL" << L{step("dt_DQBegin", QDate(2025, 5, 14))} << QStringList{"r3", "r4"};
        // Entry 1 finds the records without a FLAG of 1, entry 2 the one that has it.
        QTest::newRow("leave: not over") << "Tfm_BSJJL" << L{step("cmb_Flag", 1)} << QStringList{"r2", "r3", "r4"};
        QTest::newRow("leave: over") << "Tfm_BSJJL" << L{step("cmb_Flag", 2)} << QStringList{"r1"};
        // The time narrows the begin date: r3 starts at 08:30 exactly and is found here, but not
        // in the next row, one minute later.
        QTest::newRow("leave: starts from 08:30 today")
            << "Tfm_BSJJL" << L{step("dt_Begin", QDate(2024, 5, 15)), step("tm_Begin", QTime(8, 30)), step("dt_End", QDate(2024, 5, 15))}
            << QStringList{"r3"};
        QTest::newRow("leave: starts from 08:31 today")
            << "Tfm_BSJJL" << L{step("dt_Begin", QDate(2024, 5, 15)), step("tm_Begin", QTime(8, 31)), step("dt_End", QDate(2024, 5, 15))}
            << QStringList{};
        QTest::newRow("leave: ends on a day")
            << "Tfm_BSJJL" << L{step("dt_EndBegin", QDate(2024, 5, 15)), step("dt_EndEnd", QDate(2024, 5, 15))} << QStringList{"r3"};
        // The limit is one second short of r3's end at 17:00. r2, open-ended, does not count as
        // ended, which leaves r1 from 16 April.
        QTest::newRow("leave: ends up to 16:59")
            << "Tfm_BSJJL" << L{step("dt_EndEnd", QDate(2024, 5, 15)), step("tm_EndEnd", QTime(16, 59, 59))} << QStringList{"r1"};
    }
    void dialog() {
        QFETCH(QString, window);
        QFETCH(QVariantList, steps);
        QFETCH(QStringList, expected);
        ScriptedMessages msgs;
        auto list = openList(window);
        QVERIFY(list);
        // Filled inside the handler and tested after it: QVERIFY in a lambda would only return
        // from the lambda and let the test run on.
        QString failure;
        bool reached = false;
        // Set up before openQueryDialog(), because the handler has to act while that call is still
        // busy with the dialog.
        DialogWatch watch(list.get(), [&](QDialog* d) {
            auto* filter = qobject_cast<Tfm_BaseFilter*>(d);
            if (!filter) {
                failure = QStringLiteral("not a query dialog: ") + d->metaObject()->className();
                return;
            }
            reached = true;
            if (filter->windowTitle() != list->windowTitle() + QStringLiteral("『查询』"))
                failure = QStringLiteral("caption ") + filter->windowTitle();
            filter->dt_Begin->clear();
            filter->dt_End->clear();
            for (const QVariant& s : steps) {
                const QString what = s.toList().value(0).toString();
                const QVariant v = s.toList().value(1);
                if (what.startsWith(QLatin1String("choose:"))) {
                    // Cuts off the seven characters of the prefix. The button shares the rest of
                    // the box's name, so edt_CD leads to btn_CD.
                    const QString box = what.mid(7);
                    // A second watch, for the chooser opened from within the query dialog; it ends
                    // with this step.
                    DialogWatch chooser(filter, [&](QDialog* c) {
                        auto* l = qobject_cast<Tfm_BaseList*>(c);
                        for (int r = 0; l && r < l->rowCount(); ++r)
                            if (l->model()->value(r, QStringLiteral("NAME")).toString() == v.toString()) {
                                l->selectModelRow(r);
                                l->choose();
                            }
                    });
                    filter->findChild<QToolButton*>(QStringLiteral("btn_") + box.section(u'_', 1))->click();
                    if (filter->criterionField(box)->text() != v.toString())
                        failure = QStringLiteral("not chosen: ") + v.toString();
                } else if (what.startsWith(QLatin1String("clear:"))) {
                    QTest::keyClick(filter->criterionField(what.mid(6)), Qt::Key_Backspace);
                } else if (auto* e = filter->findChild<QLineEdit*>(what); e && !e->parentWidget()->inherits("DateBox")) {
                    // Reached by line edits outside a date box only. One that belongs to a DateBox
                    // goes on to the next branch, where the box is set as a whole.
                    keys(e, v.toString());
                } else if (auto* b = filter->findChild<DateBox*>(what)) {
                    b->setDate(v.toDate());
                } else if (auto* c = filter->findChild<QComboBox*>(what)) {
                    c->setCurrentIndex(v.toInt());
                } else if (auto* t = filter->findChild<QTimeEdit*>(what)) {
                    t->setTime(v.toTime());
                } else {
                    // A misspelt name in the table fails the test instead of passing unnoticed.
                    failure = QStringLiteral("no widget ") + what;
                }
            }
            // Clicked after a failed step too, so that the dialog is ended either way.
            filter->btn_OK->click();
        });
        list->openQueryDialog();
        QVERIFY(reached);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(memos(list.get()), expected);
        QVERIFY2(msgs.texts().isEmpty(), qPrintable(msgs.texts().join(" | ")));
        // The dialog's conditions alone decide: the panel was cleared.
        QVERIFY(list->dt_Begin->isEmpty() && list->dt_End->isEmpty());
    }

    void plateSearchDropsTheDialogsConditions() {
        ScriptedMessages msgs;
        auto list = openList(QStringLiteral("Tfm_WZGL"));
        DialogWatch watch(list.get(), [](QDialog* d) {
            auto* filter = checkedCast<Tfm_BaseFilter>(d);
            filter->dt_Begin->clear();
            filter->dt_End->clear();
            keys(filter->criterionField(QStringLiteral("edt_Type")), QStringLiteral("超速"));
            filter->btn_OK->click();
        });
        list->openQueryDialog();
        QCOMPARE(memos(list.get()), QStringList{"r2"});
        // All four plates begin with 京B, so the full list appears only if the item typed in the
        // dialog no longer applies.
        list->edt_CarNo->setText(QStringLiteral("京B"));
        list->btn_CarNo->click();
        QCOMPARE(memos(list.get()), (QStringList{"r1", "r2", "r3", "r4"}));
    }

    // A box of the panel that reloads the list whenever it changes.
    void quickBoxReloads() {
        ScriptedMessages msgs;
        auto list = openList(QStringLiteral("Tfm_Fee"));
        auto* box = new QComboBox;
        // Named before it is added, because the label made for it is expected under the matching
        // name lbl_Test.
        box->setObjectName(QStringLiteral("cmb_Test"));
        box->addItems({QString(), QStringLiteral("甲"), QStringLiteral("乙")});
        list->addQuickBox(QStringLiteral("测试："), box);
        // The panel is now the parent, and with that the owner, of a box created without one.
        QCOMPARE(box->parentWidget(), list->pnl_Search);
        QVERIFY(list->pnl_Search->findChild<QLabel*>(QStringLiteral("lbl_Test")));
        // Created after the box is filled and added, so that only the two changes below count,
        // with exactly one reset for each.
        QSignalSpy reloads(list->model(), &QAbstractItemModel::modelReset);
        box->setCurrentIndex(1);
        QCOMPARE(reloads.size(), 1);
        box->setCurrentIndex(2);
        QCOMPARE(reloads.size(), 2);
    }

    void importIsOpenedByItsClassName_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("importWindow");
        QTest::addColumn<QString>("caption");
        QTest::newRow("fuel") << "Tfm_JYGL" << "Tfm_JYInport" << QStringLiteral("加油充电记录批量导入");
        QTest::newRow("fees") << "Tfm_Fee" << "Tfm_FeeInport" << QStringLiteral("费用记录批量导入");
        QTest::newRow("inspections") << "Tfm_NJGL" << "Tfm_NJInport" << QStringLiteral("年检记录批量导入");
        QTest::newRow("insurance") << "Tfm_BXGL" << "Tfm_BXInport" << QStringLiteral("保险记录批量导入");
        QTest::newRow("income") << "Tfm_SRGL" << "Tfm_SRInport" << QStringLiteral("收入记录批量导入");
        // An empty class name marks the kinds that must not offer an import at all.
        QTest::newRow("violations: none") << "Tfm_WZGL" << QString() << QString();
        QTest::newRow("accidents: none") << "Tfm_SGCL" << QString() << QString();
        QTest::newRow("leave: none") << "Tfm_BSJJL" << QString() << QString();
    }
    void importIsOpenedByItsClassName() {
        QFETCH(QString, window);
        QFETCH(QString, importWindow);
        QFETCH(QString, caption);
        ScriptedMessages msgs;
        auto list = openList(window);
        auto* act = list->findChild<QAction*>(QStringLiteral("act_Import"));
        if (importWindow.isEmpty()) {
            QVERIFY(!act);
            return;
        }
        QVERIFY(act);
        QCOMPARE(act->text(), QStringLiteral("批量导入"));
        QString opened, title;
        {
            ExpectDialog dialog([&](QDialog* d) {
                // An import window is reduced to a fixed text; anything else reports its class
                // name, which then shows in the failure.
                opened = d->inherits("Tfm_BaseInport") ? QStringLiteral("import window") : QString::fromLatin1(d->metaObject()->className());
                title = d->windowTitle();
                d->reject();
            }, list.get());
            act->trigger();
        }
        QCOMPARE(opened, QStringLiteral("import window"));
        QCOMPARE(title, caption);  // each kind's window has a caption of its own
        QVERIFY(msgs.texts().isEmpty());
    }
};

QTEST_MAIN(TestRecordLists)
#include "tst_record_lists.moc"
