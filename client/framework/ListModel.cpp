#include "client/framework/ListModel.h"

#include "client/framework/Formats.h"

#include <QBrush>
#include <QCollator>
#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <numeric>
#include <vector>

// The sort keys of one result column: each row's value in a form that compares quickly and
// orders exactly as the values themselves do (NULL first; numbers as numbers; dates and
// timestamps in time order; everything else as text by QString::localeAwareCompare).
struct ListModel::SortKeys {
    enum Kind { Number, Date, Timestamp, Ranked };
    Kind kind = Ranked;
    // One flag per row, tested before any key: a NULL row has only a default entry in the key
    // vector.
    std::vector<bool> null;
    // Of the four key vectors only the one that matches kind is filled; the others stay empty.
    std::vector<db::Decimal> numbers;  // Number
    std::vector<qint64> days;          // Date: Julian day
    std::vector<QDateTime> times;      // Timestamp
    std::vector<int> ranks;            // Ranked: place of the text among the column's texts

    static SortKeys make(const db::RowSet& rows, int column);
    // Two NULL rows count as equal: with both flags set the first test returns !true, so false, in
    // either direction. Sorting needs that, as a row must not be less than its equal.
    bool less(int a, int b) const {
        if (null[size_t(a)])
            return !null[size_t(b)];
        if (null[size_t(b)])
            return false;
        switch (kind) {
        case Number:
            return numbers[size_t(a)] < numbers[size_t(b)];
        case Date:
            return days[size_t(a)] < days[size_t(b)];
        case Timestamp:
            return times[size_t(a)] < times[size_t(b)];
        case Ranked:
            return ranks[size_t(a)] < ranks[size_t(b)];
        }
        return false;
    }
};

