// Back: the scheduled backup program of the fleet system. It sits in the notification
// area of the database server and runs gbak at the time set in Config.ini.
#include "common/AppIcons.h"
#include "common/Log.h"
#include "common/Msg.h"
#include "common/StandardTexts.h"
#include "platform/ShutdownSignals.h"
#include "platform/SingleInstance.h"
#include "backup/Tfm_Back.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    StandardTexts::install(app);  // Qt's own dialogs and buttons in Chinese
    app.setApplicationName(QStringLiteral("Back"));
    app.setWindowIcon(AppIcons::application());
    app.setDesktopFileName(QStringLiteral("jy-back"));
    app.setQuitOnLastWindowClosed(false);  // the window only hides; the tray menu ends the program
    Log::install();  // ~/.local/state/jy-clgl/Back.log

    SingleInstance instance(Tfm_Back::Caption);
    if (!instance.isFirst()) {
        Msg::info(QStringLiteral("景辕备份程序已运行......"), QStringLiteral("提醒"));
        return 0;
    }

    // A logout or kill ends the program as its exit command does, without the question. The
    // signals are caught before the window starts up (it writes the autostart entry), so a
    // signal during start-up also ends the program cleanly.
    ShutdownSignals shutdown;
    Tfm_Back window;
    QObject::connect(&shutdown, &ShutdownSignals::requested, &window, &Tfm_Back::endProgram);
    window.showAtStart();
    return app.exec();
}
