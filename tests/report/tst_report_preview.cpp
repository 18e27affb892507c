/*
 * Drives the preview window and the page setup dialog by finding actions and widgets under their
 * object names and triggering them. One engine, filled with 120 rows in initTestCase(), serves the
 * tests; each window gets a fresh layout from it, and its relayout callback goes back to the same
 * engine. The file opener is replaced once, so exported paths are collected in m_opened, which
 * init() empties before each test. File dialogs and message boxes are answered by a
 * ScriptedMessages object, which has to exist, with its answer queued, before the action that
 * asks.
 */
#include "report/PageSetupDialog.h"
#include "report/PreviewDialog.h"
#include "tests/report/ReportTestUtil.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/report/ZipReader.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace report;

// The preview window driven through its object names and the scripted message service.
class TestReportPreview : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Paths handed to the file opener, in order; an empty list means that no exported file was
    // opened.
    QStringList m_opened;
    // Created in initTestCase() and not replaced afterwards. The callback from relayout() reaches
    // it through this object.
    std::shared_ptr<Engine> m_engine;
    // Counts calls of the relayout callback across tests, so a test that relies on it sets it to
    // zero first.
    int m_relayouts = 0;

    Document layout(const PageSetup* setup = nullptr) {
        return setup ? m_engine->layout(*setup) : m_engine->layout();
    }

    // The callback captures this object, not a copy of the engine, so it must not be used after
    // the test object is gone. It always returns a document; the empty optional is not produced
    // here.
    PreviewDialog::Relayout relayout() {
        return [this](const PageSetup& s) -> std::optional<Document> {
            ++m_relayouts;
            return m_engine->layout(s);
        };
    }

    // qFatal() ends the whole program, so callers can use the result without a null check. A
    // renamed action therefore stops the run instead of failing one test.
    static QAction* act(PreviewDialog& d, const char* name) {
        QAction* a = d.findChild<QAction*>(QLatin1String(name));
        if (!a)
            qFatal("no action %s", name);
        return a;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Set on the class, not on one window, so it holds for each window opened later and keeps
        // the exports from starting a viewer.
        PreviewDialog::setFileOpener([this](const QString& path) { m_opened << path; });
        QList<QVariantList> rows;
        // 120 rows of 6 mm need 720 mm, more than two A4 pages of 297 mm can hold, which gives the
        // navigation test a middle page.
        for (int i = 1; i <= 120; ++i)
            rows << QVariantList{QStringLiteral("R%1").arg(i)};
        const QByteArray xml = reportXml(QStringLiteral(R"(
            <band type="columnHeader" height="7"><text x="0" y="0" width="40" height="7" frame="all">编码</text></band>
            <band type="masterData" height="6"><text x="0" y="0" width="40" height="6" frame="all">[CODE]</text></band>
            <band type="pageFooter" height="6"><text x="0" y="0" width="190" height="6">第[PAGE]页</text></band>)"));
        m_engine = std::make_shared<Engine>(Template::parse(xml));
        m_engine->addData(DataSource(QStringLiteral("报表字段"), makeRows({"CODE"}, rows)));
    }

    void init() { m_opened.clear(); }

    void navigation() {
        PreviewDialog d(layout(), relayout());
        QCOMPARE(d.objectName(), QStringLiteral("fm_Preview"));
        const int n = d.document().pageCount();
        // With only two pages, going back from the last page would already land on the first, and
        // the n - 2 check would not tell Prior from First.
        QVERIFY(n >= 3);
        QCOMPARE(d.currentPage(), 0);
        QVERIFY(!act(d, "act_First")->isEnabled());
        QVERIFY(!act(d, "act_Prior")->isEnabled());
        act(d, "act_Next")->trigger();
        QCOMPARE(d.currentPage(), 1);
        QVERIFY(act(d, "act_Prior")->isEnabled());
        act(d, "act_Last")->trigger();
        QCOMPARE(d.currentPage(), n - 1);
        QVERIFY(!act(d, "act_Next")->isEnabled());
        act(d, "act_Next")->trigger();  // stays on the last page
        QCOMPARE(d.currentPage(), n - 1);
        act(d, "act_Prior")->trigger();
        QCOMPARE(d.currentPage(), n - 2);
        act(d, "act_First")->trigger();
        QCOMPARE(d.currentPage(), 0);
        auto* box = d.findChild<QSpinBox*>(QStringLiteral("spn_Page"));
        QVERIFY(box);
        QCOMPARE(box->maximum(), n);
        // The box shows page numbers from 1 while currentPage() counts from 0, so 2 selects index
        // 1.
        box->setValue(2);
        QCOMPARE(d.currentPage(), 1);
    }

    // Names that matched nothing are listed under the page; a clean report shows no such line.
    void warningsAreShown() {
        {
            PreviewDialog d(layout(), relayout());
            // The window is never shown, so isVisible() would be false for every child; isHidden()
            // tells whether the label itself was hidden.
            QVERIFY(d.findChild<QLabel*>(QStringLiteral("lbl_Warnings"))->isHidden());
        }
        const QByteArray xml = reportXml(QStringLiteral(
            R"(<band type="title" height="6"><text x="0" y="0" width="40" height="6">[NOSUCH]</text></band>)"));
        // No data source is added, so [NOSUCH] has nothing to match and the layout carries a
        // warning.
        Engine e(Template::parse(xml));
        PreviewDialog d(e.layout());
        auto* label = d.findChild<QLabel*>(QStringLiteral("lbl_Warnings"));
        QVERIFY(!label->isHidden());
        QVERIFY(label->text().contains(QStringLiteral("NOSUCH")));
        QVERIFY(!d.findChild<QAction*>(QStringLiteral("act_PageSetup"))->isEnabled());  // nothing to lay out again with
    }

    void zoom() {
        PreviewDialog d(layout(), relayout());
        const double z = d.zoom();
        act(d, "act_ZoomIn")->trigger();
        QVERIFY(d.zoom() > z);
        act(d, "act_ZoomOut")->trigger();
        // The first step out may only undo the step in; the second has to bring the zoom below the
        // starting value.
        act(d, "act_ZoomOut")->trigger();
        QVERIFY(d.zoom() < z);
        auto* combo = d.findChild<QComboBox*>(QStringLiteral("cmb_Zoom"));
        QVERIFY(combo);
        // Emitting the signal stands for a user picking the entry; setting the combo's text from
        // code would not emit textActivated.
        combo->textActivated(QStringLiteral("200%"));
        QCOMPARE(d.zoom(), 2.0);
        d.resize(800, 600);
        act(d, "act_WholePage")->trigger();
        const double whole = d.zoom();
        act(d, "act_PageWidth")->trigger();
        // Fitting the whole page must satisfy the height as well as the width, so its factor can
        // equal the page width factor but not exceed it.
        QVERIFY(d.zoom() >= whole);
    }

    void pageSetupLaysOutAgain() {
        PreviewDialog d(layout(), relayout());
        const int before = d.document().pageCount();
        // A copy of the current setup is changed, so only the orientation differs in the new
        // layout.
        PageSetup s = d.document().page;
        s.landscape = true;
        m_relayouts = 0;
        QVERIFY(d.applyPageSetup(s));
        QCOMPARE(m_relayouts, 1);
        QVERIFY(d.document().page.landscape);
        QVERIFY(d.document().pageCount() > before);  // fewer rows fit on a landscape page
        QCOMPARE(d.currentPage(), 0);
    }

    void pageSetupDialog() {
        PageSetup start;
        PageSetupDialog dlg(start);
        QCOMPARE(dlg.objectName(), QStringLiteral("fm_PageSetup"));
        auto* paper = dlg.findChild<QComboBox*>(QStringLiteral("cmb_Paper"));
        auto* width = dlg.findChild<QDoubleSpinBox*>(QStringLiteral("edt_Width"));
        auto* left = dlg.findChild<QDoubleSpinBox*>(QStringLiteral("edt_Left"));
        auto* landscape = dlg.findChild<QRadioButton*>(QStringLiteral("rb_Landscape"));
        QVERIFY(paper && width && left && landscape);
        // A named paper fixes its own size: the width box is locked and shows 148, the short side
        // of A5 (148 by 210 mm).
        paper->setCurrentIndex(paper->findData(QStringLiteral("A5")));
        QVERIFY(!width->isEnabled());
        QCOMPARE(width->value(), 148.0);
        landscape->setChecked(true);
        left->setValue(20);
        PageSetup s = dlg.setup();
        QCOMPARE(s.paper, QStringLiteral("A5"));
        QVERIFY(s.landscape);
        // width() is the width of the page as turned, so A5 in landscape gives 210. paperWidth,
        // checked below, is the value of the width box and stays 241 although landscape is still
        // chosen.
        QCOMPARE(s.width(), 210.0);
        QCOMPARE(s.left, 20.0);
        paper->setCurrentIndex(paper->findData(QStringLiteral("Custom")));
        QVERIFY(width->isEnabled());
        width->setValue(241);
        QCOMPARE(dlg.setup().paperWidth, 241.0);

        // margins that leave no room are refused
        ScriptedMessages msg;
        left->setValue(200);
        dlg.findChild<QPushButton*>(QStringLiteral("btn_OK"))->click();
        // The result of a new dialog is already Rejected, so this shows that OK did not accept it,
        // and the message below shows why.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(msg.texts(), QStringList{"对不起,页边距太大,纸张上没有可打印的地方!"});
    }

    void exportThroughTheFileDialog() {
        PreviewDialog d(layout(), relayout());
        ScriptedMessages msg;
        const QString pdf = m_dir.filePath(QStringLiteral("preview"));  // the suffix is added
        // Queued before the trigger, because the export asks for the name while the action runs.
        // "preview" has to come out as "preview.pdf".
        msg.answerFile(pdf);
        act(d, "act_ExportPdf")->trigger();
        QVERIFY(QFileInfo::exists(pdf + QStringLiteral(".pdf")));
        QCOMPARE(m_opened, QStringList{pdf + QStringLiteral(".pdf")});

        const QString xlsx = m_dir.filePath(QStringLiteral("preview.xlsx"));
        msg.answerFile(xlsx);
        act(d, "act_ExportExcel")->trigger();
        QCOMPARE(m_opened.last(), xlsx);
        ZipReader zip(xlsx);
        QVERIFY(zip.isValid());
        int sheets = 0;
        for (const QString& n : zip.names())
            sheets += n.startsWith(QStringLiteral("xl/worksheets/sheet"));
        QCOMPARE(sheets, d.document().pageCount());
        QVERIFY(msg.unexpected().isEmpty());
        // One save dialog for each of the two exports and nothing else, such as a success message.
        QCOMPARE(msg.shown().size(), 2);
        QCOMPARE(msg.shown()[0].kind, QStringLiteral("saveFile"));
    }

    void cancelledOrFailedExport() {
        PreviewDialog d(layout(), relayout());
        ScriptedMessages msg;
        msg.answerFile(QString());  // cancelled
        QVERIFY(!d.exportPdf());
        QVERIFY(m_opened.isEmpty());
        // The path is passed in, so no file answer is queued for this call or for the PDF one
        // below.
        QVERIFY(!d.exportExcel(QStringLiteral("/nonexistent-folder/x.xlsx")));
        // Only the fixed beginning is compared, not the text after the line break.
        QVERIFY(msg.last().startsWith(QStringLiteral("对不起,导出Excel文件失败,\r")));
        QVERIFY(!d.exportPdf(QStringLiteral("/nonexistent-folder/x.pdf")));
        QVERIFY(msg.last().startsWith(QStringLiteral("对不起,导出PDF文件失败,\r")));
        QVERIFY(m_opened.isEmpty());
    }

    void printsOnAPrinter() {
        PreviewDialog d(layout(), relayout());
        // In PDF format with an output file name the printer writes to that file, so the test
        // needs no real printer.
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString out = m_dir.filePath(QStringLiteral("printed.pdf"));
        printer.setOutputFileName(out);
        // Both ends of the range are printed: pages 2 to 3 give two page objects in the file.
        QVERIFY(d.printTo(printer, 2, 3));
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s])"));
        QCOMPARE(int(QString::fromLatin1(f.readAll()).count(page)), 2);
    }
};

QTEST_MAIN(TestReportPreview)
#include "tst_report_preview.moc"
