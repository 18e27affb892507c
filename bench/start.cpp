// Starting the client on the demo database, offscreen: the time from starting the program to
// the login dialog on screen, against a bare Qt Widgets program showing an empty dialog started
// the same way in the same run (goal: at most twice as long), and the time from pressing "登录"
// with ADMIN's demo password to the home page drawn with its charts, which is what a user waits
// for (goal: 1.5 s).
//
//   bench_start [DATABASE] [--password P] [--runs N]
//
// Each run is a child process (this program with --child or --bare); client runs execute the
// client's own main() body (runClient) and report the moments on the monotonic clock; the
// parent notes the moment it starts the child. Bare and client runs alternate. The first run
// after a build finds the libraries in the page cache as well, so "cold" here means a new
// process, not an empty cache. Without DATABASE the demo database bench-data/demo1.fdb beside
// the build's bin folder is used, made with `jy_dbadmin create` and `jy_dbadmin demo` (as
// scripts/run makes it) when missing.
#include "client/boards/ChartView.h"
#include "client/shell/ClientMain.h"
#include "common/IniFile.h"
#include "platform/RegionalFormats.h"
#include "client/framework/Tfm_DM.h"
#include "client/shell/Tfm_Login.h"
#include "client/shell/Tfm_MainNew.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

namespace {

qint64 monotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Calls `then` once, after the first complete paint of `w`.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* w, std::function<void()> then) : QObject(w), m_then(std::move(then)) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint && m_then) {
            watched->removeEventFilter(this);
            // After the whole window, children included, has been painted.
            QTimer::singleShot(0, this, [f = std::move(m_then)] { f(); });
            m_then = nullptr;
        }
        return false;
    }

private:
    std::function<void()> m_then;
};

// Notes the first paint of the login dialog, then signs in as if typed.
class LoginWatch : public QObject {
public:
    LoginWatch(QString password, qint64* shown, qint64* ok) : m_password(std::move(password)), m_shown(shown), m_ok(ok) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (!m_done && e->type() == QEvent::Paint)
            if (auto* login = qobject_cast<Tfm_Login*>(watched)) {
                m_done = true;
                QTimer::singleShot(0, login, [this, login] {
                    *m_shown = monotonicNs();
                    login->edt_Code->setText(QStringLiteral("ADMIN"));
                    login->edt_PWD->setText(m_password);
                    *m_ok = monotonicNs();
                    login->sbtnLogin->click();
                });
            }
        return false;
    }

private:
    QString m_password;
    qint64* m_shown;
    qint64* m_ok;
    bool m_done = false;
};

// The client's own main() body with the moments noted: main's first line, login painted,
// "登录" pressed, the home page's charts drawn.
int child(int argc, char** argv, const QString& password) {
    const qint64 tMain = monotonicNs();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // A run that hangs (a message nobody answers) ends by itself.
    QTimer::singleShot(60000, [] { std::_Exit(4); });

    qint64 tShown = 0, tOk = 0, tReady = 0;
    LoginWatch watch(password, &tShown, &tOk);
    app.installEventFilter(&watch);
    ClientStart start;
    start.lockName = QStringLiteral("景辕车辆管理系统客户端-bench");
    QTimer charts;
    start.started = [&](Tfm_MainNew& main) {
        // Done when every chart of the home page has drawn its first figures.
        charts.setInterval(5);
        QObject::connect(&charts, &QTimer::timeout, &main, [&] {
            const QList<ChartView*> views = main.findChildren<ChartView*>();
            if (views.isEmpty())
                return;
            for (ChartView* v : views)
                if (!v->isReady())
                    return;
            charts.stop();
            tReady = monotonicNs();
            QCoreApplication::exit(0);  // quit() would close the windows (and ask first)
        });
        charts.start();
    };
    const int status = runClient(app, start);
    if (status != 0 || !tReady)
        return 5;
    std::printf("BENCH %lld %lld %lld %lld\n", tMain, tShown, tOk, tReady);
    std::fflush(stdout);
    return 0;
}

// The baseline: a bare Qt Widgets program showing an empty dialog, to its first paint.
int bare(int argc, char** argv) {
    const qint64 tMain = monotonicNs();
    QApplication app(argc, argv);
    QDialog d;
    new QLabel(QStringLiteral("登录"), &d);
    qint64 tShown = 0;
    new FirstPaint(&d, [&] {
        tShown = monotonicNs();
        d.accept();
    });
    d.exec();
    std::printf("BENCH %lld %lld 0 0\n", tMain, tShown);
    std::fflush(stdout);
    return 0;
}

bool runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, args);
    return p.waitForStarted() && p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool makeDemo(const QString& path) {
    if (QFileInfo::exists(path))
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString tool = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("jy_dbadmin"));
    std::printf("making the demo database %s ...\n", qPrintable(path));
    std::fflush(stdout);
    if (!runTool(tool, {QStringLiteral("create"), path}) || !runTool(tool, {QStringLiteral("demo"), path})) {
        QFile::remove(path);
        return false;
    }
    return true;
}

