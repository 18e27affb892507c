#include "backup/BackupRunner.h"

#include "platform/PrivateFiles.h"

#include "platform/Gbak.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

BackupRunner::BackupRunner(QStringList tools, QObject* parent) : QObject(parent), m_tools(std::move(tools)) {}

BackupRunner::~BackupRunner() {
    // The program ends while a backup runs: stop the tool and leave no half-written file.
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(5000);
        QFile::remove(m_job.target);
    }
}

QStringList BackupRunner::defaultTools(const QString& programDir) {
    return Gbak::candidates(programDir);
}

QString BackupRunner::findTool() const {
    return Gbak::firstExecutable(m_tools);
}

void BackupRunner::start(const Job& job) {
    if (isRunning())
        return;
    m_job = job;
    const QString tool = findTool();
    if (tool.isEmpty()) {
        done(Outcome::ToolMissing);
        return;
    }
    // A stale file of the same name would otherwise count as this run's success.
    if (job.folder.isEmpty() || job.target.isEmpty() || !QDir().mkpath(job.folder) ||
        (QFileInfo::exists(job.target) && !QFile::remove(job.target))) {
        done(Outcome::Failed);
        return;
    }

    auto* p = new QProcess(this);
    m_process = p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), job.user);
    env.insert(QStringLiteral("ISC_PASSWORD"), job.password);
    p->setProcessEnvironment(env);
    // Only the exit and the file count; the verbose listing is not kept.
    p->setStandardInputFile(QProcess::nullDevice());
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    privatefiles::forChild(*p);  // the backup is the whole database: nothing for others to read
    p->setProgram(tool);
    p->setArguments({QStringLiteral("-v"), QStringLiteral("-t"), job.database, job.target});
    connect(p, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        const bool ok = status == QProcess::NormalExit && exitCode == 0 && QFileInfo(m_job.target).isFile();
        if (ok)
            privatefiles::restrict(m_job.target);
        done(ok ? Outcome::Written : Outcome::Failed);
    });
    connect(p, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            done(Outcome::Failed);
    });
    p->start();
}

void BackupRunner::done(Outcome outcome) {
    if (m_process) {
        m_process->disconnect(this);
        m_process->deleteLater();
        m_process = nullptr;
    }
    // A tool that failed may leave a partial file behind; it must not look like a backup.
    if (outcome == Outcome::Failed && !m_job.target.isEmpty())
        QFile::remove(m_job.target);
    emit finished(outcome, m_job.target);
}
