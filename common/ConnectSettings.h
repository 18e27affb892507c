#pragma once
#include "db/Connection.h"
#include "common/IniFile.h"

// Section Connect of Config.ini: where the database is and the account to reach it.
struct ConnectSettings {
    QString serverName;  // empty: the embedded engine opens the file DBAlias itself
    QString userName;
    QString password;  // plain; kept enciphered in the file
    QString dbAlias;

    // Values trimmed, the password deciphered.
    static ConnectSettings load(const IniFile& ini);
    // Writes the four keys trimmed, the trimmed password enciphered.
    bool save(IniFile& ini) const;
    // Connection parameters; with no server a relative DBAlias is taken from the folder of
    // the settings file (the program's folder).
    db::ConnectionParams params(const QString& iniPath = IniFile::defaultPath()) const;
};
