#pragma once
#include "report/Expression.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

// A report template: our own XML format, described in docs/report-format.md.
// Lengths are millimetres, font sizes and pen widths points.
namespace report {

// A template that cannot be used; `line` is the line of the file (0 when the file itself
// could not be read).
struct TemplateError {
    int line = 0;
    QString message;
    // "第12行:message" or the message alone.
    QString text() const;
};

struct PageSetup {
    QString paper = QStringLiteral("A4");  // A3, A4, A5, B5, Letter, or Custom
    double paperWidth = 210;               // of the sheet held upright
    double paperHeight = 297;
    bool landscape = false;
    double left = 10, top = 10, right = 10, bottom = 10;

    double width() const { return landscape ? paperHeight : paperWidth; }
    double height() const { return landscape ? paperWidth : paperHeight; }
    double contentWidth() const { return width() - left - right; }
    double contentHeight() const { return height() - top - bottom; }
    // Sets paper and size from a known name; false for an unknown name.
    bool setPaper(const QString& name);
    static QStringList paperNames();
    bool operator==(const PageSetup&) const = default;
};

enum FrameSide { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

// The look of a text element, with the defaults of the report and its style filled in.
struct TextLook {
    QString family = QStringLiteral("宋体");
    double size = 9;
    bool bold = false, italic = false, underline = false;
    QColor color = Qt::black;
    QColor background;  // invalid: none
    Qt::Alignment halign = Qt::AlignLeft;
    Qt::Alignment valign = Qt::AlignVCenter;
    int frame = 0;             // FrameSide bits
    double frameWidth = 0.5;   // points
    QColor frameColor = Qt::black;
    bool wrap = false;
    double padding = 0.8;      // millimetres, inside the frame on every side
    QString format;            // display pattern of values
    bool stretch = false;      // grows downwards with wrapped text
};

struct Element {
    enum Kind { Text, Line, Rect, Image };
    Kind kind = Text;
    int line = 0;  // in the template file
    double x = 0, y = 0, w = 0, h = 0;  // Line: from (x, y) to (x + w, y + h)
    TextLook look;                        // Text
    TextTemplate text;                    // Text
    double pen = 0.5;                     // Line, Rect, Image frame: points; 0 = no outline
    QColor penColor = Qt::black;
    Qt::PenStyle penStyle = Qt::SolidLine;
    QColor fill;                          // Rect
    ExprPtr imageValue;                   // Image: a field holding the picture
    QImage image;                         // Image: the embedded picture
    bool keepAspect = true;               // Image
    ExprPtr visible;                      // printed only when true
};

enum class BandType {
    Title,         // once, at the start
    PageHeader,    // at the top of every page
    ColumnHeader,  // above the rows, again on every page the rows continue on
    MasterData,    // once per row of its dataset
    DetailHeader,  // before the detail rows of one master row
    DetailData,    // once per detail row of the current master row
    DetailFooter,  // after the detail rows of one master row
    GroupHeader,   // when the value of its group expression changes
    GroupFooter,   // when its group ends
    Summary,       // once, after the rows
    PageFooter     // at the bottom of every page
};
QString bandTypeName(BandType t);

struct Band {
    BandType type = BandType::Title;
    int line = 0;
    double height = 0;
    bool stretch = false;     // grows with wrapped texts
    QString dataset;          // MasterData, DetailData
    QString name;             // GroupHeader/GroupFooter pairing
    ExprPtr group;            // GroupHeader
    bool repeat = false;      // ColumnHeader (default true) and GroupHeader: again on each new page
    bool newPage = false;     // GroupHeader: each group starts a page; MasterData: each row
    bool firstPage = true;    // PageHeader/PageFooter printed on the first page
    bool lastPage = true;     // PageFooter printed on the last page
    ExprPtr visible;
    QString masterField, detailField;  // DetailData: detail rows whose detailField equals masterField
    std::vector<Element> elements;
    std::vector<Expr*> aggregates;     // aggregate calls in this band
};

struct DatasetDef {
    QString name;
    QString sql;  // with :variable parameters
    int line = 0;
};

struct VariableDef {
    QString name;
    ExprPtr value;  // default when the caller gives none
    int line = 0;
};

class Template {
public:
    QString name;
    int version = 1;
    PageSetup page;
    std::vector<DatasetDef> datasets;
    std::vector<VariableDef> variables;
    std::vector<Band> bands;
    int aggregateSlots = 0;

    // Throws TemplateError.
    static Template parse(const QByteArray& xml);
    static Template load(const QString& path);

    const Band* band(BandType t) const;
    std::vector<const Band*> bandsOf(BandType t) const;
    // The dataset of the master band, else the first declared dataset, else "报表字段".
    QString mainDataset() const;
};

}  // namespace report