// Chooses the kind from the column's declared type, flags the NULL rows, then fills the one vector
// that less will read for that kind.
ListModel::SortKeys ListModel::SortKeys::make(const db::RowSet& rows, int column) {
    SortKeys k;
    const int n = rows.rowCount();
    // A result column holds values of one type (or NULL).
    switch (rows.columns()[column].type) {
    case db::ColumnType::SmallInt:
    case db::ColumnType::Integer:
    case db::ColumnType::BigInt:
    case db::ColumnType::Decimal:
    case db::ColumnType::Double:
        k.kind = Number;
        break;
    case db::ColumnType::Date:
        k.kind = Date;
        break;
    case db::ColumnType::Timestamp:
        k.kind = Timestamp;
        break;
    default:
        k.kind = Ranked;
        break;
    }
    // The flags come first because the loops below use them to skip NULL rows.
    k.null.assign(size_t(n), false);
    for (int r = 0; r < n; ++r)
        k.null[size_t(r)] = rows.isNull(r, column);
    switch (k.kind) {
    case Number:
        k.numbers.resize(size_t(n));
        for (int r = 0; r < n; ++r)
            if (!k.null[size_t(r)])
                k.numbers[size_t(r)] = Formats::toDecimal(rows.value(r, column));
        break;
    case Date:
        k.days.resize(size_t(n));
        for (int r = 0; r < n; ++r)
            if (!k.null[size_t(r)])
                k.days[size_t(r)] = rows.value(r, column).toDate().toJulianDay();
        break;
    case Timestamp:
        k.times.resize(size_t(n));
        for (int r = 0; r < n; ++r)
            if (!k.null[size_t(r)])
                k.times[size_t(r)] = rows.value(r, column).toDateTime();
        break;
    case Ranked: {
        // Each distinct text once, put in order; every row gets its text's place.
        QHash<QString, int> distinctIndex;
        QStringList distinct;
        // Used in two stages: first each row's index into distinct, and after the sort the place
        // of that text.
        k.ranks.assign(size_t(n), 0);
        for (int r = 0; r < n; ++r) {
            if (k.null[size_t(r)])
                continue;
            const QString text = rows.value(r, column).toString();
            auto it = distinctIndex.constFind(text);
            if (it == distinctIndex.constEnd()) {
                // The size before the append is the index the text is about to get in distinct.
                it = distinctIndex.insert(text, int(distinct.size()));
                distinct << text;
            }
            k.ranks[size_t(r)] = *it;
        }
        // Holds indexes into distinct, so sorting moves integers and leaves the texts where ranks
        // expects them.
        std::vector<int> order(size_t(distinct.size()));
        std::iota(order.begin(), order.end(), 0);
        // Collation keys put the texts in order quickly; the collation itself then checks each
        // text against the one before it, and sorts the texts itself when the two disagree.
        {
            std::vector<QCollatorSortKey> keys;
            keys.reserve(size_t(distinct.size()));
            for (const QString& t : distinct)
                keys.push_back(QCollator::defaultSortKey(t));
            std::sort(order.begin(), order.end(), [&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
        }
        std::vector<int> step(order.size(), 0);  // 1 where a text sorts after the one before it
        bool agreed = true;
        // Stops at the first pair out of order. The steps after it are then still 0, but the
        // second sort writes every step from 1 on again.
        for (size_t i = 1; i < order.size() && agreed; ++i) {
            const int c = QString::localeAwareCompare(distinct[order[i - 1]], distinct[order[i]]);
            agreed = c <= 0;
            // Different texts that collate as equal get step 0 and so share a rank, which makes
            // less treat them as equal, just as the collation does.
            step[i] = c < 0 ? 1 : 0;
        }
        if (!agreed) {
            std::sort(order.begin(), order.end(),
                      [&](int a, int b) { return QString::localeAwareCompare(distinct[a], distinct[b]) < 0; });
            for (size_t i = 1; i < order.size(); ++i)
                step[i] = QString::localeAwareCompare(distinct[order[i - 1]], distinct[order[i]]) < 0 ? 1 : 0;
        }
        // Turns sorted order into a place per text by adding up the steps. For distinct B, A, C
        // the order is 1, 0, 2 and the steps are 0, 1, 1, so place becomes 1, 0, 2: B second, A
        // first, C third.
        std::vector<int> place(order.size(), 0);
        int rank = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            rank += step[i];
            place[size_t(order[i])] = rank;
        }
        for (int r = 0; r < n; ++r)
            if (!k.null[size_t(r)])
                k.ranks[size_t(r)] = place[size_t(k.ranks[size_t(r)])];
        break;
    }
    }
    return k;
}

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent) {}

// Has to run after every change to m_rows or the columns. m_lastKeys points into an entry owned by
// m_sortKeys, so it is reset together with the hash; otherwise the next comparison would read
// freed keys.
void ListModel::rowsChanged() {
    m_sortKeys.clear();
    m_lastKeys = nullptr;
    m_lastKeysColumn = -1;
    m_footers.clear();
    keysChanged();
}

// The field's position is looked up again because another result may have it in a different place
// or not at all. The hash itself waits for the next rowOfKey.
void ListModel::keysChanged() {
    m_keyIndex = m_rows.indexOf(m_keyField);
    m_rowOfKey.clear();
    m_rowOfKeyBuilt = false;
}

void ListModel::setKeyField(const QString& field) {
    if (field == m_keyField)
        return;
    m_keyField = field;
    keysChanged();
}

// Gives -1 for a NULL or invalid key and when the result lacks the key field. Keys are compared
// through toString, so the number 7 and the text "7" find the same row.
int ListModel::rowOfKey(const QVariant& key) const {
    if (m_keyIndex < 0 || !key.isValid() || key.isNull())
        return -1;
    if (!m_rowOfKeyBuilt) {
        m_rowOfKey.clear();
        // Filling from the bottom lets upper rows overwrite lower ones: with keys 7, 9, 7 row 2 is
        // stored for 7 first and then replaced by row 0.
        m_rowOfKey.reserve(m_rows.rowCount());
        // The first row with a key wins, as a scan from the top would find it.
        for (int r = m_rows.rowCount() - 1; r >= 0; --r)
            m_rowOfKey.insert(m_rows.value(r, m_keyIndex).toString(), r);
        m_rowOfKeyBuilt = true;
    }
    return m_rowOfKey.value(key.toString(), -1);
}

