#include "import/XlsxReader.h"

#include "import/CellValues.h"
#include "import/ReadErrors.h"
#include "import/ZipPackage.h"

#include <QUrl>
#include <QXmlStreamReader>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace sheets {

namespace {

// The import never resolves a document type declaration or an entity reference (an external
// entity, a "billion laughs"): such a part stops the reader with this error.
const QString kDeclarations = QStringLiteral("markup declarations refused");

QXmlStreamReader::TokenType nextToken(QXmlStreamReader& r) {
    const auto t = r.readNext();
    if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference) {
        r.raiseError(kDeclarations);
        return QXmlStreamReader::Invalid;
    }
    return t;
}

bool refusedDeclarations(const QXmlStreamReader& r) {
    return r.hasError() && r.errorString() == kDeclarations;
}

// Characters an Excel package escapes as _xHHHH_ (control characters, mostly CR).
QString unescapeOoxml(QString text) {
    if (!text.contains(u"_x"))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text.at(i) == u'_' && i + 6 < n && text.at(i + 1) == u'x' && text.at(i + 6) == u'_') {
            bool ok = false;
            const uint code = QStringView(text).mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out.append(QChar(static_cast<char16_t>(code)));
                i += 6;
                continue;
            }
        }
        out.append(text.at(i));
    }
    return out;
}

