/*
 * Runs the client from the single-instance check through sign-in to the event loop. Once the lock
 * is held, each return passes through CleanExit::finish(), which closes the connection and gives
 * up the lock.
 */
#include "client/shell/ClientMain.h"

#include "common/AppIcons.h"
#include "client/shell/CleanExit.h"
#include "common/IniFile.h"
#include "common/Log.h"
#include "common/Msg.h"
#include "client/shell/ReportPrinting.h"
#include "client/shell/ShellWindows.h"
#include "platform/SingleInstance.h"
#include "common/StandardTexts.h"
#include "client/framework/Tfm_DM.h"
#include "client/shell/Tfm_Login.h"
#include "client/shell/Tfm_MainNew.h"

#include <QApplication>

int runClient(QApplication& app, const ClientStart& start) {
    StandardTexts::install(app);  // Qt's own dialogs and buttons in Chinese
    SingleInstance lock(start.lockName, start.lockDir);
    if (!lock.isFirst()) {
        Msg::info(QStringLiteral("景辕车辆管理系统客户端已运行......"), QStringLiteral("提醒"));
        return 0;
    }
    // Declared after the lock it refers to and before the data module and main window, so it
    // outlives both of these.
    CleanExit cleanExit(lock);
    if (start.released)
        cleanExit.onReleased(start.released);
    QApplication::setApplicationName(QStringLiteral("jy_clgl"));
    QApplication::setApplicationDisplayName(QStringLiteral("景辕车辆管理系统网络版"));
    QApplication::setWindowIcon(AppIcons::application());
    QApplication::setDesktopFileName(QStringLiteral("jy-clgl"));
    Log::install(start.logFile);  // the user's log of this program (where: 关于软件)
    AppIcons::useIconTheme();
    registerClientWindows();
    installReportPrinting();

    Tfm_DM dm;
    // Watched before sign-in, so leaving at the login also closes the connection.
    cleanExit.watch(dm);
    const QString ini = start.ini.isEmpty() ? IniFile::defaultPath() : start.ini;
    if (start.signIn) {
        if (!start.signIn(dm, ini))
            return cleanExit.finish(0);
    } else {
        Tfm_Login login(dm, ini);
        if (login.exec() != QDialog::Accepted || login.terminateRequested())
            return cleanExit.finish(0);
    }
    Tfm_MainNew main(dm, ini);
    // Comes after sign-in because it installs the signal handlers again, which loading the
    // database engine may have replaced.
    cleanExit.watch(main);
    main.show();
    main.setUp();
    if (start.started)
        start.started(main);
    // finish() runs while the window and data module still exist, as it uses both.
    return cleanExit.finish(app.exec());
}
