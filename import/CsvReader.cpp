/*
 * Decodes CSV bytes to text and splits the text into the cells of a single sheet. openCsvWorkbook
 * settles the encoding through decodeCsvText before a workbook exists, so a file that cannot be
 * decoded is refused with a line number. The workbook keeps the text, and its sheet method runs
 * scanCsv over it on each call, storing the fields in a GridSheet. scanCsv knows nothing of
 * storage: it passes fields to a callback, which parseCsv uses to collect plain lists instead.
 */
#include "import/CsvReader.h"

#include "import/CellValues.h"
#include "import/ReadErrors.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <functional>
#include <utility>

namespace sheets {

namespace {

// Counts raw '\n' bytes, which works before decoding because neither UTF-8 nor GBK uses that byte
// inside a longer character.
int lineAt(const QByteArray& bytes, qsizetype offset) {
    return static_cast<int>(QByteArrayView(bytes).first(offset).count('\n')) + 1;
}

// Where UTF-8 fails first (-1: valid), and how many characters of three bytes (CJK) it has.
struct Utf8Scan {
    qsizetype firstBad = -1;
    qsizetype bad = 0;
    qsizetype threeByte = 0;
};

Utf8Scan scanUtf8(const QByteArray& bytes, qsizetype from) {
    Utf8Scan s;
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = from; i < n;) {
        const uchar c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        // least is the smallest code a sequence of this length may carry: E0 80 80 decodes to 0,
        // below 0x800, and is refused as an overlong form.
        char32_t code = 0, least = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1, code = c & 0x1F, least = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2, code = c & 0x0F, least = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3, code = c & 0x07, least = 0x10000;
        } else {
            more = -1;
        }
        bool ok = more > 0 && i + more < n;  // the whole sequence is in the text
        if (ok) {
            for (int k = 1; k <= more; ++k) {
                if ((p[i + k] & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                code = (code << 6) | (p[i + k] & 0x3F);
            }
            ok = ok && code >= least && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        }
        if (!ok) {
            if (s.firstBad < 0)
                s.firstBad = i;
            // The scan resumes at the next byte, so one broken character can count several times:
            // E4 B8 before a comma adds two to bad.
            ++s.bad;
            ++i;
            continue;
        }
        if (more == 2)
            ++s.threeByte;
        i += more + 1;
    }
    return s;
}

// Where GBK fails first (-1: valid): a lead byte 0x81-0xFE takes a trail byte 0x40-0x7E or
// 0x80-0xFE; a line end is never a trail byte.
qsizetype firstBadGbk(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const uchar c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c == 0x80 || c == 0xFF || i + 1 >= n)
            return i;
        const uchar t = p[i + 1];
        if (!((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFE)))
            return i;
        // The pair is stepped over whole because a trail byte may look like ASCII, such as 0x41.
        i += 2;
    }
    return -1;
}

}  // namespace

// Tries a byte-order mark first, then UTF-8, then GBK. Plain ASCII passes as UTF-8, and a marked
// file that fails is refused without trying another encoding.
std::optional<QString> decodeCsvText(const QByteArray& bytes, int* badLine) {
    auto refuse = [&](qsizetype offset) -> std::optional<QString> {
        if (badLine)
            *badLine = lineAt(bytes, offset);
        return std::nullopt;
    };
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        const Utf8Scan s = scanUtf8(bytes, 3);
        if (s.firstBad >= 0)
            return refuse(s.firstBad);
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringConverter::Utf16);  // reads and drops the byte-order mark
        QString text = utf16(bytes);
        if (utf16.hasError()) {
            // the line of the first character that does not decode
            const qsizetype at = text.indexOf(QChar::ReplacementCharacter);
            const int line = at < 0 ? 1 : static_cast<int>(QStringView(text).first(at).count(u'\n')) + 1;
            if (badLine)
                *badLine = line;
            return std::nullopt;
        }
        return text;
    }
    const Utf8Scan s = scanUtf8(bytes, 0);
    if (s.firstBad < 0)
        return QString::fromUtf8(bytes);
    // Chinese text in UTF-8 is mostly characters of three bytes; GBK text read as UTF-8 has
    // almost none and fails at nearly every character.
    if (s.threeByte > 4 * s.bad)
        return refuse(s.firstBad);
    // Reached when three-byte characters are at most four times the failures: 1000 against 3 is
    // damaged UTF-8 and was refused above, while 0 against 500 goes on as GBK.
    const qsizetype gbkBad = firstBadGbk(bytes);
    if (gbkBad >= 0)
        return refuse(gbkBad);
    QStringDecoder gbk("GBK");
    if (!gbk.isValid())
        gbk = QStringDecoder("GB18030");
    if (!gbk.isValid())
        return refuse(s.firstBad);
    QString text = gbk(bytes);
    // firstBadGbk tests byte ranges only; a pair within them that stands for no character can
    // still show up here as a replacement character.
    const qsizetype replaced = text.indexOf(QChar::ReplacementCharacter);
    if (gbk.hasError() || replaced >= 0) {
        if (badLine)
            *badLine = replaced < 0 ? 1 : static_cast<int>(QStringView(text).first(replaced).count(u'\n')) + 1;
        return std::nullopt;
    }
    return text;
}

