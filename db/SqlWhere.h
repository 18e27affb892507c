#pragma once
#include <QString>
#include <QVariantList>

#include <initializer_list>

namespace db {

// A piece of SQL condition with its bound values: the text holds '?' where the values go.
// List windows, query dialogs and choosers append to one; nothing a user typed is ever
// part of the text.
struct SqlWhere {
    QString text;
    QVariantList params;

    SqlWhere() = default;
    SqlWhere(QString t, QVariantList p = {}) : text(std::move(t)), params(std::move(p)) {}

    bool isEmpty() const { return text.trimmed().isEmpty(); }
    SqlWhere& add(const QString& fragment, const QVariantList& values = {}) {
        text += fragment;
        params += values;
        return *this;
    }
    SqlWhere& add(const SqlWhere& other) { return add(other.text, other.params); }
    SqlWhere& operator+=(const SqlWhere& other) { return add(other); }
    friend SqlWhere operator+(SqlWhere a, const SqlWhere& b) { return a.add(b); }
    // Typed text compared with a column. A bare '?' takes the column's declared type, so text
    // longer than the column fails with "string right truncation" instead of matching nothing;
    // the text is therefore passed as a text of its own length, up to kTextParamLength
    // characters (the most a UTF8 VARCHAR holds; no searched column is that long, so longer text
    // matches nothing).
    static constexpr int kTextParamLength = 8191;
    static QString textParam() { return QStringLiteral("CAST(? AS VARCHAR(%1))").arg(kTextParamLength); }
    // " AND col containing ?": the rows whose column holds the text, ignoring case. Literal:
    // containing knows no wildcards, so '%', '_' and '\' are matched as themselves.
    static SqlWhere containing(const QString& column, const QString& value) {
        return containingAny({column}, value);
    }
    // " AND (col containing ? OR col2 containing ? ...)" for one typed text.
    static SqlWhere containingAny(const QStringList& columns, const QString& value) {
        SqlWhere w;
        if (columns.isEmpty())
            return w;
        if (value.size() > kTextParamLength)
            return SqlWhere(QStringLiteral(" AND 1=0"));
        QStringList parts;
        for (const QString& c : columns) {
            parts << c + QStringLiteral(" containing ") + textParam();
            w.params << value;
        }
        w.text = QStringLiteral(" AND (") + parts.join(QStringLiteral(" OR ")) + QStringLiteral(")");
        return w;
    }
    // " AND col = ?" for a typed text.
    static SqlWhere equalsText(const QString& column, const QString& value) {
        if (value.size() > kTextParamLength)
            return SqlWhere(QStringLiteral(" AND 1=0"));
        return SqlWhere(QStringLiteral(" AND ") + column + QStringLiteral(" = ") + textParam(), {value});
    }
    // "?,?,?" for n values.
    static QString placeholders(qsizetype n) {
        QString s;
        for (qsizetype i = 0; i < n; ++i)
            s += i ? QStringLiteral(",?") : QStringLiteral("?");
        return s;
    }
};

}  // namespace db
