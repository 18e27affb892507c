#pragma once
#include <QString>
#include <QTextStream>

// The folder the tour's client runs in, as the program folder of an installed client:
// Config.ini for the embedded demo database, the user's regional formats, and the database
// itself, made by the project's database tool ("create" and "demo") or copied from a demo
// database made before.
class TourFolder {
public:
    explicit TourFolder(QString dir) : m_dir(std::move(dir)) {}

    // Points the client's program folder and formats file at this folder (environment of the
    // process), so nothing of the tour touches the user's own files.
    void use() const;
    // Makes the database and Config.ini; false after writing the reason to `log`.
    bool prepare(const QString& copyFrom, QTextStream& log);

    QString iniPath() const;
    QString databasePath() const;

private:
    QString m_dir;
};
