#pragma once
#include <QString>

class QTableView;

// Column layouts of grids, kept per workstation in the folder "GridStorage" beside the program:
// one file per grid view named window name + view name, one section per column
// "<window>.<view>/<column>: TcxGridDBColumn" with Width, Index and Visible ("True"/"False").
// Columns are known by the object names the window gives them (the model's field names).
namespace GridLayoutStore {
QString folder();
QString filePath(const QString& windowName, const QString& viewName);
// Restores widths, positions and visibility of the columns named in the file; other columns
// keep their design, unknown names are ignored. False when there is no file.
bool restore(QTableView* view, const QString& windowName, const QString& viewName, const QStringList& columnNames);
bool save(QTableView* view, const QString& windowName, const QString& viewName, const QStringList& columnNames);
}  // namespace GridLayoutStore
