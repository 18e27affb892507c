#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

namespace report {

// A template that ships with the program, for TREPORT.
struct BuiltinTemplate {
    QString code;        // "02002"
    QString name;        // the template's name attribute, e.g. "部门信息"
    int version = 1;     // the template's version attribute
    QByteArray content;  // the file's bytes (code + ".rmf")
};

// Every built-in template, in code order. Needs only Qt Core (library jy_report_templates).
QList<BuiltinTemplate> builtinTemplates();

}  // namespace report