// A sort calls this for each comparison by the same column, so the last answer is remembered and
// the hash is searched only when the column changes.
const ListModel::SortKeys& ListModel::sortKeys(int resultColumn) const {
    if (m_lastKeys && m_lastKeysColumn == resultColumn)
        return *m_lastKeys;
    auto it = m_sortKeys.constFind(resultColumn);
    if (it == m_sortKeys.constEnd())
        it = m_sortKeys.insert(resultColumn, std::make_shared<const SortKeys>(SortKeys::make(m_rows, resultColumn)));
    // The raw pointer stays good when other columns are added, because the hash moves only the
    // shared_ptr and not the keys it owns.
    m_lastKeys = it->get();
    m_lastKeysColumn = resultColumn;
    return *m_lastKeys;
}

void ListModel::setColumns(const QList<ListColumn>& columns) {
    beginResetModel();
    m_columns = columns;
    m_resultIndex.clear();
    for (const ListColumn& c : m_columns)
        m_resultIndex << m_rows.indexOf(c.field);
    // Needs the m_resultIndex built just above. Ticks the user has made are lost here, as they
    // start again from the fetched values.
    resetMarks();
    rowsChanged();
    endResetModel();
}

void ListModel::setRows(const db::RowSet& rows) {
    beginResetModel();
    m_rows = rows;
    m_resultIndex.clear();
    for (const ListColumn& c : m_columns)
        m_resultIndex << m_rows.indexOf(c.field);
    // setStopColumn only stores the name; its position is found here, so a new name takes effect
    // with the next setRows.
    m_stopIndex = m_stopField.isEmpty() ? -1 : m_rows.indexOf(m_stopField);
    resetMarks();
    rowsChanged();
    endResetModel();
}

// Marks are stored by result column, so two grid columns showing the same field share one set and
// the second is skipped. A field missing from the result gets none, hence -1 is not a key of
// m_marks.
void ListModel::resetMarks() {
    m_marks.clear();
    for (int c = 0; c < m_columns.size(); ++c) {
        const int ri = m_resultIndex.value(c, -1);
        if (!m_columns[c].check || !m_columns[c].editable || ri < 0 || m_marks.contains(ri))
            continue;
        QVector<int> marks(m_rows.rowCount());
        for (int r = 0; r < m_rows.rowCount(); ++r)
            marks[r] = m_rows.value(r, ri).toInt() == 1 ? 1 : 0;
        m_marks.insert(ri, marks);
    }
}

// An unknown field gives -1, which has no marks, and so goes on to the look-up in m_rows.
QVariant ListModel::value(int row, const QString& field) const {
    if (!m_marks.isEmpty()) {
        const int ri = m_rows.indexOf(field);
        const auto it = m_marks.constFind(ri);
        if (it != m_marks.constEnd() && row >= 0 && row < it->size())
            return (*it)[row];
    }
    return m_rows.value(row, field);
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && m_marks.contains(m_resultIndex.value(index.column(), -1)))
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool ListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole)
        return false;
    // The view sends Qt::Checked, which is 2, while a mark is 1, so the state is translated and
    // not stored as it comes. Any other state, a partial one included, unticks.
    const auto it = m_marks.find(m_resultIndex.value(index.column(), -1));
    if (it == m_marks.end() || index.row() >= it->size())
        return false;
    (*it)[index.row()] = value.toInt() == Qt::Checked ? 1 : 0;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

