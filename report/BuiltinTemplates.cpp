#include "report/BuiltinTemplates.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

namespace report {

QList<BuiltinTemplate> builtinTemplates() {
    QList<BuiltinTemplate> out;
    QDir dir(QStringLiteral(":/report/templates"));
    const QStringList files = dir.entryList({QStringLiteral("*.rmf")}, QDir::Files, QDir::Name);
    for (const QString& f : files) {
        QFile file(dir.filePath(f));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        BuiltinTemplate t;
        // "02002.rmf" gives "02002".
        t.code = f.chopped(4);
        t.content = file.readAll();
        // name and version from the root element
        QXmlStreamReader x(t.content);
        while (!x.atEnd()) {
            // Stops at the first element. Content that is not XML ends the loop by a read error
            // and is still listed, without a name and with version 1.
            if (x.readNext() == QXmlStreamReader::StartElement) {
                t.name = x.attributes().value(QLatin1String("name")).toString();
                bool ok = false;
                const int v = x.attributes().value(QLatin1String("version")).toInt(&ok);
                if (ok)
                    t.version = v;
                break;
            }
        }
        out << t;
    }
    return out;
}

}  // namespace report
