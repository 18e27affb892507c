/*
 * Reads a report template from XML into a Template with its page set-up, datasets, variables and
 * bands, expressions already parsed. A Reader walks the stream once from top to bottom and
 * collects default text look and styles on the way, so a style must stand before the band that
 * uses it. After the root element, finish() checks the rules that span several bands, pairs group
 * footers with headers and numbers the aggregates. The first problem found is thrown as a
 * TemplateError, so a caller gets a complete template or none.
 */
#include "report/Template.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

namespace report {

QString TemplateError::text() const {
    return line > 0 ? QStringLiteral("第%1行:%2").arg(line).arg(message) : message;
}

namespace {

struct PaperSize {
    const char* name;
    double w, h;
};
// Millimetres, upright: the width is the smaller side, and landscape is a separate flag in
// PageSetup.
constexpr PaperSize kPapers[] = {
    {"A3", 297, 420}, {"A4", 210, 297}, {"A5", 148, 210}, {"B5", 176, 250}, {"Letter", 215.9, 279.4},
};

}  // namespace

// Matches without regard to case but stores the table's spelling: "a4" sets paper to "A4", 210 by
// 297. An unknown name returns false and leaves the set-up untouched.
bool PageSetup::setPaper(const QString& name) {
    for (const PaperSize& p : kPapers) {
        if (name.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) {
            paper = QLatin1String(p.name);
            paperWidth = p.w;
            paperHeight = p.h;
            return true;
        }
    }
    if (name.compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0) {
        // Custom keeps the width and height already there; the caller has to set the real ones, as
        // readPage() does.
        paper = QStringLiteral("Custom");
        return true;
    }
    return false;
}

QStringList PageSetup::paperNames() {
    QStringList r;
    for (const PaperSize& p : kPapers)
        r << QLatin1String(p.name);
    r << QStringLiteral("Custom");
    return r;
}

// These names are part of the file format: readBand() compares the type attribute with them, and
// error messages list them. Renaming one makes existing templates unreadable.
QString bandTypeName(BandType t) {
    switch (t) {
    case BandType::Title:
        return QStringLiteral("title");
    case BandType::PageHeader:
        return QStringLiteral("pageHeader");
    case BandType::ColumnHeader:
        return QStringLiteral("columnHeader");
    case BandType::MasterData:
        return QStringLiteral("masterData");
    case BandType::DetailHeader:
        return QStringLiteral("detailHeader");
    case BandType::DetailData:
        return QStringLiteral("detailData");
    case BandType::DetailFooter:
        return QStringLiteral("detailFooter");
    case BandType::GroupHeader:
        return QStringLiteral("groupHeader");
    case BandType::GroupFooter:
        return QStringLiteral("groupFooter");
    case BandType::Summary:
        return QStringLiteral("summary");
    case BandType::PageFooter:
        return QStringLiteral("pageFooter");
    }
    return QString();
}

namespace {

// Has to list every BandType. readBand() rejects a type absent here, and finish() would not check
// it for duplicates.
const BandType kBandTypes[] = {BandType::Title,        BandType::PageHeader,   BandType::ColumnHeader,
                               BandType::MasterData,   BandType::DetailHeader, BandType::DetailData,
                               BandType::DetailFooter, BandType::GroupHeader,  BandType::GroupFooter,
                               BandType::Summary,      BandType::PageFooter};

// Accepted on <report>, <style> and <text> alike. An attribute added here also needs code in
// applyLook(), or it is accepted without effect; one added only there is refused by allow().
const QStringList kTextAttrs = {
    QStringLiteral("font"),     QStringLiteral("size"),       QStringLiteral("bold"),       QStringLiteral("italic"),
    QStringLiteral("underline"), QStringLiteral("color"),     QStringLiteral("background"), QStringLiteral("align"),
    QStringLiteral("valign"),   QStringLiteral("frame"),      QStringLiteral("frameWidth"), QStringLiteral("frameColor"),
    QStringLiteral("wrap"),     QStringLiteral("padding"),    QStringLiteral("format"),     QStringLiteral("stretch"),
};

// One Reader serves one document. Each method that reads an element is entered with the stream on
// the start tag and must leave it on the matching end tag, because the loops over child elements
// rely on that position.
class Reader {
public:
    explicit Reader(const QByteArray& xml) : x(xml) {}

    // Whatever precedes the root, such as the XML declaration or comments, is skipped, and reading
    // stops after the root's end tag. checkXml() comes before the seenReport test so that broken
    // XML is reported as such and not as a missing <report>. finish() needs all bands and so runs
    // last.
    Template read() {
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() != QLatin1String("report"))
                    fail(QStringLiteral("根元素应为<report>,而不是<%1>").arg(x.name().toString()));
                readReport();
                break;
            }
        }
        checkXml();
        if (!seenReport)
            fail(QStringLiteral("文件中没有<report>元素"), 1);
        finish();
        return t;
    }

