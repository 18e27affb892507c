#pragma once
#include <QAbstractListModel>
#include <QPixmap>
#include <QVector>

// The icons of the status board (vehicles or drivers): one row per record with its key,
// caption, status and picture. A refresh updates the rows in place: row i of the new result
// changes icon i only where something differs (dataChanged for those rows), missing icons are
// appended and surplus icons removed from the end. The model is never reset, so the view keeps
// its scroll position and selection.
class IconListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1, StatusRole, ImageRole };

    struct Item {
        qint64 key = 0;
        QString caption;
        QString status;
        int image = 0;
        bool operator==(const Item& o) const {
            return key == o.key && image == o.image && caption == o.caption && status == o.status;
        }
    };

    explicit IconListModel(QObject* parent = nullptr);

    // The pictures by image index.
    void setPictures(const QVector<QPixmap>& pictures);

    // Brings the rows to `items`; returns how many rows changed, were added or removed.
    int update(const QVector<Item>& items);
    void clear() { update({}); }

    const Item& item(int row) const { return m_items[row]; }
    const QVector<Item>& items() const { return m_items; }
    int rowOf(qint64 key) const;

    // The tip of a row (built when the row is selected); kept until the row's record changes.
    void setTip(int row, const QString& tip);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QVector<Item> m_items;
    QVector<QString> m_tips;
    QVector<QPixmap> m_pictures;
};
