/*
 * Provides the list of annual inspections, its query dialog and its editor. The list opens the
 * dialog on request, and the editor fills a new record with today's date and an expiry derived
 * from it, both open to change. Before saving, vehicle, inspection date and expiry must be
 * present. Unlike the expiry of a fee, this one is a stored column, so the list shows it and the
 * query filters on it directly.
 */
#include "client/records/Tfm_NJGL.h"

#include "client/framework/Tfm_DM.h"
#include "schema/Columns.h"

Tfm_NJGL::Tfm_NJGL(QWidget* parent) : Tfm_BaseOperate(parent) {
    setObjectName(QStringLiteral("fm_NJGL"));
    setWindowTitle(QStringLiteral("年检记录"));
    RightCode = QStringLiteral("0208");
    ReportCode = QStringLiteral("04008");
    setDateLabel(QStringLiteral("年检日期："));
    addImport(QStringLiteral("Tfm_NJInport"), QStringLiteral("年检记录批量导入"));
}

QList<ListColumn> Tfm_NJGL::listColumns() const {
    using C = ListColumn;
    // Fees show two to four decimals, so 80 appears as 80.00, and a total is kept below the
    // column; the first column counts the records.
    return {C::text(QStringLiteral("CARNO"), QStringLiteral("车牌号")).count(),
            C::text(col::TNJGL::DTDATE, QStringLiteral("年检日期")).width(90),
            C::text(col::TNJGL::NJZH, QStringLiteral("年检号")).width(120),
            C::number(col::TNJGL::MONEY, QStringLiteral("年检费用"), QStringLiteral("0.00##;-0.00##")).sum(QStringLiteral(".00##")),
            C::text(col::TNJGL::UNITNAME, QStringLiteral("车管所")).width(160),
            C::text(col::TNJGL::YXQX, QStringLiteral("到期日期")).width(90),
            C::text(col::TNJGL::HANDLER, QStringLiteral("经手人")).width(80),
            C::text(col::TNJGL::MEMO, QStringLiteral("备注")).width(200)};
}

Tfm_BaseFilter* Tfm_NJGL::createQueryDialog() {
    return new Tfm_NJGLFilter(this);
}

// The station chooser is opened with kind 3, the same as the editor's partner field, so a query
// offers the units that records are entered with.
Tfm_NJGLFilter::Tfm_NJGLFilter(QWidget* parent)
    : Tfm_BaseFilter(QStringLiteral("年检记录"),
                     {Criterion::plate(),
                      Criterion::contains(QStringLiteral("车 管 所："), QStringLiteral("A.UNITNAME"), QStringLiteral("edt_Unit"))
                          .from(QStringLiteral("fm_Units"), QStringLiteral("3")),
                      Criterion::contains(QStringLiteral("年 检 号："), QStringLiteral("A.NJZH"), QStringLiteral("edt_NJZH")),
                      Criterion::contains(QStringLiteral("经手人："), QStringLiteral("A.HANDLER"), QStringLiteral("edt_Handler"))
                          .from(QStringLiteral("fm_Driver")),
                      Criterion::fleet(QStringLiteral("车  队："))},
                     QStringLiteral("A.DTDATE"), parent) {
    setDateLabel(QStringLiteral("年检日期："));
    // The range works on the stored expiry. In SQL a null date matches no range, which is one
    // reason validate insists on the field.
    addRange(QStringLiteral("到期日期："), QStringLiteral("A.YXQX"), QStringLiteral("DQ"));
}

Tfm_NJGLEdit::Tfm_NJGLEdit(QWidget* parent) : RecordKindEdit(QStringLiteral("fm_NJGLEdit"), QStringLiteral("年检记录"), parent) {
    resize(560, 280);
}

QList<FieldDef> Tfm_NJGLEdit::fields() const {
    // Two date fields share this form, so the expiry is given its own column and control name,
    // while the inspection date uses the defaults of dateField. The fee is not marked as required,
    // and validate does not ask for it either.
    return {vehicleField(),
            FieldDef::text(col::TNJGL::NJZH, QStringLiteral("年 检 号：")),
            dateField(QStringLiteral("年检日期：")),
            dateField(QStringLiteral("到期日期："), col::TNJGL::YXQX, QStringLiteral("dt_DQDate")),
            FieldDef::of(FieldDef::Decimal, col::TNJGL::MONEY, QStringLiteral("年检费用：")).decimals(4),
            partnerField(col::TNJGL::UNITNAME, QStringLiteral("车 管 所："), QStringLiteral("3")),
            staffField(col::TNJGL::HANDLER, QStringLiteral("经 手 人：")),
            FieldDef::text(col::TNJGL::MEMO, QStringLiteral("备    注：")).spanning()};
}

void Tfm_NJGLEdit::onNewRecord() {
    // Today is read once and used for both dates, so inspection and expiry start from the same day
    // even around midnight.
    const QDate today = Tfm_DM::instance().today();
    setValue(col::TNJGL::DTDATE, today);
    setValue(col::TNJGL::YXQX, validUntil(today));
}

bool Tfm_NJGLEdit::validate() {
    // Each check names the control that belongs to its column: edt_Code stands for the vehicle
    // key, dt_JFDate for the inspection date and dt_DQDate for the expiry. The last name must
    // match the one given in fields().
    return passes({emptyCheck(col::TNJGL::CARID, QStringLiteral("对不起,车牌号不能为空!"), QStringLiteral("edt_Code")),
                   emptyCheck(col::TNJGL::DTDATE, QStringLiteral("对不起,年检日期不能为空!"), QStringLiteral("dt_JFDate")),
                   emptyCheck(col::TNJGL::YXQX, QStringLiteral("对不起,到期日期不能为空!"), QStringLiteral("dt_DQDate"))});
}
