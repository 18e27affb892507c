/*
 * Opens single editors, and for leave and accidents their lists too, fills them through their
 * fields and checks the messages shown, the stored rows and what an editor displays when a record
 * is opened again. One database, one vehicle and one driver are created for the class, while
 * init() puts the clock, the user and the captured print jobs back before each test and data row.
 * Printing goes to a handler that stores the jobs in m_jobs, so receipts can be inspected without
 * a printer. Records stay in the database between tests unless a test deletes them.
 */
#include "tests/support/CheckedCast.h"
#include "tests/support/DialogDriver.h"
#include "client/framework/ImageBox.h"
#include "client/framework/ListPrinting.h"
#include "tests/client/records/RecordsFixture.h"
#include "client/shell/ShellWindows.h"
#include "client/framework/Tfm_BaseOperate.h"
#include "tests/support/Typing.h"
#include "tests/support/StateGuards.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>

// What particular kinds do beyond their checks: the insurance carry-over, the validity date of
// 29 February, the income receipt, leave without a vehicle and a driver's vehicle, the accident
// photograph, the fee period, and the editors the status board opens for one vehicle.
class TestRecordSpecifics : public QObject {
    Q_OBJECT
    RecordsFixture f;
    // The vehicle 京C12345 and, below, its driver: created once by initTestCase() and used where a
    // test needs no particular ones.
    qint64 m_car = 0;
    qint64 m_driver = 0;
    // Filled by the handler installed in initTestCase() and emptied by init(), so each row sees
    // its own jobs only.
    QList<ListPrintJob> m_jobs;

    // Sets the mode and the key before show(), so that they are in place when the editor appears.
    // The default key of -1 goes with Add, where no record exists yet. The caller owns the editor.
    std::unique_ptr<Tfm_BaseSingleEdit> editor(const QString& cls, int mode = Tfm_BaseSingleEdit::Add,
                                               const QString& key = QStringLiteral("-1")) {
        std::unique_ptr<Tfm_BaseSingleEdit> e(qobject_cast<Tfm_BaseSingleEdit*>(Windows::create(cls)));
        e->EditMode = mode;
        e->RecordKey = key;
        e->show();
        return e;
    }
    // Gives null for a field that is no line edit, so it is meant for edt_ names; date, list and
    // picture fields are fetched in other ways.
    static QLineEdit* edit(Tfm_BaseSingleEdit* e, const QString& name) { return qobject_cast<QLineEdit*>(e->field(name)); }
    // Encodes in whatever format it is given, PNG as well as JPG, so the result is a JPEG only if
    // the caller asks for one.
    static QByteArray jpegOf(const QSize& size, const char* format) {
        QImage image(size, QImage::Format_RGB32);
        // A new QImage of a given size holds undefined pixels until it is filled.
        image.fill(QColor(200, 40, 40));
        QByteArray out;
        QBuffer b(&out);
        b.open(QIODevice::WriteOnly);
        image.save(&b, format);
        return out;
    }
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = f.dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        // The file is closed as the method returns, so its bytes are written out before the caller
        // opens the path.
        return path;
    }

