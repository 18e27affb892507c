#include "client/shell/Tfm_About.h"
#include "client/shell/Tfm_ChangePWD.h"
#include "client/shell/Tfm_Company.h"
#include "client/shell/Tfm_ExecSQL.h"
#include "client/shell/Tfm_SysSet.h"
#include "client/framework/WindowRegistry.h"

// The settings and small dialogs of the main window's system group.
void registerSettingsWindows() {
    Windows::registerWindow(QStringLiteral("Tfm_SysSet"), [](QWidget* p) { return new Tfm_SysSet(p); });
    Windows::registerWindow(QStringLiteral("Tfm_ExecSQL"), [](QWidget* p) { return new Tfm_ExecSQL(p); });
    Windows::registerWindow(QStringLiteral("Tfm_ChangePWD"), [](QWidget* p) { return new Tfm_ChangePWD(p); });
    Windows::registerWindow(QStringLiteral("Tfm_Company"), [](QWidget* p) { return new Tfm_Company(p); });
    Windows::registerWindow(QStringLiteral("Tfm_About"), [](QWidget* p) { return new Tfm_About(p); });
}
