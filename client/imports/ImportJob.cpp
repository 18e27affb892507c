/*
 * Runs one import on a worker thread: work() opens the workbook, finds the scheme's sheet,
 * connects to the database and leaves the rows to ImportRun. A missing sheet or a failed
 * connection ends the run early with a Failed result, sent through the same finished signal as a
 * normal end.
 */
#include "client/imports/ImportJob.h"

#include "db/Connection.h"
#include "import/Workbook.h"
#include "common/Log.h"

namespace {
ImportJob::WorkbookOpener& opener() {
    static ImportJob::WorkbookOpener o = sheets::openWorkbook;
    return o;
}
}  // namespace

// kind is kept by reference and must outlive the job; the other settings are copied, so the caller
// may change its own.
ImportJob::ImportJob(const db::ConnectionParams& params, const imp::KindDef& kind, const imp::Scheme& scheme,
                     const imp::RunOptions& options, const QString& file, QObject* parent)
    : QObject(parent), m_params(params), m_kind(kind), m_scheme(scheme), m_options(options), m_file(file) {
    // The result crosses threads in a queued signal, which needs its type registered.
    qRegisterMetaType<imp::RunResult>();
}

ImportJob::~ImportJob() {
    // The worker uses the members, so they must not go before it has ended.
    wait();
}

void ImportJob::setWorkbookOpener(WorkbookOpener o) {
    opener() = o ? std::move(o) : WorkbookOpener(sheets::openWorkbook);
}

ImportJob::WorkbookOpener ImportJob::workbookOpener() {
    return opener();
}

void ImportJob::start() {
    m_thread.reset(QThread::create([this] { work(); }));
    m_thread->start();
}

bool ImportJob::isRunning() const {
    return m_thread && m_thread->isRunning();
}

void ImportJob::wait() {
    if (m_thread)
        m_thread->wait();
}

void ImportJob::work() {
    imp::RunResult result;
    QString error;
    std::unique_ptr<sheets::Workbook> book = opener()(m_file, &error);
    std::unique_ptr<sheets::Sheet> sheet = book ? imp::schemeSheet(*book, m_kind, m_scheme, &error) : nullptr;
    if (!sheet) {
        result.outcome = imp::RunResult::Failed;
        result.message = error;
        emit finished(result);
        return;
    }
    // Opened only once the sheet is found, so an unreadable file costs no connection.
    db::Connection con;
    try {
        con.open(m_params);
    } catch (const db::DbError& e) {
        Log::dbFailure(lcImport(), e);
        result.outcome = imp::RunResult::Failed;
        result.message = QStringLiteral("对不起,连接数据库失败\n\n") + e.message();
        emit finished(result);
        return;
    }
    imp::ImportRun run(con, m_kind, m_scheme, m_options);
    run.onLog = [this](const QStringList& lines, int imported) { emit logLines(lines, imported); };
    run.onProgress = [this](int row, int last) { emit progress(row, last); };
    result = run.run(*sheet);
    con.close();
    emit finished(result);
}
