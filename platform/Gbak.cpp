#include "platform/Gbak.h"

#include "platform/PrivateFiles.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

QStringList Gbak::candidates(const QString& programDir) {
    return {QDir(programDir).filePath(QStringLiteral("gbak")), QDir(programDir).filePath(QStringLiteral("gbak.exe")),
            QStringLiteral("/usr/bin/gbak"),  // Debian: firebird3.0-utils
            QStringLiteral("/opt/firebird/bin/gbak")};  // Firebird's own installer
}

QString Gbak::firstExecutable(const QStringList& candidates) {
    for (const QString& t : candidates) {
        const QFileInfo fi(t);
        if (fi.isFile() && fi.isExecutable())
            return fi.absoluteFilePath();
    }
    return QString();
}

// A set JY_GBAK replaces the search entirely: when it names no file the result is empty, even if a
// candidate exists.
QString Gbak::locate(const QString& programDir) {
    // JY_GBAK names the tool to use instead (a path that does not exist means: no tool).
    if (qEnvironmentVariableIsSet("JY_GBAK")) {
        const QString p = qEnvironmentVariable("JY_GBAK");
        return QFileInfo(p).isFile() ? p : QString();
    }
    return firstExecutable(candidates(programDir));
}

QStringList Gbak::backupArgs(const QString& database, const QString& file) {
    return {QStringLiteral("-v"), QStringLiteral("-t"), database, file};
}

QStringList Gbak::restoreArgs(const QString& file, const QString& database) {
    return {QStringLiteral("-c"), QStringLiteral("-v"), file, database};
}

Gbak::Result Gbak::run(const QString& tool, const QStringList& args, const QString& user, const QString& password,
                       int timeoutMs) {
    Result r;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), user);
    env.insert(QStringLiteral("ISC_PASSWORD"), password);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    privatefiles::forChild(p);  // a backup it writes is the whole database
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    QObject::connect(&p, &QProcess::readyRead, &loop, [&] { r.output += QString::fromLocal8Bit(p.readAll()); });
    // A tool killed at the timeout ends as a crash, so exitCode stays -1.
    if (timeoutMs > 0)
        QTimer::singleShot(timeoutMs, &loop, [&] { p.kill(); });
    p.start(tool, args);
    if (!p.waitForStarted(10000))
        return r;
    r.started = true;
    // The tool may already have ended during the wait above; finished() would then be past and
    // nothing would quit the loop.
    if (p.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Takes what arrived after the last readyRead.
    r.output += QString::fromLocal8Bit(p.readAll());
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}
