/*
 * Lists, filters and edits insurance records. The editor is built for entering several policies in
 * a row: once validate accepts a record, it remembers vehicle, dates, insurer and handler, and
 * onNewRecord fills the next one from them. Policy number, kinds of insurance and amount are not
 * carried over. Several kinds share one text column, which chosenText builds up one choice at a
 * time and the filter searches by part of the text.
 */
#include "client/records/Tfm_BXGL.h"

#include "client/framework/Tfm_DM.h"
#include "schema/Columns.h"

Tfm_BXGL::Tfm_BXGL(QWidget* parent) : Tfm_BaseOperate(parent) {
    setObjectName(QStringLiteral("fm_BXGL"));
    setWindowTitle(QStringLiteral("保险记录"));
    RightCode = QStringLiteral("0209");
    ReportCode = QStringLiteral("04009");
    setDateLabel(QStringLiteral("投保日期："));
    addImport(QStringLiteral("Tfm_BXInport"), QStringLiteral("保险记录批量导入"));
}

QList<ListColumn> Tfm_BXGL::listColumns() const {
    using C = ListColumn;
    // The amount's format has a second part for negative values, matching the signed amount field
    // of the editor.
    return {C::text(QStringLiteral("CARNO"), QStringLiteral("车牌号")).count(),
            C::text(col::TBXGL::DTDATE, QStringLiteral("投保日期")).width(90),
            C::text(col::TBXGL::TBH, QStringLiteral("保单号")).width(140),
            C::text(col::TBXGL::XZNAME, QStringLiteral("保险种类")).width(180),
            C::number(col::TBXGL::MONEY, QStringLiteral("投保金额"), QStringLiteral("0.00##;-0.00##")).sum(QStringLiteral(".00##")),
            C::text(col::TBXGL::UNITNAME, QStringLiteral("保险公司")).width(160),
            C::text(col::TBXGL::YXQX, QStringLiteral("保险到期")).width(90),
            C::text(col::TBXGL::HANDLER, QStringLiteral("经手人")).width(80),
            C::text(col::TBXGL::MEMO, QStringLiteral("备注")).width(200)};
}

Tfm_BaseFilter* Tfm_BXGL::createQueryDialog() {
    return new Tfm_BXGLFilter(this);
}

Tfm_BXGLFilter::Tfm_BXGLFilter(QWidget* parent)
    : Tfm_BaseFilter(QStringLiteral("保险记录"),
                     {Criterion::plate(),
                      Criterion::contains(QStringLiteral("保险公司："), QStringLiteral("A.UNITNAME"), QStringLiteral("edt_Unit"))
                          .from(QStringLiteral("fm_Units"), QStringLiteral("4")),
                      Criterion::contains(QStringLiteral("保险种类："), QStringLiteral("A.XZNAME"), QStringLiteral("edt_XZ"))
                          .from(QStringLiteral("fm_Dictionary"), QStringLiteral("014")),
                      Criterion::contains(QStringLiteral("经手人："), QStringLiteral("A.HANDLER"), QStringLiteral("edt_Handler"))
                          .from(QStringLiteral("fm_Driver")),
                      Criterion::contains(QStringLiteral("保 单 号："), QStringLiteral("A.TBH"), QStringLiteral("edt_TBH")),
                      Criterion::fleet(QStringLiteral("车  队："))},
                     QStringLiteral("A.DTDATE"), parent) {
    setDateLabel(QStringLiteral("投保日期："));
    // The expiry date gets a range of its own, separate from the main date condition on the
    // insured date, so policies about to run out can be found whenever they were taken out.
    addRange(QStringLiteral("到期日期："), QStringLiteral("A.YXQX"), QStringLiteral("DQ"));
}

Tfm_BXGLEdit::Tfm_BXGLEdit(QWidget* parent) : RecordKindEdit(QStringLiteral("fm_BXGLEdit"), QStringLiteral("保险记录"), parent) {
    resize(560, 300);
}

