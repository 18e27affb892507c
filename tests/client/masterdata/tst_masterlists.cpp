/*
 * Creates the master-data lists by class name and checks them as windows, as print sources and as
 * choosers. initTestCase puts in rows named or coded so that later checks can recognise them, and
 * the tests read them without changing them, so their order does not matter. Printing ends in a
 * handler that captures the job, and choosers are answered by expectations set up beforehand, so
 * neither a report engine nor a user is needed.
 */
#include "client/framework/ListPrinting.h"
#include "tests/client/masterdata/MasterDataFixture.h"
#include "client/framework/TRefer.h"

#include <QToolBar>
#include <QToolButton>

// Every list of the master-data registers: its window name, caption, rights and report codes,
// and the print job it hands to the report engine (its template code and its grid's rows
// under "报表字段" with the grid's captions).
class TestMasterLists : public QObject {
    Q_OBJECT
    TestDb m_db;
    QTemporaryDir m_dir;
    std::unique_ptr<Tfm_DM> m_dm;
    db::Connection& con() { return m_dm->connection(); }

private slots:
    void initTestCase() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
        // The variable is set before the windows are registered and the session signs in, so both
        // run with the temporary directory in place.
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        registerMasterDataWindows();
        m_dm = fixture::signIn(m_db);
        // The top-ups below are dated 10 June, five days before this moment, so that a list
        // showing a recent period can include them.
        m_dm->clock().fix(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
        // Comes back in the print job as the variable checked at the end of
        // printsThroughItsTemplate.
        m_dm->changeSession([&](Session& s) { s.CompanyName = QStringLiteral("景辕公司"); });
        // One row per register, because the print test expects exactly one row in each list. No
        // user is added here: the users list must have its single row from the sign-in or the
        // template.
        con().execute("INSERT INTO TUNIT (CODE,NAME,CCODE,STOP) VALUES ('U1','A',1,0)");
        con().execute("INSERT INTO TROLE (CODE,NAME,STOP) VALUES ('R1','A',0)");
        con().execute("INSERT INTO TGBXX (CODE,NAME,STOP) VALUES ('G1','A',0)");
        con().execute("INSERT INTO TPJ (CODE,NAME,STOP) VALUES ('P1','A',0)");
        con().execute("INSERT INTO TYCARD (CODE,YDFLAG,STOP,DTDATE) VALUES ('Y1',1,0,'2024-06-01')");
        con().execute("INSERT INTO TCZJL (CODE,FSE,OPTDATE,FKFS,ZKCODE) VALUES ('Y1',1,'2024-06-10','现金','')");
        con().execute("INSERT INTO TETC (CODE,STOP,DTDATE) VALUES ('E1',0,'2024-06-01')");
        con().execute("INSERT INTO TETCCZJL (CODE,FSE,OPTDATE) VALUES ('E1',1,'2024-06-10')");
    }

    void printsThroughItsTemplate_data() {
        // QFETCH finds these columns by name, so a name changed here must change in the test too.
        // The captions cover just the first two columns of a grid.
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QStringList>("firstCaptions");
        QTest::newRow("partners") << "Tfm_Units" << "fm_Units" << QStringLiteral("往来单位") << "0505" << "02005"
                                  << QStringList{QStringLiteral("单位编码"), QStringLiteral("单位名称")};
        QTest::newRow("roles") << "Tfm_Role" << "fm_Role" << QStringLiteral("角色设置") << "0601" << "01001"
                               << QStringList{QStringLiteral("角色编码"), QStringLiteral("角色名称")};
        QTest::newRow("users") << "Tfm_User" << "fm_User" << QStringLiteral("用户设置") << "0602" << "01002"
                               << QStringList{QStringLiteral("用户编码"), QStringLiteral("用户名称")};
        QTest::newRow("guests") << "Tfm_GBXX" << "fm_GBXX" << QStringLiteral("贵宾信息") << "0508" << "02007"
                                << QStringList{QStringLiteral("编码"), QStringLiteral("姓名")};
        QTest::newRow("parts") << "Tfm_PJ" << "fm_PJ" << QStringLiteral("配件信息") << "0509" << "02008"
                               << QStringList{QStringLiteral("配件编码"), QStringLiteral("配件名称")};
        QTest::newRow("cards") << "Tfm_YCard" << "fm_YCard" << QStringLiteral("油卡电卡信息") << "0510" << "02009"
                               << QStringList{QStringLiteral("油电标识"), QStringLiteral("油电卡号")};
        QTest::newRow("top-ups") << "Tfm_CZJL" << "fm_CZJL" << QStringLiteral("油卡充值") << "0511" << "02010"
                                 << QStringList{QStringLiteral("油电标识"), QStringLiteral("油电卡号")};
        QTest::newRow("etc") << "Tfm_ETC" << "fm_ETC" << QStringLiteral("ETC信息") << "0512" << "02011"
                             << QStringList{QStringLiteral("ETC卡号"), QStringLiteral("发卡日期")};
        QTest::newRow("etc top-ups") << "Tfm_ETCCZJL" << "fm_ETCCZJL" << QStringLiteral("ETC充值") << "0513" << "02012"
                                     << QStringList{QStringLiteral("ETC卡号"), QStringLiteral("充值日期")};
    }

