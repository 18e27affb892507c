#include "DatasetDef.h"

namespace Datasets {
const QList<DatasetDef>& all() {
    static const QList<DatasetDef> defs;
    return defs;
}
const DatasetDef& get(const QString& name) {
    static const DatasetDef none;
    for (const DatasetDef& d : all())
        if (d.name.compare(name, Qt::CaseInsensitive) == 0 || d.editName.compare(name, Qt::CaseInsensitive) == 0)
            return d;
    return none;
}
bool contains(const QString& name) {
    return !get(name).name.isEmpty();
}
}  // namespace Datasets
