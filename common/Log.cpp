/*
 * Copies each Qt message of the process into a rotating text file, then passes it to the handler
 * that was there before. install() sets the path and hooks handler() into Qt; handler() then
 * checks the file's size, calls rotate() when it is full and appends. One mutex guards the path
 * and the file work, so threads write one after another. dbFailure() opens no file itself: it
 * sends a warning through Qt, which reaches handler() once install() has run.
 */
#include "common/Log.h"

#include "db/DbError.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcDb, "jy.db", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUi, "jy.ui", QtInfoMsg)
Q_LOGGING_CATEGORY(lcImport, "jy.import", QtInfoMsg)
Q_LOGGING_CATEGORY(lcReport, "jy.report", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDispatch, "jy.dispatch", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRecords, "jy.records", QtInfoMsg)
Q_LOGGING_CATEGORY(lcBackup, "jy.backup", QtInfoMsg)

namespace Log {

namespace {
QMutex g_mutex;
QString g_path;
QtMessageHandler g_previous = nullptr;

const char* levelOf(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "?";
}

// <path> → <path>.1 → … → <path>.kKeptFiles (dropped).
void rotate(const QString& path) {
    // Goes from the oldest down because QFile::rename refuses to overwrite: with three kept files
    // .3 is removed, .2 becomes .3, .1 becomes .2 and the live file becomes .1.
    QFile::remove(path + u'.' + QString::number(kKeptFiles));
    for (int i = kKeptFiles - 1; i >= 1; --i)
        QFile::rename(path + u'.' + QString::number(i), path + u'.' + QString::number(i + 1));
    QFile::rename(path, path + QStringLiteral(".1"));
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    {
        QMutexLocker lock(&g_mutex);
        if (!g_path.isEmpty()) {
            // Checked before the write, so a file can pass the limit by one message; a missing
            // file has size 0 and is not rotated.
            if (QFileInfo(g_path).size() >= kRotateBytes)
                rotate(g_path);
            QFile f(g_path);
            if (f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
                // Repeated for each message, since after a rotation the open above creates a new
                // file with default permissions.
                f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
                const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
                                     QStringLiteral(" [") + QString::fromLatin1(context.category ? context.category : "default") +
                                     QStringLiteral("] ") + QString::fromLatin1(levelOf(type)) + QStringLiteral(": ") +
                                     QString(message).replace(u'\n', QStringLiteral("\n    ")) + u'\n';
                f.write(line.toUtf8());
            }
        }
    }
    if (g_previous)
        g_previous(type, context, message);
}
}  // namespace

QString defaultPath(const QString& program) {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty())
        state = QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir(state).filePath(QStringLiteral("jy-clgl/") + program + QStringLiteral(".log"));
}

void install(const QString& path) {
    const QString p = path.isEmpty() ? defaultPath(QCoreApplication::applicationName().isEmpty()
                                                       ? QStringLiteral("jy")
                                                       : QCoreApplication::applicationName())
                                     : path;
    QDir().mkpath(QFileInfo(p).absolutePath());
    QMutexLocker lock(&g_mutex);
    g_path = p;
    // Hooked only once: a second call would get handler() itself back as the previous handler,
    // which would then call itself without end. Later installs just change the path.
    static bool installed = false;
    if (!installed) {
        g_previous = qInstallMessageHandler(handler);
        installed = true;
    }
}

QString currentPath() {
    QMutexLocker lock(&g_mutex);
    return g_path;
}

void dbFailure(const QLoggingCategory& category, const db::DbError& error) {
    if (!category.isWarningEnabled())
        return;
    // arg() applies to the literal alone, so a % in the server's message stays as it is.
    QString text = error.message() + QStringLiteral(" (SQLCODE %1, GDS %2%3)")
                                         .arg(error.sqlCode())
                                         .arg(error.gdsCode())
                                         .arg(error.connectionLost() ? QStringLiteral(", connection lost") : QString());
    if (!error.statement().isEmpty())
        text += QStringLiteral("\nstatement: ") + error.statement().simplified();
    // noquote keeps the line break real, so handler() can indent the statement under the message.
    QMessageLogger(nullptr, 0, nullptr, category.categoryName()).warning().noquote() << text;
}

}  // namespace Log
