#pragma once
#include "db/RowSet.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace db {
class Connection;
}

// The statements of the report centre: the reports uploaded to it (TREPORT rows with the
// centre's flag), their removal and upload. Each throws db::DbError.
namespace ReportCentre {

// The centre's reports in upload order: AUTOID, CODE, NAME, VER, UPNAME, DTDATE, MEMO (the
// templates themselves are read only when a report is run).
db::RowSet list(db::Connection& con, int flag);
void remove(db::Connection& con, int flag, const QString& code);
struct Upload {
    QString code, name;
    int version = 1;
    QString uploader;
    QDate date;
    QString memo;
    QByteArray content;  // the template file as uploaded
};
// The unique index on CODE refuses a code another workstation uploaded meanwhile.
void upload(db::Connection& con, int flag, const Upload& u);

}  // namespace ReportCentre
