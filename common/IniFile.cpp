/*
 * Reads and changes an ini file as a list of text lines. Each query loads the file afresh and the
 * object keeps only the path, so changes made elsewhere show up on the next read. A write loads
 * the lines, alters the one place concerned and stores the whole file again, which preserves
 * comments and the order of the other entries. Section and key names are compared without regard
 * to case, and the first match counts. The static methods work out which folder holds Config.ini.
 */
#include "common/IniFile.h"

#include "common/Gbk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/PrivateFiles.h"

namespace {

// A section header "[name]" (leading blanks allowed); returns the name or a null string.
QString sectionName(const QString& line) {
    const QString t = line.trimmed();
    // Text after the closing bracket is ignored: "[Connect] main" names the section Connect.
    // Callers test for a null string to recognise a line that is no header.
    if (t.size() >= 2 && t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        if (close > 0)
            return t.mid(1, close - 1).trimmed();
    }
    return QString();
}


// "key=value": returns true and fills key/value (both raw, untrimmed) when the line has '='.
bool splitEntry(const QString& line, QString& key, QString& value) {
    // The first "=" splits the line, so "PWD=ab=" gives the key "PWD" and the value "ab=". The key
    // comes out trimmed, the value as it stands. Both are also filled for a ";" comment line or an
    // empty key, where the result is false, so callers must test the result before using them.
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    key = line.left(eq).trimmed();
    value = line.mid(eq + 1);
    return !key.isEmpty() && !key.startsWith(u';');
}

bool same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString unquote(QString v) {
    v = v.trimmed();
    // Takes off one pair of matching quotes and keeps the blanks inside them. A single quote
    // character on its own is left as it is.
    if (v.size() >= 2) {
        const QChar f = v.front();
        if ((f == u'"' || f == u'\'') && v.back() == f)
            return v.mid(1, v.size() - 2);
    }
    return v;
}

// Index range [begin, end) of the body of the first section with this name; begin = -1 when missing.
void findSection(const QStringList& lines, const QString& section, int& header, int& end) {
    header = -1;
    end = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QString name = sectionName(lines[i]);
        if (name.isNull())
            continue;
        // The next header of whatever name closes the section, so a later section of the same name
        // is not looked at. For the lines "[A]", "x=1", "[B]" and section A, header is 0 and end
        // is 2; the entries run from header + 1 up to, but not including, end.
        if (header >= 0) {
            end = i;
            return;
        }
        if (same(name, section))
            header = i;
    }
    if (header >= 0)
        end = static_cast<int>(lines.size());
}

}  // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

QString IniFile::programDir() {
    // The environment variable wins over everything else and is taken without checking that the
    // folder exists.
    const QString dir = qEnvironmentVariable("JY_PROGRAM_DIR");
    if (!dir.isEmpty())
        return dir;
    const QString app = QCoreApplication::applicationDirPath();
    const QString machine = machineDir(app);
    return machine.isEmpty() ? app : machine;
}

QString IniFile::machineDir(const QString& appDir) {
    // A program run from a folder of its own (the build folder, a copied folder) keeps Config.ini
    // and its other files beside itself. An installed one (PREFIX/bin beside PREFIX/share/jy-clgl)
    // cannot write there: it uses the machine folder the package made, shared by the machine's
    // users (Config.ini, report templates, grid layouts, backups).
    if (QFileInfo::exists(QDir(appDir).filePath(QStringLiteral("Config.ini"))))
        return {};
    if (QFileInfo(appDir).fileName() != QLatin1String("bin") ||
        !QFileInfo(QDir(appDir).filePath(QStringLiteral("../share/jy-clgl"))).isDir())
        return {};
    const QString machine = qEnvironmentVariable("JY_MACHINE_DIR", QStringLiteral(JY_MACHINE_DIR));
    // An empty result makes programDir use the program's own folder, so an installed program whose
    // machine folder is missing still gets a path.
    return QFileInfo(machine).isDir() ? QDir::cleanPath(machine) : QString();
}

QString IniFile::defaultPath() {
    return QDir(programDir()).filePath(QStringLiteral("Config.ini"));
}

