/*
 * Lists, queries and edits income records and prints their receipts. The charging mode steers much
 * of the editor: a record charged periodically needs a period in months, one charged once does
 * not, and the period field is adjusted whenever the mode may have changed. A receipt is printed
 * either on request or after a save, and both ways check the same right and use the same template
 * and field list.
 */
#include "client/records/Tfm_SRGL.h"

#include "common/Msg.h"
#include "client/framework/Tfm_DM.h"
#include "schema/Columns.h"

#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {
// These two texts are the values kept in MODE as well as the entries on screen. The query dialog's
// due date condition spells the periodic one out again, so a change here must be made there too,
// and records already stored would no longer match.
const QString kOnce = QStringLiteral("一次收");
const QString kPeriodic = QStringLiteral("周期收");
const QString kReceipt = QStringLiteral("04013");
const QString kReceiptRight = QStringLiteral("021205");

// The receipt's fields: the record under the labels of its columns.
QList<ListColumn> receiptFields() {
    using C = ListColumn;
    // Amount and period are declared as text here, without the number formats and the total that
    // the list gives the amount.
    return {C::text(QStringLiteral("CARNO"), QStringLiteral("车牌号")),   C::text(col::TSRGL::DTDATE, QStringLiteral("收款日期")),
            C::text(QStringLiteral("TYPENAME"), QStringLiteral("收入项目")), C::text(col::TSRGL::MONEY, QStringLiteral("收款金额")),
            C::text(col::TSRGL::FKR, QStringLiteral("付款人")),     C::text(col::TSRGL::MODE, QStringLiteral("收费方式")),
            C::text(col::TSRGL::AMOUT, QStringLiteral("周期")),     C::text(col::TSRGL::HANDLER, QStringLiteral("经手人")),
            C::text(col::TSRGL::MEMO, QStringLiteral("备注"))};
}
}  // namespace

Tfm_SRGL::Tfm_SRGL(QWidget* parent) : Tfm_BaseOperate(parent) {
    setObjectName(QStringLiteral("fm_SRGL"));
    setWindowTitle(QStringLiteral("收入管理"));
    RightCode = QStringLiteral("0212");
    ReportCode = QStringLiteral("04012");
    setDateLabel(QStringLiteral("收款日期："));
    addImport(QStringLiteral("Tfm_SRInport"), QStringLiteral("收入记录批量导入"));
}

QList<ListColumn> Tfm_SRGL::listColumns() const {
    using C = ListColumn;
    return {C::text(QStringLiteral("CARNO"), QStringLiteral("车牌号")).count(),
            C::text(col::TSRGL::DTDATE, QStringLiteral("收款日期")).width(90),
            C::text(QStringLiteral("TYPENAME"), QStringLiteral("收入项目")).width(120),
            C::number(col::TSRGL::MONEY, QStringLiteral("收款金额"), QStringLiteral("0.00##;-0.00##")).sum(QStringLiteral(".00##")),
            C::text(col::TSRGL::MODE, QStringLiteral("收费方式")).width(70),
            C::number(col::TSRGL::AMOUT, QStringLiteral("收费周期[月]")).width(80),
            C::text(col::TSRGL::FKR, QStringLiteral("付款人")).width(120),
            C::text(col::TSRGL::HANDLER, QStringLiteral("经手人")).width(80),
            C::text(col::TSRGL::MEMO, QStringLiteral("备注")).width(200)};
}

Tfm_BaseFilter* Tfm_SRGL::createQueryDialog() {
    return new Tfm_SRGLFilter(this);
}

Tfm_SRGLFilter::Tfm_SRGLFilter(QWidget* parent)
    : Tfm_BaseFilter(QStringLiteral("收入管理"),
                     {Criterion::plate(),
                      Criterion::contains(QStringLiteral("付 款 人："), QStringLiteral("A.FKR"), QStringLiteral("edt_FKR")),
                      Criterion::key(QStringLiteral("收入项目："), QStringLiteral("A.TYPEID"), QStringLiteral("edt_Type"),
                                     QStringLiteral("fm_Dictionary"), QStringLiteral("016")),
                      Criterion::contains(QStringLiteral("经手人："), QStringLiteral("A.HANDLER"), QStringLiteral("edt_Handler"))
                          .from(QStringLiteral("fm_Driver")),
                      Criterion::fleet(QStringLiteral("车  队："))},
                     QStringLiteral("A.DTDATE"), parent) {
    setDateLabel(QStringLiteral("收款日期："));
    // The due date is not stored but computed in the query from the payment date and the period: a
    // payment of 15 January with a period of 3 falls due on 15 April. The added condition keeps
    // out records charged once, for which a period has no meaning.
    addRange(QStringLiteral("到期日期："), QStringLiteral("ADDMONTH(A.DTDATE,A.AMOUT)"), QStringLiteral("DQ"),
             QStringLiteral(" AND A.MODE='周期收'"));
    addList(QStringLiteral("收费方式："), QStringLiteral("A.MODE"), QStringLiteral("cmb_Mode"), {kOnce, kPeriodic});
}

