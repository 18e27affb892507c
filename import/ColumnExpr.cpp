/*
 * Parses the column expression of a mapping row into parts and evaluates them against one row of a
 * sheet. In a part, column 0 marks a fixed text; this cannot clash with a real column, because
 * sheets::columnNumber returns 0 for letters it refuses and parse rejects those. Fixed texts are
 * trimmed when the part is made, so evaluate can return a single one as it is.
 */
#include "import/ColumnExpr.h"

#include "import/Workbook.h"

#include <QDate>
#include <QDateTime>

namespace imp {

std::optional<ColumnExpr> ColumnExpr::parse(const QString& text, QString* error) {
    auto fail = [error](const QString& why) -> std::optional<ColumnExpr> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    ColumnExpr expr;
    if (text.trimmed().isEmpty())
        return expr;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (true) {
        while (i < n && text.at(i).isSpace())
            ++i;
        // A bracketed text runs to the next closing bracket, so commas inside it belong to the
        // text: [a,b] is one part.
        if (i < n && text.at(i) == u'[') {
            const qsizetype close = text.indexOf(u']', i + 1);
            if (close < 0)
                return fail(QStringLiteral("缺少右方括号"));
            expr.m_parts.append(Part{0, text.mid(i + 1, close - i - 1).trimmed()});
            i = close + 1;
            while (i < n && text.at(i).isSpace())
                ++i;
        } else {
            qsizetype end = i;
            while (end < n && text.at(end) != u',')
                ++end;
            const QString letters = text.mid(i, end - i).trimmed();
            // Catches a doubled comma and also a trailing one: after "B," the loop comes round
            // once more with nothing left.
            if (letters.isEmpty())
                return fail(QStringLiteral("逗号之间缺少列"));
            const int column = sheets::columnNumber(letters);
            if (column == 0)
                return fail(QStringLiteral("〖%1〗不是列字母").arg(letters));
            expr.m_parts.append(Part{column, QString()});
            i = end;
        }
        if (i >= n)
            break;
        // Column letters stop at a comma or at the end of the text, so this fails only for text
        // after a bracket, as in [x] B.
        if (text.at(i) != u',')
            return fail(QStringLiteral("各部分之间须用英文逗号隔开"));
        ++i;
    }
    return expr;
}

ColumnExpr ColumnExpr::fixedText(const QString& text) {
    ColumnExpr e;
    e.m_parts.append(Part{0, text.trimmed()});
    return e;
}

QString ColumnExpr::toString() const {
    QStringList out;
    for (const Part& p : m_parts)
        out << (p.column ? sheets::columnLetters(p.column) : QLatin1Char('[') + p.fixed + QLatin1Char(']'));
    return out.join(u',');
}

QString cellText(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    default:
        return value.toString().trimmed();
    }
}

// With one part, a date cell keeps its type. With several, each cell becomes text first and the
// pieces are joined without a separator: B,[年],C with 2023 and 5 gives 2023年5. An empty expression
// gives an empty text.
QVariant ColumnExpr::evaluate(const sheets::Sheet& sheet, int row) const {
    if (m_parts.size() == 1) {
        const Part& p = m_parts.first();
        if (!p.column)
            return p.fixed;
        const QVariant v = sheet.cell(row, p.column);
        const int t = v.typeId();
        if (t == QMetaType::QDate || t == QMetaType::QDateTime)
            return v;
        return cellText(v);
    }
    QString joined;
    for (const Part& p : m_parts)
        joined += p.column ? cellText(sheet.cell(row, p.column)) : p.fixed;
    return joined.trimmed();
}

}  // namespace imp
