/*
 * Runs one spreadsheet import from command-line options and turns its result into an exit code.
 * The settings come from a stored scheme or start out blank, then the --map entries and the other
 * options are laid over them, so a value given on the command line wins over the scheme. The
 * merged settings are checked before the workbook is opened, and the sheet reaches the import
 * engine only when everything before it succeeded. Log lines and the closing count go to `out`,
 * the reason for stopping to `err`.
 */
#include "dbadmin/ImportCommand.h"

#include "import/ImportKinds.h"
#include "import/ImportRun.h"
#include "import/ImportScheme.h"
#include "import/Workbook.h"

namespace admintool {

namespace {
constexpr int kOk = 0, kRowFailed = 1, kUsage = 2;
}

int runImport(const db::ConnectionParams& params, const ImportOptions& o, QTextStream& out, QTextStream& err) {
    const imp::KindDef* kind = imp::kindByName(o.kind);
    if (o.kind.isEmpty() || !kind) {
        err << "jy_dbadmin: --kind must be one of vehicle staff dictionary request fuel fee inspection insurance maintenance income"
            << Qt::endl;
        return kUsage;
    }
    if (o.scheme.isEmpty() && o.maps.isEmpty()) {
        err << "jy_dbadmin: import needs --scheme NAME or --map LABEL=EXPR" << Qt::endl;
        return kUsage;
    }
    // Connects only now, so a wrong kind or a missing mapping is reported without a database.
    db::Connection con;
    con.open(params);

    imp::Scheme s;
    if (!o.scheme.isEmpty()) {
        const auto stored = imp::SchemeStore(con).load(o.scheme);
        if (!stored || stored->kind != kind->kind) {
            err << "jy_dbadmin: no import scheme " << o.scheme << " for " << kind->kind << Qt::endl;
            return kUsage;
        }
        s = *stored;
    } else {
        s.name = QStringLiteral("jy_dbadmin");
        s.kind = kind->kind;
    }
    for (const QString& m : o.maps) {
        // The first '=' splits the entry, so the expression may hold more of them: "A=B=C" gives
        // label "A" and expression "B=C".
        const qsizetype eq = m.indexOf(u'=');
        const QString label = eq < 0 ? QString() : m.left(eq).trimmed();
        const imp::Field* f = kind->fieldByLabel(label);
        // The label is tried before the target column. A column without a label is refused,
        // because the scheme files its expressions by label.
        if (!f) {
            const imp::Field* byColumn = kind->field(label);
            f = byColumn && !byColumn->label.isEmpty() ? byColumn : nullptr;
        }
        if (!f) {
            err << "jy_dbadmin: --map " << m << ": no mapping row of that label for " << kind->kind << Qt::endl;
            return kUsage;
        }
        s.setExpression(f->label, m.mid(eq + 1));
    }
    if (!o.sheet.isEmpty())
        s.sheet = o.sheet;
    if (o.firstRow)
        s.firstRow = *o.firstRow;
    if (o.lastRow)
        s.lastRow = *o.lastRow;
    if (!o.endColumn.isEmpty())
        s.endColumn = o.endColumn;
    if (o.scheme.isEmpty() && kind->hasKey) {
        // without a scheme: a mapped key skips duplicates, an unmapped one is generated
        const bool mapped = !s.expression(kind->mappingRows().first()->label).trimmed().isEmpty();
        s.generate = !mapped && kind->key.codes != imp::KeyRule::NoCodes;
        s.duplicate = mapped ? 0 : -1;
    }
    const QString refused = imp::checkSettings(*kind, s, QString::number(s.firstRow), QString::number(s.lastRow));
    if (!refused.isEmpty()) {
        err << "jy_dbadmin: " << refused << Qt::endl;
        return kUsage;
    }

    QString error;
    const std::unique_ptr<sheets::Workbook> book = sheets::openWorkbook(o.file, &error);
    const std::unique_ptr<sheets::Sheet> sheet = book ? imp::schemeSheet(*book, *kind, s, &error) : nullptr;
    if (!sheet) {
        err << "jy_dbadmin: " << o.file << ": " << error << Qt::endl;
        return kUsage;
    }

    imp::RunOptions options;
    const QDateTime now = con.serverNow();
    // Cuts the server's time to whole seconds: 10:15:30.482 becomes 10:15:30.
    options.now = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    options.today = now.date();
    options.operatorName = o.operatorName.isEmpty() ? params.user : o.operatorName;
    options.checkOnly = o.check;
    imp::ImportRun run(con, *kind, s, options);
    run.onLog = [&out](const QStringList& lines, int) {
        for (const QString& l : lines)
            out << l << '\n';
        // Flushed after each group of lines, so that progress shows while a long import is still
        // running.
        out.flush();
    };
    const imp::RunResult r = run.run(*sheet);
    if (!o.check)
        out << QStringLiteral("共导入") << r.imported << QStringLiteral("条") << Qt::endl;
    if (r.outcome == imp::RunResult::Completed) {
        out << r.message << Qt::endl;
        return kOk;
    }
    err << r.message << Qt::endl;
    return kRowFailed;
}

}  // namespace admintool
