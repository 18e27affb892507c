/*
 * Builds typed in-memory tables and small XML templates for report tests, and flattens a laid-out
 * document into lists of strings that can be compared with expected output. Test data goes in
 * through makeRows, with dec supplying exact decimals, and reportXml supplies the template. After
 * layout, pageTexts reads back one page and allTexts joins the pages in order.
 */
#pragma once
#include "report/DataSource.h"
#include "report/Document.h"
#include "report/Engine.h"
#include "report/Template.h"

#include <QStringList>
#include <QVariant>

// Rows built in memory: column names and values; each column takes the type of its first
// non-null value (exact decimals with the most places any value has).
inline db::RowSet makeRows(const QStringList& columns, const QList<QVariantList>& values) {
    QVector<db::Column> cols;
    for (int i = 0; i < columns.size(); ++i) {
        db::Column col;
        col.name = columns[i];
        col.field = columns[i];
        bool typed = false;
        for (const QVariantList& row : values) {
            // value(i) yields an invalid QVariant when a row is shorter than the column list, so a
            // missing trailing cell counts as null.
            const QVariant v = row.value(i);
            if (!v.isValid())
                continue;
            // A decimal does not end the scan, since a later one may need more places: 80, 400 and
            // 150.5 give scale 1.
            if (v.metaType() == QMetaType::fromType<db::Decimal>()) {
                col.type = db::ColumnType::Decimal;
                col.scale = std::max(col.scale, v.value<db::Decimal>().scale());
                typed = true;
                continue;
            }
            if (typed)
                break;
            typed = true;
            switch (v.metaType().id()) {
            case QMetaType::Int:
                col.type = db::ColumnType::Integer;
                break;
            case QMetaType::LongLong:
                col.type = db::ColumnType::BigInt;
                break;
            case QMetaType::Double:
                col.type = db::ColumnType::Double;
                break;
            case QMetaType::QDate:
                col.type = db::ColumnType::Date;
                break;
            case QMetaType::QDateTime:
                col.type = db::ColumnType::Timestamp;
                break;
            case QMetaType::QTime:
                col.type = db::ColumnType::Time;
                break;
            case QMetaType::Bool:
                col.type = db::ColumnType::Boolean;
                break;
            case QMetaType::QByteArray:
                col.type = db::ColumnType::Blob;
                break;
            default:
                col.type = db::ColumnType::Text;
            }
        }
        cols << col;
    }
    db::RowSet r(cols);
    for (const QVariantList& v : values)
        r.appendRow(v);
    return r;
}

// The text must be a valid decimal literal, because the parse result is dereferenced directly.
inline QVariant dec(const char* text) {
    return QVariant::fromValue(*db::Decimal::parse(QString::fromLatin1(text)));
}

// The texts of one page, top to bottom, left to right.
inline QStringList pageTexts(const report::Document& d, int page) {
    std::vector<const report::Item*> items;
    for (const report::Item& it : d.pages[size_t(page)].items)
        if (it.kind == report::Item::Text)
            items.push_back(&it);
    std::stable_sort(items.begin(), items.end(), [](const report::Item* a, const report::Item* b) {
        // Tops within 0.01 count as one line, so tiny rounding differences do not upset the
        // left-to-right order.
        if (std::abs(a->rect.top() - b->rect.top()) > 0.01)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QStringList out;
    for (const report::Item* it : items)
        out << it->text;
    return out;
}

inline QStringList allTexts(const report::Document& d) {
    QStringList out;
    for (int p = 0; p < d.pageCount(); ++p)
        out += pageTexts(d, p);
    return out;
}

// A template from XML text around the given bands, on an A4 page with 10 mm margins.
inline QByteArray reportXml(const QString& bands, const QString& page = QStringLiteral("<page paper=\"A4\"/>")) {
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report name=\"测试\" size=\"9\">\n") + page +
            QStringLiteral("\n") + bands + QStringLiteral("\n</report>\n"))
        .toUtf8();
}
