#pragma once
// The column expression of a mapping row: what the import puts into one target column.
//  - empty: the column is not imported;
//  - column letters ("C"): the trimmed text of that cell of the current row;
//  - a fixed text in square brackets ("[可用]"): that text, trimmed, on every row;
//  - several of these separated by commas ("B,[年],C"): their values joined in order, trimmed.

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace sheets {
class Sheet;
}

namespace imp {

class ColumnExpr {
public:
    struct Part {
        int column = 0;  // 1 = A; 0 for a fixed text
        QString fixed;
    };

    // nullopt with *error (a short reason) for text that is not an expression; an empty or
    // blank text gives an empty expression.
    static std::optional<ColumnExpr> parse(const QString& text, QString* error = nullptr);
    static ColumnExpr fixedText(const QString& text);

    bool isEmpty() const { return m_parts.isEmpty(); }
    const QList<Part>& parts() const { return m_parts; }
    // The written form, normalised ("a , c" → "A,C").
    QString toString() const;

    // The value of the expression on `row`: a trimmed QString, or the cell's QDate / QDateTime
    // when the expression is one column holding a date (joined parts always give text, a date
    // as yyyy-MM-dd). Empty cells give an empty text.
    QVariant evaluate(const sheets::Sheet& sheet, int row) const;

private:
    QList<Part> m_parts;
};

// The trimmed text of a cell value as the import reads it (dates as yyyy-MM-dd, with
// " hh:mm:ss" when they carry a time of day).
QString cellText(const QVariant& value);

}  // namespace imp
