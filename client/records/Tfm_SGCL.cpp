/*
 * Lists, queries and edits accident records. The list, the query dialog and the editor mostly hand
 * tables of columns, criteria and fields to their base classes. The editor adds two steps of its
 * own: a new record is offered a number derived from the newest one stored, and validation refuses
 * a record that lacks its vehicle, date, driver or description.
 */
#include "client/records/Tfm_SGCL.h"

#include "codes/NextCode.h"
#include "client/framework/Tfm_DM.h"
#include "common/Log.h"
#include "client/framework/RecordStore.h"
#include "schema/Columns.h"

Tfm_SGCL::Tfm_SGCL(QWidget* parent) : Tfm_BaseOperate(parent) {
    setObjectName(QStringLiteral("fm_SGCL"));
    setWindowTitle(QStringLiteral("事故记录"));
    RightCode = QStringLiteral("0207");
    ReportCode = QStringLiteral("04007");
    setDateLabel(QStringLiteral("事故日期："));
}

QList<ListColumn> Tfm_SGCL::listColumns() const {
    using C = ListColumn;
    // CARNO and DRIVERNAME are plain strings because they are display values; the editor checks
    // the keys CARID and DRIVERID that stand behind them.
    return {C::text(col::TSGCL::ZCODE, QStringLiteral("自编号")).width(80),
            C::text(col::TSGCL::FCODE, QStringLiteral("文件号-处理号")).width(110),
            C::text(QStringLiteral("CARNO"), QStringLiteral("车牌号")).count(),
            C::text(col::TSGCL::DTDATE, QStringLiteral("事故日期")).width(90),
            C::text(QStringLiteral("DRIVERNAME"), QStringLiteral("驾驶员")).width(80),
            C::text(col::TSGCL::ADDRESS, QStringLiteral("发生地点")).width(140),
            C::text(col::TSGCL::DESCRIPTION, QStringLiteral("事故说明")).width(180),
            C::text(col::TSGCL::CLQK, QStringLiteral("处理情况")).width(160),
            C::text(col::TSGCL::RESULT, QStringLiteral("处理结果")).width(120),
            C::text(col::TSGCL::DSR, QStringLiteral("定损人")).width(80),
            C::text(col::TSGCL::XLDD, QStringLiteral("修理地点")).width(120),
            C::text(col::TSGCL::ZR, QStringLiteral("责任认定")).width(90),
            C::number(col::TSGCL::BXMONEY, QStringLiteral("保险赔偿金额"), QStringLiteral("0.00##;-0.00##"))
                .width(100)
                .sum(QStringLiteral(".00##")),
            C::text(col::TSGCL::MEMO, QStringLiteral("备注")).width(200)};
}

Tfm_BaseFilter* Tfm_SGCL::createQueryDialog() {
    return new Tfm_SGCLFilter(this);
}

// The criteria and the date column carry the prefix A., so the list's query has to know the
// accident table under that alias. The driver is matched by key, the two number fields by a part
// of their text.
Tfm_SGCLFilter::Tfm_SGCLFilter(QWidget* parent)
    : Tfm_BaseFilter(QStringLiteral("事故记录"),
                     {Criterion::plate(),
                      Criterion::key(QStringLiteral("驾 驶 员："), QStringLiteral("A.DRIVERID"), QStringLiteral("edt_Driver"),
                                     QStringLiteral("fm_Driver"), QStringLiteral("驾驶员")),
                      Criterion::fleet(QStringLiteral("车  队：")),
                      Criterion::contains(QStringLiteral("自编号："), QStringLiteral("A.ZCODE"), QStringLiteral("edt_ZCODE")),
                      Criterion::contains(QStringLiteral("文件号-处理号："), QStringLiteral("A.FCODE"), QStringLiteral("edt_FCODE"))},
                     QStringLiteral("A.DTDATE"), parent) {
    setDateLabel(QStringLiteral("事故日期："));
}

Tfm_SGCLEdit::Tfm_SGCLEdit(QWidget* parent) : RecordKindEdit(QStringLiteral("fm_SGCLEdit"), QStringLiteral("事故记录"), parent) {
    resize(640, 560);
}

// The driver is shown as DRIVERNAME but kept in DRIVERID, the column that validate() tests. The
// widget name edt_DRIVER given here is repeated there, so the two must change together.
QList<FieldDef> Tfm_SGCLEdit::fields() const {
    return {vehicleField(),
            FieldDef::text(col::TSGCL::ZCODE, QStringLiteral("自 编 号：")),
            FieldDef::text(col::TSGCL::FCODE, QStringLiteral("文 件 号-\n处 理 号：")),
            dateField(QStringLiteral("事故日期：")),
            staffField(QStringLiteral("DRIVERNAME"), QStringLiteral("驾 驶 员："), QStringLiteral("驾驶员"), col::TSGCL::DRIVERID,
                       QStringLiteral("edt_DRIVER"))
                .must(),
            FieldDef::text(col::TSGCL::ADDRESS, QStringLiteral("发生地点：")),
            FieldDef::text(col::TSGCL::DESCRIPTION, QStringLiteral("事故说明：")).must().spanning(),
            FieldDef::of(FieldDef::Memo, col::TSGCL::CLQK, QStringLiteral("处理情况：")),
            FieldDef::text(col::TSGCL::RESULT, QStringLiteral("处理结果：")),
            FieldDef::text(col::TSGCL::DSR, QStringLiteral("定 损 人：")),
            FieldDef::text(col::TSGCL::XLDD, QStringLiteral("修理地点：")),
            FieldDef::text(col::TSGCL::ZR, QStringLiteral("责任认定：")),
            FieldDef::of(FieldDef::Decimal, col::TSGCL::BXMONEY, QStringLiteral("保 险 赔\n偿 金 额：")).decimals(4),
            FieldDef::text(col::TSGCL::MEMO, QStringLiteral("备    注：")),
            FieldDef::of(FieldDef::Image, col::TSGCL::PHOTO, QStringLiteral("照    片："), QStringLiteral("img_Photo"))};
}

void Tfm_SGCLEdit::onNewRecord() {
    RecordKindEdit::onNewRecord();
    QString last;
    // The number is only a suggestion, so a database error is logged and not passed on. The record
    // is still created, with whatever NextCode makes of an empty text.
    try {
        last = RecordStore::newestCode(Tfm_DM::instance().connection(), QStringLiteral("TSGCL"), QString(), {}, col::TSGCL::ZCODE).toString();
    } catch (const db::DbError& e) {
        Log::dbFailure(lcRecords(), e);
        last.clear();
    }
    const QString next = NextCode(last.trimmed());
    // When NextCode yields nothing, the column gets a null value and not an empty string, so it
    // counts as not filled in.
    setValue(col::TSGCL::ZCODE, next.isEmpty() ? QVariant() : QVariant(next));
}

bool Tfm_SGCLEdit::validate() {
    // Vehicle and driver are tested through their keys, not through the plate and name on screen;
    // the last argument names the widget belonging to the key. ZCODE has no check, so a record
    // without a number passes here.
    return passes({emptyCheck(col::TSGCL::CARID, QStringLiteral("对不起,车牌号不能为空!"), QStringLiteral("edt_Code")),
                   emptyCheck(col::TSGCL::DTDATE, QStringLiteral("对不起,事故日期不能为空!"), QStringLiteral("dt_JFDate")),
                   emptyCheck(col::TSGCL::DRIVERID, QStringLiteral("对不起,驾驶员不能为空!"), QStringLiteral("edt_DRIVER")),
                   emptyCheck(col::TSGCL::DESCRIPTION, QStringLiteral("对不起,事故说明不能为空!"))});
}