private:
    QXmlStreamReader x;
    Template t;
    // The look given on <report>; each text element starts from a copy of it.
    TextLook defaults;
    // Holds the raw attributes instead of a finished TextLook, so that a style changes just what
    // it names and leaves the rest to the defaults.
    QHash<QString, QXmlStreamAttributes> styles;
    bool seenReport = false;

    // Without a line the stream's current position is used. Once an element's text has been read,
    // the stream stands on the end tag, so callers then pass the line they saved at the start tag.
    [[noreturn]] void fail(const QString& message, int line = -1) {
        throw TemplateError{line >= 0 ? line : int(x.lineNumber()), message};
    }

    // QXmlStreamReader does not throw; after an error its loops simply end. Without this call
    // after a loop or a text read, a file cut off in the middle would look like one that ended
    // normally.
    void checkXml() {
        if (x.hasError()) {
            QString m = x.errorString();
            if (x.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                m = QStringLiteral("文件不完整(缺少结束标记)");
            throw TemplateError{int(x.lineNumber()), QStringLiteral("XML格式错误:%1").arg(m)};
        }
    }

    // Throws for attributes outside `allowed`.
    void allow(const QXmlStreamAttributes& a, const QStringList& allowed) {
        // A misspelt attribute thus becomes an error instead of being ignored. The message takes
        // the element name from the stream, so call this before reading on.
        for (const QXmlStreamAttribute& at : a) {
            const QString n = at.name().toString();
            if (!allowed.contains(n))
                fail(QStringLiteral("<%1>不认识的属性“%2”").arg(x.name().toString(), n));
        }
    }

    // A missing attribute gives `def` unchecked. With `positive` the value must be above 0;
    // otherwise 0 is fine and negative values pass for "x" and "y" alone. So x="-2" is accepted,
    // while x1="-2" and height="-2" are refused.
    double number(const QXmlStreamAttributes& a, const char* name, double def, bool positive = false) {
        const QString n = QLatin1String(name);
        if (!a.hasAttribute(n))
            return def;
        bool ok = false;
        const double v = a.value(n).toString().trimmed().toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("属性%1的值“%2”不是数字").arg(n, a.value(n).toString()));
        if (positive && v <= 0)
            fail(QStringLiteral("属性%1的值必须大于0").arg(n));
        if (v < 0 && !positive && n != QLatin1String("x") && n != QLatin1String("y"))
            fail(QStringLiteral("属性%1的值不能为负数").arg(n));
        return v;
    }

    // Accepts true/1/yes and false/0/no in any case; anything else, an empty value included,
    // throws instead of falling back to `def`.
    bool boolean(const QXmlStreamAttributes& a, const char* name, bool def) {
        const QString n = QLatin1String(name);
        if (!a.hasAttribute(n))
            return def;
        const QString v = a.value(n).toString().trimmed().toLower();
        if (v == QLatin1String("true") || v == QLatin1String("1") || v == QLatin1String("yes"))
            return true;
        if (v == QLatin1String("false") || v == QLatin1String("0") || v == QLatin1String("no"))
            return false;
        fail(QStringLiteral("属性%1的值应为true或false,而不是“%2”").arg(n, v));
    }

    // An empty value or "none" yields an invalid QColor, which stands for no colour. Callers that
    // cannot do without one, such as text and line colour, put black in its place; background and
    // fill keep it as it is.
    QColor color(const QXmlStreamAttributes& a, const char* name, const QColor& def) {
        const QString n = QLatin1String(name);
        if (!a.hasAttribute(n))
            return def;
        const QString v = a.value(n).toString().trimmed();
        if (v.isEmpty() || v.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
            return QColor();
        QColor c = QColor::fromString(v);
        if (!c.isValid())
            fail(QStringLiteral("属性%1的颜色“%2”无法识别").arg(n, v));
        return c;
    }

    // Turns a parser error into a TemplateError, which adds the line and, through `what`, says
    // which part of the template was meant.
    ExprPtr expression(const QString& text, const QString& what) {
        try {
            return parseExpression(text);
        } catch (const ExprError& e) {
            fail(QStringLiteral("%1“%2”有误:%3").arg(what, text, e.message));
        }
    }

    Qt::PenStyle penStyle(const QXmlStreamAttributes& a) {
        if (!a.hasAttribute(QLatin1String("dash")))
            return Qt::SolidLine;
        const QString v = a.value(QLatin1String("dash")).toString().trimmed().toLower();
        if (v == QLatin1String("solid"))
            return Qt::SolidLine;
        if (v == QLatin1String("dash"))
            return Qt::DashLine;
        if (v == QLatin1String("dot"))
            return Qt::DotLine;
        if (v == QLatin1String("dashdot"))
            return Qt::DashDotLine;
        fail(QStringLiteral("属性dash的值应为solid、dash、dot或dashdot,而不是“%1”").arg(v));
    }

    // Applies the text attributes present in `a` onto `look`.
    void applyLook(TextLook& look, const QXmlStreamAttributes& a) {
        // Each attribute that is absent leaves its value as it was, since the current value is
        // passed as the default. That lets calls be stacked: with size 9 on <report>, 12 in the
        // style and none on the <text>, the text ends up with 12.
        if (a.hasAttribute(QLatin1String("font")))
            look.family = a.value(QLatin1String("font")).toString().trimmed();
        look.size = number(a, "size", look.size, true);
        look.bold = boolean(a, "bold", look.bold);
        look.italic = boolean(a, "italic", look.italic);
        look.underline = boolean(a, "underline", look.underline);
        if (a.hasAttribute(QLatin1String("color"))) {
            look.color = color(a, "color", look.color);
            // color="none" would leave text without a usable colour, so it becomes black.
            if (!look.color.isValid())
                look.color = Qt::black;
        }
        look.background = color(a, "background", look.background);
        if (a.hasAttribute(QLatin1String("align"))) {
            const QString v = a.value(QLatin1String("align")).toString().trimmed().toLower();
            if (v == QLatin1String("left"))
                look.halign = Qt::AlignLeft;
            else if (v == QLatin1String("center"))
                look.halign = Qt::AlignHCenter;
            else if (v == QLatin1String("right"))
                look.halign = Qt::AlignRight;
            else if (v == QLatin1String("justify"))
                look.halign = Qt::AlignJustify;
            else
                fail(QStringLiteral("属性align的值应为left、center、right或justify,而不是“%1”").arg(v));
        }
        if (a.hasAttribute(QLatin1String("valign"))) {
            const QString v = a.value(QLatin1String("valign")).toString().trimmed().toLower();
            if (v == QLatin1String("top"))
                look.valign = Qt::AlignTop;
            else if (v == QLatin1String("middle") || v == QLatin1String("center"))
                look.valign = Qt::AlignVCenter;
            else if (v == QLatin1String("bottom"))
                look.valign = Qt::AlignBottom;
            else
                fail(QStringLiteral("属性valign的值应为top、middle或bottom,而不是“%1”").arg(v));
        }
        if (a.hasAttribute(QLatin1String("frame"))) {
            const QString v = a.value(QLatin1String("frame")).toString().trimmed().toLower();
            // Starts from 0, so a frame attribute replaces an inherited frame instead of adding to
            // it. The parts are applied from left to right and "none" clears what came before:
            // "left none top" leaves just the top edge, and an empty value means no frame.
            int f = 0;
            const QStringList parts = v.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
            for (const QString& p : parts) {
                if (p == QLatin1String("all"))
                    f |= FrameAll;
                else if (p == QLatin1String("none"))
                    f = 0;
                else if (p == QLatin1String("left"))
                    f |= FrameLeft;
                else if (p == QLatin1String("top"))
                    f |= FrameTop;
                else if (p == QLatin1String("right"))
                    f |= FrameRight;
                else if (p == QLatin1String("bottom"))
                    f |= FrameBottom;
                else
                    fail(QStringLiteral("属性frame的值“%1”无法识别(可用all、none、left、top、right、bottom)").arg(p));
            }
            look.frame = f;
        }
        look.frameWidth = number(a, "frameWidth", look.frameWidth);
        if (a.hasAttribute(QLatin1String("frameColor"))) {
            look.frameColor = color(a, "frameColor", look.frameColor);
            if (!look.frameColor.isValid())
                look.frameColor = Qt::black;
        }
        look.wrap = boolean(a, "wrap", look.wrap);
        look.padding = number(a, "padding", look.padding);
        if (a.hasAttribute(QLatin1String("format")))
            look.format = a.value(QLatin1String("format")).toString();
        look.stretch = boolean(a, "stretch", look.stretch);
    }

    // Element text: surrounding white space that spans lines is layout of the file, not text.
    static QString elementText(QString s) {
        // Each end is judged on its own and trimmed only if its white space holds a line break. A
        // line break, two spaces, "Total" and another line break give "Total", while "  Total " on
        // one line keeps its spaces, which may be wanted as indentation.
        int b = 0;
        while (b < s.size() && s[b].isSpace())
            ++b;
        if (s.left(b).contains(u'\n'))
            s.remove(0, b);
        // Measured after the leading part was removed; text of nothing but white space with a line
        // break is empty by now, and both loops cope with that.
        int e = int(s.size());
        while (e > 0 && s[e - 1].isSpace())
            --e;
        if (s.mid(e).contains(u'\n'))
            s.truncate(e);
        return s;
    }

    // The child elements may come in any order, except that a style must precede the bands using
    // it. <page> is optional, and without it t.page keeps its initial values.
    void readReport() {
        seenReport = true;
        const QXmlStreamAttributes a = x.attributes();
        allow(a, QStringList{QStringLiteral("name"), QStringLiteral("version")} + kTextAttrs);
        t.name = a.value(QLatin1String("name")).toString();
        if (a.hasAttribute(QLatin1String("version"))) {
            bool ok = false;
            t.version = a.value(QLatin1String("version")).toString().trimmed().toInt(&ok);
            if (!ok)
                fail(QStringLiteral("属性version的值应为整数"));
        }
        // Must run before the child elements are read, because readElement() copies the defaults
        // into each text as it meets it.
        applyLook(defaults, a);
        bool seenPage = false;
        while (x.readNextStartElement()) {
            const QString n = x.name().toString();
            if (n == QLatin1String("page")) {
                if (seenPage)
                    fail(QStringLiteral("<page>只能有一个"));
                seenPage = true;
                readPage();
            } else if (n == QLatin1String("style")) {
                readStyle();
            } else if (n == QLatin1String("dataset")) {
                readDataset();
            } else if (n == QLatin1String("variable")) {
                readVariable();
            } else if (n == QLatin1String("band")) {
                readBand();
            } else {
                fail(QStringLiteral("<report>中不认识的元素<%1>").arg(n));
            }
        }
        // The loop above also ends on malformed XML, and this tells that apart from the real end
        // tag.
        checkXml();
    }

    // The order matters: a paper name sets the size, width and height may then override it, and
    // the content area can be checked only when orientation and margins are known as well.
    void readPage() {
        const QXmlStreamAttributes a = x.attributes();
        allow(a, {QStringLiteral("paper"), QStringLiteral("width"), QStringLiteral("height"),
                  QStringLiteral("orientation"), QStringLiteral("left"), QStringLiteral("top"), QStringLiteral("right"),
                  QStringLiteral("bottom"), QStringLiteral("margins")});
        PageSetup& p = t.page;
        if (a.hasAttribute(QLatin1String("paper"))) {
            const QString v = a.value(QLatin1String("paper")).toString().trimmed();
            if (!p.setPaper(v))
                fail(QStringLiteral("纸张“%1”无法识别(可用%2)").arg(v, PageSetup::paperNames().join(u'、')));
        }
        // Giving width or height overrides a named paper, and then both are required. paper="A4"
        // with width="200" alone fails; with height="100" added the paper becomes Custom, 200 by
        // 100.
        if (p.paper == QLatin1String("Custom") || a.hasAttribute(QLatin1String("width")) ||
            a.hasAttribute(QLatin1String("height"))) {
            if (!a.hasAttribute(QLatin1String("width")) || !a.hasAttribute(QLatin1String("height")))
                fail(QStringLiteral("自定义纸张需要width和height"));
            p.paper = QStringLiteral("Custom");
            p.paperWidth = number(a, "width", p.paperWidth, true);
            p.paperHeight = number(a, "height", p.paperHeight, true);
        }
        if (a.hasAttribute(QLatin1String("orientation"))) {
            const QString v = a.value(QLatin1String("orientation")).toString().trimmed().toLower();
            if (v == QLatin1String("landscape"))
                p.landscape = true;
            else if (v == QLatin1String("portrait"))
                p.landscape = false;
            else
                fail(QStringLiteral("属性orientation的值应为portrait或landscape,而不是“%1”").arg(v));
        }
        // "margins" is the fallback for the four sides, and 10 is the fallback for "margins". With
        // margins="15" and left="20", left is 20 and the others are 15; with left="20" alone the
        // others are 10.
        const double all = number(a, "margins", 10);
        p.left = number(a, "left", all);
        p.top = number(a, "top", all);
        p.right = number(a, "right", all);
        p.bottom = number(a, "bottom", all);
        // Equality is refused too: margins that use up the paper exactly leave nothing to print
        // on.
        if (p.contentWidth() <= 0 || p.contentHeight() <= 0)
            fail(QStringLiteral("页边距超过了纸张大小"));
        // Moves to the end tag of <page>. Without it the next readNextStartElement() in
        // readReport() would meet that end tag, return false and end the loop before the bands
        // were read.
        x.skipCurrentElement();
    }

    void readStyle() {
        const QXmlStreamAttributes a = x.attributes();
        allow(a, QStringList{QStringLiteral("name")} + kTextAttrs);
        const QString n = a.value(QLatin1String("name")).toString().trimmed();
        if (n.isEmpty())
            fail(QStringLiteral("<style>缺少属性name"));
        // The probe is thrown away. Without it a bad value would surface at the first text using
        // the style, with that text's line, or not at all if no text uses it.
        TextLook probe;
        applyLook(probe, a);  // checks the values now, with this line
        // A second style of the same name replaces the first for the bands that follow; texts
        // already read keep the look they were given.
        styles.insert(n, a);
        x.skipCurrentElement();
    }

    void readDataset() {
        const QXmlStreamAttributes a = x.attributes();
        allow(a, {QStringLiteral("name")});
        DatasetDef d;
        d.line = int(x.lineNumber());
        d.name = a.value(QLatin1String("name")).toString().trimmed();
        if (d.name.isEmpty())
            fail(QStringLiteral("<dataset>缺少属性name"));
        // Names are compared without regard to case, so "Orders" and "orders" count as the same
        // dataset.
        for (const DatasetDef& o : t.datasets)
            if (o.name.compare(d.name, Qt::CaseInsensitive) == 0)
                fail(QStringLiteral("数据集“%1”重复定义").arg(d.name));
        // Reads up to the end tag, so no skipCurrentElement() is needed. A child element inside is
        // raised as an XML error, which checkXml() then throws.
        d.sql = x.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).trimmed();
        checkXml();
        t.datasets.push_back(d);
    }

    void readVariable() {
        const QXmlStreamAttributes a = x.attributes();
        allow(a, {QStringLiteral("name"), QStringLiteral("value")});
        VariableDef v;
        v.line = int(x.lineNumber());
        v.name = a.value(QLatin1String("name")).toString().trimmed();
        if (v.name.isEmpty())
            fail(QStringLiteral("<variable>缺少属性name"));
        const QString value = a.value(QLatin1String("value")).toString();
        // A missing or blank value is allowed and stored as a null expression, so code that uses
        // v.value must expect null.
        v.value = value.trimmed().isEmpty() ? nullptr : expression(value, QStringLiteral("变量的值"));
        t.variables.push_back(v);
        x.skipCurrentElement();
    }

    // Checks what can be judged from this band alone. Rules that involve other bands wait for
    // finish(), since those bands may still follow in the file.
    void readBand() {
        const QXmlStreamAttributes a = x.attributes();
        allow(a, {QStringLiteral("type"), QStringLiteral("height"), QStringLiteral("stretch"), QStringLiteral("dataset"),
                  QStringLiteral("name"), QStringLiteral("group"), QStringLiteral("repeat"), QStringLiteral("newPage"),
                  QStringLiteral("firstPage"), QStringLiteral("lastPage"), QStringLiteral("visible"),
                  QStringLiteral("masterField"), QStringLiteral("detailField")});
        Band b;
        b.line = int(x.lineNumber());
        const QString type = a.value(QLatin1String("type")).toString().trimmed();
        bool found = false;
        // Compared without regard to case, so "MasterData" is accepted as well as "masterData".
        for (BandType bt : kBandTypes) {
            if (bandTypeName(bt).compare(type, Qt::CaseInsensitive) == 0) {
                b.type = bt;
                found = true;
            }
        }
        if (!found) {
            QStringList names;
            for (BandType bt : kBandTypes)
                names << bandTypeName(bt);
            fail(type.isEmpty() ? QStringLiteral("<band>缺少属性type")
                                : QStringLiteral("带区类型“%1”无法识别(可用%2)").arg(type, names.join(u'、')));
        }
        // number() would quietly return 0 for a missing height, hence the separate test. An
        // explicit height of 0 is accepted.
        if (!a.hasAttribute(QLatin1String("height")))
            fail(QStringLiteral("<band>缺少属性height"));
        b.height = number(a, "height", 0);
        b.stretch = boolean(a, "stretch", false);
        b.dataset = a.value(QLatin1String("dataset")).toString().trimmed();
        b.name = a.value(QLatin1String("name")).toString().trimmed();
        // A column header repeats unless the file says otherwise; for other types repeat is off by
        // default.
        b.repeat = boolean(a, "repeat", b.type == BandType::ColumnHeader);
        b.newPage = boolean(a, "newPage", false);
        b.firstPage = boolean(a, "firstPage", true);
        b.lastPage = boolean(a, "lastPage", true);
        b.masterField = a.value(QLatin1String("masterField")).toString().trimmed();
        b.detailField = a.value(QLatin1String("detailField")).toString().trimmed();
        // Left null when the attribute is absent, which sets a band without a condition apart from
        // one whose condition is false.
        if (a.hasAttribute(QLatin1String("visible")))
            b.visible = expression(a.value(QLatin1String("visible")).toString(), QStringLiteral("条件"));
        // A group header cannot work without its expression, and on another band the attribute
        // would have no effect, so both cases are refused.
        if (b.type == BandType::GroupHeader) {
            const QString g = a.value(QLatin1String("group")).toString();
            if (g.trimmed().isEmpty())
                fail(QStringLiteral("分组头带区缺少属性group(分组表达式)"));
            b.group = expression(g, QStringLiteral("分组表达式"));
        } else if (a.hasAttribute(QLatin1String("group"))) {
            fail(QStringLiteral("只有分组头带区(groupHeader)才有属性group"));
        }
        if (b.type == BandType::DetailData && b.dataset.isEmpty())
            fail(QStringLiteral("明细数据带区(detailData)需要属性dataset"));
        // Fails when exactly one of the two is empty. The link between detail and master needs a
        // field on each side; with neither given there is no link.
        if ((b.masterField.isEmpty()) != (b.detailField.isEmpty()))
            fail(QStringLiteral("属性masterField和detailField要同时给出"));
        if (!b.masterField.isEmpty() && b.type != BandType::DetailData)
            fail(QStringLiteral("只有明细数据带区(detailData)才有属性masterField和detailField"));

        // readElement() ends on the child's end tag, so the next round finds the following sibling
        // or the end of the band.
        while (x.readNextStartElement())
            b.elements.push_back(readElement(b));
        checkXml();
        t.bands.push_back(std::move(b));
    }

    // All four attributes are mandatory. Width and height must be above 0, while x and y may be
    // negative, which puts the element partly outside the band's origin.
    void geometry(Element& e, const QXmlStreamAttributes& a) {
        for (const char* n : {"x", "y", "width", "height"})
            if (!a.hasAttribute(QLatin1String(n)))
                fail(QStringLiteral("<%1>缺少属性%2").arg(x.name().toString(), QLatin1String(n)));
        e.x = number(a, "x", 0);
        e.y = number(a, "y", 0);
        e.w = number(a, "width", 0, true);
        e.h = number(a, "height", 0, true);
    }

    // The band serves only to name its type in the message about an unknown element; the caller
    // stores the result.
    Element readElement(const Band& band) {
        const QString n = x.name().toString();
        const QXmlStreamAttributes a = x.attributes();
        Element e;
        // Saved now because reading the element's text moves the stream to the end tag, possibly
        // many lines further down.
        e.line = int(x.lineNumber());
        if (a.hasAttribute(QLatin1String("visible")))
            e.visible = expression(a.value(QLatin1String("visible")).toString(), QStringLiteral("条件"));
        if (n == QLatin1String("text")) {
            allow(a, QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("width"), QStringLiteral("height"),
                                 QStringLiteral("style"), QStringLiteral("visible")} +
                         kTextAttrs);
            e.kind = Element::Text;
            geometry(e, a);
            // The look is built in three layers, each overriding the one before: report defaults,
            // the named style, the element's own attributes. Changing the order would let a style
            // win over what the element states itself.
            e.look = defaults;
            if (a.hasAttribute(QLatin1String("style"))) {
                const QString s = a.value(QLatin1String("style")).toString().trimmed();
                if (!styles.contains(s))
                    fail(QStringLiteral("样式“%1”未定义(<style>要写在使用它的带区之前)").arg(s));
                applyLook(e.look, styles.value(s));
            }
            applyLook(e.look, a);
            const QString content = elementText(x.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement));
            checkXml();
            try {
                e.text = parseText(content);
            } catch (const ExprError& err) {
                // e.line is passed because the stream already stands on the end tag here.
                fail(err.message, e.line);
            }
        } else if (n == QLatin1String("line")) {
            allow(a, {QStringLiteral("x1"), QStringLiteral("y1"), QStringLiteral("x2"), QStringLiteral("y2"),
                      QStringLiteral("pen"), QStringLiteral("color"), QStringLiteral("dash"), QStringLiteral("visible")});
            e.kind = Element::Line;
            for (const char* c : {"x1", "y1", "x2", "y2"})
                if (!a.hasAttribute(QLatin1String(c)))
                    fail(QStringLiteral("<line>缺少属性%1").arg(QLatin1String(c)));
            e.x = number(a, "x1", 0);
            e.y = number(a, "y1", 0);
            // For a line, w and h are the offset from the start to the end point and may be
            // negative: x1="50" and x2="20" give x = 50, w = -30. Code that treats them as a size
            // must allow for that.
            e.w = number(a, "x2", 0) - e.x;
            e.h = number(a, "y2", 0) - e.y;
            e.pen = number(a, "pen", 0.5, true);
            e.penColor = color(a, "color", Qt::black);
            // A line is nothing but its pen, so "none" falls back to black. A rect keeps the
            // invalid colour, as it can still show its fill.
            if (!e.penColor.isValid())
                e.penColor = Qt::black;
            e.penStyle = penStyle(a);
            x.skipCurrentElement();
        } else if (n == QLatin1String("rect")) {
            allow(a, {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("width"), QStringLiteral("height"),
                      QStringLiteral("pen"), QStringLiteral("color"), QStringLiteral("dash"), QStringLiteral("fill"),
                      QStringLiteral("visible")});
            e.kind = Element::Rect;
            geometry(e, a);
            // Unlike a line, a rect may have pen 0, since the fill can stand without a border.
            e.pen = number(a, "pen", 0.5);
            e.penColor = color(a, "color", Qt::black);
            e.penStyle = penStyle(a);
            e.fill = color(a, "fill", QColor());
            x.skipCurrentElement();
        } else if (n == QLatin1String("image")) {
            allow(a, {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("width"), QStringLiteral("height"),
                      QStringLiteral("field"), QStringLiteral("keepAspect"), QStringLiteral("pen"), QStringLiteral("color"),
                      QStringLiteral("visible")});
            e.kind = Element::Image;
            geometry(e, a);
            e.keepAspect = boolean(a, "keepAspect", true);
            e.pen = number(a, "pen", 0);
            e.penColor = color(a, "color", Qt::black);
            const QString field = a.value(QLatin1String("field")).toString().trimmed();
            // Must be read even when `field` is given: it brings the stream to the end tag and
            // shows whether a picture is embedded too.
            const QString data = x.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).trimmed();
            checkXml();
            if (!field.isEmpty() && !data.isEmpty())
                fail(QStringLiteral("<image>要么用属性field取字段中的图片,要么内嵌图片,不能两者都有"), e.line);
            if (!field.isEmpty()) {
                // The name node is built by hand instead of through parseExpression(), so a field
                // name with spaces or operator signs is taken literally.
                e.imageValue = std::make_shared<Expr>();
                e.imageValue->kind = Expr::Name;
                e.imageValue->name = field;
            } else if (!data.isEmpty()) {
                // fromBase64() skips characters outside its alphabet, so the data may be broken
                // over several lines and indented.
                const QByteArray bytes = QByteArray::fromBase64(data.toLatin1());
                if (!e.image.loadFromData(bytes))
                    fail(QStringLiteral("<image>内嵌的图片(base64)无法识别"), e.line);
            } else {
                fail(QStringLiteral("<image>需要属性field或内嵌的图片(base64)"), e.line);
            }
        } else {
            fail(QStringLiteral("带区%1中不认识的元素<%2>(可用text、line、rect、image)").arg(bandTypeName(band.type), n));
        }
        return e;
    }

    // Checks across bands, pairs groups, numbers the aggregates.
    void finish() {
        // Counts the bands by type. Apart from group headers and footers, a type may occur once,
        // which is what lets band() return the first match as the only one.
        QHash<BandType, int> count;
        for (const Band& b : t.bands)
            ++count[b.type];
        for (BandType bt : kBandTypes) {
            if (bt == BandType::GroupHeader || bt == BandType::GroupFooter)
                continue;
            if (count.value(bt) > 1) {
                // Finds the second band of the type, so that the message points at the surplus one
                // and not at the first.
                int line = 0;
                int seen = 0;
                for (const Band& b : t.bands)
                    if (b.type == bt && ++seen == 2)
                        line = b.line;
                fail(QStringLiteral("带区%1只能有一个").arg(bandTypeName(bt)), line);
            }
        }
        const Band* master = t.band(BandType::MasterData);
        // Runs over the complete list, so a band may stand before the master or detail band it
        // depends on.
        for (const Band& b : t.bands) {
            const bool needsMaster = b.type == BandType::GroupHeader || b.type == BandType::GroupFooter ||
                                     b.type == BandType::DetailHeader || b.type == BandType::DetailData ||
                                     b.type == BandType::DetailFooter;
            if (needsMaster && !master)
                fail(QStringLiteral("带区%1需要一个主数据带区(masterData)").arg(bandTypeName(b.type)), b.line);
            if ((b.type == BandType::DetailHeader || b.type == BandType::DetailFooter) && !t.band(BandType::DetailData))
                fail(QStringLiteral("带区%1需要一个明细数据带区(detailData)").arg(bandTypeName(b.type)), b.line);
        }
        // Must come before the comparison with the detail dataset below. If the master names none
        // and the first dataset is "orders", the master gets "orders", and a detail band on
        // "Orders" is then refused.
        if (master && master->dataset.isEmpty()) {
            for (Band& b : t.bands)
                if (b.type == BandType::MasterData)
                    b.dataset = t.mainDataset();
        }
        if (const Band* d = t.band(BandType::DetailData); d && master &&
                                                          d->dataset.compare(master->dataset, Qt::CaseInsensitive) == 0)
            fail(QStringLiteral("明细数据带区不能和主数据带区用同一个数据集"), d->line);

        // Groups: headers named in order (group1, group2…) unless named; footers pair by name,
        // or with the only header.
        std::vector<Band*> headers, footers;
        // Counts named headers too, so a generated name shows the position: headers without name,
        // "dept" and without name become group1, dept and group3.
        int k = 0;
        for (Band& b : t.bands) {
            if (b.type == BandType::GroupHeader) {
                ++k;
                if (b.name.isEmpty())
                    b.name = QStringLiteral("group%1").arg(k);
                // Generated names are compared as well: a first header called "group2" clashes
                // with an unnamed second one.
                for (Band* h : headers)
                    if (h->name.compare(b.name, Qt::CaseInsensitive) == 0)
                        fail(QStringLiteral("分组名“%1”重复").arg(b.name), b.line);
                // A pointer into t.bands, valid as long as the vector does not grow; no band is
                // added in finish().
                headers.push_back(&b);
            } else if (b.type == BandType::GroupFooter) {
                footers.push_back(&b);
            }
        }
        QSet<QString> paired;
        // Done after all headers are collected, so a footer may stand before its header in the
        // file.
        for (Band* f : footers) {
            if (f->name.isEmpty()) {
                // An unnamed footer is clear only when there is exactly one header to belong to.
                if (headers.size() != 1)
                    fail(QStringLiteral("有多个分组时,分组尾带区要用属性name指明它属于哪个分组"), f->line);
                f->name = headers.front()->name;
            }
            bool ok = false;
            for (Band* h : headers)
                if (h->name.compare(f->name, Qt::CaseInsensitive) == 0) {
                    // Takes over the header's spelling. The set below compares exactly, so without
                    // this the footers "Dept" and "DEPT" would not be noticed as two for one
                    // group.
                    f->name = h->name;
                    ok = true;
                }
            if (!ok)
                fail(QStringLiteral("分组尾带区找不到名为“%1”的分组头").arg(f->name), f->line);
            if (paired.contains(f->name))
                fail(QStringLiteral("分组“%1”有多个分组尾带区").arg(f->name), f->line);
            paired.insert(f->name);
        }

        // Slots run through the whole template and do not restart per band: one aggregate in a
        // group footer followed by two in the summary get 0, 1 and 2. Each can thus index one
        // array of aggregateSlots entries.
        int slot = 0;
        for (Band& b : t.bands) {
            auto number = [&](const ExprPtr& root) {
                visit(root, [&](Expr& e) {
                    if (e.kind == Expr::Aggregate) {
                        e.slot = slot++;
                        // Points at the node inside the expression tree, which the band's
                        // expressions own; replacing such an expression later would leave this
                        // pointer dangling.
                        b.aggregates.push_back(&e);
                    }
                });
            };
            // Image fields are not visited, since readElement() builds them as plain names that
            // cannot hold an aggregate.
            number(b.visible);
            number(b.group);
            for (Element& e : b.elements) {
                number(e.visible);
                for (TextPart& p : e.text.parts)
                    number(p.expr);
            }
        }
        t.aggregateSlots = slot;
        // Aggregates get their slot through the band they stand in. A variable belongs to no band,
        // so an aggregate there would have neither slot nor rows to run over.
        for (const VariableDef& v : t.variables) {
            bool agg = false;
            visit(v.value, [&](Expr& e) { agg = agg || e.kind == Expr::Aggregate; });
            if (agg)
                fail(QStringLiteral("变量“%1”的值不能用合计函数").arg(v.name), v.line);
        }
    }
};

}  // namespace

