/*
 * Keeps a desktop-session startup entry pointing at a given program path. ensure() asks
 * registeredProgram() what the entry in force would start and writes a new file only when that
 * differs. The path passes through execValue() on its way into the file and through readExec() and
 * programOfExec() on its way out, so these conversions must stay inverse to each other: if they
 * drift apart, the comparison fails and the entry is rewritten at each call.
 */
#include "backup/Autostart.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

const QString Autostart::EntryName = QStringLiteral("景辕车辆管理系统网络版数据自动备份程序");
const QString Autostart::FileName = QStringLiteral("jy_clgl_Back.desktop");

namespace {

// Only the first non-empty folder counts: "/a:/b" gives /a/autostart, ":/b" gives /b/autostart,
// and an unset or empty variable gives /etc/xdg/autostart.
QString xdgMachineDir() {
    const QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    const QString first = dirs.split(u':', Qt::SkipEmptyParts).value(0, QStringLiteral("/etc/xdg"));
    return QDir(first).filePath(QStringLiteral("autostart"));
}

QString xdgUserDir() {
    QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (home.isEmpty())
        home = QDir::home().filePath(QStringLiteral(".config"));
    return QDir(home).filePath(QStringLiteral("autostart"));
}

}  // namespace

Autostart::Autostart(QString machineDir, QString userDir)
    : m_machineDir(machineDir.isEmpty() ? xdgMachineDir() : std::move(machineDir)),
      m_userDir(userDir.isEmpty() ? xdgUserDir() : std::move(userDir)) {}

// The path /opt/a$b holds a reserved character, so it is quoted as "/opt/a\$b", and the string
// escapes then make it "/opt/a\\$b". A plain /opt/ab passes through unchanged.
QString Autostart::execValue(const QString& program) {
    // Reserved characters force quoting; inside quotes ", `, $ and \ are escaped.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString v = program;
    v.replace(u'%', QStringLiteral("%%"));
    bool quote = false;
    for (QChar c : v)
        quote = quote || reserved.contains(c);
    if (quote) {
        QString q;
        for (QChar c : v) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                q += u'\\';
            q += c;
        }
        v = u'"' + q + u'"';
    }
    // The general escapes of a string value come on top of the quoting.
    v.replace(u'\\', QStringLiteral("\\\\"));
    // The backslashes had to be doubled before this: done afterwards, it would also double the
    // ones added here, and a line break could not be read back.
    v.replace(u'\n', QStringLiteral("\\n"));
    v.replace(u'\t', QStringLiteral("\\t"));
    v.replace(u'\r', QStringLiteral("\\r"));
    return v;
}

QString Autostart::programOfExec(const QString& exec) {
    // Undo the string escapes (\s \n \t \r \\), then the quoting.
    QString e;
    const QString raw = exec.trimmed();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == u'\\' && i + 1 < raw.size()) {
            const QChar n = raw[++i];
            e += n == u's' ? QChar(u' ') : n == u'n' ? QChar(u'\n') : n == u't' ? QChar(u'\t') : n == u'r' ? QChar(u'\r') : n;
            continue;
        }
        e += raw[i];
    }
    QString out;
    // A quoted program ends at its closing quote and an unquoted one at the first space, so
    // arguments are dropped: /opt/ab -x gives /opt/ab.
    if (e.startsWith(u'"')) {
        for (qsizetype i = 1; i < e.size(); ++i) {
            const QChar c = e[i];
            if (c == u'\\' && i + 1 < e.size()) {
                out += e[++i];
                continue;
            }
            if (c == u'"')
                break;
            out += c;
        }
    } else {
        out = e.section(u' ', 0, 0);
    }
    out.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return out;
}

QString Autostart::readExec(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&f);
    bool inEntry = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (inEntry && line.startsWith(QLatin1String("Exec"))) {
            const qsizetype eq = line.indexOf(u'=');
            // The whole key must be Exec: a longer key that begins with it is passed over, while
            // "Exec = /opt/ab" is accepted.
            if (eq > 0 && line.left(eq).trimmed() == QLatin1String("Exec"))
                return line.mid(eq + 1).trimmed();
        }
    }
    return QString();
}

QString Autostart::registeredProgram() const {
    const QString user = QDir(m_userDir).filePath(FileName);
    const QString file = QFile::exists(user) ? user : QDir(m_machineDir).filePath(FileName);
    return programOfExec(readExec(file));
}

bool Autostart::writeEntry(const QString& dir, const QString& program) {
    if (!QDir().mkpath(dir))
        return false;
    QSaveFile f(QDir(dir).filePath(FileName));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=%1\n"
                                        "Exec=%2\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(EntryName, execValue(program));
    // commit() also reports an error of this write, so its result is not tested here. Until the
    // commit succeeds, an existing entry stays as it was.
    f.write(text.toUtf8());
    return f.commit();
}

Autostart::Result Autostart::ensure(const QString& program) {
    // A missing file, or one without an Exec line, reads as an empty program; that differs from
    // any real path and so leads to a write.
    if (registeredProgram().toUpper() == program.toUpper())
        return Result::Unchanged;
    // A user's entry is the one in force when there is one: correct it there.
    if (QFile::exists(QDir(m_userDir).filePath(FileName)))
        return writeEntry(m_userDir, program) ? Result::Written : Result::Failed;
    if (writeEntry(m_machineDir, program) || writeEntry(m_userDir, program))
        return Result::Written;
    return Result::Failed;
}
