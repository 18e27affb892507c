#include "client/shell/ReportPrinting.h"

#include "common/IniFile.h"
#include "client/framework/ListPrinting.h"
#include "report/ReportJob.h"
#include "report/TemplateStore.h"
#include "client/framework/Tfm_DM.h"

void installReportPrinting() {
    ListPrinting::setHandler([](const ListPrintJob& job, QWidget* parent) {
        db::Connection& con = Tfm_DM::instance().connection();
        if (job.action == ListPrintJob::Download) {
            report::TemplateStore(con, report::TemplateStore::defaultFolder(), IniFile::defaultPath()).download(job.reportCode, true);
            return;
        }
        report::ReportJob r(job.reportCode, &con);
        for (const ListPrintJob::FieldSet& fs : job.fieldSets) {
            QList<report::Field> fields;
            for (const ListColumn& c : fs.columns)
                fields << report::Field{c.field, c.caption};
            r.addData(fs.name, fs.rows, fields, {}, fs.current);
        }
        for (auto it = job.variables.cbegin(); it != job.variables.cend(); ++it)
            r.setVariable(it.key(), it.value());
        r.preview(parent);
    });
}
