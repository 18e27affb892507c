#pragma once
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>

// One run of the Firebird backup tool gbak, as a separate process: the caller's event loop
// keeps running while the tool works, and finished() tells the outcome.
class BackupRunner : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Written,      // the tool ended well and the file is there
        Failed,       // no file (or the tool failed; a partial file is removed)
        ToolMissing,  // no gbak to start
    };
    Q_ENUM(Outcome)

    struct Job {
        QString database;  // "server:alias", or a file for the embedded engine
        QString user;      // passed to the tool as ISC_USER
        QString password;  // passed to the tool as ISC_PASSWORD, never on its command line
        QString folder;    // created with its parents when missing
        QString target;    // the backup file; an existing one is deleted first
    };

    // `tools`: where gbak is looked for, first found wins.
    explicit BackupRunner(QStringList tools, QObject* parent = nullptr);
    ~BackupRunner() override;

    // gbak in the program folder, else the system's Firebird utilities.
    static QStringList defaultTools(const QString& programDir);
    // The first of the candidates that is an executable file; empty when none is.
    QString findTool() const;

    bool isRunning() const { return !m_process.isNull(); }

    // Starts a run. finished() follows, at once when the run cannot start.
    void start(const Job& job);

signals:
    void finished(BackupRunner::Outcome outcome, const QString& target);

private:
    void done(Outcome outcome);
    QStringList m_tools;
    Job m_job;
    QPointer<QProcess> m_process;
};