    void printsThroughItsTemplate() {
        QFETCH(QString, cls);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, right);
        QFETCH(QString, report);
        QFETCH(QStringList, firstCaptions);
        ScriptedMessages msgs;
        // The class name works because initTestCase registered the windows. The form stays owned
        // by the unique_ptr, and list is another view of it that turns null if the window is not a
        // Tfm_BaseList.
        std::unique_ptr<Tfm_BaseForm> form(Windows::create(cls));
        auto* list = qobject_cast<Tfm_BaseList*>(form.get());
        QVERIFY(list);
        QCOMPARE(list->objectName(), name);
        QCOMPARE(list->windowTitle(), caption);
        QCOMPARE(list->RightCode, right);
        QCOMPARE(list->ReportCode, report);
        ListPrintJob printed;
        // Takes the place of the real output and copies the job into a local variable, so the
        // handler is removed right after printing, before that variable goes out of scope.
        ListPrinting::setHandler([&](const ListPrintJob& job, QWidget*) { printed = job; });
        list->show();
        QCOMPARE(list->rowCount(), 1);
        list->printList();
        ListPrinting::setHandler(nullptr);
        QCOMPARE(printed.reportCode, report);
        // The grid is handed over as a single field set whose rows are those shown, so its count
        // matches the list's.
        QCOMPARE(printed.fieldSets.size(), 1);
        QCOMPARE(printed.fieldSets[0].name, QStringLiteral("报表字段"));
        QCOMPARE(printed.fieldSets[0].rows.rowCount(), 1);
        QStringList captions;
        for (const ListColumn& c : printed.fieldSets[0].columns)
            captions << c.caption;
        // Compares the leading captions only, so columns further right can change without touching
        // the data rows.
        QCOMPARE(captions.mid(0, 2), firstCaptions);
        QCOMPARE(printed.variables.value(QStringLiteral("单位名称")), QStringLiteral("景辕公司"));
        QVERIFY(msgs.texts().isEmpty());
    }

    // The choosers other windows use, by the names they pass.
    void choosersOpenTheirLists() {
        for (const auto& [chooser, code] : QList<QPair<QString, QString>>{
                 {"fm_Units", "U1"}, {"fm_GBXX", "G1"}, {"fm_PJ", "P1"}, {"fm_YCard", "Y1"}, {"fm_ETC", "E1"}}) {
            // Prepared before Choose, which opens the chooser; it picks the row whose CODE is the
            // one added in initTestCase.
            const ExpectDialog chooser1 = fixture::pickInNextChooser("CODE", code);
            TRefer refer;
            QCOMPARE(refer.Choose(chooser), int(QDialog::Accepted));
            TRefer::Release(chooser);
            QVERIFY(!refer.Key.isEmpty());
            // The text handed back depends on the chooser. Where its text column is CODE it is the
            // code, such as "Y1" or "E1" for a card without a name; otherwise it is the name, "A"
            // in the rows added above.
            QCOMPARE(refer.Text, TRefer::textColumn(chooser) == "CODE" ? code : QStringLiteral("A"));
        }
    }

    // The partner and guest lists have a second "选择" at the end of the tool bar: hidden while
    // browsing, shown with the framework's one in chooser mode, where it picks the row.
    void secondSelectFollowsTheMode() {
        for (const QString cls : {"Tfm_Units", "Tfm_GBXX"}) {
            for (const int mode : {int(Tfm_BaseList::Browse), int(Tfm_BaseList::ChooseInUse), int(Tfm_BaseList::ChooseAll)}) {
                // The combinations run in plain loops instead of data rows, so this label tells
                // which class and mode failed.
                const QByteArray what = (cls + " mode " + QString::number(mode)).toUtf8();
                std::unique_ptr<Tfm_BaseForm> form(Windows::create(cls));
                auto* list = qobject_cast<Tfm_BaseList*>(form.get());
                QVERIFY2(list, what);
                // Set before show, so that the window opens in the mode under test.
                list->ListMode = mode;
                list->show();
                auto* select2 = list->findChild<QToolButton*>("btn_Select2");
                QVERIFY2(select2, what);
                // Checks the position as well as the existence: the last action of the tool bar
                // must carry this very button.
                QVERIFY2(list->tb_List->widgetForAction(list->tb_List->actions().last()) == select2, what);
                const bool choosing = mode != Tfm_BaseList::Browse;
                QVERIFY2(list->isButtonShown(select2) == choosing, what);
                QVERIFY2(list->isButtonShown(list->btn_Select) == choosing, what);
                if (choosing) {
                    // Accepting the dialog is the proof that the button chooses; in Browse mode it
                    // is hidden and not clicked.
                    select2->click();
                    QVERIFY2(list->result() == QDialog::Accepted, what);
                }
            }
        }
    }

    void cleanupTestCase() { m_dm.reset(); }
};

// The class with Q_OBJECT lives in a .cpp file, so its generated moc code has to be included below
// for the program to link.
QTEST_MAIN(TestMasterLists)
#include "tst_masterlists.moc"
