/*
 * Puts together the fee list, its query dialog and its record editor. The list creates the dialog
 * itself, while the editor builds a form whose period field depends on the payment method. To keep
 * the two in step, the editor calls applyPeriod when a record is begun, when the form appears and
 * when the method changes. Validation then asks for a period only with the periodic method. The
 * payment method is held as its Chinese text, so list entries, comparisons and the SQL condition
 * must all use the same words.
 */
#include "client/records/Tfm_Fee.h"
#include "schema/Columns.h"

namespace {
// These are the values kept in MODE, not mere captions. The expiry condition in Tfm_FeeFilter
// spells 周期付 out inside its SQL, so a change here must be made there too and would no longer match
// rows already stored.
const QString kOnce = QStringLiteral("一次付");
const QString kPeriodic = QStringLiteral("周期付");
}  // namespace

Tfm_Fee::Tfm_Fee(QWidget* parent) : Tfm_BaseOperate(parent) {
    setObjectName(QStringLiteral("fm_Fee"));
    setWindowTitle(QStringLiteral("费用管理"));
    RightCode = QStringLiteral("0204");
    ReportCode = QStringLiteral("04004");
    setDateLabel(QStringLiteral("交费日期："));
    addImport(QStringLiteral("Tfm_FeeInport"), QStringLiteral("费用记录批量导入"));
}

QList<ListColumn> Tfm_Fee::listColumns() const {
    using C = ListColumn;
    // The money format shows at least two and at most four decimals, so 12.5 appears as 12.50 and
    // 12.3456 in full.
    return {C::text(QStringLiteral("CARNO"), QStringLiteral("车牌号")).count(),
            C::text(col::TFEE::DTDATE, QStringLiteral("交费日期")).width(90),
            C::text(QStringLiteral("TYPENAME"), QStringLiteral("费用名称")).width(120),
            C::number(col::TFEE::MONEY, QStringLiteral("费用金额"), QStringLiteral("0.00##;-0.00##")).sum(QStringLiteral(".00##")),
            C::text(col::TFEE::UNITNAME, QStringLiteral("收费单位")).width(160),
            C::text(col::TFEE::MODE, QStringLiteral("交费方式")).width(70),
            C::number(col::TFEE::AMOUT, QStringLiteral("交费周期")).width(70),
            C::text(col::TFEE::HANDLER, QStringLiteral("经手人")).width(80),
            C::text(col::TFEE::MEMO, QStringLiteral("备注")).width(200)};
}

Tfm_BaseFilter* Tfm_Fee::createQueryDialog() {
    return new Tfm_FeeFilter(this);
}

// The fee name is matched by its key in TYPEID, while unit and handler are matched as contained
// text. Dictionary 011 is the one the editor chooses from as well.
Tfm_FeeFilter::Tfm_FeeFilter(QWidget* parent)
    : Tfm_BaseFilter(QStringLiteral("费用管理"),
                     {Criterion::plate(),
                      Criterion::contains(QStringLiteral("收费单位："), QStringLiteral("A.UNITNAME"), QStringLiteral("edt_Unit"))
                          .from(QStringLiteral("fm_Units")),
                      Criterion::key(QStringLiteral("费用名称："), QStringLiteral("A.TYPEID"), QStringLiteral("edt_Type"),
                                     QStringLiteral("fm_Dictionary"), QStringLiteral("011")),
                      Criterion::contains(QStringLiteral("经手人："), QStringLiteral("A.HANDLER"), QStringLiteral("edt_Handler"))
                          .from(QStringLiteral("fm_Driver")),
                      Criterion::fleet(QStringLiteral("车  队："))},
                     QStringLiteral("A.DTDATE"), parent) {
    setDateLabel(QStringLiteral("交费日期："));
    // The expiry date is computed, not stored: payment date plus the period in months, so a fee
    // paid on 10 March with period 3 expires on 10 June. The extra condition limits the range to
    // periodic fees, since a single payment has no expiry.
    addRange(QStringLiteral("到期日期："), QStringLiteral("ADDMONTH(A.DTDATE,A.AMOUT)"), QStringLiteral("DQ"),
             QStringLiteral(" AND A.MODE='周期付'"));
    addList(QStringLiteral("交费方式："), QStringLiteral("A.MODE"), QStringLiteral("cmb_Mode"), {kOnce, kPeriodic});
}

