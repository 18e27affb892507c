/*
 * Saves and restores the width, position and visibility of grid columns in one ini file per view.
 * Both directions walk columnNames, where a name's place in the list is the column's logical
 * index, so the list must follow the model's column order. save() and restore() share the path and
 * section builders, which keeps their keys in step.
 */
#include "client/framework/GridLayoutStore.h"

#include "common/IniFile.h"
#include "client/framework/Tfm_DM.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTableView>

namespace GridLayoutStore {

QString folder() {
    return QDir(Tfm_DM::programDir()).filePath(QStringLiteral("GridStorage"));
}

QString filePath(const QString& windowName, const QString& viewName) {
    return QDir(folder()).filePath(windowName + viewName);
}

namespace {
QString section(const QString& windowName, const QString& viewName, const QString& column) {
    // Window "w", view "v" and column "NAME" give "w.v/NAME: TcxGridDBColumn".
    return windowName + u'.' + viewName + u'/' + column + QStringLiteral(": TcxGridDBColumn");
}
}  // namespace

bool restore(QTableView* view, const QString& windowName, const QString& viewName, const QStringList& columnNames) {
    const QString path = filePath(windowName, viewName);
    if (!QFile::exists(path))
        return false;
    IniFile ini(path);
    QHeaderView* h = view->horizontalHeader();
    struct Wanted {
        int logical;
        int index;
    };
    QList<Wanted> order;
    for (int logical = 0; logical < columnNames.size(); ++logical) {
        const QString s = section(windowName, viewName, columnNames[logical]);
        if (!ini.sectionExists(s))
            continue;
        const int width = ini.readInteger(s, QStringLiteral("Width"), -1);
        // A hidden column reports size 0 and is saved so; skipping it here keeps the width the
        // view already has.
        if (width > 0)
            h->resizeSection(logical, width);
        const QString visible = ini.readString(s, QStringLiteral("Visible"));
        if (!visible.isEmpty())
            h->setSectionHidden(logical, visible.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0);
        if (ini.valueExists(s, QStringLiteral("Index")))
            order << Wanted{logical, ini.readInteger(s, QStringLiteral("Index"), logical)};
    }
    // Moving in ascending order fills the view from the left, so with distinct indexes covering
    // every column a later move leaves placed columns alone. For A=2, B=0, C=1 the order goes ABC,
    // BAC, BCA.
    std::sort(order.begin(), order.end(), [](const Wanted& a, const Wanted& b) { return a.index < b.index; });
    for (const Wanted& w : order) {
        // An index saved when the grid had more columns lands on the last position.
        const int target = std::clamp(w.index, 0, h->count() - 1);
        h->moveSection(h->visualIndex(w.logical), target);
    }
    return true;
}

bool save(QTableView* view, const QString& windowName, const QString& viewName, const QStringList& columnNames) {
    QDir().mkpath(folder());
    const QString path = filePath(windowName, viewName);
    // Starting from no file drops sections of columns that no longer exist.
    QFile::remove(path);
    IniFile ini(path);
    QHeaderView* h = view->horizontalHeader();
    bool ok = true;
    for (int logical = 0; logical < columnNames.size(); ++logical) {
        const QString s = section(windowName, viewName, columnNames[logical]);
        // The write stands before "&& ok" so that one failure does not skip the remaining writes.
        ok = ini.writeInteger(s, QStringLiteral("Width"), h->sectionSize(logical)) && ok;
        ok = ini.writeInteger(s, QStringLiteral("Index"), h->visualIndex(logical)) && ok;
        ok = ini.writeString(s, QStringLiteral("Visible"), h->isSectionHidden(logical) ? QStringLiteral("False")
                                                                                        : QStringLiteral("True")) &&
             ok;
    }
    return ok;
}

}  // namespace GridLayoutStore
