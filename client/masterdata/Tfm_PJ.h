/*
 * Declares the parts list and its editor. The list adds no delete check of its own here, so
 * deletion follows whatever Tfm_BaseSingle does.
 */
#pragma once
#include "client/framework/Tfm_BaseSingle.h"
#include "client/framework/Tfm_BaseSingleEdit.h"
#include "schema/Columns.h"

// "配件信息": the parts catalogue.
class Tfm_PJ : public Tfm_BaseSingle {
    Q_OBJECT
public:
    explicit Tfm_PJ(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_PJ"); }
    QList<ListColumn> listColumns() const override;
    // Names the editor by text; keep it equal to the class name below.
    QString editorClass() const override { return QStringLiteral("Tfm_PJEdit"); }
};

class Tfm_PJEdit : public Tfm_BaseSingleEdit {
    Q_OBJECT
public:
    explicit Tfm_PJEdit(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_PJEdit"); }
    QList<FieldDef> fields() const override;
    void onNewRecord() override;
    void afterShow() override;
    bool validate() override;
    // Puts the cursor back on the name, ready for the next entry.
    void afterSave() override { focusField(col::TPJ::NAME); }
};
