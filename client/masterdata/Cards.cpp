/*
 * Supplies the search choices, two shared fields and the checks common to the card editors. The
 * table name given to the constructor drives both the number proposed for a new card and the later
 * test whether a number is taken.
 */
#include "client/masterdata/Cards.h"

#include "client/framework/DateBox.h"
#include "common/Msg.h"
#include "client/framework/Tfm_DM.h"

#include <QLayout>

namespace masterdata {

QList<Tfm_BaseSingle::SearchItem> cardSearchItems() {
    return {{QStringLiteral("按卡号单位"), {QStringLiteral("A.CODE"), QStringLiteral("A.DWNAME")}},
            {QStringLiteral("按卡号"), {QStringLiteral("A.CODE")}},
            {QStringLiteral("按单位"), {QStringLiteral("A.DWNAME")}}};
}

}  // namespace masterdata

Tfm_CardEdit::Tfm_CardEdit(const QString& table, QWidget* parent) : Tfm_BaseSingleEdit(parent), m_table(table) {
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void Tfm_CardEdit::onNewRecord() {
    setValue(QStringLiteral("CODE"), proposeCode(m_table));
    setValue(QStringLiteral("STOP"), 0);
    // A new card is issued today unless the user says otherwise.
    setValue(QStringLiteral("DTDATE"), Tfm_DM::instance().today());
}

FieldDef Tfm_CardEdit::issuerField() {
    FieldDef issuer = FieldDef::chooserField(QStringLiteral("DWNAME"), QStringLiteral("发卡单位："), QStringLiteral("fm_Units"), false,
                                             {}, {}, QStringLiteral("edt_DWNAME"));
    issuer.partnerType = QStringLiteral("2");
    return issuer;
}

FieldDef Tfm_CardEdit::balanceField() {
    return FieldDef::of(FieldDef::Decimal, QStringLiteral("YE"), QStringLiteral("当前余额："), QStringLiteral("edt_YE"))
        .decimals(2)
        .readonly()
        .noTab();
}

// Stops at the first failure, so the user sees one message at a time. The derived editor must have
// a DateBox named "dt_Date", because the date is read from that control and not from the record.
bool Tfm_CardEdit::checkCard(const QString& emptyText, const QString& usedText) {
    const QString code = text(QStringLiteral("CODE"));
    if (code.isEmpty()) {
        Msg::info(emptyText);
        focusField(QStringLiteral("CODE"));
        return false;
    }
    const QDate issued = qobject_cast<DateBox*>(field(QStringLiteral("dt_Date")))->date();
    if (!issued.isValid()) {
        Msg::info(QStringLiteral("对不起,发卡日期不能为空!"));
        focusField(QStringLiteral("DTDATE"));
        return false;
    }
    // An empty result means the look-up gave no answer; the check then fails instead of taking the
    // number as free.
    const std::optional<bool> exists = codeExists(m_table, code);
    if (!exists)
        return false;
    // An existing card finds its own number in the table, so a hit counts as a duplicate only when
    // adding.
    if (EditMode == Add && *exists) {
        Msg::info(usedText);
        return false;
    }
    setValue(QStringLiteral("DTDATE"), issued);
    return true;
}
