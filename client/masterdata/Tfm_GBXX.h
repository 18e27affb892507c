/*
 * Declares the guest list and its editor. The list only describes itself, and the record's
 * defaults and checks sit in the editor.
 */
#pragma once
#include "client/framework/Tfm_BaseSingle.h"
#include "client/framework/Tfm_BaseSingleEdit.h"
#include "schema/Columns.h"

// "贵宾信息": visitors who travel in the organisation's vehicles.
class Tfm_GBXX : public Tfm_BaseSingle {
    Q_OBJECT
public:
    explicit Tfm_GBXX(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_GBXX"); }
    QList<ListColumn> listColumns() const override;
    // Has to match the class name of the editor below, because the link is made by text.
    QString editorClass() const override { return QStringLiteral("Tfm_GBXXEdit"); }
};

class Tfm_GBXXEdit : public Tfm_BaseSingleEdit {
    Q_OBJECT
public:
    explicit Tfm_GBXXEdit(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_GBXXEdit"); }
    QList<FieldDef> fields() const override;
    void onNewRecord() override;
    void afterShow() override;
    bool validate() override;
    // Goes to the name rather than the code, since a new record already comes with a proposed
    // code.
    void afterSave() override { focusField(col::TGBXX::NAME); }
};
