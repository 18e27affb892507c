#include "schema/SchemaScripts.h"

#include <QDir>
#include <QFile>

namespace schema {

QList<Script> scripts() {
    QList<Script> out;
    const QDir dir(QStringLiteral(":/schema"));
    const QStringList names = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out.append({name, QString::fromUtf8(f.readAll())});
    }
    return out;
}

}  // namespace schema