// Walks the text once and calls cell as each field ends, in row and column order; cell may move
// the field's text away, since it is cleared afterwards. Returns 0, or the line of a quote left
// open. In that case the earlier fields have already been passed on, and the caller has to decide
// what becomes of them.
int scanCsv(const QString& text, const std::function<void(int row, int column, QString& field)>& cell) {
    int line = 1, quoteLine = 0;
    int row = 1, column = 1;
    QString field;
    bool quoted = false;      // inside a quoted part
    bool rowStarted = false;  // the current row has a field or a separator
    const qsizetype n = text.size();
    const QChar* s = text.constData();
    auto endField = [&] {
        cell(row, column, field);
        field.clear();
        ++column;
    };
    auto endRow = [&] {
        endField();
        ++row;
        column = 1;
        rowStarted = false;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        // A \r\n pair counts as one line end: inside quotes at its \n, outside them further down,
        // where the \r takes the \n along.
        if (c == u'\n' || (c == u'\r' && !(i + 1 < n && s[i + 1] == u'\n')))
            ++line;
        if (quoted) {
            if (c == u'"') {
                // A doubled quote stands for one quote in the text: "b""c" gives b"c.
                if (i + 1 < n && s[i + 1] == u'"') {
                    field.append(u'"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field.append(c);
            }
            continue;
        }
        // A quote opens a quoted part only while the field is still empty; in 5"x it is kept as
        // text.
        if (c == u'"' && field.isEmpty()) {
            quoted = true;
            quoteLine = line;
            rowStarted = true;
        } else if (c == u',') {
            endField();
            rowStarted = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && s[i + 1] == u'\n') {
                ++i;
                ++line;
            }
            endRow();
        } else {
            field.append(c);
            rowStarted = true;
        }
    }
    if (quoted)
        return quoteLine;
    // Sends a last row that has no line end. After "a,b\n" nothing is pending, so no empty row is
    // added, while "a," still gets its empty second field.
    if (rowStarted || !field.isEmpty())
        endRow();
    return 0;
}

QList<QStringList> parseCsv(const QString& text, int* openQuoteLine) {
    QList<QStringList> rows;
    const int open = scanCsv(text, [&rows](int row, int column, QString& field) {
        // Rows arrive in order, and even an empty line passes one empty field, so adding a single
        // list is enough.
        if (rows.size() < row)
            rows.append(QStringList());
        Q_UNUSED(column);
        rows.last().append(field);
    });
    if (openQuoteLine)
        *openQuoteLine = open;
    return rows;
}

namespace {

// The decoded text is kept; the sheet's cells are made from it when the sheet is asked for,
// without an empty field ever taking room.
class CsvWorkbook : public Workbook {
public:
    CsvWorkbook(QString path, QString text) : m_path(std::move(path)), m_name(QFileInfo(m_path).completeBaseName()), m_text(std::move(text)) {}
    QStringList sheetNames() const override { return {m_name}; }
    std::unique_ptr<Sheet> sheet(int index, QString* error) override {
        auto fail = [&](const QString& message) -> std::unique_ptr<Sheet> {
            if (error)
                *error = message;
            return nullptr;
        };
        if (index != 0)
            return fail(messages::missingSheet(index));
        auto sheet = std::make_unique<GridSheet>(m_name, m_columnLimit);
        GridSheet& cells = *sheet;
        const int openQuote = scanCsv(m_text, [&cells](int row, int column, QString& field) {
            if (!field.isEmpty())
                cells.set(row, column, std::exchange(field, QString()));
        });
        // Fields stored before the open quote are discarded with the sheet, so the caller gets a
        // whole sheet or none.
        if (openQuote > 0)
            return fail(messages::openQuote(m_path, openQuote));
        if (sheet->full())
            return fail(messages::tooManyCells(m_name));
        return sheet;
    }

private:
    // m_path must stay declared before m_name, whose initialiser reads it.
    QString m_path;
    QString m_name;
    QString m_text;
};

}  // namespace

std::unique_ptr<Workbook> openCsvWorkbook(const QString& path, const QByteArray& bytes, QString* error) {
    int badLine = 0;
    std::optional<QString> text = decodeCsvText(bytes, &badLine);
    if (!text) {
        if (error)
            *error = messages::unknownEncoding(path, badLine);
        return nullptr;
    }
    return std::make_unique<CsvWorkbook>(path, std::move(*text));
}

}  // namespace sheets
