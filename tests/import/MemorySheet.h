/*
 * Serves lists of values through the sheets::Sheet and sheets::Workbook interfaces, so import code
 * can be run without a file. Positions count from 1 outside and from 0 in the lists, and rows may
 * differ in length. The sizes are worked out from the stored values at each call, while gaps and
 * positions outside the rows read as null.
 */
#pragma once
// A worksheet held in memory, for tests of the import engine: rows of values (QString, QDate,
// QDateTime or a null QVariant), row 1 first, column A first, as the workbook readers give them.

#include "import/Workbook.h"

#include <QList>
#include <QVariant>

class MemorySheet : public sheets::Sheet {
public:
    explicit MemorySheet(QList<QVariantList> rows = {}, QString name = QStringLiteral("Sheet1"))
        : m_rows(std::move(rows)), m_name(std::move(name)) {}

    void addRow(const QVariantList& values) { m_rows.append(values); }
    // Pads as needed: set(3, 2, v) on an empty sheet adds three rows and one null before v. Row
    // and column must be at least 1.
    void set(int row, int column, const QVariant& v) {
        while (m_rows.size() < row)
            m_rows.append(QVariantList());
        QVariantList& r = m_rows[row - 1];
        while (r.size() < column)
            r.append(QVariant());
        r[column - 1] = v;
    }

    QString name() const override { return m_name; }
    int rowCount() const override {
        for (int r = int(m_rows.size()); r > 0; --r)
            for (const QVariant& v : m_rows.at(r - 1))
                if (!v.isNull())
                    return r;
        return 0;
    }
    int columnCount() const override {
        int n = 0;
        for (const QVariantList& r : m_rows)
            for (int c = int(r.size()); c > n; --c)
                if (!r.at(c - 1).isNull()) {
                    n = c;
                    break;
                }
        return n;
    }
    QVariant cell(int row, int column) const override {
        if (row < 1 || row > m_rows.size() || column < 1)
            return QVariant();
        const QVariantList& r = m_rows.at(row - 1);
        if (column > r.size())
            return QVariant();
        const QVariant& v = r.at(column - 1);
        // Empty text reads as an empty cell.
        if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
            return QVariant();
        return v;
    }

private:
    QList<QVariantList> m_rows;
    QString m_name;
};

// A workbook of memory sheets.
class MemoryWorkbook : public sheets::Workbook {
public:
    QList<MemorySheet> sheets;
    QStringList sheetNames() const override {
        QStringList n;
        for (const MemorySheet& s : sheets)
            n << s.name();
        return n;
    }
    std::unique_ptr<sheets::Sheet> sheet(int index, QString* error) override {
        if (index < 0 || index >= sheets.size()) {
            if (error)
                *error = QStringLiteral("no such sheet");
            return nullptr;
        }
        // The caller owns a copy, so later changes to the list do not reach it.
        return std::make_unique<MemorySheet>(sheets.at(index));
    }
};
