#pragma once
#include "client/framework/RecordKindEdit.h"
#include "client/framework/Tfm_BaseFilter.h"
#include "client/framework/Tfm_BaseOperate.h"
#include "schema/Columns.h"

// "事故记录": accidents, with their running number, handling and a photograph. The list never
// reads the photographs; the editor reads the whole row.
class Tfm_SGCL : public Tfm_BaseOperate {
    Q_OBJECT
public:
    explicit Tfm_SGCL(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_SGCL"); }
    QList<ListColumn> listColumns() const override;
    QString editorClass() const override { return QStringLiteral("Tfm_SGCLEdit"); }
    Tfm_BaseFilter* createQueryDialog() override;
};

class Tfm_SGCLFilter : public Tfm_BaseFilter {
public:
    explicit Tfm_SGCLFilter(QWidget* parent = nullptr);
};

class Tfm_SGCLEdit : public RecordKindEdit {
    Q_OBJECT
public:
    explicit Tfm_SGCLEdit(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_SGCLEdit"); }
    QList<FieldDef> fields() const override;
    QString firstField() const override { return col::TSGCL::ZCODE; }
    void onNewRecord() override;
    bool validate() override;
};
