/*
 * Runs a throwaway Firebird server for a test. start() builds a temporary root folder once,
 * launches the installed server program with its environment pointed at that folder, and returns
 * when the port accepts connections. params() then describes a database in the folder's data
 * directory on that port. The folder and the port are kept between stop() and start(), so a test
 * can restart the server and reach the same databases under the same parameters. available()
 * should be asked first, because the rest relies on the installed files and on the account in the
 * environment.
 */
#include "tests/support/PrivateFbServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
const char* kServer = "/usr/sbin/firebird";
const char* kLibRoot = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
const char* kSecurityDb = "/var/lib/firebird/3.0/system/security3.fdb";

// Binds port 0 on loopback to learn a port that is free now.
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // Stays 0 when bind or getsockname fails; prepareRoot() takes 0 as failure.
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}
}  // namespace

PrivateFbServer::PrivateFbServer() = default;

// The process must be gone before the members are destroyed, since m_root deletes the folder that
// the server works in.
PrivateFbServer::~PrivateFbServer() {
    stop();
}

bool PrivateFbServer::available(QString* why) {
    auto no = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!QFile::exists(QString::fromLatin1(kServer)))
        return no(QStringLiteral("no Firebird server program"));
    // Opening the file tests the actual read permission, which prepareRoot() needs to copy it.
    QFile sec(QString::fromLatin1(kSecurityDb));
    if (!sec.open(QIODevice::ReadOnly))
        return no(QStringLiteral("the security database cannot be read"));
    if (qEnvironmentVariable("ISC_USER").isEmpty() || qEnvironmentVariable("ISC_PASSWORD").isEmpty())
        return no(QStringLiteral("no SYSDBA account in ISC_USER / ISC_PASSWORD"));
    return true;
}

bool PrivateFbServer::prepareRoot() {
    // A later start() keeps the folder, port and databases of the first, so parameters handed out
    // earlier stay valid.
    if (m_root)
        return true;
    m_root = std::make_unique<QTemporaryDir>();
    if (!m_root->isValid())
        return false;
    const QDir root(m_root->path());
    const QDir lib(QString::fromLatin1(kLibRoot));
    // The installed parts are only linked; the server looks for them under its root folder, which
    // start() sets through FIREBIRD.
    for (const char* entry : {"intl", "plugins", "lib", "UDF", "firebird.msg", "plugins.conf", "fbtrace.conf"})
        QFile::link(lib.filePath(QString::fromLatin1(entry)), root.filePath(QString::fromLatin1(entry)));
    if (!QFile::copy(QString::fromLatin1(kSecurityDb), root.filePath(QStringLiteral("security3.fdb"))))
        return false;
    root.mkpath(QStringLiteral("lock"));
    root.mkpath(QStringLiteral("tmp"));
    root.mkpath(QStringLiteral("data"));
    m_port = freePort();
    QFile conf(root.filePath(QStringLiteral("firebird.conf")));
    if (!conf.open(QIODevice::WriteOnly) || m_port == 0)
        return false;
    // Its own security database: the machine's server keeps the installed one locked.
    conf.write(QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nServerMode = Super\n"
                              "UdfAccess = None\nSecurityDatabase = %2\n")
                   .arg(m_port)
                   .arg(root.filePath(QStringLiteral("security3.fdb")))
                   .toUtf8());
    conf.close();
    QFile aliases(root.filePath(QStringLiteral("databases.conf")));
    if (!aliases.open(QIODevice::WriteOnly))
        return false;
    aliases.write("security.db = " + root.filePath(QStringLiteral("security3.fdb")).toUtf8() + "\n");
    return true;
}

bool PrivateFbServer::start() {
    if (isRunning())
        return true;
    if (!prepareRoot())
        return false;
    // The server inherits the test's environment, with the root, lock and temporary folders
    // redirected into m_root.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), m_root->path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), QDir(m_root->path()).filePath(QStringLiteral("lock")));
    env.insert(QStringLiteral("FIREBIRD_TMP"), QDir(m_root->path()).filePath(QStringLiteral("tmp")));
    m_process.setProcessEnvironment(env);
    m_process.setWorkingDirectory(m_root->path());
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QString::fromLatin1(kServer), {});
    if (!m_process.waitForStarted(30000))
        return false;
    // waitForStarted() only tells that the program was launched. The loop tries the port every 50
    // ms and gives up after 60 seconds, or once QProcess reports the process as not running.
    QDeadlineTimer deadline(60000);
    while (!listening()) {
        if (deadline.hasExpired() || m_process.state() != QProcess::Running)
            return false;
        QThread::msleep(50);
    }
    return true;
}

void PrivateFbServer::stop() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();  // SIGTERM to the process this object started
    // Waiting lets the server close its databases and brings m_process to NotRunning, which a
    // following start() needs to launch it again. After 30 seconds it is killed.
    if (!m_process.waitForFinished(30000)) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

bool PrivateFbServer::isRunning() const {
    return m_process.state() == QProcess::Running;
}

// One TCP connection to the port, closed at once without sending anything, tells whether the
// server is up.
bool PrivateFbServer::listening() const {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(m_port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

db::ConnectionParams PrivateFbServer::params(const QString& fileName) const {
    db::ConnectionParams p;
    p.server = QStringLiteral("127.0.0.1/%1").arg(m_port);
    p.database = QDir(m_root ? m_root->path() + QStringLiteral("/data") : QString()).filePath(fileName);
    p.user = qEnvironmentVariable("ISC_USER");
    p.password = qEnvironmentVariable("ISC_PASSWORD");
    return p;
}
