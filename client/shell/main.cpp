#include "AppIcons.h"
#include "CleanExit.h"
#include "IniFile.h"
#include "Msg.h"
#include "StandardTexts.h"
#include "ReportPrinting.h"
#include "ShellWindows.h"
#include "SingleInstance.h"
#include "Tfm_DM.h"
#include "Tfm_Login.h"
#include "Tfm_MainNew.h"

#include <QApplication>

int main(int argc, char** argv) {
    // The home page's charts run in Qt WebEngine, which shares the OpenGL contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    StandardTexts::install(app);  // Qt's own dialogs and buttons in Chinese
    SingleInstance lock(QStringLiteral("景辕车辆管理系统客户端"));
    if (!lock.isFirst()) {
        Msg::info(QStringLiteral("景辕车辆管理系统客户端已运行......"), QStringLiteral("提醒"));
        return 0;
    }
    CleanExit cleanExit(lock);
    QApplication::setApplicationName(QStringLiteral("jy_clgl"));
    QApplication::setApplicationDisplayName(QStringLiteral("景辕车辆管理系统网络版"));
    QApplication::setWindowIcon(AppIcons::application());
    QApplication::setDesktopFileName(QStringLiteral("jy-clgl"));
    AppIcons::useIconTheme();
    registerClientWindows();
    installReportPrinting();

    Tfm_DM dm;
    cleanExit.watch(dm);
    const QString ini = IniFile::defaultPath();
    Tfm_Login login(dm, ini);
    if (login.exec() != QDialog::Accepted || login.terminateRequested())
        return cleanExit.finish(0);
    Tfm_MainNew main(dm, ini);
    cleanExit.watch(main);
    main.show();
    main.setUp();
    return cleanExit.finish(app.exec());
}
