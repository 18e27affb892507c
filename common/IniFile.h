#pragma once
#include <QString>
#include <QStringList>

// Config.ini with the semantics of Windows profile files:
// - GBK text on disk, CRLF line ends when written;
// - sections and keys compared without regard to case, the first occurrence wins;
// - values trimmed; a value wholly enclosed in one pair of matching quotes is read without them;
// - a missing file, section or key reads as the default;
// - every write goes to disk at once, changing only the line it concerns (a new key is added
//   at the end of its section, a new section at the end of the file).
// Objects are cheap: make one for each use.
class IniFile {
public:
    explicit IniFile(QString path = defaultPath());

    // The folder of the running executable + "Config.ini".
    static QString defaultPath();
    // The folder of the running executable (tests may point JY_PROGRAM_DIR elsewhere).
    static QString programDir();
    // The machine folder an installed program uses instead of its own folder (empty: none).
    static QString machineDir(const QString& appDir);
    const QString& path() const { return m_path; }

    QString readString(const QString& section, const QString& key, const QString& def = QString()) const;
    int readInteger(const QString& section, const QString& key, int def = 0) const;
    // "1"/"0" as written by writeBool; any other integer is true when not 0.
    bool readBool(const QString& section, const QString& key, bool def = false) const;

    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;
    bool deleteKey(const QString& section, const QString& key);
    bool eraseSection(const QString& section);

private:
    QStringList readLines() const;
    bool writeLines(const QStringList& lines) const;
    QString m_path;
};
