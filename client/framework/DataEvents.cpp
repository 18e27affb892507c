/*
 * Counts each change before emitting changed, so a listener that calls count() already gets the
 * new number.
 */
#include "client/framework/DataEvents.h"

DataEvents& DataEvents::instance() {
    static DataEvents events;
    return events;
}

void DataEvents::announce(const QString& table, const QVariant& key) {
    DataEvents& e = instance();
    ++e.m_count;
    emit e.changed(table, key);
}

quint64 DataEvents::count() {
    return instance().m_count;
}
