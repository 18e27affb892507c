#pragma once
// A spreadsheet import run on a worker thread with a database attachment of its own, so the
// window stays responsive and nothing else of the client (its timers) can join the run's
// transactions. Progress and log lines arrive as signals in the thread that started the job.

#include "db/Connection.h"
#include "import/ImportRun.h"

#include <QObject>
#include <QThread>

#include <functional>
#include <memory>

namespace sheets {
class Workbook;
}

class ImportJob : public QObject {
    Q_OBJECT
public:
    using WorkbookOpener = std::function<std::unique_ptr<sheets::Workbook>(const QString& path, QString* error)>;

    ImportJob(const db::ConnectionParams& params, const imp::KindDef& kind, const imp::Scheme& scheme,
              const imp::RunOptions& options, const QString& file, QObject* parent = nullptr);
    ~ImportJob() override;  // waits for a run still going

    void start();
    bool isRunning() const;
    void wait();

    // How workbooks are opened: sheets::openWorkbook, unless tests give sheets held in memory
    // (nullptr restores it).
    static void setWorkbookOpener(WorkbookOpener opener);
    static WorkbookOpener workbookOpener();

signals:
    void progress(int row, int lastRow);
    void logLines(const QStringList& lines, int imported);
    void finished(const imp::RunResult& result);

private:
    void work();
    db::ConnectionParams m_params;
    const imp::KindDef& m_kind;
    imp::Scheme m_scheme;
    imp::RunOptions m_options;
    QString m_file;
    std::unique_ptr<QThread> m_thread;
};

Q_DECLARE_METATYPE(imp::RunResult)
