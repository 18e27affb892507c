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
    endResetModel();
}

void ListModel::setRows(const db::RowSet& rows) {
    beginResetModel();
    m_rows = rows;
    m_resultIndex.clear();
    for (const ListColumn& c : m_columns)
        m_resultIndex << m_rows.indexOf(c.field);
    m_stopIndex = m_stopField.isEmpty() ? -1 : m_rows.indexOf(m_stopField);
    endResetModel();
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
    return ri < 0 ? QVariant() : m_rows.value(row, ri);
}

QString ListModel::footerText(int column) const {
    if (column < 0 || column >= m_columns.size())
        return QString();
    const ListColumn& c = m_columns[column];
    if (c.footer == ListColumn::Count)
        return QStringLiteral("记录数:") + QString::number(m_rows.rowCount());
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
    for (int r : rows)
        m_rows.removeRow(r);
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
