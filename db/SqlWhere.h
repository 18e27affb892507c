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
    // " AND (col containing ? OR col2 containing ? ...)" for one typed text.
    static SqlWhere containingAny(const QStringList& columns, const QString& value) {
        SqlWhere w;
        if (columns.isEmpty())
            return w;
        QStringList parts;
        for (const QString& c : columns) {
            parts << c + QStringLiteral(" containing ?");
            w.params << value;
        }
        w.text = QStringLiteral(" AND (") + parts.join(QStringLiteral(" OR ")) + QStringLiteral(")");
        return w;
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
