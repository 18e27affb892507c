#pragma once
// A stand-in for gbak in a folder of the test's own: a shell script that records its
// command line, the account it was given and whether the target existed when it started
// (TARGET_EXISTED=yes/no), and behaves as FAKE_GBAK_MODE says:
//   (unset) "ok"  writes "backup <FAKE_GBAK_STAMP>" into the target (the last argument), exit 0
//   "fail"        writes nothing, exit 1
//   "partial"     writes a part of a file, exit 2
//   "slow"        waits FAKE_GBAK_SLEEP seconds, then as "ok"
//   "hold"        records "held", waits until the test calls release(), then as "ok"; after
//                 FAKE_GBAK_HOLD_MAX seconds (default 20) without it, records "held-out" and
//                 exits 3 writing nothing (so a caller that waited for the tool shows up)
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

struct FakeGbak {
    QString path;  // the script
    QString log;   // what it recorded, one block per run

    static FakeGbak install(const QString& dir, const QString& name = QStringLiteral("gbak")) {
        FakeGbak g;
        g.path = QDir(dir).filePath(name);
        g.log = QDir(dir).filePath(name + QStringLiteral(".calls"));
        QFile::remove(g.path + QStringLiteral(".release"));
        QFile f(g.path);
        f.open(QIODevice::WriteOnly);
        f.write(R"(#!/bin/sh
log="$0.calls"
for target in "$@"; do :; done
{
  echo "run"
  for a in "$@"; do echo "arg=$a"; done
  echo "ISC_USER=$ISC_USER"
  echo "ISC_PASSWORD=$ISC_PASSWORD"
  if [ -e "$target" ]; then echo "TARGET_EXISTED=yes"; else echo "TARGET_EXISTED=no"; fi
} >> "$log"
case "$FAKE_GBAK_MODE" in
  fail) exit 1 ;;
  partial) echo "part" > "$target"; exit 2 ;;
  slow) sleep "${FAKE_GBAK_SLEEP:-2}" ;;
  hold)
    echo "held" >> "$log"
    n=0
    while [ ! -e "$0.release" ]; do
      n=$((n + 1))
      if [ "$n" -gt $(( ${FAKE_GBAK_HOLD_MAX:-20} * 20 )) ]; then echo "held-out" >> "$log"; exit 3; fi
      sleep 0.05
    done ;;
esac
echo "backup $FAKE_GBAK_STAMP" > "$target"
exit 0
)");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                         QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
        return g;
    }

    // Lets a tool in "hold" mode go on.
    void release() const { QFile(path + QStringLiteral(".release")).open(QIODevice::WriteOnly); }
    // True while a run in "hold" mode waits for release() (it has recorded "held" as its last line).
    bool holding() const {
        const QList<QStringList> r = runs();
        return !r.isEmpty() && !r.last().isEmpty() && r.last().last() == QLatin1String("held");
    }

    // The recorded runs: each the list of its lines ("arg=...", "ISC_USER=...", ...).
    QList<QStringList> runs() const {
        QFile f(log);
        QList<QStringList> out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            if (line == QLatin1String("run"))
                out.append(QStringList());
            else if (!out.isEmpty())
                out.last().append(line);
        }
        return out;
    }
    static QStringList args(const QStringList& run) {
        QStringList a;
        for (const QString& l : run)
            if (l.startsWith(QLatin1String("arg=")))
                a << l.mid(4);
        return a;
    }
    static QString value(const QStringList& run, const QString& key) {
        for (const QString& l : run)
            if (l.startsWith(key + u'='))
                return l.mid(key.size() + 1);
        return QString();
    }
};

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
}