Tfm_SRGLEdit::Tfm_SRGLEdit(QWidget* parent) : RecordKindEdit(QStringLiteral("fm_SRGLEdit"), QStringLiteral("收入管理"), parent) {
    resize(560, 300);
    btn_Print = new QToolButton(this);
    btn_Print->setObjectName(QStringLiteral("btn_Print"));
    btn_Print->setText(QStringLiteral("打单"));
    // A click on the button itself prints at once; only the arrow beside it opens the menu.
    // Without a focus policy of its own, the button leaves the keyboard focus in the field being
    // edited.
    btn_Print->setPopupMode(QToolButton::MenuButtonPopup);
    btn_Print->setFocusPolicy(Qt::NoFocus);
    auto* menu = new QMenu(btn_Print);
    menu->addAction(QStringLiteral(" 单据打印"), this, &Tfm_SRGLEdit::printReceipt)->setObjectName(QStringLiteral("act_Print"));
    menu->addAction(QStringLiteral(" 单据设计"))->setObjectName(QStringLiteral("act_Design"));
    menu->addAction(QStringLiteral(" 单据上传"))->setObjectName(QStringLiteral("act_Upload"));
    menu->addAction(QStringLiteral(" 单据下载"), this, [this] { downloadTemplate(kReceipt); })
        ->setObjectName(QStringLiteral("act_Download"));
    btn_Print->setMenu(menu);
    connect(btn_Print, &QToolButton::clicked, this, &Tfm_SRGLEdit::printReceipt);
    addCommandButton(btn_Print);
}

QList<FieldDef> Tfm_SRGLEdit::fields() const {
    return {vehicleField(),
            dateField(QStringLiteral("收款日期：")),
            dictionaryField(QStringLiteral("TYPENAME"), QStringLiteral("收入项目："), QStringLiteral("016"), col::TSRGL::TYPEID,
                            QStringLiteral("edt_Type"))
                .must(),
            FieldDef::of(FieldDef::Decimal, col::TSRGL::MONEY, QStringLiteral("收款金额：")).decimals(4).signedValue().must(),
            FieldDef::of(FieldDef::FixedList, col::TSRGL::MODE, QStringLiteral("收费方式："), QStringLiteral("cmb_Mode"))
                .entries({kOnce, kPeriodic}),
            FieldDef::of(FieldDef::Integer, col::TSRGL::AMOUT, QStringLiteral("周期[月]："), QStringLiteral("edt_ZH")).digitsOnly(),
            FieldDef::text(col::TSRGL::FKR, QStringLiteral("付 款 人：")),
            staffField(col::TSRGL::HANDLER, QStringLiteral("经 手 人：")),
            FieldDef::text(col::TSRGL::MEMO, QStringLiteral("备    注：")).spanning()};
}

// The mode is set before applyPeriod, which is told the mode column and the value that counts as
// periodic; a new record therefore starts as charged once.
void Tfm_SRGLEdit::onNewRecord() {
    RecordKindEdit::onNewRecord();
    setValue(col::TSRGL::MODE, kOnce);
    applyPeriod(col::TSRGL::MODE, kPeriodic, col::TSRGL::AMOUT);
}

void Tfm_SRGLEdit::afterShow() {
    RecordKindEdit::afterShow();
    // A record still being added has nothing stored to print, so the button works only in the
    // other modes.
    btn_Print->setEnabled(EditMode != Add);
    // Existing records do not get their mode from onNewRecord, so the period field is matched to
    // the loaded mode here.
    applyPeriod(col::TSRGL::MODE, kPeriodic, col::TSRGL::AMOUT);
}

void Tfm_SRGLEdit::fieldCommitted(const QString& column) {
    if (column == col::TSRGL::MODE)
        applyPeriod(col::TSRGL::MODE, kPeriodic, col::TSRGL::AMOUT);
}

bool Tfm_SRGLEdit::validate() {
    // Each check describes a refusal, so the lambda returns true when the record is wrong.
    // Periodic with a period of 0 or null gives true and the message appears; periodic with 3
    // gives false; charged once gives false whatever the period holds. The amount may be negative,
    // since its field is signed, but not zero.
    return passes({emptyCheck(col::TSRGL::CARID, QStringLiteral("对不起,车牌号不能为空!"), QStringLiteral("edt_Code")),
                   emptyCheck(col::TSRGL::DTDATE, QStringLiteral("对不起,收款日期不能为空!"), QStringLiteral("dt_JFDate")),
                   emptyCheck(col::TSRGL::TYPEID, QStringLiteral("对不起,收入项目不能为空!"), QStringLiteral("edt_Type")),
                   zeroCheck(col::TSRGL::MONEY, QStringLiteral("对不起,收款金额不能为空或零!")),
                   {[this] {
                        if (text(col::TSRGL::MODE) != kPeriodic)
                            return false;
                        return value(col::TSRGL::AMOUT).isNull() || value(col::TSRGL::AMOUT).toInt() == 0;
                    },
                    QStringLiteral("对不起,按周期收费时周期不能为空或零!"), QStringLiteral("edt_ZH")}});
}

void Tfm_SRGLEdit::afterSave() {
    Tfm_DM& dm = Tfm_DM::instance();
    // The conditions are tested from left to right, so the user is asked only when the session
    // wants receipts and the right is held. A missing right passes silently here, as the save
    // itself succeeded; printReceipt() reports it. Printing comes before the base's own work after
    // saving.
    if (dm.session().PrintReceipt && dm.HasRight(dm.session().UserCode, kReceiptRight) && Msg::ask(QStringLiteral("请确认是否打印收款单")))
        printRecord(kReceipt, QStringLiteral("收入管理"), receiptFields());
    RecordKindEdit::afterSave();
}

void Tfm_SRGLEdit::printReceipt() {
    Tfm_DM& dm = Tfm_DM::instance();
    if (!dm.HasRight(dm.session().UserCode, kReceiptRight)) {
        Msg::info(QStringLiteral("对不起,您无该项操作权限!"));
        return;
    }
    // Without an AUTOID the editor holds no stored record, so there is nothing a receipt could
    // show.
    if (value(col::TSRGL::AUTOID).isNull() || !value(col::TSRGL::AUTOID).isValid()) {
        Msg::info(QStringLiteral("对不起,当前无数据!"));
        return;
    }
    printRecord(kReceipt, QStringLiteral("收入管理"), receiptFields());
}
