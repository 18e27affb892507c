#include "CsvReader.h"

#include "CellValues.h"
#include "ReadErrors.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace sheets {

QString decodeCsvText(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringConverter::Utf16);  // reads and drops the byte-order mark
        return utf16(bytes);
    }
    {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString text = utf8(bytes);
        if (!utf8.hasError())
            return text;
    }
    QStringDecoder gbk("GBK");
    if (!gbk.isValid())
        gbk = QStringDecoder("GB18030");
    if (gbk.isValid())
        return gbk(bytes);
    return QString::fromLocal8Bit(bytes);
}

QList<QStringList> parseCsv(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;      // inside a quoted part
    bool rowStarted = false;  // the current row has a field or a separator
    const qsizetype n = text.size();
    const QChar* s = text.constData();
    auto endField = [&] {
        row.append(field);
        field.clear();
    };
    auto endRow = [&] {
        endField();
        rows.append(row);
        row.clear();
        rowStarted = false;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (quoted) {
            if (c == u'"') {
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
        if (c == u'"' && field.isEmpty()) {
            quoted = true;
            rowStarted = true;
        } else if (c == u',') {
            endField();
            rowStarted = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && s[i + 1] == u'\n')
                ++i;
            endRow();
        } else {
            field.append(c);
            rowStarted = true;
        }
    }
    if (rowStarted || !field.isEmpty())
        endRow();
    return rows;
}

namespace {

class CsvWorkbook : public Workbook {
public:
    CsvWorkbook(QString name, QList<QStringList> rows) : m_name(std::move(name)), m_rows(std::move(rows)) {}
    QStringList sheetNames() const override { return {m_name}; }
    std::unique_ptr<Sheet> sheet(int index, QString* error) override {
        if (index != 0) {
            if (error)
                *error = messages::missingSheet(index);
            return nullptr;
        }
        auto sheet = std::make_unique<GridSheet>(m_name);
        sheet->reserveRows(m_rows.size());
        for (int r = 0; r < m_rows.size(); ++r) {
            const QStringList& fields = m_rows.at(r);
            for (int c = 0; c < fields.size(); ++c)
                sheet->set(r + 1, c + 1, fields.at(c));
        }
        return sheet;
    }

private:
    QString m_name;
    QList<QStringList> m_rows;
};

}  // namespace

std::unique_ptr<Workbook> openCsvWorkbook(const QString& path, const QByteArray& bytes) {
    return std::make_unique<CsvWorkbook>(QFileInfo(path).completeBaseName(), parseCsv(decodeCsvText(bytes)));
}

}  // namespace sheets
