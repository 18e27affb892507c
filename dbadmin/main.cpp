/*
 * Runs the admin tool as a console program: arguments without the program name go to
 * admintool::run, and its result becomes the exit code after both streams are flushed.
 */
#include "dbadmin/AdminTool.h"
#include "common/Log.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("jy_dbadmin"));
    Log::install();  // ~/.local/state/jy-clgl/jy_dbadmin.log
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const int rc = admintool::run(args, out, err);
    out.flush();
    err.flush();
    return rc;
}
