#include "platform/RegionalFormats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
// The first line with the key wins, whatever its letter case: " shortdate = yyyy-MM-dd" gives
// "yyyy-MM-dd".
QString readValue(const QStringList& lines, const QString& key) {
    for (const QString& l : lines) {
        const qsizetype eq = l.indexOf(u'=');
        if (eq > 0 && l.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return l.mid(eq + 1).trimmed();
    }
    return QString();
}
}  // namespace

QString RegionalFormats::filePath() {
    const QString env = qEnvironmentVariable("JY_FORMATS_FILE");
    if (!env.isEmpty())
        return env;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("jy_clgl/formats.ini"));
}

RegionalFormats::Formats RegionalFormats::current() {
    const QLocale sys = QLocale::system();
    Formats f{sys.dateFormat(QLocale::ShortFormat), sys.dateFormat(QLocale::LongFormat), sys.timeFormat(QLocale::LongFormat)};
    QFile file(filePath());
    if (file.open(QIODevice::ReadOnly)) {
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        const QString s = readValue(lines, QStringLiteral("ShortDate"));
        const QString l = readValue(lines, QStringLiteral("LongDate"));
        const QString t = readValue(lines, QStringLiteral("Time"));
        if (!s.isEmpty())
            f.shortDate = s;
        if (!l.isEmpty())
            f.longDate = l;
        if (!t.isEmpty())
            f.time = t;
    }
    return f;
}

bool RegionalFormats::write(const Formats& f) {
    const QString path = filePath();
    // QSaveFile does not create missing folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // One arg() call with three values: a %1 inside a pattern is not replaced again.
    file.write(QStringLiteral("[Formats]\nShortDate=%1\nLongDate=%2\nTime=%3\n").arg(f.shortDate, f.longDate, f.time).toUtf8());
    // The old file is replaced only here, and not after a failed write.
    return file.commit();
}
