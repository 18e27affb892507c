/*
 * Declares the top-up list and the form that records a top-up; the shared behaviour comes from the
 * two base classes in TopUp.h.
 */
#pragma once
#include "client/masterdata/TopUp.h"

// "ETC充值": the top-ups of ETC cards.
class Tfm_ETCCZJL : public Tfm_TopUpList {
    Q_OBJECT
public:
    explicit Tfm_ETCCZJL(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_ETCCZJL"); }
    QString topUpClass() const override { return QStringLiteral("Tfm_ETCCZJLEdit"); }
    QList<ListColumn> listColumns() const override;
    db::SqlWhere conditions() const override;
};

class Tfm_ETCCZJLEdit : public Tfm_TopUpEdit {
    Q_OBJECT
public:
    explicit Tfm_ETCCZJLEdit(QWidget* parent = nullptr);

    // Public, unlike the overrides in the list, so code outside the class can start the recording.
    void topUp() override;
};