QStringList IniFile::readLines() const {
    // A missing file reads as no lines: queries then give their defaults, and the first write
    // creates the file.
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray data = f.readAll();
    if (data.startsWith("\xEF\xBB\xBF"))  // a UTF-8 file written by hand
        return QString::fromUtf8(data.mid(3)).split(u'\n');
    QString text = gbk::decode(data);
    QStringList lines = text.split(u'\n');
    for (QString& l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    return lines;
}

bool IniFile::writeLines(const QStringList& lines) const {
    // Splitting leaves an empty last piece after the final line break. Were it kept, each write
    // would add one more blank line at the end.
    QStringList out = lines;
    while (!out.isEmpty() && out.back().isEmpty())
        out.removeLast();
    QByteArray data = gbk::encode(out.join(QStringLiteral("\r\n")));
    if (!out.isEmpty())
        data.append("\r\n");
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // Config.ini holds the database password (enciphered): nothing for others to read.
    const privatefiles::CreationMask mask;
    // QSaveFile collects the data in a temporary file and puts it in place of the target only in
    // commit, so a failed write leaves the old settings whole. commit also reports an earlier
    // failure of write, whose own result is not checked here.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Comes before the write, so access is narrowed while the file is still empty.
    privatefiles::restrict(f.handle());
    f.write(data);
    return f.commit();
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const QStringList lines = readLines();
    int header, end;
    findSection(lines, section, header, end);
    if (header < 0)
        return def;
    QString k, v;
    // A key that is present with nothing after "=" returns an empty string here, not def;
    // readInteger and readBool turn that case into def themselves.
    for (int i = header + 1; i < end; ++i)
        if (splitEntry(lines[i], k, v) && same(k, key))
            return unquote(v);
    return def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    const QString v = readString(section, key, QString());
    if (v.isEmpty())
        return def;
    // Like the Windows reader: the leading decimal digits count, "12abc" is 12, "abc" is 0.
    int i = 0;
    bool neg = false;
    if (i < v.size() && (v[i] == u'-' || v[i] == u'+')) {
        neg = v[i] == u'-';
        ++i;
    }
    qint64 n = 0;
    // isDigit also accepts digits of other scripts, such as full-width ones. The limit to ASCII is
    // needed because subtracting "0" gives the right value only for those.
    for (; i < v.size() && v[i].isDigit() && v[i].unicode() < 0x80; ++i) {
        n = n * 10 + (v[i].unicode() - u'0');
        if (n > 0x7fffffff)
            break;
    }
    return static_cast<int>(neg ? -n : n);
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    if (!valueExists(section, key) || readString(section, key).isEmpty())
        return def;
    // Numbers other than 0 are true. Text without leading digits reads as 0, so "yes" gives false
    // even when def is true.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    QStringList lines = readLines();
    int header, end;
    findSection(lines, section, header, end);
    const QString entry = key + u'=' + value;
    if (header < 0) {
        // Blank lines at the end are dropped first, so the new section follows directly on the
        // last line with text.
        while (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        lines << (u'[' + section + u']') << entry;
        return writeLines(lines);
    }
    QString k, v;
    for (int i = header + 1; i < end; ++i)
        if (splitEntry(lines[i], k, v) && same(k, key)) {
            // The entry keeps its place and the key keeps the spelling it has in the file,
            // whatever case the caller used; blanks around the key are lost.
            lines[i] = k + u'=' + value;
            return writeLines(lines);
        }
    // Insert after the last non-empty line of the section.
    int at = end;
    // Stops below the header at the latest, so an empty section works too. In "[A]", "x=1", "",
    // "[B]" the new entry goes in at index 2, ahead of the blank line that separates the sections.
    while (at > header + 1 && lines[at - 1].trimmed().isEmpty())
        --at;
    lines.insert(at, entry);
    return writeLines(lines);
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value) {
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value) {
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::sectionExists(const QString& section) const {
    int header, end;
    findSection(readLines(), section, header, end);
    return header >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    return keys(section).contains(key, Qt::CaseInsensitive);
}

QStringList IniFile::sections() const {
    QStringList result;
    for (const QString& l : readLines()) {
        const QString n = sectionName(l);
        // A repeated section is listed once, in its first spelling.
        if (!n.isNull() && !result.contains(n, Qt::CaseInsensitive))
            result << n;
    }
    return result;
}

QStringList IniFile::keys(const QString& section) const {
    const QStringList lines = readLines();
    int header, end;
    findSection(lines, section, header, end);
    QStringList result;
    if (header < 0)
        return result;
    QString k, v;
    // Repeated keys are listed once, which fits readString returning the first of them.
    for (int i = header + 1; i < end; ++i)
        if (splitEntry(lines[i], k, v) && !result.contains(k, Qt::CaseInsensitive))
            result << k;
    return result;
}

bool IniFile::deleteKey(const QString& section, const QString& key) {
    QStringList lines = readLines();
    int header, end;
    findSection(lines, section, header, end);
    // Nothing to delete counts as success, and the file is not rewritten; the same holds for a
    // missing key below.
    if (header < 0)
        return true;
    QString k, v;
    for (int i = header + 1; i < end; ++i)
        if (splitEntry(lines[i], k, v) && same(k, key)) {
            lines.removeAt(i);
            return writeLines(lines);
        }
    return true;
}

bool IniFile::eraseSection(const QString& section) {
    QStringList lines = readLines();
    int header, end;
    findSection(lines, section, header, end);
    if (header < 0)
        return true;
    // Removes the header together with all lines up to the next header, comments and blank lines
    // included. end is exclusive, so the next header stays.
    lines.erase(lines.begin() + header, lines.begin() + end);
    return writeLines(lines);
}
