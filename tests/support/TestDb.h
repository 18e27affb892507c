#pragma once
#include "db/Connection.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// Databases for tests.
//  - freshCopy(): a private copy of the template database (made once per run from schema/),
//    in a temporary folder removed with the object. Skips the test when there is no template.
//  - serverParams(): the Firebird server on 127.0.0.1 that the test script started; the
//    test is skipped when JY_TEST_SERVER is not set.
class TestDb {
public:
    TestDb();
    ~TestDb();

    // Copies the template; returns false (and the test should QSKIP) when none is available.
    bool makeCopy();
    const QString& path() const { return m_path; }
    db::ConnectionParams params() const;  // embedded access to the copy
    db::Connection& connection();        // opened on first use

    static QString templatePath();
    static bool serverAvailable();
    // A database file on the server: the folder comes from JY_TEST_SERVER_DIR.
    static db::ConnectionParams serverParams(const QString& fileName);

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::unique_ptr<db::Connection> m_conn;
};
