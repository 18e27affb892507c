#pragma once
#include <QString>
#include <QList>

// The commands of the main window: right code (empty: always available), caption, and what
// the command opens.
struct MainCommand {
    enum Kind { Tab, Dialog, Action };
    QString id;        // object name of the command ("act_Car")
    QString code;      // right code, empty when always available
    QString caption;   // as shown
    Kind kind;
    QString tabName;   // Tab: "tab_Car"
    QString tabCaption;
    QString className;  // Tab, Dialog: the window class
};

namespace MainCommands {
const QList<MainCommand>& all();
const MainCommand* find(const QString& id);
// The commands of a group panel, in order: group 1 "日常处理", 2 "基础设置", 3 "系统设置", 4 "辅助工具", 5 "报表中心".
QStringList group(int tag);
// The twelve quick links of the top bar (command ids and their link texts).
QList<QPair<QString, QString>> quickLinks();
}  // namespace MainCommands
