#pragma once
#include "client/framework/Tfm_BaseSingle.h"
#include "client/framework/Tfm_BaseSingleEdit.h"
#include "schema/Columns.h"

// "部门信息": the departments.
class Tfm_Department : public Tfm_BaseSingle {
    Q_OBJECT
public:
    explicit Tfm_Department(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_Dept"); }
    QList<ListColumn> listColumns() const override;
    // This string has to match the name of the class below; the compiler does not notice when only
    // one is renamed.
    QString editorClass() const override { return QStringLiteral("Tfm_DepartmentEdit"); }
    bool CheckBeforeDelete(const QList<int>& rows) override;
};

class Tfm_DepartmentEdit : public Tfm_BaseSingleEdit {
    Q_OBJECT
public:
    explicit Tfm_DepartmentEdit(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_DeptEdit"); }
    QList<FieldDef> fields() const override;
    void onNewRecord() override;
    void afterShow() override;
    bool validate() override;
    void afterSave() override { focusField(col::TDEPARTMENT::NAME); }
};
