#pragma once
#include "client/framework/FieldDef.h"

#include <QList>
#include <QString>

class EditRecord;
class QWidget;

// Prints one record of an edit window through a report template: the row under the field set
// "出车登记单字段" with the captions of the window's fields, and the variables "单位名称" and
// "操作员".
namespace RowPrint {
void print(const EditRecord& record, const QList<FieldDef>& fields, const QString& reportCode, QWidget* parent);
}