// A part name relative to the folder of the part that refers to it, or absolute from the
// package root ("/xl/worksheets/sheet1.xml").
QString resolveTarget(const QString& sourcePart, const QString& target) {
    QString t = QUrl::fromPercentEncoding(target.toUtf8());
    t.replace(u'\\', u'/');
    QStringList parts;
    if (!t.startsWith(u'/')) {
        parts = sourcePart.split(u'/', Qt::SkipEmptyParts);
        if (!parts.isEmpty())
            parts.removeLast();  // the source part's own name
    }
    for (const QString& seg : t.split(u'/', Qt::SkipEmptyParts)) {
        if (seg == u".")
            continue;
        if (seg == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(seg);
    }
    return parts.join(u'/');
}

// The relationships part of a part: xl/workbook.xml -> xl/_rels/workbook.xml.rels.
QString relsPartOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    if (slash < 0)
        return QStringLiteral("_rels/") + part + QStringLiteral(".rels");
    return part.left(slash) + QStringLiteral("/_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

struct Relationship {
    QString id;
    QString type;    // the last segment of the type URI: "worksheet", "sharedStrings", ...
    QString target;  // resolved part name
    QString fromRoot;  // the target taken from the package root, for writers that mean that
};

QList<Relationship> readRelationships(const QByteArray& xml, const QString& sourcePart, bool* declarations) {
    QList<Relationship> out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (nextToken(r) == QXmlStreamReader::StartElement && r.name() == u"Relationship") {
            const auto a = r.attributes();
            if (a.value(QLatin1String("TargetMode")) == u"External")
                continue;
            Relationship rel;
            rel.id = a.value(QLatin1String("Id")).toString();
            const QStringView type = a.value(QLatin1String("Type"));
            rel.type = type.mid(type.lastIndexOf(u'/') + 1).toString();
            const QString target = a.value(QLatin1String("Target")).toString();
            rel.target = resolveTarget(sourcePart, target);
            rel.fromRoot = resolveTarget(QString(), target);
            out.append(rel);
        }
    }
    if (refusedDeclarations(r))
        *declarations = true;
    return out;
}

// The text of a string item (<si> or <is>): its <t> and the <t> of its rich-text runs, without
// the phonetic runs (<rPh>). The reader stands on the item's start element.
QString readStringItem(QXmlStreamReader& r) {
    QString text;
    int depth = 1;
    int phonetic = 0;
    while (depth > 0 && !r.atEnd()) {
        const auto tok = nextToken(r);
        if (tok == QXmlStreamReader::StartElement) {
            if (r.name() == u"t" && phonetic == 0) {
                text += r.readElementText();
                continue;  // readElementText leaves the reader on the end element
            }
            ++depth;
            if (r.name() == u"rPh")
                ++phonetic;
        } else if (tok == QXmlStreamReader::EndElement) {
            --depth;
            if (r.name() == u"rPh")
                --phonetic;
        }
    }
    return unescapeOoxml(std::move(text));
}

class XlsxWorkbook : public Workbook {
public:
    struct SheetPart {
        QString name;
        QString part;
    };

    XlsxWorkbook(QString path, std::unique_ptr<ZipPackage> zip) : m_path(std::move(path)), m_zip(std::move(zip)) {}

    // Reads the workbook part, its relationships, the styles and the shared strings.
    bool load(QString* error);

    QStringList sheetNames() const override {
        QStringList names;
        for (const SheetPart& s : m_sheets)
            names << s.name;
        return names;
    }

    std::unique_ptr<Sheet> sheet(int index, QString* error) override;

private:
    // The sheets and the date system; Damaged for a workbook part that cannot be read, Other
    // for the main part of another kind of document (a word-processing one, say).
    enum class PartRead { Ok, Damaged, Other };
    PartRead readWorkbookPart(const QByteArray& xml, QHash<QString, Relationship> const& rels);
    void readStyles(const QByteArray& xml);
    // Streams the shared strings; the reason when they cannot be read.
    enum class StringsRead { Ok, Damaged, TooLarge, Declarations };
    StringsRead readSharedStrings(ZipPackage::PartStream& part);
    // Reads the sheet part's cells (on a thread of its own) and hands them on in batches.
    // A cell as read, its texts kept in its batch's text (no allocation of its own).
    struct RawCell {
        int row = 0;
        int column = 0;
        int style = 0;
        char16_t type[12] = {};
        qsizetype typeLength = 0;
        bool hasInline = false;
        qsizetype valueAt = 0, valueLength = 0;
        qsizetype inlineAt = 0, inlineLength = 0;
    };
    struct CellBatch {
        std::vector<RawCell> cells;
        QString text;
    };
    class CellQueue;
    void readCells(QXmlStreamReader& r, CellQueue& queue) const;
    QVariant cellValue(QStringView type, int style, QStringView value, QStringView inlineText, bool hasInline) const;

    QString m_path;
    std::unique_ptr<ZipPackage> m_zip;
    QList<SheetPart> m_sheets;
    QStringList m_strings;
    std::vector<Shown> m_styles;
    bool m_date1904 = false;
    bool m_declarations = false;  // a part had a DTD or an entity reference
    qint64 m_stringBytes = 0;     // what the shared strings take of the memory budget
};

bool XlsxWorkbook::load(QString* error) {
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    ZipPackage::Status st;
    auto partFailure = [&]() {
        if (m_declarations)
            return fail(messages::markupDeclarations(m_path));
        if (st == ZipPackage::Status::Encrypted)
            return fail(messages::passwordProtected(m_path));
        if (st == ZipPackage::Status::TooLarge)
            return fail(messages::tooLarge(m_path));
        return fail(messages::corruptFile(m_path));
    };
    // The package's main part, named by the root relationships; Excel calls it xl/workbook.xml.
    QString workbookPart;
    const QByteArray rootRels = m_zip->read(QStringLiteral("_rels/.rels"), &st);
    if (st == ZipPackage::Status::TooLarge)
        return partFailure();
    for (const Relationship& rel : readRelationships(rootRels, QString(), &m_declarations))
        if (rel.type == u"officeDocument" && m_zip->contains(rel.target)) {
            workbookPart = rel.target;
            break;
        }
    if (m_declarations)
        return partFailure();
    if (workbookPart.isEmpty() && m_zip->contains(QStringLiteral("xl/workbook.xml")))
        workbookPart = QStringLiteral("xl/workbook.xml");
    if (workbookPart.isEmpty() || !workbookPart.endsWith(u".xml", Qt::CaseInsensitive)) {
        if (st == ZipPackage::Status::Encrypted)
            return fail(messages::passwordProtected(m_path));
        return fail(messages::unsupportedKind(m_path));
    }

    QHash<QString, Relationship> rels;
    QString stylesPart, stringsPart;
    const QString relsPart = relsPartOf(workbookPart);
    const QByteArray relsXml = m_zip->read(relsPart, &st);
    if (st == ZipPackage::Status::TooLarge)
        return partFailure();
    for (Relationship rel : readRelationships(relsXml, workbookPart, &m_declarations)) {
        if (!m_zip->contains(rel.target) && m_zip->contains(rel.fromRoot))
            rel.target = rel.fromRoot;
        rels.insert(rel.id, rel);
        if (rel.type == u"styles")
            stylesPart = rel.target;
        else if (rel.type == u"sharedStrings")
            stringsPart = rel.target;
    }
    if (m_declarations)
        return partFailure();

    const QByteArray workbookXml = m_zip->read(workbookPart, &st);
    if (st != ZipPackage::Status::Ok)
        return partFailure();
    switch (readWorkbookPart(workbookXml, rels)) {
    case PartRead::Ok:
        break;
    case PartRead::Damaged:
        return partFailure();
    case PartRead::Other:
        return fail(messages::unsupportedKind(m_path));
    }

    if (stylesPart.isEmpty() && m_zip->contains(QStringLiteral("xl/styles.xml")))
        stylesPart = QStringLiteral("xl/styles.xml");
    if (!stylesPart.isEmpty()) {
        const QByteArray xml = m_zip->read(stylesPart, &st);
        if (st == ZipPackage::Status::TooLarge)
            return partFailure();
        if (st == ZipPackage::Status::Ok)
            readStyles(xml);
        if (m_declarations)
            return partFailure();
    }
    if (stringsPart.isEmpty() && m_zip->contains(QStringLiteral("xl/sharedStrings.xml")))
        stringsPart = QStringLiteral("xl/sharedStrings.xml");
    if (!stringsPart.isEmpty()) {
        const std::unique_ptr<ZipPackage::PartStream> part = m_zip->openPart(stringsPart, &st);
        if (!part && st != ZipPackage::Status::Missing)
            return partFailure();
        if (part) {
            switch (readSharedStrings(*part)) {
            case StringsRead::Ok:
                break;
            case StringsRead::TooLarge:
                return fail(messages::tooLarge(m_path));
            case StringsRead::Declarations:
                return fail(messages::markupDeclarations(m_path));
            case StringsRead::Damaged:
                return fail(messages::corruptFile(m_path));
            }
        }
    }
    return true;
}

XlsxWorkbook::PartRead XlsxWorkbook::readWorkbookPart(const QByteArray& xml, const QHash<QString, Relationship>& rels) {
    QXmlStreamReader r(xml);
    bool sawSheets = false;
    bool sawRoot = false;
    while (!r.atEnd()) {
        if (nextToken(r) != QXmlStreamReader::StartElement)
            continue;
        if (!sawRoot) {
            sawRoot = true;
            if (r.name() != u"workbook")
                return PartRead::Other;
        }
        if (r.name() == u"workbookPr") {
            const QStringView v = r.attributes().value(QLatin1String("date1904"));
            m_date1904 = v == u"1" || v == u"true";
        } else if (r.name() == u"sheets") {
            sawSheets = true;
        } else if (r.name() == u"sheet") {
            QString id;
            for (const QXmlStreamAttribute& a : r.attributes())
                if (a.name() == u"id" && !a.namespaceUri().isEmpty())
                    id = a.value().toString();
            const auto rel = rels.constFind(id);
            if (rel == rels.constEnd())
                continue;
            // Chart sheets and macro sheets hold no cells; worksheets count like Excel's Worksheets.
            if (rel->type != u"worksheet")
                continue;
            m_sheets.append(SheetPart{r.attributes().value(QLatin1String("name")).toString(), rel->target});
        }
    }
    if (refusedDeclarations(r))
        m_declarations = true;
    return sawSheets && !r.hasError() ? PartRead::Ok : PartRead::Damaged;
}

void XlsxWorkbook::readStyles(const QByteArray& xml) {
    QHash<int, QString> codes;
    QXmlStreamReader r(xml);
    bool inCellXfs = false;
    while (!r.atEnd()) {
        const auto tok = nextToken(r);
        if (tok == QXmlStreamReader::StartElement) {
            if (r.name() == u"numFmt") {
                const auto a = r.attributes();
                codes.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
            } else if (r.name() == u"cellXfs") {
                inCellXfs = true;
            } else if (inCellXfs && r.name() == u"xf") {
                const int id = r.attributes().value(QLatin1String("numFmtId")).toInt();
                const auto code = codes.constFind(id);
                const Shown shown = shownBy(id, code != codes.constEnd() ? &*code : nullptr);
                m_styles.push_back(shown);
            }
        } else if (tok == QXmlStreamReader::EndElement && r.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    if (refusedDeclarations(r))
        m_declarations = true;
}

XlsxWorkbook::StringsRead XlsxWorkbook::readSharedStrings(ZipPackage::PartStream& part) {
    // The strings are kept for the whole import: they take their part of the budget a sheet's
    // cells have, so strings and cells together stay within it.
    qint64& bytes = m_stringBytes;
    QXmlStreamReader r(&part);
    while (!r.atEnd()) {
        if (nextToken(r) != QXmlStreamReader::StartElement)
            continue;
        if (r.name() == u"sst") {
            // the declared count is a hint only, and never trusted beyond a sane size
            const int count = r.attributes().value(QLatin1String("uniqueCount")).toInt();
            if (count > 0 && count < 1'000'000)
                m_strings.reserve(count);
        } else if (r.name() == u"si") {
            m_strings.append(readStringItem(r));
            bytes += 48 + 2 * m_strings.last().size();
            if (bytes > GridSheet::kBudgetBytes)
                return StringsRead::TooLarge;
        }
    }
    if (part.status() == ZipPackage::Status::TooLarge)
        return StringsRead::TooLarge;
    if (refusedDeclarations(r))
        return StringsRead::Declarations;
    return r.hasError() ? StringsRead::Damaged : StringsRead::Ok;
}

// "AB12" -> column 28, row 12; either is 0 when missing.
void parseCellRef(QStringView ref, int* row, int* column) {
    int c = 0, rw = 0;
    for (const QChar ch : ref) {
        const char16_t u = ch.unicode();
        if (u >= u'A' && u <= u'Z')
            c = c * 26 + (u - u'A' + 1);
        else if (u >= u'a' && u <= u'z')
            c = c * 26 + (u - u'a' + 1);
        else if (u >= u'0' && u <= u'9')
            rw = rw * 10 + (u - u'0');
        else if (u != u'$')
            break;
        if (c > 16384 || rw > 1048576)
            break;
    }
    *row = rw;
    *column = c;
}

QVariant XlsxWorkbook::cellValue(QStringView type, int style, QStringView value, QStringView inlineText,
                                 bool hasInline) const {
    if (type == u"s") {
        bool ok = false;
        const int index = value.trimmed().toInt(&ok);
        if (!ok || index < 0 || index >= m_strings.size())
            return {};
        return m_strings.at(index);
    }
    if (type == u"inlineStr")
        return hasInline ? inlineText.toString() : unescapeOoxml(value.toString());
    if (type == u"str" || type == u"e")
        return unescapeOoxml(value.toString());
    if (type == u"b") {
        const QStringView v = value.trimmed();
        if (v.isEmpty())
            return {};
        return (v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0) ? QStringLiteral("TRUE")
                                                                            : QStringLiteral("FALSE");
    }
    if (type == u"d") {
        const QString t = value.trimmed().toString();
        const QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
        if (dt.isValid())
            return dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
        const QDate d = QDate::fromString(t, Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant(value.toString());
    }
    if (value.isEmpty())
        return hasInline ? QVariant(inlineText.toString()) : QVariant();
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return value.toString();
    const Shown shown = style >= 0 && style < static_cast<int>(m_styles.size()) ? m_styles[style] : Shown::Number;
    return numberValue(number, shown, m_date1904);
}

// Appends the text of the element the reader stands on to `into` (a batch's text, so the many
// values of a sheet cost no allocation each); nested elements are skipped.
void appendElementText(QXmlStreamReader& r, QString& into) {
    while (!r.atEnd()) {
        const auto t = nextToken(r);
        if (t == QXmlStreamReader::Characters)
            into.append(r.text());
        else if (t == QXmlStreamReader::StartElement)
            r.skipCurrentElement();
        else if (t == QXmlStreamReader::EndElement)
            return;
    }
}

// Batches of cells from the reading thread to the keeping one: at most kDepth batches wait, so
// memory stays bounded whichever side is faster.
class XlsxWorkbook::CellQueue {
public:
    static constexpr size_t kBatch = 4096;
    static constexpr size_t kDepth = 4;
    void push(CellBatch&& batch) {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [this] { return m_batches.size() < kDepth || m_stopped; });
        if (m_stopped)
            return;
        m_batches.push_back(std::move(batch));
        m_ready.notify_one();
    }
    // False once the reader is done and every batch was taken.
    bool pop(CellBatch* batch) {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return !m_batches.empty() || m_closed; });
        if (m_batches.empty())
            return false;
        *batch = std::move(m_batches.front());
        m_batches.pop_front();
        m_room.notify_one();
        return true;
    }
    void close() {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_ready.notify_all();
    }
    // The keeper wants no more (the sheet is full): the reader ends early.
    void stop() {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_batches.clear();
        m_room.notify_all();
    }
    bool stopped() const { return m_stopped.load(std::memory_order_relaxed); }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_ready, m_room;
    std::deque<CellBatch> m_batches;
    bool m_closed = false;
    std::atomic<bool> m_stopped{false};
};

void XlsxWorkbook::readCells(QXmlStreamReader& r, CellQueue& queue) const {
    CellBatch batch;
    batch.cells.reserve(CellQueue::kBatch);
    int row = 0, column = 0;
    bool inData = false;
    while (!r.atEnd() && !queue.stopped()) {
        const auto tok = nextToken(r);
        if (tok == QXmlStreamReader::EndElement && r.name() == u"sheetData")
            inData = false;
        if (tok != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = r.name();
        if (name == u"sheetData") {
            inData = true;
        } else if (inData && name == u"row") {
            bool ok = false;
            const int n = r.attributes().value(QLatin1String("r")).toInt(&ok);
            row = ok && n > 0 ? n : row + 1;
            column = 0;
        } else if (inData && name == u"c") {
            int refRow = 0, refColumn = 0, style = 0;
            QStringView typeAttr;
            const QXmlStreamAttributes attributes = r.attributes();
            for (const QXmlStreamAttribute& a : attributes) {
                const QStringView n = a.name();
                if (n == u"r")
                    parseCellRef(a.value(), &refRow, &refColumn);
                else if (n == u"s")
                    style = a.value().toInt();
                else if (n == u"t")
                    typeAttr = a.value();
            }
            if (row == 0)
                row = 1;  // a cell outside any row element
            if (refRow > 0 && refRow != row)
                row = refRow;
            column = refColumn > 0 ? refColumn : column + 1;
            if ((m_columnLimit > 0 && column > m_columnLimit) || column > 16384 || row > 1048576) {
                r.skipCurrentElement();  // a column the run does not read
                continue;
            }
            RawCell& cell = batch.cells.emplace_back();
            cell.row = row;
            cell.column = column;
            cell.style = style;
            // the type's few letters, kept past the attributes' life
            cell.typeLength = std::min<qsizetype>(typeAttr.size(), 11);
            std::copy_n(typeAttr.utf16(), cell.typeLength, cell.type);
            // The cell's children: <f> (formula, skipped), <v> (the value or the cached result),
            // <is> (an inline string).
            while (!r.atEnd()) {
                const auto t = nextToken(r);
                if (t == QXmlStreamReader::EndElement && r.name() == u"c")
                    break;
                if (t != QXmlStreamReader::StartElement)
                    continue;
                if (r.name() == u"v") {
                    cell.valueAt = batch.text.size();
                    appendElementText(r, batch.text);
                    cell.valueLength = batch.text.size() - cell.valueAt;
                } else if (r.name() == u"is") {
                    cell.inlineAt = batch.text.size();
                    batch.text += readStringItem(r);
                    cell.inlineLength = batch.text.size() - cell.inlineAt;
                    cell.hasInline = true;
                } else {
                    r.skipCurrentElement();
                }
            }
            if (batch.cells.size() >= CellQueue::kBatch) {
                queue.push(std::move(batch));
                batch = CellBatch();
                batch.cells.reserve(CellQueue::kBatch);
            }
        }
    }
    if (!batch.cells.empty())
        queue.push(std::move(batch));
}

std::unique_ptr<Sheet> XlsxWorkbook::sheet(int index, QString* error) {
    auto fail = [&](const QString& message) -> std::unique_ptr<Sheet> {
        if (error)
            *error = message;
        return nullptr;
    };
    if (index < 0 || index >= m_sheets.size())
        return fail(messages::missingSheet(index));
    const SheetPart& part = m_sheets.at(index);
    ZipPackage::Status st;
    const std::unique_ptr<ZipPackage::PartStream> stream = m_zip->openPart(part.part, &st);
    if (!stream)
        return fail(st == ZipPackage::Status::Encrypted ? messages::passwordProtected(m_path) : messages::unreadableSheet(part.name));
    // The part is read as it inflates (never whole in memory) by a thread of its own, which
    // hands the cells on in batches; this thread works out their values and keeps them.
    auto sheet = std::make_unique<GridSheet>(part.name, m_columnLimit);
    sheet->setBudget(GridSheet::kBudgetBytes - m_stringBytes);
    CellQueue queue;
    bool readError = false, declarations = false;
    std::thread reader([&] {
        QXmlStreamReader r(stream.get());
        readCells(r, queue);
        if (!r.hasError() && !queue.stopped()) {
            // to the part's end, where its checksum is compared
            char rest[16384];
            while (stream->read(rest, sizeof rest) > 0) {
            }
        }
        readError = r.hasError();
        declarations = refusedDeclarations(r);
        queue.close();
    });
    CellBatch batch;
    while (queue.pop(&batch)) {
        const QStringView text(batch.text);
        for (const RawCell& c : batch.cells)
            sheet->set(c.row, c.column,
                       cellValue(QStringView(c.type, c.typeLength), c.style, text.sliced(c.valueAt, c.valueLength),
                                 text.sliced(c.inlineAt, c.inlineLength), c.hasInline));
        if (sheet->full())
            queue.stop();
    }
    reader.join();
    if (sheet->full())
        return fail(messages::tooManyCells(part.name));
    if (stream->status() == ZipPackage::Status::TooLarge)
        return fail(messages::tooLarge(m_path));
    if (declarations)
        return fail(messages::markupDeclarations(m_path));
    if (readError || stream->status() != ZipPackage::Status::Ok)
        return fail(messages::unreadableSheet(part.name));
    return sheet;
}

}  // namespace

std::unique_ptr<Workbook> openXlsxWorkbook(const QString& path, QString* error) {
    auto zip = std::make_unique<ZipPackage>();
    if (!zip->open(path)) {
        if (error)
            *error = messages::corruptFile(path);
        return nullptr;
    }
    auto book = std::make_unique<XlsxWorkbook>(path, std::move(zip));
    if (!book->load(error))
        return nullptr;
    return book;
}

}  // namespace sheets
