#pragma once
#include "client/masterdata/Cards.h"
#include "schema/Columns.h"

class QComboBox;

// "油卡电卡信息": the prepaid fuel cards ("油卡") and charging cards ("电卡").
class Tfm_YCard : public Tfm_BaseSingle {
    Q_OBJECT
public:
    explicit Tfm_YCard(QWidget* parent = nullptr);

    QComboBox* cmb_Flag;  // "标识：" (empty, "油卡", "电卡")
    QComboBox* cmb_ZK;    // "主副卡：" (empty, "副卡", "主卡")

    // As the card chooser of one kind the kind filter is preset and locked.
    void applyChooserKind(const QString& kind, const QString& partnerType) override;

protected:
    QString datasetName() const override { return QStringLiteral("dst_YK"); }
    QList<ListColumn> listColumns() const override;
    QString editorClass() const override { return QStringLiteral("Tfm_YCardEdit"); }
    db::SqlWhere listStatement(const db::SqlWhere& conditions) const override;
    db::SqlWhere conditions() const override;
    bool CheckBeforeDelete(const QList<int>& rows) override;
};

class Tfm_YCardEdit : public Tfm_CardEdit {
    Q_OBJECT
public:
    explicit Tfm_YCardEdit(QWidget* parent = nullptr);

    QComboBox* cmb_flag() const;

protected:
    QString datasetName() const override { return QStringLiteral("dst_YKEdit"); }
    QList<FieldDef> fields() const override;
    void onNewRecord() override;
    void afterShow() override;
    bool validate() override;
    void afterSave() override { focusField(col::TYCARD::CODE); }
    // The kind box is not bound to the record: it follows each record shown.
    void afterWalk() override { showKind(); }

private:
    void showKind();
};
