/*
 * Gives tests a private copy of a template database, or the parameters of a server database, with
 * the locations read from environment variables. makeCopy() has to succeed before connection() is
 * called, because params() uses the path it stored and the connection is opened once and then
 * kept.
 */
#include "tests/support/TestDb.h"

#include <QDir>
#include <QFile>

TestDb::TestDb() = default;

TestDb::~TestDb() {
    // Runs before the members are destroyed, so the connection is closed before QTemporaryDir
    // removes the folder with the file.
    if (m_conn)
        m_conn->close();
}

QString TestDb::templatePath() {
    return qEnvironmentVariable("JY_TEST_DB_TEMPLATE");
}

bool TestDb::makeCopy() {
    const QString t = templatePath();
    // An unset variable gives an empty path and counts as no template.
    if (t.isEmpty() || !QFile::exists(t))
        return false;
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = QDir(m_dir->path()).filePath(QStringLiteral("test.fdb"));
    return QFile::copy(t, m_path);
}

db::ConnectionParams TestDb::params() const {
    db::ConnectionParams p;
    p.database = m_path;
    p.user = QStringLiteral("SYSDBA");
    return p;
}

db::Connection& TestDb::connection() {
    if (!m_conn) {
        m_conn = std::make_unique<db::Connection>();
        m_conn->open(params());
    }
    return *m_conn;
}

bool TestDb::serverAvailable() {
    return !qEnvironmentVariable("JY_TEST_SERVER").isEmpty();
}

db::ConnectionParams TestDb::serverParams(const QString& fileName) {
    db::ConnectionParams p;
    p.server = qEnvironmentVariable("JY_TEST_SERVER");
    p.database = QDir(qEnvironmentVariable("JY_TEST_SERVER_DIR")).filePath(fileName);
    p.user = qEnvironmentVariable("ISC_USER");
    p.password = qEnvironmentVariable("ISC_PASSWORD");
    return p;
}
