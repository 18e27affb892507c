#pragma once
#include "client/framework/ListModel.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

class QWidget;

// What a list window hands to the report engine: the template code, the rows in grid order
// under "报表字段" with the grid's captions, more field sets where a window adds them, and
// the report variables.
struct ListPrintJob {
    enum Action { Print, Download };
    Action action = Print;
    QString reportCode;
    struct FieldSet {
        QString name;
        db::RowSet rows;
        QList<ListColumn> columns;  // captions of the fields, in grid order
        int current = 0;            // the focused row, as a position in `rows`
    };
    QList<FieldSet> fieldSets;
    QMap<QString, QString> variables;
};

// The report engine is wired in by the program; without it, printing says it is unavailable.
namespace ListPrinting {
using Handler = std::function<void(const ListPrintJob& job, QWidget* parent)>;
void setHandler(Handler handler);
bool isAvailable();
void run(const ListPrintJob& job, QWidget* parent);
}  // namespace ListPrinting