QList<FieldDef> Tfm_BXGLEdit::fields() const {
    // XZNAME is the one column that chosenText treats specially; the other fields take a choice as
    // it comes.
    return {vehicleField(),
            FieldDef::text(col::TBXGL::TBH, QStringLiteral("保 单 号：")),
            dateField(QStringLiteral("投保日期：")),
            dateField(QStringLiteral("到期日期："), col::TBXGL::YXQX, QStringLiteral("dt_DQDate")),
            dictionaryField(col::TBXGL::XZNAME, QStringLiteral("保险种类："), QStringLiteral("014"), QString(),
                            QStringLiteral("edt_XZ"))
                .must()
                .spanning(),
            FieldDef::of(FieldDef::Decimal, col::TBXGL::MONEY, QStringLiteral("投保金额：")).decimals(4).signedValue().must(),
            partnerField(col::TBXGL::UNITNAME, QStringLiteral("保险公司："), QStringLiteral("4")).must(),
            staffField(col::TBXGL::HANDLER, QStringLiteral("经 手 人：")),
            FieldDef::text(col::TBXGL::MEMO, QStringLiteral("备    注：")).spanning()};
}

void Tfm_BXGLEdit::onNewRecord() {
    // The remembered date wins over today, so a batch of policies from an earlier day needs its
    // date entered only once.
    const QDate insured = m_memory.insured.isValid() ? m_memory.insured : Tfm_DM::instance().today();
    setValue(col::TBXGL::DTDATE, insured);
    // The remembered expiry is used as it was entered. Only without one is it worked out, and then
    // from the insured date chosen above rather than from today.
    setValue(col::TBXGL::YXQX, m_memory.expiry.isValid() ? m_memory.expiry : validUntil(insured));
    // A key of -1 means that no vehicle is remembered. Key and plate are filled together, since
    // the record stores the one and the form shows the other.
    if (m_memory.carId != -1) {
        setValue(col::TBXGL::CARID, m_memory.carId);
        setValue(QStringLiteral("CARNO"), m_memory.carNo);
    }
    // An empty memory writes nothing, so whatever the new record already holds in these two fields
    // is left alone.
    if (!m_memory.insurer.isEmpty())
        setValue(col::TBXGL::UNITNAME, m_memory.insurer);
    if (!m_memory.handler.isEmpty())
        setValue(col::TBXGL::HANDLER, m_memory.handler);
}

QString Tfm_BXGLEdit::chosenText(const QString& column, const QString& chosen) {
    // Choices for every other column replace the old text.
    if (column != col::TBXGL::XZNAME)
        return chosen;
    const QString present = value(col::TBXGL::XZNAME).toString();
    // A choice is added to what is there: with "A" present, choosing "B" gives "A,B", while an
    // empty field simply becomes "B". To drop a kind, the text itself has to be edited.
    return present.isEmpty() ? chosen : present + u',' + chosen;
}

bool Tfm_BXGLEdit::validate() {
    // The amount is tested for zero rather than just for being filled in, and a negative amount is
    // allowed by its field. The handler may stay empty, which is why onNewRecord tests it before
    // use.
    if (!passes({emptyCheck(col::TBXGL::CARID, QStringLiteral("对不起,车牌号不能为空!"), QStringLiteral("edt_Code")),
                 emptyCheck(col::TBXGL::DTDATE, QStringLiteral("对不起,投保日期不能为空!"), QStringLiteral("dt_JFDate")),
                 emptyCheck(col::TBXGL::XZNAME, QStringLiteral("对不起,保险种类不能为空!"), QStringLiteral("edt_XZ")),
                 emptyCheck(col::TBXGL::UNITNAME, QStringLiteral("对不起,保险公司不能为空!")),
                 zeroCheck(col::TBXGL::MONEY, QStringLiteral("对不起,投保金额不能为空或零!")),
                 emptyCheck(col::TBXGL::YXQX, QStringLiteral("对不起,到期日期不能为空!"), QStringLiteral("dt_DQDate"))}))
        return false;
    // Reached only when all checks have passed, so a rejected entry never replaces the remembered
    // values. The dates are therefore filled in here, and the next new record takes them over
    // instead of its defaults.
    m_memory.carId = value(col::TBXGL::CARID).toLongLong();
    m_memory.carNo = text(QStringLiteral("CARNO"));
    m_memory.insured = value(col::TBXGL::DTDATE).toDate();
    m_memory.expiry = value(col::TBXGL::YXQX).toDate();
    m_memory.insurer = text(col::TBXGL::UNITNAME);
    m_memory.handler = text(col::TBXGL::HANDLER);
    return true;
}
