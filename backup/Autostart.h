#pragma once
#include <QString>

// Starting the backup program with the desktop session: an XDG autostart entry
// (a .desktop file in an "autostart" folder) whose command is the program's full path.
// The machine-wide entry (first folder of XDG_CONFIG_DIRS, /etc/xdg by default) is used
// when it may be written; otherwise the user's (XDG_CONFIG_HOME, ~/.config by default).
// A user's entry of the same name overrides the machine-wide one, as the sessions read them.
class Autostart {
public:
    // The entry's name, shown by the session's list of startup programs.
    static const QString EntryName;  // "景辕车辆管理系统网络版数据自动备份程序"
    static const QString FileName;   // the entry's file name in the autostart folders

    // Folders default to the XDG locations of this session.
    explicit Autostart(QString machineDir = QString(), QString userDir = QString());

    const QString& machineDir() const { return m_machineDir; }
    const QString& userDir() const { return m_userDir; }

    // The program the entry in force starts (its command unquoted); empty when none.
    QString registeredProgram() const;

    enum class Result { Unchanged, Written, Failed };
    // Makes the entry in force start `program` when it names another program
    // (compared in upper case).
    Result ensure(const QString& program);

    // Quoting of the desktop-entry Exec key, and its inverse for the program part.
    static QString execValue(const QString& program);
    static QString programOfExec(const QString& exec);

private:
    static QString readExec(const QString& file);
    static bool writeEntry(const QString& dir, const QString& program);
    QString m_machineDir;
    QString m_userDir;
};