// Does nothing for a field without marks or a row out of range. A mark other than 1 counts as
// unticked.
void ListModel::setMark(int row, const QString& field, int mark) {
    const int ri = m_rows.indexOf(field);
    const auto it = m_marks.find(ri);
    if (it == m_marks.end() || row < 0 || row >= it->size())
        return;
    (*it)[row] = mark == 1 ? 1 : 0;
    // Always found, since resetMarks takes its result columns from m_resultIndex; with a field
    // shown twice it is the first grid column.
    const int column = int(m_resultIndex.indexOf(ri));
    emit dataChanged(index(row, column), index(row, column), {Qt::CheckStateRole});
}

void ListModel::setAllMarks(const QString& field, int mark) {
    const int ri = m_rows.indexOf(field);
    const auto it = m_marks.find(ri);
    // An empty list must leave here: the last row of the signal below would be -1.
    if (it == m_marks.end() || it->isEmpty())
        return;
    it->fill(mark == 1 ? 1 : 0);
    const int column = int(m_resultIndex.indexOf(ri));
    emit dataChanged(index(0, column), index(int(it->size()) - 1, column), {Qt::CheckStateRole});
}

// Without editable check columns the loaded rows go out as they are. Otherwise each row is rebuilt
// in result column order, with 0 or 1 in place of the fetched value where a column has marks.
db::RowSet ListModel::rowsWithMarks() const {
    if (m_marks.isEmpty())
        return m_rows;
    db::RowSet out(m_rows.columns());
    const int n = m_rows.columnCount();
    for (int r = 0; r < m_rows.rowCount(); ++r) {
        QVariantList values;
        values.reserve(n);
        for (int c = 0; c < n; ++c) {
            const auto it = m_marks.constFind(c);
            values << (it != m_marks.constEnd() ? QVariant((*it)[r]) : m_rows.value(r, c));
        }
        out.appendRow(values);
    }
    return out;
}

