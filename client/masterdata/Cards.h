#pragma once
#include "client/framework/Tfm_BaseSingle.h"
#include "client/framework/Tfm_BaseSingleEdit.h"

// What the card registers share: the fuel and charging cards ("油卡电卡信息") and the ETC
// cards ("ETC信息").
namespace masterdata {
// "按卡号单位" (the number or the issuing partner), "按卡号", "按单位".
QList<Tfm_BaseSingle::SearchItem> cardSearchItems();
}  // namespace masterdata

// A card editor: a new card takes the table's next number, is issued today and not stopped;
// the balance is only shown (top-ups change it).
class Tfm_CardEdit : public Tfm_BaseSingleEdit {
    Q_OBJECT

protected:
    // `table` holds the cards (TYCARD, TETC).
    Tfm_CardEdit(const QString& table, QWidget* parent);

    void onNewRecord() override;
    // "发卡单位：" (a partner of type 2, free text) and "当前余额：" (read only).
    static FieldDef issuerField();
    static FieldDef balanceField();
    // The number (`emptyText` when it is empty), the issue date in "dt_Date", and when adding
    // a number already used (`usedText`), in this order; the date is then kept in DTDATE.
    bool checkCard(const QString& emptyText, const QString& usedText);

private:
    QString m_table;
};
