#pragma once
#include "client/framework/Tfm_BaseSingle.h"
#include "client/framework/Tfm_BaseSingleEdit.h"
#include "schema/Columns.h"

// "往来单位": the business partners, each of one partner type.
class Tfm_Units : public Tfm_BaseSingle {
    Q_OBJECT
public:
    explicit Tfm_Units(QWidget* parent = nullptr);

    // As the partner chooser of one type the list offers that type and "其它" (type 0).
    void applyChooserKind(const QString& kind, const QString& partnerType) override;
    QString PartnerType;

protected:
    QString datasetName() const override { return QStringLiteral("dst_Unit"); }
    QList<ListColumn> listColumns() const override;
    QString editorClass() const override { return QStringLiteral("Tfm_UnitEdit"); }
    db::SqlWhere conditions() const override;
};

class Tfm_UnitEdit : public Tfm_BaseSingleEdit {
    Q_OBJECT
public:
    explicit Tfm_UnitEdit(QWidget* parent = nullptr);

    // The partner types in the order of the type box; "其它" is 0.
    static const QStringList& typeNames();

protected:
    QString datasetName() const override { return QStringLiteral("dst_UnitEdit"); }
    QList<FieldDef> fields() const override;
    void onNewRecord() override;
    void afterShow() override;
    bool validate() override;
    void fieldEdited(const QString& column) override;
    void afterSave() override { focusField(col::TUNIT::NAME); }
};