Tfm_FeeEdit::Tfm_FeeEdit(QWidget* parent) : RecordKindEdit(QStringLiteral("fm_FeeEdit"), QStringLiteral("费用管理"), parent) {
    resize(560, 300);
}

QList<FieldDef> Tfm_FeeEdit::fields() const {
    // The amount may carry a sign, so negative fees can be entered, whereas the period takes
    // digits only.
    return {vehicleField(),
            dateField(QStringLiteral("交费日期：")),
            dictionaryField(QStringLiteral("TYPENAME"), QStringLiteral("费用名称："), QStringLiteral("011"), col::TFEE::TYPEID,
                            QStringLiteral("edt_Type"))
                .must(),
            FieldDef::of(FieldDef::Decimal, col::TFEE::MONEY, QStringLiteral("费用金额：")).decimals(4).signedValue().must(),
            FieldDef::of(FieldDef::FixedList, col::TFEE::MODE, QStringLiteral("交费方式："), QStringLiteral("cmb_Mode"))
                .entries({kOnce, kPeriodic}),
            FieldDef::of(FieldDef::Integer, col::TFEE::AMOUT, QStringLiteral("周期[月]："), QStringLiteral("edt_ZH")).digitsOnly(),
            partnerField(col::TFEE::UNITNAME, QStringLiteral("收费单位：")),
            staffField(col::TFEE::HANDLER, QStringLiteral("经 手 人：")),
            FieldDef::text(col::TFEE::MEMO, QStringLiteral("备    注：")).spanning()};
}

void Tfm_FeeEdit::onNewRecord() {
    // The base class goes first, then the default method, and applyPeriod last because it works
    // from the method in MODE. Setting the value from code does not run fieldCommitted, hence the
    // direct call.
    RecordKindEdit::onNewRecord();
    setValue(col::TFEE::MODE, kOnce);
    applyPeriod(col::TFEE::MODE, kPeriodic, col::TFEE::AMOUT);
}

void Tfm_FeeEdit::afterShow() {
    RecordKindEdit::afterShow();
    applyPeriod(col::TFEE::MODE, kPeriodic, col::TFEE::AMOUT);
}

void Tfm_FeeEdit::fieldCommitted(const QString& column) {
    if (column == col::TFEE::MODE)
        applyPeriod(col::TFEE::MODE, kPeriodic, col::TFEE::AMOUT);
}

bool Tfm_FeeEdit::validate() {
    return passes({emptyCheck(col::TFEE::CARID, QStringLiteral("对不起,车牌号不能为空!"), QStringLiteral("edt_Code")),
                   emptyCheck(col::TFEE::DTDATE, QStringLiteral("对不起,交费日期不能为空!"), QStringLiteral("dt_JFDate")),
                   emptyCheck(col::TFEE::TYPEID, QStringLiteral("对不起,费用名称不能为空!"), QStringLiteral("edt_Type")),
                   zeroCheck(col::TFEE::MONEY, QStringLiteral("对不起,交费金额不能为空或零!")),
                   {[this] {
                        // The condition returns true when the record must be refused. A periodic
                        // fee with an empty or 0 period is stopped, while a single payment passes
                        // whatever the period holds.
                        if (text(col::TFEE::MODE) != kPeriodic)
                            return false;
                        return value(col::TFEE::AMOUT).isNull() || value(col::TFEE::AMOUT).toInt() == 0;
                    },
                    QStringLiteral("对不起,按周期交费时周期不能为空或零!"), QStringLiteral("edt_ZH")}});
}