// Only the rows go; columns, key field, stop field and row colour rule stay for the next load.
void ListModel::clear() {
    setRows(db::RowSet());
}

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows.rowCount();
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return QVariant();
    // Answered before the column is looked at, so the key is available from each cell of a row.
    if (role == KeyRole)
        return m_keyIndex < 0 ? QVariant() : m_rows.value(index.row(), m_keyIndex);
    const ListColumn& col = m_columns[index.column()];
    const int ri = m_resultIndex.value(index.column(), -1);
    switch (role) {
    case Qt::DisplayRole:
        // A check column has no text, so that the box is not shown beside a 0 or 1.
        if (ri < 0 || col.check)
            return QVariant();
        // A code outside the list gives an empty text: with two texts, 0 and 1 show them and 2
        // shows nothing.
        if (!col.valueTexts.isEmpty())
            return col.valueTexts.value(m_rows.value(index.row(), ri).toInt());
        return Formats::display(m_rows.value(index.row(), ri), col.format);
    case Qt::CheckStateRole:
        if (!col.check || ri < 0)
            return QVariant();
        if (const auto it = m_marks.constFind(ri); it != m_marks.constEnd())
            return (*it).value(index.row()) == 1 ? Qt::Checked : Qt::Unchecked;
        return m_rows.value(index.row(), ri).toInt() == 1 ? Qt::Checked : Qt::Unchecked;
    case Qt::ForegroundRole:
        if (m_stopIndex >= 0 && m_rows.value(index.row(), m_stopIndex).toInt() == 1)
            return QBrush(Qt::red);
        if (m_rowColour)
            if (const QColor c = m_rowColour(*this, index.row()); c.isValid())
                return QBrush(c);
        return QVariant();
    case Qt::TextAlignmentRole: {
        if (col.align)
            return int(col.align | Qt::AlignVCenter);
        const QVariant v = ri >= 0 ? m_rows.value(index.row(), ri) : QVariant();
        if (Formats::isNumber(v))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
        return QVariant();
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns[section].caption;
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    // Keeps the row header blank; the base class would number the rows.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return QVariant();
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant ListModel::sortValue(int row, int column) const {
    const int ri = m_resultIndex.value(column, -1);
    if (const auto it = m_marks.constFind(ri); it != m_marks.constEnd())
        return (*it).value(row);
    return ri < 0 ? QVariant() : m_rows.value(row, ri);
}

QString ListModel::footerText(int column) const {
    if (column < 0 || column >= m_columns.size())
        return QString();
    // A size that differs from the columns means not worked out yet, as rowsChanged empties the
    // list. The first request computes the footers of all columns.
    if (m_footers.size() != m_columns.size()) {
        m_footers.clear();
        for (int c = 0; c < m_columns.size(); ++c)
            m_footers << computeFooter(c);
    }
    return m_footers[column];
}

QString ListModel::computeFooter(int column) const {
    const ListColumn& c = m_columns[column];
    if (c.footer == ListColumn::Count)
        return c.footerFormat.isEmpty()
                   ? QStringLiteral("记录数:") + QString::number(m_rows.rowCount())
                   : Formats::number(db::Decimal::fromInt(m_rows.rowCount()), c.footerFormat);  // "记录数：0"
    if (c.footer == ListColumn::Label)
        return c.footerFormat;
    if (c.footer == ListColumn::Sum) {
        if (m_rows.rowCount() == 0)
            return QString();  // no records, no sum (not ".00")
        const int ri = m_resultIndex.value(column, -1);
        db::Decimal sum;
        if (ri >= 0)
            for (int r = 0; r < m_rows.rowCount(); ++r) {
                const QVariant v = m_rows.value(r, ri);
                if (v.isValid())
                    sum = sum + Formats::toDecimal(v);
            }
        // A pattern without an integer digit (".00##") keeps one: a sum below 1 reads "0.50".
        QString pattern = c.footerFormat.isEmpty() ? QStringLiteral("0.##") : c.footerFormat;
        if (pattern.startsWith(u'.'))
            pattern.prepend(u'0');
        return Formats::number(sum, pattern);
    }
    return QString();
}

void ListModel::removeRowsAt(QList<int> rows) {
    // Descending order keeps the positions still to be removed valid, and unique needs equal
    // numbers side by side. In a list of 8 rows, 2, 5, 4, 5, 9 becomes 5, 4, 2 and is removed as
    // block 4 to 5, then row 2.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [this](int r) { return r < 0 || r >= m_rows.rowCount(); }),
               rows.end());
    // From the bottom up, one block of adjacent rows at a time.
    for (qsizetype i = 0; i < rows.size();) {
        const int last = rows[i];
        int first = last;
        qsizetype j = i + 1;
        while (j < rows.size() && rows[j] == first - 1)
            first = rows[j++];
        beginRemoveRows(QModelIndex(), first, last);
        for (int r = last; r >= first; --r)
            m_rows.removeRow(r);
        // The marks lose the same block, so that each tick stays with its row.
        for (QVector<int>& marks : m_marks)
            if (first < marks.size())
                marks.remove(first, qMin(last, int(marks.size()) - 1) - first + 1);
        // Must come before endRemoveRows: views and the proxy may ask for data as soon as that
        // signals, and the old keys and footers still count the removed rows.
        rowsChanged();
        endRemoveRows();
        i = j;
    }
}

bool ListModel::lessThan(int column, int leftRow, int rightRow) const {
    const int ri = m_resultIndex.value(column, -1);
    if (ri < 0)
        return false;  // no values: all alike
    // Ticks are compared directly because setData and the mark setters change them without
    // dropping the cached sort keys.
    if (!m_marks.isEmpty())
        if (const auto it = m_marks.constFind(ri); it != m_marks.constEnd())
            return (*it).value(leftRow) < (*it).value(rightRow);  // the ticks as they are now
    return sortKeys(ri).less(leftRow, rightRow);
}

// The cast is unchecked, so the source model has to be a ListModel. Both indexes are already
// source indexes and need no mapping.
bool ListSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    return static_cast<const ListModel*>(sourceModel())->lessThan(left.column(), left.row(), right.row());
}