private slots:
    void initTestCase() {
        if (!f.open(QDateTime(QDate(2024, 5, 15), QTime(9, 0))))
            QSKIP("no template database");
        registerClientWindows();
        // The driver comes first, because the vehicle below refers to him by key.
        m_driver = f.driver(QStringLiteral("S01"), QStringLiteral("赵师傅"));
        m_car = f.vehicle(QStringLiteral("京C12345"), {}, m_driver);
        f.dictionary(QStringLiteral("014"), QStringLiteral("交强险"));
        f.dictionary(QStringLiteral("014"), QStringLiteral("商业险"));
        // Takes the place of real printing for the tests of this class.
        ListPrinting::setHandler([this](const ListPrintJob& job, QWidget*) { m_jobs << job; });
    }
    void init() {
        f.dm->clock().fix(QDateTime(QDate(2024, 5, 15), QTime(9, 0)));
        f.dm->changeSession([&](Session& s) {
            // An administrator with every fleet in view is the starting point; tests about missing
            // rights or fleets narrow it themselves.
            s.IsAdmin = true;
            s.UserCode = QStringLiteral("ADMIN");
            s.FleetFilter = QStringLiteral("ALL");
            // Off by default, so that saving an income record asks nothing unless a test turns it
            // on.
            s.PrintReceipt = false;
        });
        m_jobs.clear();
    }

    // ---- insurance

    void insuranceCarriesOverToTheNextPolicy() {
        ScriptedMessages msgs;
        auto e = editor(QStringLiteral("Tfm_BXGLEdit"));
        e->setValue("CARID", m_car);
        e->setValue("CARNO", QStringLiteral("京C12345"));
        // Neither date is the one a new editor offers, 15 May 2024 and 14 May 2025, so finding
        // them again later proves that they were carried over.
        e->findChild<DateBox*>("dt_JFDate")->setDate(QDate(2024, 3, 1));
        e->findChild<DateBox*>("dt_DQDate")->setDate(QDate(2025, 2, 28));
        typing::typeAndLeave(edit(e.get(), "edt_TBH"), QStringLiteral("P-001"));
        e->setValue("XZNAME", QStringLiteral("交强险"));
        typing::type(edit(e.get(), "edt_MONEY"), QStringLiteral("950"));
        // Typed with spaces around it; the carried text and the stored one are both expected
        // without them.
        typing::typeAndLeave(edit(e.get(), "edt_UNITNAME"), QStringLiteral(" 人保财险 "));
        typing::typeAndLeave(edit(e.get(), "edt_HANDLER"), QStringLiteral("张三"));
        typing::type(edit(e.get(), "edt_MEMO"), QStringLiteral("第一张"));
        // Saves and keeps the window open for the next policy, unlike btn_Save, which ends it with
        // Accepted.
        e->btn_Continue->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("操作成功!")});
        QVERIFY(e->isVisible());
        // Carried over: vehicle, both dates, insurer and handler; the rest starts empty.
        QCOMPARE(e->value("CARID").toLongLong(), m_car);
        QCOMPARE(edit(e.get(), "edt_Code")->text(), QStringLiteral("京C12345"));
        QCOMPARE(e->findChild<DateBox*>("dt_JFDate")->date(), QDate(2024, 3, 1));
        QCOMPARE(e->findChild<DateBox*>("dt_DQDate")->date(), QDate(2025, 2, 28));
        QCOMPARE(edit(e.get(), "edt_UNITNAME")->text(), QStringLiteral("人保财险"));
        QCOMPARE(edit(e.get(), "edt_HANDLER")->text(), QStringLiteral("张三"));
        for (const char* empty : {"edt_TBH", "edt_XZ", "edt_MONEY", "edt_MEMO"})
            QVERIFY2(edit(e.get(), empty)->text().isEmpty(), empty);
        // The kind has to be given again, while the policy number stays empty on purpose, to see
        // that P-001 is not stored twice.
        e->setValue("XZNAME", QStringLiteral("商业险"));
        typing::type(edit(e.get(), "edt_MONEY"), QStringLiteral("3200"));
        e->btn_Save->click();
        QCOMPARE(e->result(), int(QDialog::Accepted));
        // Ordered by key, so row 1 is the second policy, saved mostly from the values carried
        // over.
        const db::RowSet rows = f.con().select("SELECT CARID,DTDATE,YXQX,XZNAME,UNITNAME,HANDLER,TBH FROM TBXGL ORDER BY AUTOID");
        QCOMPARE(rows.rowCount(), 2);
        QCOMPARE(rows.text(1, "XZNAME"), QStringLiteral("商业险"));
        QCOMPARE(rows.int64(1, "CARID"), m_car);
        QCOMPARE(rows.value(1, "DTDATE").toDate(), QDate(2024, 3, 1));
        QCOMPARE(rows.value(1, "YXQX").toDate(), QDate(2025, 2, 28));
        QCOMPARE(rows.text(1, "UNITNAME"), QStringLiteral("人保财险"));
        // An empty number may be stored either as NULL or as an empty text.
        QVERIFY(rows.value(1, "TBH").isNull() || rows.text(1, "TBH").isEmpty());
        // A new window remembers nothing.
        auto fresh = editor(QStringLiteral("Tfm_BXGLEdit"));
        QVERIFY(edit(fresh.get(), "edt_Code")->text().isEmpty());
        // The defaults are back: today, and a year less one day from it.
        QCOMPARE(fresh->findChild<DateBox*>("dt_JFDate")->date(), QDate(2024, 5, 15));
        QCOMPARE(fresh->findChild<DateBox*>("dt_DQDate")->date(), QDate(2025, 5, 14));
        QVERIFY(edit(fresh.get(), "edt_UNITNAME")->text().isEmpty());
        // The count of two above needs a table that was empty at the start, so the policies are
        // taken out again.
        f.con().execute("DELETE FROM TBXGL");
    }

    void insuranceKindsAreJoined() {
        ScriptedMessages msgs;
        auto e = editor(QStringLiteral("Tfm_BXGLEdit"));
        auto* button = e->findChild<QToolButton*>(QStringLiteral("btn_XZ"));
        QVERIFY(button);
        // The chooser gives one kind at a time; the second must be added after a comma instead of
        // replacing the first.
        for (const QString& kind : {QStringLiteral("交强险"), QStringLiteral("商业险")}) {
            // Made anew in each pass, with the kind of that pass, and gone before the next click.
            DialogWatch watch(e.get(), [&](QDialog* d) {
                auto* l = qobject_cast<Tfm_BaseList*>(d);
                for (int r = 0; l && r < l->rowCount(); ++r)
                    if (l->model()->value(r, "NAME").toString() == kind) {
                        l->selectModelRow(r);
                        l->choose();
                    }
            });
            button->click();
        }
        QCOMPARE(e->value("XZNAME").toString(), QStringLiteral("交强险,商业险"));
        QCOMPARE(edit(e.get(), "edt_XZ")->text(), QStringLiteral("交强险,商业险"));
        // Typing replaces the whole text.
        typing::typeAndLeave(edit(e.get(), "edt_XZ"), QStringLiteral("座位险"));
        QCOMPARE(e->value("XZNAME").toString(), QStringLiteral("座位险"));
    }

    // ---- inspections

    void validityOfTwentyNinthFebruary_data() {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("valid");
        // QDate turns 29 February plus one year into 28 February 2025, and one day less gives the
        // 27th.
        QTest::newRow("inspection, 29 Feb") << "Tfm_NJGLEdit" << QDate(2024, 2, 29) << QDate(2025, 2, 27);
        QTest::newRow("inspection, 15 Mar") << "Tfm_NJGLEdit" << QDate(2024, 3, 15) << QDate(2025, 3, 14);
        QTest::newRow("insurance, 29 Feb") << "Tfm_BXGLEdit" << QDate(2024, 2, 29) << QDate(2025, 2, 27);
        // One year on is 1 March 2024, and the day before it is the leap day.
        QTest::newRow("inspection, 1 Mar after a leap day") << "Tfm_NJGLEdit" << QDate(2023, 3, 1) << QDate(2024, 2, 29);
    }
    void validityOfTwentyNinthFebruary() {
        QFETCH(QString, editor);
        QFETCH(QDate, today);
        QFETCH(QDate, valid);
        // Must be in place before the editor opens, which takes today's date from it.
        const ScopedClock clock(f.dm->clock(), QDateTime(today, QTime(9, 0)));
        ScriptedMessages msgs;
        // The fetched text named editor hides the method, hence this->.
        auto e = this->editor(editor);
        QCOMPARE(e->findChild<DateBox*>("dt_JFDate")->date(), today);
        QCOMPARE(e->findChild<DateBox*>("dt_DQDate")->date(), valid);
    }

    // ---- income

    void receiptIsAskedOnceAfterSaving_data() {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("printed");
        QTest::newRow("setting and right, yes") << true << true << true << 1;
        QTest::newRow("setting and right, no") << true << true << false << 0;
        // The answer in the last two rows is yes but goes unused, because no question may appear.
        QTest::newRow("setting off") << false << true << true << 0;
        QTest::newRow("no right") << true << false << true << 0;
    }
    void receiptIsAskedOnceAfterSaving() {
        QFETCH(bool, setting);
        QFETCH(bool, right);
        QFETCH(bool, yes);
        QFETCH(int, printed);
        const ScopedSession receipt(*f.dm, [&](Session& s) { s.PrintReceipt = setting; });
        const ScopedUser user(*f.dm);
        if (!right) {
            // Not being an administrator, NOBODY depends on rights granted by name, and this class
            // grants none.
            f.dm->changeSession([&](Session& s) {
                s.IsAdmin = false;
                s.UserCode = QStringLiteral("NOBODY");
            });
        }
        // Items stay in the database from row to row, so each needs a name of its own. init() has
        // emptied m_jobs, which makes the first number 0; the random one sets the names apart.
        const qint64 item = f.dictionary(QStringLiteral("016"), QStringLiteral("收入") + QString::number(m_jobs.size()) +
                                                                    QString::number(QRandomGenerator::global()->generate()));
        ScriptedMessages msgs;
        if (setting && right)
            msgs.answer(yes);  // asked only then
        auto e = editor(QStringLiteral("Tfm_SRGLEdit"));
        // Nothing is saved yet, so there is no record to print.
        QVERIFY(!e->findChild<QToolButton*>("btn_Print")->isEnabled());
        e->setValue("CARID", m_car);
        e->setValue("CARNO", QStringLiteral("京C12345"));
        e->setValue("TYPEID", item);
        typing::type(edit(e.get(), "edt_MONEY"), QStringLiteral("88.5"));
        typing::type(edit(e.get(), "edt_FKR"), QStringLiteral("李四"));
        e->btn_Save->click();
        // The order matters: the question follows the message that the record was saved.
        QStringList expected{QStringLiteral("操作成功!")};
        if (setting && right)
            expected << QStringLiteral("请确认是否打印收款单");
        QCOMPARE(msgs.texts(), expected);
        QCOMPARE(int(m_jobs.size()), printed);
        if (printed) {
            const ListPrintJob& job = m_jobs.first();
            QCOMPARE(job.reportCode, QStringLiteral("04013"));
            QCOMPARE(job.fieldSets.size(), 1);
            QCOMPARE(job.fieldSets[0].name, QStringLiteral("收入管理"));
            QCOMPARE(job.fieldSets[0].rows.rowCount(), 1);
            QCOMPARE(job.fieldSets[0].rows.text(0, "FKR"), QStringLiteral("李四"));
            // Collects the caption of every AMOUT column; a list of exactly one entry shows that
            // the field appears once, headed 周期.
            QStringList labels;
            for (const ListColumn& c : job.fieldSets[0].columns)
                if (c.field == QLatin1String("AMOUT"))
                    labels << c.caption;
            QCOMPARE(labels, QStringList{QStringLiteral("周期")});
            // The receipt names the user as 管理员, not by the code ADMIN.
            QCOMPARE(job.variables.value(QStringLiteral("操作员")), QStringLiteral("管理员"));
        }
    }

    void receiptFromTheEditor_data() {
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("message");
        QTest::newRow("with the right") << true << QString();
        QTest::newRow("without") << false << QStringLiteral("对不起,您无该项操作权限!");
    }
    void receiptFromTheEditor() {
        QFETCH(bool, right);
        QFETCH(QString, message);
        // The name ends in 1 or 0, which keeps the items of the two rows apart.
        const qint64 item = f.dictionary(QStringLiteral("016"), QStringLiteral("打单") + QString::number(right));
        const qint64 key = f.insert("TSRGL", {{"CARID", m_car}, {"DTDATE", QDate(2024, 5, 1)}, {"TYPEID", item}, {"MONEY", 5},
                                              {"MODE", QStringLiteral("一次收")}, {"FKR", QStringLiteral("王五")}});
        const ScopedUser user(*f.dm);
        if (!right) {
            f.dm->changeSession([&](Session& s) {
                s.IsAdmin = false;
                s.UserCode = QStringLiteral("NOBODY");
            });
        }
        ScriptedMessages msgs;
        auto e = editor(QStringLiteral("Tfm_SRGLEdit"), Tfm_BaseSingleEdit::Edit, QString::number(key));
        auto* print = e->findChild<QToolButton*>("btn_Print");
        // Enabled for a user without the right as well: the right is tested on the click and its
        // lack answered with a message.
        QVERIFY(print->isEnabled());
        print->click();
        QCOMPARE(msgs.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(int(m_jobs.size()), message.isEmpty() ? 1 : 0);
        if (message.isEmpty())
            QCOMPARE(m_jobs[0].fieldSets[0].rows.text(0, "FKR"), QStringLiteral("王五"));
    }

    // ---- fees

    void periodFollowsThePaymentMode() {
        ScriptedMessages msgs;
        auto e = editor(QStringLiteral("Tfm_FeeEdit"));
        auto* mode = checkedCast<QComboBox>(e->field("cmb_Mode"));
        auto* period = edit(e.get(), "edt_ZH");
        QCOMPARE(mode->currentText(), QStringLiteral("一次付"));
        QVERIFY(period->isReadOnly());
        // With ClickFocus the read-only period is skipped by the Tab key but can still be clicked;
        // StrongFocus below brings it back into the Tab order.
        QCOMPARE(period->focusPolicy(), Qt::ClickFocus);
        mode->setCurrentIndex(mode->findText(QStringLiteral("周期付")));
        QVERIFY(!period->isReadOnly());
        QCOMPARE(period->focusPolicy(), Qt::StrongFocus);
        period->setFocus();
        // The minus, the letter and the point are refused as they are typed, and the digits around
        // them remain.
        QTest::keyClicks(period, QStringLiteral("-1a2.5"));
        QCOMPARE(period->text(), QStringLiteral("125"));  // digits only
        QCOMPARE(e->value("AMOUT").toInt(), 125);
        // Leaving the periodic mode clears the value as well as the text, so no period stays with
        // a fee that is paid once.
        mode->setCurrentIndex(mode->findText(QStringLiteral("一次付")));
        QVERIFY(e->value("AMOUT").isNull());
        QVERIFY(period->text().isEmpty());
        QVERIFY(period->isReadOnly());
        // Going back to the periodic mode must not revive the 125.
        mode->setCurrentIndex(mode->findText(QStringLiteral("周期付")));
        QVERIFY(period->text().isEmpty());
        QVERIFY(e->value("AMOUT").isNull());
    }

    // ---- the status board's editors: one given vehicle, no list behind them

    void editorsForOneVehicle_data() {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("table");
        QTest::newRow("fee") << "Tfm_FeeEdit" << "TFEE";
        QTest::newRow("leave") << "Tfm_BSJJLEdit" << "TBSJ";
    }
    void editorsForOneVehicle() {
        QFETCH(QString, editor);
        QFETCH(QString, table);
        // The table name inside plates, codes and names keeps the records of the two rows apart.
        const qint64 other = f.vehicle(QStringLiteral("京C9") + table, {}, {});
        const qint64 driver = f.driver(QStringLiteral("V") + table, QStringLiteral("钱") + table);
        f.vehicle(QStringLiteral("京C8") + table, {}, driver);  // the driver's own vehicle is not taken
        const qint64 feeName = f.dictionary(QStringLiteral("011"), QStringLiteral("过路费") + table);
        ScriptedMessages msgs;
        // Not opened through editor(), since ForVehicle and VehiclePlate have to be set before
        // show().
        std::unique_ptr<Tfm_BaseSingleEdit> e(qobject_cast<Tfm_BaseSingleEdit*>(Windows::create(editor)));
        e->EditMode = Tfm_BaseSingleEdit::Add;
        e->ForVehicle = true;
        // With ForVehicle set, the key is that of the vehicle rather than of a fee or leave
        // record.
        e->RecordKey = QString::number(other);
        e->VehiclePlate = QStringLiteral("京C9") + table;
        e->show();
        QCOMPARE(edit(e.get(), "edt_Code")->text(), QStringLiteral("京C9") + table);
        QVERIFY(edit(e.get(), "edt_Code")->isReadOnly());
        // isVisibleTo() tells whether the button itself is hidden, even if the window is not on
        // the screen.
        QVERIFY(!e->findChild<QToolButton*>("btn_Code")->isVisibleTo(e.get()));
        QVERIFY(!e->btn_Continue->isEnabled());
        if (table == QLatin1String("TFEE")) {
            e->setValue("TYPEID", feeName);
            typing::type(edit(e.get(), "edt_MONEY"), QStringLiteral("20"));
        } else {
            typing::typeAndLeave(edit(e.get(), "edt_DRIVER"), QStringLiteral("钱") + table);
            // Leaving the field turns the name into the driver's key. In an ordinary editor his
            // vehicle comes with it, as leaveTakesTheDriversFirstVehicle() shows.
            QCOMPARE(e->value("DRIVERID").toLongLong(), driver);
            typing::typeAndLeave(edit(e.get(), "edt_Type"), QStringLiteral("病假"));
        }
        e->btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("操作成功!")});
        // The highest key belongs to the record just saved. It must hold the given vehicle, not
        // the driver's own.
        QCOMPARE(f.con().scalar("SELECT CARID FROM " + table + " WHERE AUTOID=(SELECT MAX(AUTOID) FROM " + table + ")").toLongLong(),
                 other);
    }

    // ---- leave

    void leaveTakesTheDriversFirstVehicle() {
        const qint64 fleet = f.fleet(QStringLiteral("三车队"));
        const qint64 driver = f.driver(QStringLiteral("T01"), QStringLiteral("孙师傅"));
        f.vehicle(QStringLiteral("京D0003"), fleet, driver);               // lowest key, but in a fleet out of scope
        const qint64 first = f.vehicle(QStringLiteral("京D0009"), {}, driver);  // then this one
        f.vehicle(QStringLiteral("京D0001"), {}, driver);                   // a lower plate, a higher key
        const ScopedUser user(*f.dm);
        f.dm->changeSession([&](Session& s) { s.FleetFilter = QString(); });  // only vehicles of no fleet
        ScriptedMessages msgs;
        auto e = editor(QStringLiteral("Tfm_BSJJLEdit"));
        // A new leave offers no way to mark it as over; the box is there once a stored record is
        // edited.
        QVERIFY(!e->field("chk_Flag")->isVisibleTo(e.get()));
        QCOMPARE(e->findChild<DateBox*>("dt_JFDate")->date(), QDate(2024, 5, 15));
        // The default span starts at midnight and has no end date, while the end time already
        // waits at the last second of the day.
        QCOMPARE(e->findChild<QTimeEdit*>("dt_JFTime")->time(), QTime(0, 0));
        QVERIFY(e->findChild<DateBox*>("dt_EndDate")->isEmpty());
        QCOMPARE(e->findChild<QTimeEdit*>("dt_EndTime")->time(), QTime(23, 59, 59));
        typing::typeAndLeave(edit(e.get(), "edt_DRIVER"), QStringLiteral("孙师傅"));
        // Three vehicles have this driver: 京D0003 is out of scope, and of the other two the lower
        // key wins, not the lower plate.
        QCOMPARE(e->value("CARID").toLongLong(), first);
        QCOMPARE(edit(e.get(), "edt_Code")->text(), QStringLiteral("京D0009"));
        QVERIFY(msgs.texts().isEmpty());
    }

    void leaveWithoutVehicle() {
        const qint64 driver = f.driver(QStringLiteral("N01"), QStringLiteral("周师傅"));
        ScriptedMessages msgs;
        auto e = editor(QStringLiteral("Tfm_BSJJLEdit"));
        typing::typeAndLeave(edit(e.get(), "edt_DRIVER"), QStringLiteral("周师傅"));
        // This driver has no vehicle, so none is filled in, and that must not keep the leave from
        // being saved.
        QVERIFY(edit(e.get(), "edt_Code")->text().isEmpty());
        typing::typeAndLeave(edit(e.get(), "edt_Type"), QStringLiteral("婚假"));
        e->findChild<DateBox*>("dt_JFDate")->setDate(QDate(2024, 5, 14));
        e->findChild<QTimeEdit*>("dt_JFTime")->setTime(QTime(8, 30));
        // The end time is not touched, so its default makes the stored end 23:59:59 on that day.
        e->findChild<DateBox*>("dt_EndDate")->setDate(QDate(2024, 5, 20));
        e->btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("操作成功!")});
        const db::RowSet row = f.con().select("SELECT CARID,DTDATE,SJDATE FROM TBSJ WHERE DRIVERID=?", {driver});
        QCOMPARE(row.rowCount(), 1);
        // A leave without a vehicle is stored with -1, not with NULL.
        QCOMPARE(row.int64(0, "CARID"), qint64(-1));
        QCOMPARE(row.value(0, "DTDATE").toDateTime(), QDateTime(QDate(2024, 5, 14), QTime(8, 30)));
        QCOMPARE(row.value(0, "SJDATE").toDateTime(), QDateTime(QDate(2024, 5, 20), QTime(23, 59, 59)));
        // Listed with an empty plate, found by the day it starts.
        std::unique_ptr<Tfm_BaseOperate> list(qobject_cast<Tfm_BaseOperate*>(Windows::create("Tfm_BSJJL")));
        list->show();
        // A range of one day; the start at 08:30 has to fall inside it.
        list->dt_Begin->setDate(QDate(2024, 5, 14));
        list->dt_End->setDate(QDate(2024, 5, 14));
        // For leave this box searches the driver's name, which also finds a record without a
        // plate.
        list->edt_CarNo->setText(QStringLiteral("周师傅"));
        list->searchPlate();
        QCOMPARE(list->rowCount(), 1);
        QVERIFY(list->model()->value(0, "CARNO").toString().isEmpty());
        // Opened again: the boxes show the stored start and end; the driver is fixed.
        auto view = editor(QStringLiteral("Tfm_BSJJLEdit"), Tfm_BaseSingleEdit::Edit, list->keyOf(0).toString());
        QCOMPARE(view->findChild<QTimeEdit*>("dt_JFTime")->time(), QTime(8, 30));
        QCOMPARE(view->findChild<DateBox*>("dt_EndDate")->date(), QDate(2024, 5, 20));
        QVERIFY(edit(view.get(), "edt_DRIVER")->isReadOnly());
        QVERIFY(view->field("chk_Flag")->isVisibleTo(view.get()));
    }

    // ---- accidents

    void accidentNumbersFollowTheLastOne() {
        ScriptedMessages msgs;
        // With no accident stored there is no number to continue, and the box has to stay empty.
        f.con().execute("DELETE FROM TSGCL");
        {
            auto e = editor(QStringLiteral("Tfm_SGCLEdit"));
            QVERIFY(edit(e.get(), "edt_ZCODE")->text().isEmpty());
        }
        // The number at the end counts on with its carry: SG-09 is followed by SG-10.
        f.insert("TSGCL", {{"CARID", m_car}, {"DTDATE", QDate(2024, 5, 1)}, {"DRIVERID", m_driver}, {"ZCODE", QStringLiteral("SG-09")}});
        auto e = editor(QStringLiteral("Tfm_SGCLEdit"));
        QCOMPARE(edit(e.get(), "edt_ZCODE")->text(), QStringLiteral("SG-10"));
    }

    void accidentPhoto_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("JPEG file") << "jpeg";
        QTest::newRow("PNG file") << "png";
        QTest::newRow("pasted") << "paste";
    }
    void accidentPhoto() {
        QFETCH(QString, how);
        const QByteArray jpeg = jpegOf(QSize(64, 48), "JPG");
        const QByteArray png = jpegOf(QSize(64, 48), "PNG");
        ScriptedMessages msgs;
        auto e = editor(QStringLiteral("Tfm_SGCLEdit"));
        e->setValue("CARID", m_car);
        e->setValue("DRIVERID", m_driver);
        typing::type(edit(e.get(), "edt_DESCRIPTION"), QStringLiteral("倒车剐蹭") + how);
        auto* box = qobject_cast<ImageBox*>(e->field("img_Photo"));
        QVERIFY(box);
        if (how == QLatin1String("jpeg")) {
            QVERIFY(box->loadFile(writeFile("a.jpg", jpeg)));
        } else if (how == QLatin1String("png")) {
            QVERIFY(box->loadFile(writeFile("a.png", png)));
        } else {
            // A pasted picture brings no file bytes along, so a JPEG has to be made from its
            // pixels.
            box->pasteImage(QImage::fromData(png));
        }
        e->btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("操作成功!")});
        // The newest key is that of the accident just saved.
        const qint64 key = f.con().scalar("SELECT MAX(AUTOID) FROM TSGCL").toLongLong();
        const QByteArray stored = f.con().scalar("SELECT PHOTO FROM TSGCL WHERE AUTOID=?", {key}).toByteArray();
        // All three ways must end in a JPEG, though a PNG file or a pasted picture did not start
        // as one.
        QVERIFY(ImageBox::isJpeg(stored));
        if (how == QLatin1String("jpeg"))
            QCOMPARE(stored, jpeg);  // byte for byte
        // Only the size is compared, since JPEG encoding may change the pixels.
        QCOMPARE(QImage::fromData(stored).size(), QSize(64, 48));
        // Opened again, the picture is there, and a double click shows it at full size.
        auto view = editor(QStringLiteral("Tfm_SGCLEdit"), Tfm_BaseSingleEdit::View, QString::number(key));
        auto* shown = qobject_cast<ImageBox*>(view->field("img_Photo"));
        QCOMPARE(shown->bytes(), stored);
        QVERIFY(shown->isReadOnly());
        QString title;
        // Stays invalid, and fails the comparison below, if the viewer or its img_Show label is
        // not found.
        QSize size;
        DialogWatch watch(view.get(), [&](QDialog* d) {
            title = d->windowTitle();
            if (auto* l = d->findChild<QLabel*>("img_Show"))
                size = l->pixmap().size();
        });
        QTest::mouseDClick(shown->img_Picture, Qt::LeftButton);
        QCOMPARE(title, QStringLiteral("显示图片"));
        QCOMPARE(size, QSize(64, 48));
    }

    void accidentWithoutPhotoIgnoresTheDoubleClick() {
        ScriptedMessages msgs;
        auto e = editor(QStringLiteral("Tfm_SGCLEdit"));
        auto* box = checkedCast<ImageBox>(e->field("img_Photo"));
        // The handler does nothing; the test needs only the watch's record of the dialogs it has
        // seen.
        DialogWatch watch(e.get(), [](QDialog*) {});
        // The double click reaches the box (a filter installed last sees it first) …
        struct DoubleClicks : QObject {
            int count = 0;
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::MouseButtonDblClick)
                    ++count;
                // False lets the event go on to the box, which must still get it for the test to
                // mean anything.
                return false;
            }
        } clicks;
        box->viewport()->installEventFilter(&clicks);
        QTest::mouseDClick(box->viewport(), Qt::LeftButton);
        // Without this count, a click that missed the box would pass the test too.
        QCOMPARE(clicks.count, 1);
        // … and a viewer, shown modally inside it, would have been caught by the watch.
        QVERIFY(watch.seen().isEmpty());
    }

    void accidentListReadsNoPhotos() {
        ScriptedMessages msgs;
        std::unique_ptr<Tfm_BaseOperate> list(qobject_cast<Tfm_BaseOperate*>(Windows::create("Tfm_SGCL")));
        list->show();
        // Opens the range backwards, so that accidents from before the default month are listed as
        // well.
        list->dt_Begin->clear();
        list->LoadList();
        // The rows come from the accident tests above, which run in the order of their
        // declaration; with an empty list the last check would prove little.
        QVERIFY(list->rowCount() > 0);
        // An index of -1 means that the rows have no such column, so no picture bytes are fetched
        // with the list.
        QCOMPARE(list->model()->rows().indexOf(QStringLiteral("PHOTO")), -1);
    }
};

QTEST_MAIN(TestRecordSpecifics)
#include "tst_record_specifics.moc"
