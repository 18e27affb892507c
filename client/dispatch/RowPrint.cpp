#include "client/dispatch/RowPrint.h"

#include "client/framework/EditRecord.h"
#include "client/framework/ListPrinting.h"
#include "client/framework/Tfm_DM.h"

namespace RowPrint {

void print(const EditRecord& record, const QList<FieldDef>& fields, const QString& reportCode, QWidget* parent) {
    Tfm_DM& dm = Tfm_DM::instance();
    ListPrintJob job;
    job.reportCode = reportCode;
    db::RowSet row(record.columns());
    QVariantList values;
    for (const db::Column& c : record.columns())
        values << record.value(c.name);
    row.appendRow(values);
    QList<ListColumn> captions;
    for (const FieldDef& f : fields)
        if (!f.column.isEmpty())
            captions << ListColumn::text(f.column, QString(f.label).remove(u'：').remove(u' '));
    job.fieldSets << ListPrintJob::FieldSet{QStringLiteral("出车登记单字段"), row, captions, 0};
    job.variables.insert(QStringLiteral("单位名称"), dm.session().CompanyName);
    job.variables.insert(QStringLiteral("操作员"), dm.session().UserName);
    ListPrinting::run(job, parent);
}

}  // namespace RowPrint