Template Template::parse(const QByteArray& xml) {
    Reader r(xml);
    return r.read();
}

Template Template::load(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw TemplateError{0, QStringLiteral("无法打开文件%1").arg(path)};
    return parse(f.readAll());
}

// Returns the first match, or null when there is none. For group headers and footers, which may
// occur several times, use bandsOf(). The pointer is into `bands` and lasts only until that vector
// changes.
const Band* Template::band(BandType t) const {
    for (const Band& b : bands)
        if (b.type == t)
            return &b;
    return nullptr;
}

// Keeps the order of the file, which for group headers is also the order in which finish()
// numbered them.
std::vector<const Band*> Template::bandsOf(BandType t) const {
    std::vector<const Band*> r;
    for (const Band& b : bands)
        if (b.type == t)
            r.push_back(&b);
    return r;
}

// Tries the master band's own dataset, then the first <dataset> of the file, then a fixed name for
// templates that define none and depend on rows added by the program. finish() uses it to fill in
// a master band without a dataset.
QString Template::mainDataset() const {
    for (const Band& b : bands)
        if (b.type == BandType::MasterData && !b.dataset.isEmpty())
            return b.dataset;
    if (!datasets.empty())
        return datasets.front().name;
    return QStringLiteral("报表字段");
}

}  // namespace report
