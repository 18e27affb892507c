#pragma once
#include <QObject>
#include <QString>
#include <QVariant>

// What this workstation changed: every save, deletion, dispatch, return and top-up announces
// the table and the record's key once it is committed. Open lists, the status board and the
// home page listen and read again; their timers stay for changes made at other workstations.
class DataEvents : public QObject {
    Q_OBJECT
public:
    static DataEvents& instance();

    // Announces a committed change of `table` (key: the record's key, or null for several).
    static void announce(const QString& table, const QVariant& key = QVariant());
    // How many changes were announced so far: a reader remembers it to know whether it is stale.
    static quint64 count();

signals:
    void changed(const QString& table, const QVariant& key);

private:
    DataEvents() = default;
    quint64 m_count = 0;
};
