#include "client/dispatch/Tfm_CCGL.h"

#include "common/Msg.h"
#include "client/dispatch/Tfm_CCGLEditSC.h"
#include "client/dispatch/Tfm_CCGLFilter.h"
#include "client/dispatch/Tfm_CCGLView.h"
#include "schema/Columns.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QToolButton>

namespace {
// These captions also carry state: registerReturn compares the button's text with kChange, so the
// button must be labelled from these constants.
const QString kRegister = QStringLiteral("回车登记");
const QString kChange = QStringLiteral("修改回车");
const QString kMoney = QStringLiteral("0.00##;-0.00##");
}  // namespace

Tfm_CCGL::Tfm_CCGL(QWidget* parent) : Tfm_BaseOperate(parent) {
    setObjectName(QStringLiteral("fm_CCGL"));
    setWindowTitle(QStringLiteral("出车记录"));
    RightCode = QStringLiteral("0201");
    ReportCode = QStringLiteral("04001");
    lbl_Date->setText(QStringLiteral("出车日期："));
    btn_Return = insertToolButton(QStringLiteral("btn_Return"), kRegister, 3);
    connect(btn_Return, &QToolButton::clicked, this, &Tfm_CCGL::registerReturn);
    connect(gd_List->selectionModel(), &QItemSelectionModel::currentChanged, this, &Tfm_CCGL::showReturnCommand);
    // A model reset drops the current row without a currentChanged signal, so the reset has to be
    // watched as well.
    connect(model(), &QAbstractItemModel::modelReset, this, &Tfm_CCGL::showReturnCommand);
    // Sets the caption and state once by hand, since neither signal need come before the window is
    // first seen.
    showReturnCommand();
}

QList<ListColumn> Tfm_CCGL::listColumns() const {
    using C = ListColumn;
    auto money = [](const QString& field, const QString& caption) {
        return C::number(field, caption, kMoney).width(80).sum(QStringLiteral(".00##"));
    };
    return {C::text(QStringLiteral("CARNO"), QStringLiteral("车牌号")).width(80).count(),
            C::text(col::TCCGL::BILLNO, QStringLiteral("用车申请")).width(70),
            C::text(col::TCCGL::DTDATE, QStringLiteral("出车时间")).width(140),
            C::text(col::TCCGL::DEPTNAME, QStringLiteral("用车部门")).width(100),
            C::text(col::TCCGL::YCTYPE, QStringLiteral("用车人类别")).width(70),
            C::text(col::TCCGL::USENAME, QStringLiteral("用车人")).width(70),
            C::text(col::TCCGL::SXRY, QStringLiteral("随行人员")).width(100),
            C::text(col::TCCGL::DRIVERNAME, QStringLiteral("驾驶员")).width(70),
            C::text(col::TCCGL::DESTINATION, QStringLiteral("目的地")).width(100),
            C::text(col::TCCGL::CAUSE, QStringLiteral("出车原因")).width(100),
            C::number(col::TCCGL::CCLC, QStringLiteral("出车里程")).width(80),
            C::text(col::TCCGL::YJFH, QStringLiteral("预计回车")).width(140),
            C::text(col::TCCGL::OUTMEMO, QStringLiteral("出车备注")).width(120),
            C::text(col::TCCGL::SCDATE, QStringLiteral("回车时间")).width(140),
            C::number(col::TCCGL::SCLC, QStringLiteral("回车里程")).width(80),
            C::number(QStringLiteral("BCXC"), QStringLiteral("本次行程")).width(70).sum(QStringLiteral("0.####")),
            C::number(col::TCCGL::TS, QStringLiteral("出车天数"), QStringLiteral("0.####")).width(70),
            money(col::TCCGL::YFSR, QStringLiteral("运费收入")),
            money(col::TCCGL::BZBZ, QStringLiteral("公里标准")),
            money(col::TCCGL::BZJE, QStringLiteral("公里补贴")),
            money(col::TCCGL::CLBT, QStringLiteral("差旅补贴")),
            money(col::TCCGL::JBBT, QStringLiteral("加班补贴")),
            C::text(col::TCCGL::ETC, QStringLiteral("ETC卡号")).width(100),
            money(col::TCCGL::ETCGLF, QStringLiteral("ETC过路费")),
            money(col::TCCGL::GLF, QStringLiteral("现金过路费")),
            money(col::TCCGL::XCF, QStringLiteral("洗车费")),
            money(col::TCCGL::TCF, QStringLiteral("停车费")),
            money(col::TCCGL::JSF, QStringLiteral("加水费")),
            C::number(col::TCCGL::BQUANTITY, QStringLiteral("参考用油"), QStringLiteral("0.####;-0.####")).hidden(),
            money(col::TCCGL::QTF, QStringLiteral("其它费用")),
            C::text(col::TCCGL::POS, QStringLiteral("停放位置")).width(100),
            C::text(col::TCCGL::INMEMO, QStringLiteral("回车备注")).width(120)};
}

void Tfm_CCGL::showReturnCommand() {
    const int row = currentRow();
    const bool returned = row >= 0 && !model()->value(row, col::TCCGL::SCDATE).isNull() &&
                          model()->value(row, col::TCCGL::SCDATE).isValid();
    btn_Return->setText(returned ? kChange : kRegister);
    btn_Return->setEnabled(rowCount() > 0);
}

void Tfm_CCGL::registerReturn() {
    // Refreshes the caption first, because the choice between registering and changing is read
    // from it below.
    showReturnCommand();
    if (rowCount() == 0 || currentRow() < 0)
        return;
    const bool change = btn_Return->text() == kChange;
    // Changing a registered return needs right 09, registering one needs 08.
    if (!checkRight(change ? QStringLiteral("09") : QStringLiteral("08")))
        return;
    // The key is taken before the dialog opens: row numbers may differ after the reload, the key
    // does not.
    const QVariant key = keyOf(currentRow());
    Tfm_CCGLEditSC w(this);
    w.setWindowTitle(change ? kChange : kRegister);
    w.EditMode = Tfm_CCGLEditSC::Edit;
    w.RecordKey = key.toString();
    if (w.exec() == QDialog::Accepted) {
        LoadList();
        selectKey(key);
    }
}

void Tfm_CCGL::OpenEditor(int mode, const QString& key) {
    if (mode != 0) {
        Tfm_BaseOperate::OpenEditor(mode, key);
        return;
    }
    Tfm_CCGLView w(this);
    w.RecordKey = key;
    w.setWalker(this);
    EditResult = w.exec();
    if (isStale()) {
        LoadList();
        selectKey(key);
    }
}

Tfm_BaseFilter* Tfm_CCGL::createQueryDialog() {
    return new Tfm_CCGLFilter(this);
}
