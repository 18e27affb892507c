#include "ListModel.h"

#include "Formats.h"

#include <QBrush>
#include <QDate>
#include <QDateTime>

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent) {}

void ListModel::setColumns(const QList<ListColumn>& columns) {
    beginResetModel();
    m_columns = columns;
    m_resultIndex.clear();
    for (const ListColumn& c : m_columns)
        m_resultIndex << m_rows.indexOf(c.field);
    resetMarks();
    endResetModel();
}

void ListModel::setRows(const db::RowSet& rows) {
    beginResetModel();
    m_rows = rows;
    m_resultIndex.clear();
    for (const ListColumn& c : m_columns)
        m_resultIndex << m_rows.indexOf(c.field);
    m_stopIndex = m_stopField.isEmpty() ? -1 : m_rows.indexOf(m_stopField);
    resetMarks();
    endResetModel();
}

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
    const auto it = m_marks.find(m_resultIndex.value(index.column(), -1));
    if (it == m_marks.end() || index.row() >= it->size())
        return false;
    (*it)[index.row()] = value.toInt() == Qt::Checked ? 1 : 0;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

void ListModel::setMark(int row, const QString& field, int mark) {
    const int ri = m_rows.indexOf(field);
    const auto it = m_marks.find(ri);
    if (it == m_marks.end() || row < 0 || row >= it->size())
        return;
    (*it)[row] = mark == 1 ? 1 : 0;
    const int column = int(m_resultIndex.indexOf(ri));
    emit dataChanged(index(row, column), index(row, column), {Qt::CheckStateRole});
}

void ListModel::setAllMarks(const QString& field, int mark) {
    const int ri = m_rows.indexOf(field);
    const auto it = m_marks.find(ri);
    if (it == m_marks.end() || it->isEmpty())
        return;
    it->fill(mark == 1 ? 1 : 0);
    const int column = int(m_resultIndex.indexOf(ri));
    emit dataChanged(index(0, column), index(int(it->size()) - 1, column), {Qt::CheckStateRole});
}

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
    const ListColumn& col = m_columns[index.column()];
    const int ri = m_resultIndex.value(index.column(), -1);
    switch (role) {
    case Qt::DisplayRole:
        if (ri < 0 || col.check)
            return QVariant();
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
        return QVariant();
    case Qt::TextAlignmentRole: {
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
    const ListColumn& c = m_columns[column];
    if (c.footer == ListColumn::Count)
        return c.footerFormat.isEmpty()
                   ? QStringLiteral("记录数:") + QString::number(m_rows.rowCount())
                   : Formats::number(db::Decimal::fromInt(m_rows.rowCount()), c.footerFormat);  // "记录数：0"
    if (c.footer == ListColumn::Sum) {
        const int ri = m_resultIndex.value(column, -1);
        db::Decimal sum;
        if (ri >= 0)
            for (int r = 0; r < m_rows.rowCount(); ++r) {
                const QVariant v = m_rows.value(r, ri);
                if (v.isValid())
                    sum = sum + Formats::toDecimal(v);
            }
        return Formats::number(sum, c.footerFormat.isEmpty() ? QStringLiteral("0.##") : c.footerFormat);
    }
    return QString();
}

void ListModel::removeRowsAt(QList<int> rows) {
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    beginResetModel();
    for (int r : rows) {
        m_rows.removeRow(r);
        for (QVector<int>& marks : m_marks)
            if (r >= 0 && r < marks.size())
                marks.remove(r);
    }
    endResetModel();
}

bool ListSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    auto* m = static_cast<const ListModel*>(sourceModel());
    const QVariant a = m->sortValue(left.row(), left.column());
    const QVariant b = m->sortValue(right.row(), right.column());
    if (!a.isValid())
        return b.isValid();
    if (!b.isValid())
        return false;
    if (Formats::isNumber(a) && Formats::isNumber(b))
        return Formats::toDecimal(a) < Formats::toDecimal(b);
    if (a.metaType().id() == QMetaType::QDate)
        return a.toDate() < b.toDate();
    if (a.metaType().id() == QMetaType::QDateTime)
        return a.toDateTime() < b.toDateTime();
    return QString::localeAwareCompare(a.toString(), b.toString()) < 0;
}
