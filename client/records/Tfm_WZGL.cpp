/*
 * Lists traffic violations, narrows the list by a query dialog and edits a single record. The list
 * window supplies its captions, right and report codes and columns to the base class and creates
 * the filter on request. The filter describes its conditions as criteria on the list's query, and
 * the editor declares its fields and refuses incomplete records in validate().
 */
#include "client/records/Tfm_WZGL.h"
#include "schema/Columns.h"

Tfm_WZGL::Tfm_WZGL(QWidget* parent) : Tfm_BaseOperate(parent) {
    setObjectName(QStringLiteral("fm_WZGL"));
    setWindowTitle(QStringLiteral("违章记录"));
    RightCode = QStringLiteral("0206");
    ReportCode = QStringLiteral("04006");
    setDateLabel(QStringLiteral("违章日期："));
}

// The plate column carries the record count, and fine and points are summed. The fine shows two to
// four decimals, so 200 appears as 200.00 and 12.345 keeps its third decimal.
QList<ListColumn> Tfm_WZGL::listColumns() const {
    using C = ListColumn;
    return {C::text(QStringLiteral("CARNO"), QStringLiteral("车牌号")).count(),
            C::text(col::TWZGL::DTDATE, QStringLiteral("违章日期")).width(90),
            C::text(col::TWZGL::TYPENAME, QStringLiteral("违章项目")).width(160),
            C::number(col::TWZGL::MONEY, QStringLiteral("罚款"), QStringLiteral("0.00##;-0.00##")).sum(QStringLiteral(".00##")),
            C::number(col::TWZGL::KF, QStringLiteral("扣分")).width(60).sum(QStringLiteral("0")),
            C::text(col::TWZGL::ADDRESS, QStringLiteral("违章地点")).width(160),
            C::text(QStringLiteral("DRIVERNAME"), QStringLiteral("驾驶员")).width(80),
            C::text(col::TWZGL::MEMO, QStringLiteral("备注")).width(200)};
}

// The list window is passed as parent, so the dialog doesn't outlive it.
Tfm_BaseFilter* Tfm_WZGL::createQueryDialog() {
    return new Tfm_WZGLFilter(this);
}

// The conditions name their columns with the prefix A., so the list's query has to keep that alias
// for the table holding them. The violation type matches on part of its text, the driver on the
// key.
Tfm_WZGLFilter::Tfm_WZGLFilter(QWidget* parent)
    : Tfm_BaseFilter(QStringLiteral("违章记录"),
                     {Criterion::plate(),
                      Criterion::contains(QStringLiteral("违章项目："), QStringLiteral("A.TYPENAME"), QStringLiteral("edt_Type"))
                          .from(QStringLiteral("fm_Dictionary"), QStringLiteral("013")),
                      Criterion::key(QStringLiteral("驾 驶 员："), QStringLiteral("A.DRIVERID"), QStringLiteral("edt_Driver"),
                                     QStringLiteral("fm_Driver"), QStringLiteral("驾驶员")),
                      Criterion::fleet(QStringLiteral("车    队："))},
                     QStringLiteral("A.DTDATE"), parent) {
    setDateLabel(QStringLiteral("违章日期："));
}

Tfm_WZGLEdit::Tfm_WZGLEdit(QWidget* parent) : RecordKindEdit(QStringLiteral("fm_WZGLEdit"), QStringLiteral("违章记录"), parent) {
    resize(560, 300);
}

// The type is chosen from list 013, the same one the filter offers, so records and searches share
// their wording. The driver is shown by name but kept by DRIVERID, which is what validate() tests.
QList<FieldDef> Tfm_WZGLEdit::fields() const {
    return {vehicleField(),
            dateField(QStringLiteral("违章日期：")),
            dictionaryField(col::TWZGL::TYPENAME, QStringLiteral("违章项目："), QStringLiteral("013"), QString(),
                            QStringLiteral("edt_Type"))
                .must()
                .spanning(),
            FieldDef::of(FieldDef::Decimal, col::TWZGL::MONEY, QStringLiteral("罚    款：")).decimals(4),
            FieldDef::of(FieldDef::Integer, col::TWZGL::KF, QStringLiteral("扣    分：")).digitsOnly(),
            FieldDef::text(col::TWZGL::ADDRESS, QStringLiteral("违章地点：")).spanning(),
            staffField(QStringLiteral("DRIVERNAME"), QStringLiteral("驾 驶 员："), QStringLiteral("驾驶员"), col::TWZGL::DRIVERID,
                       QStringLiteral("edt_DRIVER"))
                .must(),
            FieldDef::text(col::TWZGL::MEMO, QStringLiteral("备    注：")).spanning()};
}

bool Tfm_WZGLEdit::validate() {
    // These two checks are only asked for their result and never shown, so they carry no message.
    // Joined below, they refuse a record only when both fail: a fine of 200 with 0 points passes,
    // 0 with 0 does not.
    const Check noFineNorPoints = zeroCheck(col::TWZGL::MONEY, QString());
    const Check noPoints = zeroCheck(col::TWZGL::KF, QString());
    return passes({emptyCheck(col::TWZGL::CARID, QStringLiteral("对不起,车牌号不能为空!"), QStringLiteral("edt_Code")),
                   emptyCheck(col::TWZGL::DTDATE, QStringLiteral("对不起,违章日期不能为空!"), QStringLiteral("dt_JFDate")),
                   emptyCheck(col::TWZGL::TYPENAME, QStringLiteral("对不起,违章项目不能为空!"), QStringLiteral("edt_Type")),
                   {[=] { return noFineNorPoints.refused() && noPoints.refused(); },
                    QStringLiteral("对不起,罚款和扣分不能同时为空或零!"), col::TWZGL::MONEY},
                   emptyCheck(col::TWZGL::DRIVERID, QStringLiteral("对不起,驾驶员不能为空!"), QStringLiteral("edt_DRIVER"))});
}
