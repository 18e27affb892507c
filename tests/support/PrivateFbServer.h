#pragma once
#include "db/Connection.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A Firebird server of the test's own, on a free loopback port, with its own configuration,
// lock folder and copy of the security database, so that a test can stop and start it without
// touching any other server on the machine. Needs the Debian server package, read access to
// its security database and the SYSDBA account in ISC_USER / ISC_PASSWORD (the test script
// sets them); available() says whether it can run here.
class PrivateFbServer {
public:
    PrivateFbServer();
    ~PrivateFbServer();

    static bool available(QString* why = nullptr);
    bool start();  // false when it did not come up listening
    void stop();   // ends the server process this object started, by its process id
    bool isRunning() const;
    int port() const { return m_port; }
    // A database file in the server's folder, reached over the network.
    db::ConnectionParams params(const QString& fileName) const;

private:
    bool prepareRoot();
    bool listening() const;

    std::unique_ptr<QTemporaryDir> m_root;
    QProcess m_process;
    int m_port = 0;
};
