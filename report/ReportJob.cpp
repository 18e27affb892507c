/*
 * Turns a report code or template file, together with rows and variables gathered beforehand, into
 * a laid-out document and sends it to a preview, a printer, a PDF or an Excel workbook. The
 * setters just store their arguments and return the job, so they chain and must come before the
 * output call that is to see them. Each output call begins with prepare(), which finds and loads
 * the template, feeds an engine and lays the report out; a null result ends the call. The job
 * keeps no result, so previewing and then printing prepares the report twice.
 */
#include "report/ReportJob.h"

#include "db/Connection.h"
#include "report/Engine.h"
#include "report/ExcelExport.h"
#include "common/Msg.h"
#include "report/Painter.h"
#include "report/PreviewDialog.h"
#include "common/Log.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

namespace report {

// The engine sits behind its own pointer so that preview() can take it out and keep it alive for
// laying out again; the other callers need just the document.
struct ReportJob::Prepared {
    std::unique_ptr<Engine> engine;
    Document doc;
};

ReportJob::ReportJob(QString code, db::Connection* connection)
    : m_code(std::move(code)), m_db(connection), m_folder(TemplateStore::defaultFolder()) {}

// A non-empty m_file makes prepare() skip the store. The code is the file name without its last
// suffix: "a.b.rmf" gives "a.b".
ReportJob ReportJob::fromFile(const QString& path, db::Connection* connection) {
    ReportJob j(QFileInfo(path).completeBaseName(), connection);
    j.m_file = path;
    return j;
}

ReportJob& ReportJob::setStore(const QString& folder, const QString& iniPath) {
    m_folder = folder;
    m_ini = iniPath;
    return *this;
}

ReportJob& ReportJob::setScope(TemplateStore::Scope scope) {
    m_scope = scope;
    return *this;
}

ReportJob& ReportJob::addData(const DataSource& data) {
    m_data << data;
    return *this;
}

ReportJob& ReportJob::addData(const QString& name, const db::RowSet& rows, const QList<Field>& fields,
                              const QList<int>& order, int current) {
    return addData(DataSource(name, rows, fields, order, current));
}

ReportJob& ReportJob::setVariable(const QString& name, const QVariant& value) {
    m_vars << qMakePair(name, value);
    return *this;
}

ReportJob& ReportJob::setRequireRows(bool on) {
    m_requireRows = on;
    return *this;
}

ReportJob& ReportJob::setClock(const QDateTime& now) {
    m_clock = now;
    return *this;
}

std::shared_ptr<ReportJob::Prepared> ReportJob::prepare() {
    // Just the first added dataset is tested. A job without added data passes, since its template
    // may bring its own queries.
    if (m_requireRows && !m_data.isEmpty() && m_data.front().rows.isEmpty()) {
        Msg::info(QStringLiteral("对不起,当前无数据!"));
        return nullptr;
    }
    QString path = m_file;
    if (path.isEmpty()) {
        if (!m_db) {
            Msg::info(QStringLiteral("对不起,读取数据表失败!"));
            return nullptr;
        }
        TemplateStore store(*m_db, m_folder, m_ini);
        path = store.fetch(m_code, m_scope);
        if (path.isEmpty())
            return nullptr;
    }
    const QString fileName = QFileInfo(path).fileName();
    auto prepared = std::make_shared<Prepared>();
    try {
        prepared->engine = std::make_unique<Engine>(Template::load(path));
    } catch (const TemplateError& e) {
        Msg::info(QStringLiteral("对不起,报表文件〔") + fileName + QStringLiteral("〕格式有误,\r") + e.text() +
                  QStringLiteral("!"));
        return nullptr;
    }
    Engine& engine = *prepared->engine;
    // Data, variables and clock go in before fetch() and layout(), which work from what the engine
    // holds by then.
    for (const DataSource& d : m_data)
        engine.addData(d);
    for (const auto& [name, value] : m_vars)
        engine.setVariable(name, value);
    if (m_clock)
        engine.setClock(*m_clock);
    try {
        // A connection is demanded only if the engine asks for one, so a template file with added
        // data can run with m_db null.
        if (engine.needsConnection()) {
            if (!m_db) {
                Msg::info(QStringLiteral("对不起,读取数据表失败!"));
                return nullptr;
            }
            engine.fetch(*m_db);
        }
        prepared->doc = engine.layout();
    } catch (const db::DbError& e) {
        Log::dbFailure(lcReport(), e);
        Msg::info(QStringLiteral("对不起,读取报表数据失败,\r") + e.message());
        return nullptr;
    } catch (const ReportError& e) {
        Msg::info(QStringLiteral("对不起,报表文件〔") + fileName + QStringLiteral("〕无法使用,\r") + e.message +
                  QStringLiteral("!"));
        return nullptr;
    }
    return prepared;
}

std::optional<Document> ReportJob::build() {
    auto p = prepare();
    if (!p)
        return std::nullopt;
    return p->doc;
}

bool ReportJob::preview(QWidget* parent) {
    auto p = prepare();
    if (!p)
        return false;
    const QString fileName = m_code + QStringLiteral(".rmf");
    // std::function needs a copyable callable, which a lambda owning a unique_ptr is not; hence
    // the shared_ptr.
    std::shared_ptr<Engine> engine(std::move(p->engine));
    PreviewDialog dlg(
        std::move(p->doc),
        [engine, fileName](const PageSetup& setup) -> std::optional<Document> {
            try {
                // Uses the engine prepare() already filled, so a new page set-up causes no second
                // fetch() here.
                return engine->layout(setup);
            } catch (const ReportError& e) {
                Msg::info(QStringLiteral("对不起,报表文件〔") + fileName + QStringLiteral("〕无法使用,\r") + e.message +
                          QStringLiteral("!"));
                return std::nullopt;
            }
        },
        parent);
    dlg.exec();
    // True means the preview was shown, whatever the user did in it.
    return true;
}

bool ReportJob::print(QWidget* parent) {
    auto p = prepare();
    if (!p)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog is built, so that it opens with the report's own paper and margins.
    printer.setPageLayout(pageLayout(p->doc));
    printer.setDocName(p->doc.name);
    QPrintDialog dlg(&printer, parent);
    // The max keeps the range valid, 1 to 1, for a document without pages.
    dlg.setMinMax(1, std::max(1, p->doc.pageCount()));
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // Cancelling also returns false, without a message.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // Both stay 0 unless the user chose a page range; pages 2 to 3 give from = 2, to = 3.
    int from = 0, to = 0;
    if (dlg.printRange() == QAbstractPrintDialog::PageRange) {
        from = dlg.fromPage();
        to = dlg.toPage();
    }
    if (!printDocument(p->doc, printer, from, to)) {
        Msg::info(QStringLiteral("对不起,打印失败!"));
        return false;
    }
    return true;
}

bool ReportJob::exportPdf(const QString& path) {
    auto p = prepare();
    if (!p)
        return false;
    QString error;
    if (!writePdf(p->doc, path, &error)) {
        Msg::info(QStringLiteral("对不起,导出PDF文件失败,\r") + error);
        return false;
    }
    return true;
}

bool ReportJob::exportExcel(const QString& path) {
    auto p = prepare();
    if (!p)
        return false;
    QString error;
    if (!writeXlsx(p->doc, path, &error)) {
        Msg::info(QStringLiteral("对不起,导出Excel文件失败,\r") + error);
        return false;
    }
    return true;
}

}  // namespace report
