/*
 * Finds a command's icon in steps: the object name of its button or action leads through one table
 * to a theme icon name, the icon theme is asked for that name, and the widget style is the last
 * resort. useIconTheme belongs before the first call of command, because it sets the search paths
 * and the theme that the lookup depends on. The application icon takes no part in this and comes
 * from a compiled-in resource.
 */
#include "common/AppIcons.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QStyle>

namespace {

// fallback counts only when hasFallback is true. Entries with false still name a picture to fill
// the field, but command never uses it: btn_Print without a themed icon gets a null icon, not
// SP_FileIcon.
struct CommandIcon {
    const char* theme;
    QStyle::StandardPixmap fallback;
    bool hasFallback;
};

const QHash<QString, CommandIcon>& table() {
    static const QHash<QString, CommandIcon> t = {
        {QStringLiteral("btn_Add"), {"list-add", QStyle::SP_FileIcon, true}},
        {QStringLiteral("btn_Edit"), {"document-edit", QStyle::SP_FileDialogDetailedView, true}},
        {QStringLiteral("btn_Delete"), {"edit-delete", QStyle::SP_TrashIcon, true}},
        {QStringLiteral("btn_View"), {"document-preview", QStyle::SP_FileDialogContentsView, true}},
        {QStringLiteral("btn_Query"), {"edit-find", QStyle::SP_FileDialogContentsView, true}},
        {QStringLiteral("btn_Show"), {"view-refresh", QStyle::SP_BrowserReload, true}},
        {QStringLiteral("act_Refresh"), {"view-refresh", QStyle::SP_BrowserReload, true}},
        {QStringLiteral("act_UnSort"), {"view-sort", QStyle::SP_ArrowDown, false}},
        {QStringLiteral("btn_Print"), {"document-print", QStyle::SP_FileIcon, false}},
        {QStringLiteral("act_ReportPrint"), {"document-print", QStyle::SP_FileIcon, false}},
        {QStringLiteral("act_Export"), {"document-export", QStyle::SP_DialogSaveButton, true}},
        {QStringLiteral("act_Design"), {"document-edit", QStyle::SP_FileIcon, false}},
        {QStringLiteral("act_Upload"), {"cloud-upload", QStyle::SP_ArrowUp, true}},
        {QStringLiteral("act_Download"), {"cloud-download", QStyle::SP_ArrowDown, true}},
        {QStringLiteral("btn_Select"), {"dialog-ok-apply", QStyle::SP_DialogApplyButton, true}},
        {QStringLiteral("btn_OK"), {"dialog-ok", QStyle::SP_DialogOkButton, true}},
        {QStringLiteral("btn_Save"), {"document-save", QStyle::SP_DialogSaveButton, true}},
        {QStringLiteral("btn_Continue"), {"document-save-as", QStyle::SP_DialogSaveButton, true}},
        {QStringLiteral("btn_Exit"), {"application-exit", QStyle::SP_DialogCloseButton, true}},
        {QStringLiteral("btn_First"), {"go-first", QStyle::SP_MediaSkipBackward, true}},
        {QStringLiteral("btn_Prior"), {"go-previous", QStyle::SP_ArrowLeft, true}},
        {QStringLiteral("btn_Next"), {"go-next", QStyle::SP_ArrowRight, true}},
        {QStringLiteral("btn_Last"), {"go-last", QStyle::SP_MediaSkipForward, true}},
        {QStringLiteral("btn_Manage"), {"configure", QStyle::SP_FileDialogDetailedView, false}},
        {QStringLiteral("btn_SMS"), {"mail-send", QStyle::SP_FileIcon, false}},
    };
    return t;
}

// A theme counts as installed when one of the current search paths has a folder of its name with
// an index.theme in it. The answer therefore depends on the paths set so far.
bool themeInstalled(const QString& name) {
    for (const QString& dir : QIcon::themeSearchPaths())
        if (QFileInfo::exists(QDir(dir).filePath(name + QStringLiteral("/index.theme"))))
            return true;
    return false;
}

}  // namespace

namespace AppIcons {

QIcon application() {
    // Created on the first call rather than during static initialisation, and shared by the copies
    // handed out.
    static const QIcon icon(QStringLiteral(":/icons/jy-clgl.svg"));
    return icon;
}

void useIconTheme() {
    // Platforms without a desktop theme (offscreen, a bare X server) search the compiled-in
    // resources only: add the freedesktop icon folders of the data directories.
    QStringList paths = QIcon::themeSearchPaths();
    // Must come before the calls of themeInstalled below, which look only in the search paths.
    // Folders already listed are not added twice.
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = QDir(data).filePath(QStringLiteral("icons"));
        if (!paths.contains(icons) && QFileInfo(icons).isDir())
            paths << icons;
    }
    if (paths != QIcon::themeSearchPaths())
        QIcon::setThemeSearchPaths(paths);
    // Themes tried in order when the desktop gives none; the first installed one is used and also
    // serves as the fallback for names a desktop's own theme lacks.
    static const char* const candidates[] = {"breeze", "Adwaita", "oxygen", "Tango"};
    QString found;
    for (const char* c : candidates)
        if (themeInstalled(QString::fromLatin1(c))) {
            found = QString::fromLatin1(c);
            break;
        }
    // With no candidate installed the theme name stays as it was, and command falls back on the
    // style's pictures.
    if (found.isEmpty())
        return;
    QIcon::setFallbackThemeName(found);
    const QString current = QIcon::themeName();
    // A theme chosen by the desktop is kept if it is installed. "hicolor" is treated like no
    // choice, since it is the common freedesktop base theme where applications put their own
    // icons, not a full set of command icons.
    if (current.isEmpty() || current == QStringLiteral("hicolor") || !themeInstalled(current))
        QIcon::setThemeName(found);
}

QString themeName(const QString& objectName) {
    const auto it = table().constFind(objectName);
    return it == table().constEnd() ? QString() : QString::fromLatin1(it->theme);
}

QIcon command(const QString& objectName) {
    const auto it = table().constFind(objectName);
    if (it == table().constEnd())
        return {};
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(it->theme));
    if (!themed.isNull())
        return themed;
    // The style's pictures need a running application; without one the result is a null icon. The
    // picture is fetched anew on each call, so it follows the style in use at that moment.
    if (it->hasFallback && qApp)
        return QApplication::style()->standardIcon(it->fallback);
    return {};
}

}  // namespace AppIcons
