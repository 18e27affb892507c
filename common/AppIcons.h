#pragma once
// The programs' icons: the application icon of our own (title bars, the tray, the about box)
// and the icons of the framework's commands, taken from the desktop's freedesktop icon theme.

#include <QIcon>
#include <QString>

namespace AppIcons {

// The application icon (a scalable picture compiled into the programs).
QIcon application();

// Called once at start: when the desktop names no icon theme (a plain X session, the offscreen
// platform), an installed freedesktop theme is used, so commands still get their icons.
void useIconTheme();

// The theme icon name of a command, by the object name of its button or action ("btn_Delete"
// → "edit-delete"); empty for commands that show their caption only.
QString themeName(const QString& objectName);

// The command's icon: from the icon theme, else a built-in picture of the widget style for the
// common commands, else a null icon (the button then shows its caption only).
QIcon command(const QString& objectName);

}  // namespace AppIcons
