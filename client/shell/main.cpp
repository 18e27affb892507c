#include "IniFile.h"
#include "Msg.h"
#include "ReportPrinting.h"
#include "ShellWindows.h"
#include "SingleInstance.h"
#include "Tfm_DM.h"
#include "Tfm_Login.h"
#include "Tfm_MainNew.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SingleInstance lock(QStringLiteral("景辕车辆管理系统客户端"));
    if (!lock.isFirst()) {
        Msg::info(QStringLiteral("景辕车辆管理系统客户端已运行......"), QStringLiteral("提醒"));
        return 0;
    }
    QApplication::setApplicationName(QStringLiteral("jy_clgl"));
    QApplication::setApplicationDisplayName(QStringLiteral("景辕车辆管理系统网络版"));
    registerClientWindows();
    installReportPrinting();

    Tfm_DM dm;
    const QString ini = IniFile::defaultPath();
    Tfm_Login login(dm, ini);
    if (login.exec() != QDialog::Accepted || login.terminateRequested())
        return 0;
    Tfm_MainNew main(dm, ini);
    main.show();
    main.setUp();
    return app.exec();
}
