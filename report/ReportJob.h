#pragma once
#include "report/DataSource.h"
#include "report/Document.h"
#include "report/TemplateStore.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

class QWidget;

namespace db {
class Connection;
}

namespace report {

// Printing one report, the way every window does it:
//
//   report::ReportJob job(QStringLiteral("02002"), dm.connection());
//   job.addData(QStringLiteral("报表字段"), rows, fields, order, currentRow);
//   job.setVariable(QStringLiteral("单位名称"), companyName);
//   job.setVariable(QStringLiteral("操作员"), userName);
//   job.preview(this);
//
// The template comes from the template store (downloaded from TREPORT when missing or older);
// every problem is told to the user through Msg and the call returns false.
class ReportJob {
public:
    // The template with this code, fetched through the store from `connection`.
    ReportJob(QString code, db::Connection* connection);
    // A template file given directly (the connection serves the template's own queries).
    static ReportJob fromFile(const QString& path, db::Connection* connection = nullptr);

    // Where the store keeps its copies (default: the folder "report" and Config.ini beside the
    // program).
    ReportJob& setStore(const QString& folder, const QString& iniPath);
    // Report-centre reports only count when TREPORT holds them with FLAG 99.
    ReportJob& setScope(TemplateStore::Scope scope);
    // Rows under a name; `fields` in grid order with captions, `order` the rows in grid order,
    // `current` the grid's focused row.
    ReportJob& addData(const DataSource& data);
    ReportJob& addData(const QString& name, const db::RowSet& rows, const QList<Field>& fields = {},
                       const QList<int>& order = {}, int current = 0);
    ReportJob& setVariable(const QString& name, const QVariant& value);
    // When on (the default), a first dataset without rows stops the job with
    // "对不起,当前无数据!".
    ReportJob& setRequireRows(bool on);
    // Fixes today's date and time for the report (tests).
    ReportJob& setClock(const QDateTime& now);

    bool preview(QWidget* parent = nullptr);
    // Shows the print dialog, then prints.
    bool print(QWidget* parent = nullptr);
    bool exportPdf(const QString& path);
    bool exportExcel(const QString& path);

    // The laid-out report, or nullopt after telling the user why.
    std::optional<Document> build();

private:
    struct Prepared;
    std::shared_ptr<Prepared> prepare();

    QString m_code;
    QString m_file;
    db::Connection* m_db = nullptr;
    QString m_folder;
    QString m_ini;
    TemplateStore::Scope m_scope = TemplateStore::AnyTemplate;
    QList<DataSource> m_data;
    QList<QPair<QString, QVariant>> m_vars;
    bool m_requireRows = true;
    std::optional<QDateTime> m_clock;
};

}  // namespace report
