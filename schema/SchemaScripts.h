#pragma once
#include <QList>
#include <QString>

// The SQL scripts of the database, compiled into the program, in the order they must run.
namespace schema {

struct Script {
    QString name;  // file name, for example "010_tables.sql"
    QString text;
};

QList<Script> scripts();

}  // namespace schema
