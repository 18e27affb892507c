/*
 * Supplies a list view with captioned pictures and reports only the rows that really changed. Rows
 * are matched by position, not by key. m_items and m_tips run in parallel, one tip per item, so
 * every change of length must be made to both.
 */
#include "client/boards/IconListModel.h"

#include <QIcon>

IconListModel::IconListModel(QObject* parent) : QAbstractListModel(parent) {}

void IconListModel::setPictures(const QVector<QPixmap>& pictures) {
    m_pictures = pictures;
    if (!m_items.isEmpty())
        emit dataChanged(index(0), index(int(m_items.size()) - 1), {Qt::DecorationRole});
}

int IconListModel::update(const QVector<Item>& items) {
    int changed = 0;
    const int common = int(std::min(items.size(), m_items.size()));
    // Runs of changed rows are reported together.
    int runStart = -1;
    // Runs one step past the common rows to close a run that reaches the end: with 4 common rows
    // of which 2 and 3 differ, step 4 reports 2 to 3.
    for (int i = 0; i <= common; ++i) {
        const bool differs = i < common && !(items[i] == m_items[i]);
        if (differs) {
            // A tip belongs to one key in one status; a new caption or picture alone keeps it.
            if (items[i].key != m_items[i].key || items[i].status != m_items[i].status)
                m_tips[i].clear();
            m_items[i] = items[i];
            ++changed;
            if (runStart < 0)
                runStart = i;
        } else if (runStart >= 0) {
            emit dataChanged(index(runStart), index(i - 1));
            runStart = -1;
        }
    }
    if (items.size() > m_items.size()) {
        const int first = int(m_items.size());
        const int last = int(items.size()) - 1;
        // Qt requires the begin call before the lists change and the end call after, or attached
        // views lose track of the rows.
        beginInsertRows({}, first, last);
        for (int i = first; i <= last; ++i) {
            m_items.append(items[i]);
            m_tips.append(QString());
        }
        endInsertRows();
        changed += last - first + 1;
    } else if (items.size() < m_items.size()) {
        const int first = int(items.size());
        const int last = int(m_items.size()) - 1;
        beginRemoveRows({}, first, last);
        m_items.resize(first);
        m_tips.resize(first);
        endRemoveRows();
        changed += last - first + 1;
    }
    return changed;
}

int IconListModel::rowOf(qint64 key) const {
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].key == key)
            return i;
    return -1;
}

void IconListModel::setTip(int row, const QString& tip) {
    // An unchanged tip sends no signal, so setting it again costs the view nothing.
    if (row < 0 || row >= m_tips.size() || m_tips[row] == tip)
        return;
    m_tips[row] = tip;
    emit dataChanged(index(row), index(row), {Qt::ToolTipRole});
}

int IconListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant IconListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const Item& it = m_items[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return it.caption;
    case Qt::DecorationRole:
        // A picture number outside the list shows the caption without a picture.
        if (it.image >= 0 && it.image < m_pictures.size())
            return m_pictures[it.image];
        return {};
    case Qt::ToolTipRole:
        // An empty tip is returned as an invalid value, meaning there is none.
        return m_tips[index.row()].isEmpty() ? QVariant() : QVariant(m_tips[index.row()]);
    case KeyRole:
        return it.key;
    case StatusRole:
        return it.status;
    case ImageRole:
        return it.image;
    default:
        return {};
    }
}
