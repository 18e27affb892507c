/*
 * Builds the parts of a small Excel workbook in memory, as pairs of part name and content. The
 * fields start with values that fit together, and parts() combines them only when called, so a
 * case changes its fields first and calls parts() last. Field texts go into the XML unescaped and
 * unchecked, which lets a case insert broken markup as easily as valid markup.
 */
#pragma once
// A minimal Excel 2007+ package part by part, for layouts and damage that libxlsxwriter never
// writes: a case changes the parts it is about and writes them with fixtures::writeZip.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace fixtures {

// Parts of a minimal Excel 2007+ package; a case changes the parts it is about.
struct Package {
    QString contentTypes = QString::fromUtf8(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
    QString rootRels = QString::fromUtf8(
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
        "</Relationships>");
    // Raw XML placed ahead of the sheets element of the workbook; empty adds nothing.
    QString workbookPr;
    QString sheetTarget = QStringLiteral("worksheets/sheet1.xml");
    QString stylesTarget = QStringLiteral("styles.xml");
    QString stringsTarget = QStringLiteral("sharedStrings.xml");
    // The name the worksheet is stored under. It is not derived from sheetTarget: to move the
    // sheet change both, while changing one alone leaves the relationship pointing at a part that
    // is not in the package.
    QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    QString styles = QString::fromUtf8(
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><cellXfs count=\"1\"><xf numFmtId=\"0\"/></cellXfs></styleSheet>");
    QString strings = QString::fromUtf8("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>");
    // Row markup for the inside of the sheetData element; empty gives a sheet without rows.
    QString sheetData;

    QList<QPair<QString, QByteArray>> parts() const {
        const QString ns = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
        // arg() with several arguments replaces the markers in one pass, so a %2 inside an
        // inserted text is not taken for a marker.
        const QString workbook =
            QString::fromUtf8("<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"%1\">"
                           "%2<sheets><sheet name=\"数据\" sheetId=\"1\" r:id=\"rId7\"/></sheets></workbook>")
                .arg(ns, workbookPr);
        // rId7 has to stay the same as the r:id of the sheet in the workbook part above.
        const QString rels =
            QString::fromUtf8("<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                           "<Relationship Id=\"rId7\" Type=\"%1/worksheet\" Target=\"%2\"/>"
                           "<Relationship Id=\"rId8\" Type=\"%1/styles\" Target=\"%3\"/>"
                           "<Relationship Id=\"rId9\" Type=\"%1/sharedStrings\" Target=\"%4\"/></Relationships>")
                .arg(ns, sheetTarget, stylesTarget, stringsTarget);
        const QString sheet = QString::fromUtf8(
                                  "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                  "<sheetData>%1</sheetData></worksheet>")
                                  .arg(sheetData);
        // Turns a relationship target into a zip entry name: styles.xml is relative to the xl
        // folder and gives xl/styles.xml, and the absolute /xl/styles.xml gives the same name
        // without its slash.
        auto resolve = [](const QString& target) {
            return target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
        };
        return {{QStringLiteral("[Content_Types].xml"), contentTypes.toUtf8()},
                {QStringLiteral("_rels/.rels"), rootRels.toUtf8()},
                {QStringLiteral("xl/workbook.xml"), workbook.toUtf8()},
                {QStringLiteral("xl/_rels/workbook.xml.rels"), rels.toUtf8()},
                {resolve(stylesTarget), styles.toUtf8()},
                {resolve(stringsTarget), strings.toUtf8()},
                {sheetPart, sheet.toUtf8()}};
    }
};

}  // namespace fixtures
