#include "client/dispatch/Tfm_CCGLView.h"

#include "client/dispatch/Tfm_UseDJ.h"
#include "schema/Columns.h"

#include <QPushButton>
#include <QToolButton>

Tfm_CCGLView::Tfm_CCGLView(QWidget* parent) : Tfm_BaseSingleEdit(parent) {
    setObjectName(QStringLiteral("fm_CCGLView"));
    setWindowTitle(QStringLiteral("出车记录"));
    EditMode = View;
    resize(720, 600);
    btn_Continue->setVisible(false);
}

QList<FieldDef> Tfm_CCGLView::fields() const {
    using F = FieldDef;
    auto text = [](const QString& column, const QString& label) {
        return F::text(column, label, QStringLiteral("edt_") + column);
    };
    auto number = [](const QString& column, const QString& label) {
        return F::of(F::Decimal, column, label, QStringLiteral("edt_") + column).decimals(4);
    };
    return {text(QStringLiteral("CARNO"), QStringLiteral("车 牌 号：")),
            F::chooserField(col::TCCGL::BILLNO, QStringLiteral("申请单："), QStringLiteral("fm_UseDJList"), true, {}, {},
                            QStringLiteral("edt_BILLNO")),
            text(col::TCCGL::DTDATE, QStringLiteral("出车时间：")),
            text(col::TCCGL::YJFH, QStringLiteral("预计回车：")),
            number(col::TCCGL::CCLC, QStringLiteral("出车里程：")),
            text(col::TCCGL::YCTYPE, QStringLiteral("用车人类别：")),
            text(col::TCCGL::USENAME, QStringLiteral("用 车 人：")),
            text(col::TCCGL::DEPTNAME, QStringLiteral("用车部门：")),
            text(col::TCCGL::DRIVERNAME, QStringLiteral("驾 驶 员：")),
            text(col::TCCGL::SXRY, QStringLiteral("随行人员：")),
            text(col::TCCGL::DESTINATION, QStringLiteral("目 的 地：")).spanning(),
            text(col::TCCGL::CAUSE, QStringLiteral("出车原因：")).spanning(),
            F::of(F::Memo, col::TCCGL::OUTMEMO, QStringLiteral("出车备注："), QStringLiteral("edt_OUTMEMO")),
            text(col::TCCGL::SCDATE, QStringLiteral("回车时间：")),
            number(col::TCCGL::SCLC, QStringLiteral("回车里程：")),
            number(QStringLiteral("BCXC"), QStringLiteral("本次行程：")).readonly(),
            number(col::TCCGL::TS, QStringLiteral("出车天数：")),
            text(col::TCCGL::POS, QStringLiteral("停放位置：")),
            text(col::TCCGL::ETC, QStringLiteral("ETC 卡号：")),
            number(col::TCCGL::GLF, QStringLiteral("现金过路费：")),
            number(col::TCCGL::ETCGLF, QStringLiteral("ETC过路费：")),
            number(col::TCCGL::XCF, QStringLiteral("洗 车 费：")),
            number(col::TCCGL::TCF, QStringLiteral("停 车 费：")),
            number(col::TCCGL::JSF, QStringLiteral("加 水 费：")),
            number(col::TCCGL::QTF, QStringLiteral("其它费用：")),
            number(col::TCCGL::YFSR, QStringLiteral("运费收入：")),
            number(col::TCCGL::BZBZ, QStringLiteral("补贴标准：")),
            number(col::TCCGL::BZJE, QStringLiteral("公里补贴：")),
            number(col::TCCGL::CLBT, QStringLiteral("差旅补贴：")),
            number(col::TCCGL::JBBT, QStringLiteral("加班补贴：")),
            number(col::TCCGL::BQUANTITY, QStringLiteral("磅单数量：")).hide(),
            F::of(F::Memo, col::TCCGL::INMEMO, QStringLiteral("回车备注："), QStringLiteral("edt_INMEMO"))};
}

void Tfm_CCGLView::afterShow() {
    // The button belongs to the BILLNO chooser field and is found by its name, so it must exist
    // before this runs. The unique connection keeps a repeated afterShow from connecting twice,
    // which would open the request twice for one click.
    if (auto* b = findChild<QToolButton*>(QStringLiteral("btn_BILLNO")))
        connect(b, &QToolButton::clicked, this, &Tfm_CCGLView::showRequest, Qt::UniqueConnection);
    showCaption();
}

void Tfm_CCGLView::showCaption() {
    const QVariant back = value(col::TCCGL::SCDATE);
    setWindowTitle(back.isValid() && !back.isNull() ? QStringLiteral("出车记录『已回车』") : QStringLiteral("出车记录『未回车』"));
}

void Tfm_CCGLView::showRequest() {
    const QVariant request = value(col::TCCGL::APPID);
    if (!request.isValid() || request.isNull())
        return;
    Tfm_UseDJ w(this);
    w.EditMode = Tfm_UseDJ::View;
    w.RecordKey = request.toString();
    w.ApprovalMode = Tfm_UseDJ::Look;
    w.exec();
}