struct Run {
    double start = 0;      // exec to login painted, ms
    double fromMain = 0;   // main's first line to login painted, ms
    double signIn = 0;     // "登录" pressed to main window painted after set-up, ms
};

double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QString database, password;
    int runs = 6;
    bool isChild = false, isBare = false;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--child"))
            isChild = true;
        else if (a == QLatin1String("--bare"))
            isBare = true;
        else if (a == QLatin1String("--password") && i + 1 < argc)
            password = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--runs") && i + 1 < argc)
            runs = std::max(1, atoi(argv[++i]));
        else
            database = a;
    }
    if (isChild)
        return child(argc, argv, password);
    if (isBare)
        return bare(argc, argv);

    QCoreApplication app(argc, argv);
    if (database.isEmpty())
        database = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bench-data/demo1.fdb"));
    database = QFileInfo(database).absoluteFilePath();
    if (!makeDemo(database)) {
        std::printf("the demo database could not be made\n");
        return 1;
    }

    // A program folder of its own: Config.ini for the embedded database, the formats file the
    // login expects.
    QTemporaryDir dir;
    {
        IniFile ini(QDir(dir.path()).filePath(QStringLiteral("Config.ini")));
        ini.writeString(QStringLiteral("Connect"), QStringLiteral("ServerName"), QString());
        ini.writeString(QStringLiteral("Connect"), QStringLiteral("UserName"), QStringLiteral("SYSDBA"));
        ini.writeString(QStringLiteral("Connect"), QStringLiteral("PWD"), QString());
        ini.writeString(QStringLiteral("Connect"), QStringLiteral("DBAlias"), database);
        ini.writeBool(QStringLiteral("SysSet"), QStringLiteral("XDSY"), false);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("JY_PROGRAM_DIR"), dir.path());
    env.insert(QStringLiteral("JY_FORMATS_FILE"), QDir(dir.path()).filePath(QStringLiteral("formats.ini")));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    qputenv("JY_FORMATS_FILE", env.value(QStringLiteral("JY_FORMATS_FILE")).toUtf8());
    RegionalFormats::write({QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy'年'M'月'd'日'"), QStringLiteral("HH:mm:ss")});

    // One child run; false when it failed. `fields` gets the moments it reported.
    auto runChild = [&](const QStringList& args, qint64* tExec, QList<QByteArray>* fields) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        *tExec = monotonicNs();
        p.start(QCoreApplication::applicationFilePath(), args);
        if (!p.waitForStarted() || !p.waitForFinished(90000)) {
            p.kill();
            p.waitForFinished();
            std::printf("a run did not finish\n");
            return false;
        }
        const QByteArray out = p.readAllStandardOutput();
        const qsizetype at = out.indexOf("BENCH ");
        *fields = at >= 0 ? out.mid(at + 6).trimmed().split(' ') : QList<QByteArray>();
        if (p.exitCode() != 0 || fields->size() != 4) {
            std::printf("a run failed (exit code %d)\n%s\n", p.exitCode(), p.readAllStandardError().constData());
            return false;
        }
        return true;
    };
    QList<Run> done;
    QList<double> bares;
    for (int i = 0; i < runs; ++i) {
        // bare and client runs take turns, each going first every other time
        for (int turn = 0; turn < 2; ++turn) {
            const bool clientTurn = (turn == 0) == (i % 2 == 1);
            qint64 tExec = 0;
            QList<QByteArray> f;
            if (!clientTurn) {
                if (!runChild({QStringLiteral("--bare")}, &tExec, &f))
                    return 1;
                bares << (f[1].toLongLong() - tExec) / 1e6;
                continue;
            }
            if (!runChild({QStringLiteral("--child"), QStringLiteral("--password"), password}, &tExec, &f))
                return 1;
            const qint64 tMain = f[0].toLongLong(), tShown = f[1].toLongLong(), tOk = f[2].toLongLong(), tReady = f[3].toLongLong();
            done << Run{(tShown - tExec) / 1e6, (tShown - tMain) / 1e6, (tReady - tOk) / 1e6};
            std::printf("run %d: start to login shown %6.1f ms (from main's first line %6.1f ms), sign-in to home page with "
                        "charts %6.1f ms; bare dialog %6.1f ms\n",
                        i + 1, done.last().start, done.last().fromMain, done.last().signIn, bares.isEmpty() ? 0.0 : bares.last());
        }
    }
    QList<double> starts, fromMain, signIns;
    for (const Run& r : done) {
        starts << r.start;
        fromMain << r.fromMain;
        signIns << r.signIn;
    }
    const double start = median(starts), signIn = median(signIns), bareStart = median(bares);
    std::printf("first run          : start %6.1f ms, sign-in %6.1f ms\n", done.first().start, done.first().signIn);
    std::printf("median of %d runs   : start %6.1f ms (from main's first line %6.1f ms), bare dialog %6.1f ms, sign-in %6.1f ms\n",
                int(done.size()), start, median(fromMain), bareStart, signIn);
    std::printf("ratio start/bare = %.2f (goal <= 2.0); sign-in to home page with charts %.0f ms (goal <= 1500 ms)\n",
                start / bareStart, signIn);
    return 0;
}
