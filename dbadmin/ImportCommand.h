#pragma once
// `jy_dbadmin import`: the spreadsheet import without a window. It runs the same engine as the
// import windows and prints their log lines.
#include "db/Connection.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

namespace admintool {

struct ImportOptions {
    QString kind;          // vehicle staff dictionary request fuel fee inspection insurance maintenance income
    QString scheme;        // a stored scheme of that kind, or empty
    QStringList maps;      // LABEL=EXPR (the mapping row's label, or its target column)
    QString sheet;         // number (1 = first) or name
    std::optional<int> firstRow, lastRow;
    QString endColumn;
    QString operatorName;  // the operator of request rows (default: the database user)
    bool check = false;    // check the whole file without writing anything
    QString file;
};

// 0 when the file was read to its end (rows refused by checks are logged, not fatal), 1 when a
// row failed and the run stopped (earlier rows are kept; with --check: some rows would fail,
// nothing is written), 2 for bad usage, an unknown kind or scheme, refused settings, or a file
// that cannot be read.
int runImport(const db::ConnectionParams& params, const ImportOptions& options, QTextStream& out, QTextStream& err);

}  // namespace admintool
