#pragma once
#include "db/RowSet.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QVector>
#include <QSortFilterProxyModel>
#include <QStringList>

#include <functional>
#include <memory>

// One grid column of a list window.
struct ListColumn {
    // Label: the footer shows footerFormat as it stands ("记录数：" beside a count of its own).
    enum Footer { NoFooter, Count, Sum, Label };
    QString field;      // result column, e.g. "CODE"
    QString caption;    // header and report field label
    QString format;     // number pattern ("0.00##;-0.00##"); empty: "0.####" for decimals
    Footer footer = NoFooter;
    QString footerFormat;  // sum pattern (".00##"); a count is "记录数:N" unless a pattern such as "记录数：0" is given
    bool check = false;    // shown as a check box (ticked for 1)
    int width = 100;
    bool visible = true;
    // A check column the user may tick in the grid (the selection marks of group messages).
    // The ticks live only in the loaded list: every load starts from the fetched values.
    bool editable = false;
    // A code shown as its text: value n shows valueTexts[n] (an empty value counts as 0).
    QStringList valueTexts;
    // Cell alignment; none: numbers to the right, the rest to the left.
    Qt::Alignment align = {};

    // Windows declare their columns in the style of FieldDef:
    //   ListColumn::text("CODE", "编码").width(120).count("记录数：0")
    //   ListColumn::number("YE", "当前余额", "0.##").sum("0.00")
    //   ListColumn::text("STOP", "是否停用").width(70).check()
    class Builder;
    static Builder text(const QString& field, const QString& caption);
    // A number shown with `format` ("0.##"); an empty format shows decimals as "0.####".
    static Builder number(const QString& field, const QString& caption, const QString& format = QString());
};

// The fluent declaration of one column; it converts to the ListColumn it describes.
class ListColumn::Builder {
public:
    explicit Builder(const ListColumn& column) : m_column(column) {}

    Builder& width(int pixels) {
        m_column.width = pixels;
        return *this;
    }
    // Shown as a check box, ticked for 1.
    Builder& check() {
        m_column.check = true;
        return *this;
    }
    // A check box the user may tick in the grid.
    Builder& editable() {
        m_column.check = true;
        m_column.editable = true;
        return *this;
    }
    // Starts hidden in the grid; the report's fields still have it.
    Builder& hidden() {
        m_column.visible = false;
        return *this;
    }
    // The footer counts the rows: "记录数:N", or the number in `pattern` ("记录数：0").
    Builder& count(const QString& pattern = QString()) {
        m_column.footer = ListColumn::Count;
        m_column.footerFormat = pattern;
        return *this;
    }
    // The footer sums the column with `pattern` (".00##"); empty: "0.##".
    Builder& sum(const QString& pattern = QString()) {
        m_column.footer = ListColumn::Sum;
        m_column.footerFormat = pattern;
        return *this;
    }
    // The footer shows `text` as it stands ("记录数：" beside a count of its own).
    Builder& label(const QString& text) {
        m_column.footer = ListColumn::Label;
        m_column.footerFormat = text;
        return *this;
    }
    // A code shown as its text: value n shows texts[n] (an empty value counts as 0).
    Builder& texts(const QStringList& texts) {
        m_column.valueTexts = texts;
        return *this;
    }
    Builder& align(Qt::Alignment alignment) {
        m_column.align = alignment;
        return *this;
    }

    operator ListColumn() const { return m_column; }

private:
    ListColumn m_column;
};

inline ListColumn::Builder ListColumn::text(const QString& field, const QString& caption) {
    ListColumn c;
    c.field = field;
    c.caption = caption;
    return Builder(c);
}

inline ListColumn::Builder ListColumn::number(const QString& field, const QString& caption, const QString& format) {
    ListColumn c;
    c.field = field;
    c.caption = caption;
    c.format = format;
    return Builder(c);
}

// A read-only snapshot of one SELECT shown through the window's columns.
class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListModel(QObject* parent = nullptr);

    // data(index, KeyRole) is the row's key (the key field's value), whatever the column.
    enum Role { KeyRole = Qt::UserRole + 1 };
    // The result column that identifies a row ("AUTOID" unless the list says otherwise).
    void setKeyField(const QString& field);
    const QString& keyField() const { return m_keyField; }
    // The model row of a key (compared as text), -1 when no row has it; a hash built once per
    // load, not a scan.
    int rowOfKey(const QVariant& key) const;

    void setColumns(const QList<ListColumn>& columns);
    const QList<ListColumn>& columns() const { return m_columns; }
    void setRows(const db::RowSet& rows);
    const db::RowSet& rows() const { return m_rows; }
    void clear();

    // Rows whose STOP is 1 are drawn in red (when the list has a STOP column).
    void setStopColumn(const QString& field) { m_stopField = field; }
    // A window's own text colour of a row (an invalid colour: the default). A stopped row
    // stays red whatever the rule says.
    using RowColour = std::function<QColor(const ListModel& model, int row)>;
    void setRowColour(RowColour rule) { m_rowColour = std::move(rule); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Ticks and unticks an editable check column (Qt::CheckStateRole); nothing else is editable.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The raw value of a row (model row) by result column name (a tick as ticked now).
    QVariant value(int row, const QString& field) const;
    // Ticks of an editable check column: one row, or every row at once (one repaint).
    void setMark(int row, const QString& field, int mark);
    void setAllMarks(const QString& field, int mark);
    // The loaded rows with the ticks as they are now (a copy for the group-message windows).
    db::RowSet rowsWithMarks() const;
    QVariant sortValue(int row, int column) const;
    // The grid's sort order of two model rows by a column: NULL first, numbers as numbers,
    // dates and timestamps in time order, everything else as text in the user's collation
    // (QString::localeAwareCompare). The keys of a column are made at its first sort after a
    // load and kept until the rows change.
    bool lessThan(int column, int leftRow, int rightRow) const;
    // The footer text of a column ("记录数:12", a sum, or empty); the footers are worked out
    // once per load.
    QString footerText(int column) const;
    // Removes rows (model rows) after they were deleted in the database, one block of adjacent
    // rows at a time, so views keep their selection and scroll position.
    void removeRowsAt(QList<int> rows);

private:
    QList<ListColumn> m_columns;
    QList<int> m_resultIndex;  // result column of each grid column (-1: missing)
    db::RowSet m_rows;
    QString m_stopField;
    int m_stopIndex = -1;
    RowColour m_rowColour;
    QHash<int, QVector<int>> m_marks;  // result column of an editable check column → tick per row
    void resetMarks();

    struct SortKeys;
    mutable QHash<int, std::shared_ptr<const SortKeys>> m_sortKeys;  // by result column
    mutable const SortKeys* m_lastKeys = nullptr;
    mutable int m_lastKeysColumn = -1;
    mutable QStringList m_footers;  // by grid column, empty until asked for
    QString m_keyField = QStringLiteral("AUTOID");
    int m_keyIndex = -1;
    mutable QHash<QString, int> m_rowOfKey;  // built on first look-up after the rows change
    mutable bool m_rowOfKeyBuilt = false;
    const SortKeys& sortKeys(int resultColumn) const;
    QString computeFooter(int column) const;
    void rowsChanged();
    void keysChanged();  // the key column or the rows changed: the key look-up is built again
};

// Sorting by the raw values (numbers as numbers, dates as dates).
class ListSortProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};
