#pragma once
#include "client/framework/RecordKindEdit.h"
#include "client/framework/Tfm_BaseFilter.h"
#include "client/framework/Tfm_BaseOperate.h"

#include "db/Decimal.h"
#include "schema/Columns.h"

class QComboBox;

// "加油充电记录": every refuelling and every charging of a vehicle, with what was bought, how
// it was paid and the odometer reading, from which distance and consumption follow.
class Tfm_JYGL : public Tfm_BaseOperate {
    Q_OBJECT
public:
    explicit Tfm_JYGL(QWidget* parent = nullptr);

    QComboBox* cmb_Flag;  // "标识：" empty, "加油", "充电"; a choice reloads at once

protected:
    QString datasetName() const override { return QStringLiteral("dst_JYGL"); }
    QList<ListColumn> listColumns() const override;
    QString editorClass() const override { return QStringLiteral("Tfm_JYGLEdit"); }
    Tfm_BaseFilter* createQueryDialog() override;
    db::SqlWhere panelConditions() const override;
};

class Tfm_JYGLFilter : public Tfm_BaseFilter {
public:
    explicit Tfm_JYGLFilter(QWidget* parent = nullptr);
};

class Tfm_JYGLEdit : public RecordKindEdit {
    Q_OBJECT
public:
    explicit Tfm_JYGLEdit(QWidget* parent = nullptr);

    // The kind of record: 0 fuel, 1 charging, -1 not chosen yet.
    int kind() const;

protected:
    QString datasetName() const override { return QStringLiteral("dst_JYGLEdit"); }
    QList<FieldDef> fields() const override;
    QString firstField() const override { return col::TJYGL::UNITNAME; }
    void onNewRecord() override;
    void afterShow() override;
    void afterWalk() override;
    void fieldCommitted(const QString& column) override;
    bool validate() override;
    FieldDef chooserOf(const FieldDef& declared) const override;
    bool looksUp(const QString& column) const override;

private:
    // Labels, payment entry and grade chooser of the kind shown.
    void showKind();
    // "ID：" and the key of a stored record, beside the kind.
    void showKey();
    // A kind chosen while adding or editing: station and grade emptied, a card payment turned
    // into the card of the new kind, then the vehicle step.
    void kindChosen();
    // While adding: the vehicle's cards, its kind (from its latest record up to the date) and
    // the previous reading. False when a read failed (after its message).
    bool vehicleStep();
    // The payment method decides whether a card is named, and which.
    void paymentChosen();
    // The price of the latest record of the grade becomes the default price.
    void defaultPrice();
    // The number rules: amount, price, quantity, readings, distance, consumption.
    void priceSet();
    void quantitySet();
    void amountSet();
    void readingSet(const QString& column);
    void distanceSet();
    void consumption();
    // A column's value rounded to `places` (an empty value counts as 0).
    db::Decimal number(const QString& column, int places) const;
    void setNumber(const QString& column, const db::Decimal& v);
    // While adding, the card named passes the checks (asking about a short balance).
    bool cardAccepted();

    QString m_fuelCard;
    QString m_chargeCard;
};
