/*
 * Opens an .xls file and copies the sheet a caller asks for into a GridSheet. openXlsWorkbook
 * first lets FreeXL look at the file, then has BiffRecords parse the Workbook stream the caller
 * extracted. If that parse succeeds, a Biff8Workbook takes over the records; if the stream is not
 * BIFF8, its dimensions are checked and a FreeXlWorkbook reopens the file by its path. Both
 * classes fill the grid under the inherited column limit, so setColumnLimit has to be called
 * before sheet. Failures return nullptr or false, with a message when the caller passed an error
 * pointer.
 */
#include "import/XlsReader.h"

#include "import/BiffRecords.h"
#include "import/CellValues.h"
#include "import/ReadErrors.h"

#include <QFile>
#include <QtEndian>
#include <freexl.h>

namespace sheets {

namespace {

// A FreeXL handle, closed when it goes.
class FreeXlHandle {
public:
    FreeXlHandle() = default;
    ~FreeXlHandle() {
        // The handle stays null when nothing was opened, so an unused object closes nothing.
        if (m_handle)
            freexl_close(m_handle);
    }
    // Not copyable, because two owners would close the same FreeXL handle twice.
    FreeXlHandle(const FreeXlHandle&) = delete;
    FreeXlHandle& operator=(const FreeXlHandle&) = delete;
    // For one open call per object: a second would overwrite the first handle, which then never
    // gets closed.
    const void** out() { return &m_handle; }
    const void* get() const { return m_handle; }

private:
    const void* m_handle = nullptr;
};

// A missing file and a lack of memory say nothing about the content, so they give the "unreadable"
// message; every other code counts as corrupt.
QString openFailure(int rc, const QString& path) {
    switch (rc) {
    case FREEXL_FILE_NOT_FOUND:
    case FREEXL_INSUFFICIENT_MEMORY:
        return messages::unreadableFile(path);
    default:
        return messages::corruptFile(path);
    }
}

// "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" as FreeXL writes date cells.
QVariant freeXlDate(const char* text, bool withTime) {
    const QString s = QString::fromLatin1(text);
    if (!withTime) {
        const QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
        // Text that does not parse as a date is kept as text, so the cell's content still reaches
        // the user.
        return d.isValid() ? QVariant(d) : QVariant(s);
    }
    const QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        return s;
    // Midnight counts as no time of day: "2024-03-05 00:00:00" gives the QDate 2024-03-05, while
    // "2024-03-05 14:30:00" stays a QDateTime.
    if (dt.time() == QTime(0, 0))
        return dt.date();
    return dt;
}

// Texts are copied into QStrings, so the result does not depend on FreeXL's buffers. Types not
// listed give a null QVariant, which Sheet defines as an empty cell.
QVariant freeXlValue(const FreeXL_CellValue& v) {
    switch (v.type) {
    case FREEXL_CELL_INT:
        return numberText(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return numberText(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return QString::fromUtf8(v.value.text_value);
    case FREEXL_CELL_DATE:
        return freeXlDate(v.value.text_value, false);
    case FREEXL_CELL_DATETIME:
        return freeXlDate(v.value.text_value, true);
    case FREEXL_CELL_TIME:
        return QString::fromLatin1(v.value.text_value);
    default:
        return {};
    }
}

// FreeXL keeps a worksheet as one block of rows x columns cells, sized by the sheet's
// DIMENSIONS record. Before it is given a file, every DIMENSIONS record of the workbook stream
// must describe a sheet that Excel 5 could have made (16,384 rows x 256 columns at most), so a
// record claiming more cannot make it ask for gigabytes.
bool plausibleDimensions(const QByteArray& stream) {
    constexpr quint16 kDimensions = 0x0200;
    constexpr qint64 kMostCells = 16384LL * 256;
    const auto* p = reinterpret_cast<const uchar*>(stream.constData());
    const qsizetype n = stream.size();
    // Each record is a four-byte header, type then payload size, both little-endian, followed by
    // the payload. The step is at least 4 even for an empty payload, so the walk always ends.
    for (qsizetype at = 0; at + 4 <= n;) {
        const quint16 type = qFromLittleEndian<quint16>(p + at);
        const quint16 size = qFromLittleEndian<quint16>(p + at + 2);
        // The eight bytes read below must lie inside both the record and the stream; a shorter or
        // cut-off record is passed over.
        if (type == kDimensions && size >= 8 && at + 4 + size <= n) {
            const uchar* d = p + at + 4;
            // The upper bounds are taken as one past the last row or column, hence no + 1. The
            // 64-bit type keeps the subtraction and the product from overflowing.
            const qint64 rows = qint64(qFromLittleEndian<quint16>(d + 2)) - qFromLittleEndian<quint16>(d);
            const qint64 columns = qint64(qFromLittleEndian<quint16>(d + 6)) - qFromLittleEndian<quint16>(d + 4);
            // Width is tested separately because few rows could hide it: 10 rows x 300 columns is
            // just 3,000 cells but is refused. 20,000 rows x 256 columns make 5,120,000 cells,
            // above the 4,194,304 allowed.
            if (columns > 256 || rows * columns > kMostCells)
                return false;
        }
        at += 4 + size;
    }
    return true;
}

// Excel 5 and 95 workbooks: FreeXL's cells.
class FreeXlWorkbook : public Workbook {
public:
    explicit FreeXlWorkbook(QString path) : m_path(std::move(path)) {}

    // Opens the file with FreeXL and reads the sheet names.
    bool open(QString* error);

    QStringList sheetNames() const override { return m_names; }
    std::unique_ptr<Sheet> sheet(int index, QString* error) override;

private:
    QString m_path;
    FreeXlHandle m_handle;
    QStringList m_names;
};

// Must succeed before sheet is used. On failure the handle is still released by its owner's
// destructor.
bool FreeXlWorkbook::open(QString* error) {
    const QByteArray native = QFile::encodeName(m_path);
    const int rc = freexl_open(native.constData(), m_handle.out());
    unsigned int count = 0;
    // The sheet count is asked for only after a successful open; rc then tells which of the two
    // calls failed.
    if (rc != FREEXL_OK || freexl_get_info(m_handle.get(), FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
        if (error)
            *error = rc != FREEXL_OK ? openFailure(rc, m_path) : messages::corruptFile(m_path);
        return false;
    }
    unsigned int password = 0;
    if (freexl_get_info(m_handle.get(), FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED) {
        if (error)
            *error = messages::passwordProtected(m_path);
        return false;
    }
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(m_handle.get(), static_cast<unsigned short>(i), &name) != FREEXL_OK) {
            if (error)
                *error = messages::corruptFile(m_path);
            return false;
        }
        // A missing name still adds an entry, since sheet uses the same index for m_names and for
        // FreeXL's worksheets.
        m_names << QString::fromUtf8(name ? name : "");
    }
    return true;
}

std::unique_ptr<Sheet> FreeXlWorkbook::sheet(int index, QString* error) {
    if (index < 0 || index >= m_names.size()) {
        if (error)
            *error = messages::missingSheet(index);
        return nullptr;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    // The selection is state of the shared handle, and the dimension and cell calls after it refer
    // to the selected sheet. Two sheets therefore cannot be read from one workbook at the same
    // time.
    if (freexl_select_active_worksheet(m_handle.get(), static_cast<unsigned short>(index)) != FREEXL_OK ||
        freexl_worksheet_dimensions(m_handle.get(), &rows, &columns) != FREEXL_OK) {
        if (error)
            *error = messages::unreadableSheet(m_names.at(index));
        return nullptr;
    }
    auto sheet = std::make_unique<GridSheet>(m_names.at(index), m_columnLimit);
    // Cuts the loop short instead of fetching cells nobody wants: with a limit of 3, a ten-column
    // sheet is read for c = 0 to 2. The cast cannot lose bits, as the limit is below columns here.
    if (m_columnLimit > 0 && columns > m_columnLimit)
        columns = static_cast<unsigned short>(m_columnLimit);
    for (unsigned int r = 0; r < rows && !sheet->full(); ++r)
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            // FreeXL counts from 0 and Sheet from 1, so r = 0, c = 0 is stored as row 1, column 1.
            if (freexl_get_cell_value(m_handle.get(), r, c, &v) == FREEXL_OK && v.type != FREEXL_CELL_NULL)
                sheet->set(static_cast<int>(r) + 1, c + 1, freeXlValue(v));
        }
    // A full grid may lack cells, so it is dropped with an error rather than returned as if
    // complete.
    if (sheet->full()) {
        if (error)
            *error = messages::tooManyCells(m_names.at(index));
        return nullptr;
    }
    return sheet;
}

// Excel 97 and later: the records read by BiffRecords.
class Biff8Workbook : public Workbook {
public:
    explicit Biff8Workbook(BiffRecords records) : m_records(std::move(records)) {}
    QStringList sheetNames() const override { return m_records.sheetNames(); }
    std::unique_ptr<Sheet> sheet(int index, QString* error) override {
        const QStringList names = m_records.sheetNames();
        if (index < 0 || index >= names.size()) {
            if (error)
                *error = messages::missingSheet(index);
            return nullptr;
        }
        auto sheet = std::make_unique<GridSheet>(names.at(index), m_columnLimit);
        const bool read = m_records.readSheet(index, *sheet);
        // Tested before the read result, so an oversized sheet gets its own message whatever
        // readSheet returned.
        if (sheet->full()) {
            if (error)
                *error = messages::tooManyCells(names.at(index));
            return nullptr;
        }
        if (!read) {
            if (error)
                *error = messages::unreadableSheet(names.at(index));
            return nullptr;
        }
        return sheet;
    }

private:
    BiffRecords m_records;
};

}  // namespace

std::unique_ptr<Workbook> openXlsWorkbook(const QString& path, const QByteArray& workbookStream, QString* error) {
    auto fail = [&](const QString& message) -> std::unique_ptr<Workbook> {
        if (error)
            *error = message;
        return nullptr;
    };
    {
        // FreeXL's look at the file: its structure, and whether it has a password.
        FreeXlHandle info;
        const QByteArray native = QFile::encodeName(path);
        const int rc = freexl_open_info(native.constData(), info.out());
        if (rc != FREEXL_OK)
            return fail(openFailure(rc, path));
        unsigned int password = 0;
        if (freexl_get_info(info.get(), FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED)
            return fail(messages::passwordProtected(path));
    }
    BiffRecords records;
    // Only NotBiff8 goes on to FreeXL's cells; an encrypted or corrupt stream ends here.
    switch (records.parse(workbookStream)) {
    case BiffRecords::Result::Ok:
        return std::make_unique<Biff8Workbook>(std::move(records));
    case BiffRecords::Result::Encrypted:
        return fail(messages::passwordProtected(path));
    case BiffRecords::Result::Corrupt:
        return fail(messages::corruptFile(path));
    case BiffRecords::Result::NotBiff8:
        break;
    }
    // Has to come before open, where FreeXL is given the whole file.
    if (!plausibleDimensions(workbookStream))
        return fail(messages::tooLarge(path));
    auto book = std::make_unique<FreeXlWorkbook>(path);
    // open has already set the message, so fail is not used here.
    if (!book->open(error))
        return nullptr;
    return book;
}

}  // namespace sheets
