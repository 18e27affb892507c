/*
 * Collects the modules' build functions before main and turns them into one list with a name index
 * at the first lookup. The registry is built once and not changed afterwards, so references from
 * get and all stay valid, but a Registration made after that first lookup has no effect.
 */
#include "client/framework/DatasetDef.h"

#include <QHash>
#include <vector>

namespace {

using Build = QList<DatasetDef> (*)();

// Registrations run during static initialisation, before main: a plain function-local list.
std::vector<Build>& builders() {
    static std::vector<Build> list;
    return list;
}

struct Registry {
    QList<DatasetDef> sets;
    QHash<QString, qsizetype> byName;  // list and edit names, lower case

    Registry() {
        for (Build build : builders())
            for (const DatasetDef& d : build())
                add(d);
    }
    // A known name keeps its slot: if "dst_Car" sits at index 0, a second "dst_Car" overwrites
    // index 0 and the list does not grow.
    void add(const DatasetDef& d) {
        const auto known = byName.constFind(d.name.toLower());
        const qsizetype at = known != byName.cend() ? *known : sets.size();
        if (at == sets.size())
            sets << d;
        else
            sets[at] = d;
        byName.insert(d.name.toLower(), at);
        // An edit name never takes over a name that is already indexed.
        if (!d.editName.isEmpty() && !byName.contains(d.editName.toLower()))
            byName.insert(d.editName.toLower(), at);
    }
};

const Registry& registry() {
    static const Registry r;
    return r;
}

}  // namespace

namespace Datasets {

Registration::Registration(QList<DatasetDef> (*build)()) {
    builders().push_back(build);
}

DatasetDef make(const QString& name, const QString& editName, const QString& table, const QString& select,
                const QStringList& displayOnly, const QStringList& required, const QString& orderBy) {
    DatasetDef d;
    d.name = name;
    d.editName = editName;
    d.table = table;
    d.select = select;
    d.orderBy = orderBy;
    d.displayOnly = displayOnly;
    d.required = required;
    return d;
}

const QList<DatasetDef>& all() {
    return registry().sets;
}

const DatasetDef& get(const QString& name) {
    // Unknown names share this one empty definition, whose empty name is what contains() tests
    // for.
    static const DatasetDef none;
    if (name.isEmpty())
        return none;
    const Registry& r = registry();
    const auto it = r.byName.constFind(name.toLower());
    return it == r.byName.cend() ? none : r.sets.at(*it);
}

bool contains(const QString& name) {
    return !get(name).name.isEmpty();
}

}  // namespace Datasets
