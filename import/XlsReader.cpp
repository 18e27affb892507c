#include "XlsReader.h"

#include "CellValues.h"
#include "ReadErrors.h"

#include <QFile>
#include <freexl.h>

namespace sheets {

namespace {

// A FreeXL handle, closed when it goes.
class FreeXlHandle {
public:
    FreeXlHandle() = default;
    ~FreeXlHandle() {
        if (m_handle)
            freexl_close(m_handle);
    }
    FreeXlHandle(const FreeXlHandle&) = delete;
    FreeXlHandle& operator=(const FreeXlHandle&) = delete;
    const void** out() { return &m_handle; }
    const void* get() const { return m_handle; }

private:
    const void* m_handle = nullptr;
};

QString openFailure(int rc, const QString& path) {
    switch (rc) {
    case FREEXL_FILE_NOT_FOUND:
        return messages::unreadableFile(path);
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
        return d.isValid() ? QVariant(d) : QVariant(s);
    }
    const QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        return s;
    if (dt.time() == QTime(0, 0))
        return dt.date();
    return dt;
}

class XlsWorkbook : public Workbook {
public:
    XlsWorkbook(QString path, QStringList names) : m_path(std::move(path)), m_names(std::move(names)) {}
    FreeXlHandle handle;

    QStringList sheetNames() const override { return m_names; }

    std::unique_ptr<Sheet> sheet(int index, QString* error) override {
        if (index < 0 || index >= m_names.size()) {
            if (error)
                *error = messages::missingSheet(index);
            return nullptr;
        }
        auto fail = [&] {
            if (error)
                *error = messages::unreadableSheet(m_names.at(index));
            return nullptr;
        };
        if (freexl_select_active_worksheet(handle.get(), static_cast<unsigned short>(index)) != FREEXL_OK)
            return fail();
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(handle.get(), &rows, &columns) != FREEXL_OK)
            return fail();
        auto sheet = std::make_unique<GridSheet>(m_names.at(index));
        sheet->reserveRows(static_cast<int>(rows));
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(handle.get(), r, c, &v) != FREEXL_OK)
                    continue;
                QVariant value;
                switch (v.type) {
                case FREEXL_CELL_INT:
                    value = numberText(v.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    value = numberText(v.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    value = QString::fromUtf8(v.value.text_value);
                    break;
                case FREEXL_CELL_DATE:
                    value = freeXlDate(v.value.text_value, false);
                    break;
                case FREEXL_CELL_DATETIME:
                    value = freeXlDate(v.value.text_value, true);
                    break;
                case FREEXL_CELL_TIME:
                    value = QString::fromLatin1(v.value.text_value);
                    break;
                default:
                    break;
                }
                sheet->set(static_cast<int>(r) + 1, c + 1, std::move(value));
            }
        }
        return sheet;
    }

private:
    QString m_path;
    QStringList m_names;
};

}  // namespace

std::unique_ptr<Workbook> openXlsWorkbook(const QString& path, QString* error) {
    auto fail = [&](const QString& message) -> std::unique_ptr<Workbook> {
        if (error)
            *error = message;
        return nullptr;
    };
    const QByteArray native = QFile::encodeName(path);
    {
        // A quick look first: a workbook with a password is not opened for its cells.
        FreeXlHandle info;
        const int rc = freexl_open_info(native.constData(), info.out());
        if (rc != FREEXL_OK)
            return fail(openFailure(rc, path));
        unsigned int password = 0;
        if (freexl_get_info(info.get(), FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED)
            return fail(messages::passwordProtected(path));
    }
    auto book = std::make_unique<XlsWorkbook>(path, QStringList());
    const int rc = freexl_open(native.constData(), book->handle.out());
    if (rc != FREEXL_OK)
        return fail(openFailure(rc, path));
    unsigned int count = 0;
    if (freexl_get_info(book->handle.get(), FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return fail(messages::corruptFile(path));
    QStringList names;
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(book->handle.get(), static_cast<unsigned short>(i), &name) != FREEXL_OK)
            return fail(messages::corruptFile(path));
        names << QString::fromUtf8(name ? name : "");
    }
    auto out = std::make_unique<XlsWorkbook>(path, names);
    std::swap(*out->handle.out(), *book->handle.out());
    return out;
}

}  // namespace sheets
