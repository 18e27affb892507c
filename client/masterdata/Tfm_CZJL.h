#pragma once
#include "client/masterdata/TopUp.h"

class QComboBox;

// "油卡充值": the top-ups of fuel and charging cards.
class Tfm_CZJL : public Tfm_TopUpList {
    Q_OBJECT
public:
    explicit Tfm_CZJL(QWidget* parent = nullptr);

    // The payment methods, in the order of the boxes.
    static const QStringList& methods();

    QComboBox* cmb_CZFS;  // "充值方式：" filter

protected:
    QString datasetName() const override { return QStringLiteral("dst_CZJL"); }
    QString topUpClass() const override { return QStringLiteral("Tfm_CZJLEdit"); }
    QList<ListColumn> listColumns() const override;
    db::SqlWhere listStatement(const db::SqlWhere& conditions) const override;
    db::SqlWhere conditions() const override;
};

class Tfm_CZJLEdit : public Tfm_TopUpEdit {
    Q_OBJECT
public:
    explicit Tfm_CZJLEdit(QWidget* parent = nullptr);

    QComboBox* cmb_CZFS;
    QLineEdit* edt_ZCode;
    QToolButton* btn_ZCode;

    void topUp() override;
};
