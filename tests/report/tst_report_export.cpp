/*
 * Lays out one small list report and checks what the PDF writer, the workbook writer and the page
 * renderer make of it. Every test builds its own Document through listDocument(); what they share
 * is the temporary directory, where each export uses its own file name. A PDF is judged from its
 * raw bytes or from the text pdftotext extracts, a workbook by unzipping it and reading its cells,
 * an image by sampling pixels. The Document serves as the reference, so page counts and cell texts
 * are compared with the layout and not with fixed figures.
 */
#include "report/Engine.h"
#include "report/ExcelExport.h"
#include "report/Painter.h"
#include "tests/report/ReportTestUtil.h"
#include "tests/report/ZipReader.h"

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace report;

// The same layout written to PDF and to an Excel workbook.
class TestReportExport : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // A list of `rows` rows over several pages with a framed table, a total and a picture.
    static Document listDocument(int rows) {
        QList<QVariantList> values;
        // Rows count from 1 and codes are padded to four digits, so row 7 is "R0007". The money is
        // i * 100 + 25 with two decimals: row 1 gives 1.25 and row 90 gives 90.25, both of which
        // the tests search for. Changing the formula means changing those strings too.
        for (int i = 1; i <= rows; ++i)
            values << QVariantList{QStringLiteral("R%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("名称%1").arg(i),
                                   QVariant::fromValue(db::Decimal(i * 100 + 25, 2))};
        // The picture is encoded in memory so that the template can carry it as base64 text and no
        // image file is needed.
        QImage img(30, 10, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        // The layout holds a single %1, inside the image element, and arg() puts the PNG there. A
        // percent sign followed by a digit elsewhere in this text would be taken for a placeholder
        // as well.
        const QByteArray xml = reportXml(QStringLiteral(R"(
            <band type="title" height="16">
              <text x="0" y="0" width="190" height="10" size="16" bold="true" align="center">物品清单</text>
              <image x="0" y="0" width="30" height="10">%1</image>
              <line x1="0" y1="12" x2="190" y2="12" pen="1"/>
            </band>
            <band type="columnHeader" height="7">
              <text x="0" y="0" width="30" height="7" frame="all" bold="true" align="center">编码</text>
              <text x="30" y="0" width="60" height="7" frame="all" bold="true" align="center">名称</text>
              <text x="90" y="0" width="30" height="7" frame="all" bold="true" align="center">金额</text>
            </band>
            <band type="masterData" height="6">
              <text x="0" y="0" width="30" height="6" frame="all">[CODE]</text>
              <text x="30" y="0" width="60" height="6" frame="all">[NAME]</text>
              <text x="90" y="0" width="30" height="6" frame="all" align="right" format="0.00">[MONEY]</text>
            </band>
            <band type="summary" height="7">
              <text x="0" y="0" width="90" height="7" frame="all">合计</text>
              <text x="90" y="0" width="30" height="7" frame="all" align="right" format="0.00">[SUM(MONEY)]</text>
            </band>
            <band type="pageFooter" height="6"><text x="0" y="0" width="190" height="6" align="center">第[PAGE]页 共[PAGES]页</text></band>)")
                                             .arg(QString::fromLatin1(png.toBase64())));
        Engine e(Template::parse(xml));
        // The column names must stand in the same order as the values appended to each row above,
        // and match the names in brackets in the template.
        e.addData(DataSource(QStringLiteral("报表字段"), makeRows({"CODE", "NAME", "MONEY"}, values)));
        return e.layout();
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void pdfHasOnePageObjectPerPage() {
        const Document d = listDocument(90);
        // Several pages are needed for the count below to mean something: with one page, a writer
        // that never starts a new page would pass too.
        QVERIFY(d.pageCount() >= 3);
        const QString path = m_dir.filePath(QStringLiteral("list.pdf"));
        QString error;
        QVERIFY2(writePdf(d, path, &error), qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray pdf = f.readAll();
        QVERIFY(pdf.startsWith("%PDF-"));
        QVERIFY(pdf.trimmed().endsWith("%%EOF"));
        // The lookahead leaves out the "/Type /Pages" node of the page tree, which would otherwise
        // be counted as a page. Reading the bytes as Latin-1 turns each byte into one character,
        // so binary streams cannot upset the search.
        static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s])"));
        QCOMPARE(int(QString::fromLatin1(pdf).count(page)), d.pageCount());
    }

    void pdfTextHoldsTheRows() {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (tool.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const Document d = listDocument(90);
        const QString path = m_dir.filePath(QStringLiteral("text.pdf"));
        QVERIFY(writePdf(d, path));
        QProcess p;
        // "-layout" keeps the text placed as on the page, and the final "-" sends it to standard
        // output, where it is read back.
        p.start(tool, {QStringLiteral("-layout"), path, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        // The samples cover the title, the first, a middle and the last row, the money format, and
        // a footer that holds the total number of pages.
        for (const QString& s : {QStringLiteral("物品清单"), QStringLiteral("R0001"), QStringLiteral("名称45"),
                                 QStringLiteral("R0090"), QStringLiteral("90.25"),
                                 QStringLiteral("第1页 共%1页").arg(d.pageCount())})
            QVERIFY2(text.contains(s), qPrintable(s));
    }

    void pdfToUnwritablePlaceFails() {
        QString error;
        // The folder does not exist, so the file cannot be created; the writer has to return false
        // and also fill in the reason.
        QVERIFY(!writePdf(listDocument(3), QStringLiteral("/nonexistent-folder/x.pdf"), &error));
        QVERIFY(!error.isEmpty());
    }

    void excelOneSheetPerPage() {
        const Document d = listDocument(90);
        const QString path = m_dir.filePath(QStringLiteral("list.xlsx"));
        QString error;
        QVERIFY2(writeXlsx(d, path, &error), qPrintable(error));
        ZipReader zip(path);
        QVERIFY(zip.isValid());
        const QString workbook = QString::fromUtf8(zip.file(QStringLiteral("xl/workbook.xml")));
        int sheets = 0;
        // Only the sheet parts start with this prefix; their relationship parts sit under
        // "xl/worksheets/_rels/" and are not counted.
        for (const QString& n : zip.names())
            if (n.startsWith(QStringLiteral("xl/worksheets/sheet")))
                ++sheets;
        QCOMPARE(sheets, d.pageCount());
        for (int p = 1; p <= d.pageCount(); ++p) {
            const QString sheetName = QStringLiteral("name=\"第%1页\"").arg(p);
            QVERIFY2(workbook.contains(sheetName), qPrintable(sheetName));
        }

        // Every text of a page is in a cell of its sheet.
        for (int p = 0; p < d.pageCount(); ++p) {
            // Pages are indexed from 0 and sheets numbered from 1. Only the values are compared
            // here, so a text may be in any cell of its sheet; positions are checked further down.
            const QMap<QString, QString> cells = sheetCells(zip, p + 1);
            const QStringList values = cells.values();
            for (const Item& it : d.pages[size_t(p)].items) {
                if (it.kind != Item::Text || it.text.isEmpty())
                    continue;
                const QString where = QStringLiteral("sheet %1: %2").arg(p + 1).arg(it.text);
                // An item with a number is looked up by the number, not by its printed text. The
                // total of the 90 rows prints as 4117.50 with the format 0.00, but as a number it
                // reads 4117.5.
                if (it.hasNumber)
                    QVERIFY2(values.contains(QString::number(it.number, 'g', 15)), qPrintable(where));
                else
                    QVERIFY2(values.contains(it.text), qPrintable(where));
            }
        }

        // The table keeps its shape: the header and the first rows share columns, row after row.
        const QMap<QString, QString> first = sheetCells(zip, 1);
        // key() finds a cell by its value and returns an empty string when no cell holds it.
        const QString codeHeader = first.key(QStringLiteral("编码"));
        const QString nameHeader = first.key(QStringLiteral("名称"));
        const QString r1 = first.key(QStringLiteral("R0001"));
        const QString r2 = first.key(QStringLiteral("R0002"));
        const QString n1 = first.key(QStringLiteral("名称1"));
        QVERIFY(!codeHeader.isEmpty() && !r1.isEmpty() && !r2.isEmpty());
        // cellPosition() gives the row first and the column second. If the header were in A4,
        // "R0001" would have to be in A5 and "R0002" in A6.
        QCOMPARE(cellPosition(r1).second, cellPosition(codeHeader).second);
        QCOMPARE(cellPosition(r1).first, cellPosition(codeHeader).first + 1);
        QCOMPARE(cellPosition(r2).first, cellPosition(r1).first + 1);
        QCOMPARE(cellPosition(n1).second, cellPosition(nameHeader).second);
        QVERIFY(cellPosition(n1).second > cellPosition(r1).second);
        // When no cell holds 1.25, key() gives an empty string, the lookup yields an empty value
        // and the comparison fails.
        QCOMPARE(first.value(first.key(QStringLiteral("1.25"))), QStringLiteral("1.25"));  // a number, not text

        // Frames became borders; the title spans merged cells; the picture is inside.
        const QString styles = QString::fromUtf8(zip.file(QStringLiteral("xl/styles.xml")));
        QVERIFY(styles.contains(QStringLiteral("<left style=\"thin\">")));
        const QString sheet1 = QString::fromUtf8(zip.file(QStringLiteral("xl/worksheets/sheet1.xml")));
        QVERIFY(sheet1.contains(QStringLiteral("<mergeCell ")));
        QVERIFY(zip.names().contains(QStringLiteral("xl/media/image1.png")));
        QVERIFY(sheet1.contains(QStringLiteral("<drawing ")));
        QVERIFY(sheet1.contains(QStringLiteral("<pageSetup paperSize=\"9\"")) || sheet1.contains(QStringLiteral("<pageSetup")));
    }

    void excelToUnwritablePlaceFails() {
        QString error;
        QVERIFY(!writeXlsx(listDocument(3), QStringLiteral("/nonexistent-folder/x.xlsx"), &error));
        QVERIFY(!error.isEmpty());
    }

    // The page drawn as an image is not blank and has the frames where the layout put them.
    void renderedPageShowsTheTable() {
        const Document d = listDocument(5);
        const QImage img = renderPage(d, 0, 96);
        // A page 210 mm wide at 96 dots per inch is 210 * 96 / 25.4 = 793.7, so 794 pixels.
        QCOMPARE(img.width(), qRound(210 * 96 / 25.4));
        const Item* header = nullptr;
        for (const Item& it : d.pages[0].items)
            if (it.kind == Item::Text && it.text == QStringLiteral("编码"))
                header = &it;
        QVERIFY(header);
        // Pixels per millimetre, about 3.78; item rectangles are in millimetres and need this
        // factor to find their pixels.
        const double s = 96 / 25.4;
        // the left frame line of the header cell is dark, the middle of the page margin is white
        const int x = qRound(header->rect.left() * s);
        const int y = qRound(header->rect.center().y() * s);
        // Rounding may put the line one pixel to either side, so the darkest of three neighbours
        // is taken.
        QVERIFY(std::min({qGray(img.pixel(x - 1, y)), qGray(img.pixel(x, y)), qGray(img.pixel(x + 1, y))}) < 128);
        // Saved before the last check, so the picture is there to look at even when the margin
        // turns out not to be white.
        if (qEnvironmentVariableIsSet("JY_REPORT_LOOK_DIR"))
            img.save(QDir(qEnvironmentVariable("JY_REPORT_LOOK_DIR")).filePath(QStringLiteral("export-list.png")));
        // 3 mm from the left edge is pixel 11, at the height of the header cell.
        QCOMPARE(qGray(img.pixel(qRound(3 * s), y)), 255);
    }
};

// The moc include after this line is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestReportExport)
#include "tst_report_export.moc"
