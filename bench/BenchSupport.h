#pragma once
// What the benchmarks share: the demo databases made with the database tool on first use, a
// millisecond clock, the data module signed in as the administrator, and a message service
// that shows nothing (it keeps the texts and answers every question with Yes).
#include "client/framework/Tfm_DM.h"
#include "db/Connection.h"
#include "common/Msg.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

inline double ms(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}

// The median in milliseconds of `runs` runs of `work`, after one warm-up run.
inline double median(const std::function<void()>& work, int runs) {
    work();
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer e;
        e.start();
        work();
        t.push_back(ms(e));
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

inline bool runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, args);
    if (!p.waitForStarted() || !p.waitForFinished(-1))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// bench-data/demoN.fdb beside the build's bin folder.
inline QString demoPath(int scale) {
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bench-data/demo%1.fdb").arg(scale));
}

// The demo database of `scale` at `path`, made with `jy_dbadmin create` and `jy_dbadmin demo`
// when it is missing.
inline bool makeDemo(const QString& path, int scale) {
    if (QFileInfo::exists(path))
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString tool = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("jy_dbadmin"));
    std::printf("making the demo database %s (jy_dbadmin demo --scale %d) ...\n", qPrintable(path), scale);
    std::fflush(stdout);
    qputenv("JY_DB_NO_FORCED_WRITES", "1");
    QElapsedTimer t;
    t.start();
    if (!runTool(tool, {QStringLiteral("create"), path}) ||
        !runTool(tool, {QStringLiteral("demo"), path, QStringLiteral("--scale"), QString::number(scale)})) {
        QFile::remove(path);
        return false;
    }
    std::printf("made in %.0f s\n", t.elapsed() / 1000.0);
    return true;
}

// A copy of a demo database in a folder of its own beside it, removed with the object: a
// benchmark that writes (or switches indexes off) leaves the cached demo as it was made, even
// when it crashes half-way.
class WorkingCopy {
public:
    explicit WorkingCopy(const QString& demo)
        : m_dir(QFileInfo(demo).absolutePath() + QStringLiteral("/work-XXXXXX")),
          m_path(QDir(m_dir.path()).filePath(QFileInfo(demo).fileName())) {
        m_ok = m_dir.isValid() && QFile::copy(demo, m_path) &&
               QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        if (!m_ok)
            std::printf("the working copy of %s could not be made\n", qPrintable(demo));
    }
    bool ok() const { return m_ok; }
    const QString& path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_ok = false;
};

// "Today" of a demo database: the day of its newest trip, at 10:00. Fixed as the data module's
// clock, a demo made weeks ago is measured on the same data as one made today.
inline QDateTime demoToday(db::Connection& con) {
    const QVariant newest = con.scalar(QStringLiteral("SELECT MAX(DTDATE) FROM TCCGL"));
    const QDate day = newest.isValid() && !newest.isNull() ? newest.toDateTime().date() : QDate::currentDate();
    return QDateTime(day, QTime(10, 0));
}

// A window benchmark draws on the offscreen platform unless the caller chose one.
inline void offscreenUnlessSet() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The programs' settings files (Config.ini, saved grid layouts) in a temporary folder of the
// run's own, never beside the program: a benchmark starts from the defaults and leaves nothing.
struct ProgramFolder {
    QTemporaryDir dir;
    ProgramFolder() { qputenv("JY_PROGRAM_DIR", dir.path().toUtf8()); }
};

// The embedded engine's parameters for a database file (as SYSDBA, as the tools use it).
inline db::ConnectionParams embeddedParams(const QString& path) {
    db::ConnectionParams p;
    p.database = QFileInfo(path).absoluteFilePath();
    p.user = QStringLiteral("SYSDBA");
    return p;
}

// Signs the data module in as the demo's administrator (every right, every fleet) and fixes its
// clock to the demo's newest day.
inline void signInAdmin(Tfm_DM& dm) {
    dm.changeSession([](Session& s) {
        s.UserCode = QStringLiteral("ADMIN");
        s.UserName = QStringLiteral("admin");
        s.IsAdmin = true;
        s.FleetFilter = QStringLiteral("ALL");
    });
    dm.clock().fix(demoToday(dm.connection()));
}

class QuietMessages : public MessageService {
public:
    QuietMessages() { m_previous = Msg::install(this); }
    ~QuietMessages() override { Msg::install(m_previous); }
    QStringList texts;
    void info(const QString& text, const QString&) override { texts << text; }
    bool ask(const QString& text, const QString&) override {
        texts << text;
        return true;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&, bool) override { return std::nullopt; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString folder(const QString&, const QString&) override { return {}; }

private:
    MessageService* m_previous = nullptr;
};

}  // namespace bench
