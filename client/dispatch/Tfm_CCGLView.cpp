#include "client/dispatch/Tfm_CCGLView.h"

#include "client/dispatch/Tfm_UseDJ.h"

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
    auto text = [](const char* column, const QString& label) {
        return F::text(QLatin1String(column), label, QStringLiteral("edt_") + QLatin1String(column));
    };
    auto number = [](const char* column, const QString& label) {
        return F::of(F::Decimal, QLatin1String(column), label, QStringLiteral("edt_") + QLatin1String(column)).decimals(4);
    };
    return {text("CARNO", QStringLiteral("车 牌 号：")),
            F::chooserField(QStringLiteral("BILLNO"), QStringLiteral("申请单："), QStringLiteral("fm_UseDJList"), true, {}, {},
                            QStringLiteral("edt_BILLNO")),
            text("DTDATE", QStringLiteral("出车时间：")),
            text("YJFH", QStringLiteral("预计回车：")),
            number("CCLC", QStringLiteral("出车里程：")),
            text("YCTYPE", QStringLiteral("用车人类别：")),
            text("USENAME", QStringLiteral("用 车 人：")),
            text("DEPTNAME", QStringLiteral("用车部门：")),
            text("DRIVERNAME", QStringLiteral("驾 驶 员：")),
            text("SXRY", QStringLiteral("随行人员：")),
            text("DESTINATION", QStringLiteral("目 的 地：")).spanning(),
            text("CAUSE", QStringLiteral("出车原因：")).spanning(),
            F::of(F::Memo, QStringLiteral("OUTMEMO"), QStringLiteral("出车备注："), QStringLiteral("edt_OUTMEMO")),
            text("SCDATE", QStringLiteral("回车时间：")),
            number("SCLC", QStringLiteral("回车里程：")),
            number("BCXC", QStringLiteral("本次行程：")).readonly(),
            number("TS", QStringLiteral("出车天数：")),
            text("POS", QStringLiteral("停放位置：")),
            text("ETC", QStringLiteral("ETC 卡号：")),
            number("GLF", QStringLiteral("现金过路费：")),
            number("ETCGLF", QStringLiteral("ETC过路费：")),
            number("XCF", QStringLiteral("洗 车 费：")),
            number("TCF", QStringLiteral("停 车 费：")),
            number("JSF", QStringLiteral("加 水 费：")),
            number("QTF", QStringLiteral("其它费用：")),
            number("YFSR", QStringLiteral("运费收入：")),
            number("BZBZ", QStringLiteral("补贴标准：")),
            number("BZJE", QStringLiteral("公里补贴：")),
            number("CLBT", QStringLiteral("差旅补贴：")),
            number("JBBT", QStringLiteral("加班补贴：")),
            number("BQUANTITY", QStringLiteral("磅单数量：")).hide(),
            F::of(F::Memo, QStringLiteral("INMEMO"), QStringLiteral("回车备注："), QStringLiteral("edt_INMEMO"))};
}

void Tfm_CCGLView::afterShow() {
    if (auto* b = findChild<QToolButton*>(QStringLiteral("btn_BILLNO")))
        connect(b, &QToolButton::clicked, this, &Tfm_CCGLView::showRequest, Qt::UniqueConnection);
    showCaption();
}

void Tfm_CCGLView::showCaption() {
    const QVariant back = value(QStringLiteral("SCDATE"));
    setWindowTitle(back.isValid() && !back.isNull() ? QStringLiteral("出车记录『已回车』") : QStringLiteral("出车记录『未回车』"));
}

void Tfm_CCGLView::showRequest() {
    const QVariant request = value(QStringLiteral("APPID"));
    if (!request.isValid() || request.isNull())
        return;
    Tfm_UseDJ w(this);
    w.EditMode = Tfm_UseDJ::View;
    w.RecordKey = request.toString();
    w.ApprovalMode = Tfm_UseDJ::Look;
    w.exec();
}
