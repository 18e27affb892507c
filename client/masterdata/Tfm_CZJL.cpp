#include "client/masterdata/Tfm_CZJL.h"

#include "client/framework/DateBox.h"
#include "client/framework/Formats.h"
#include "client/masterdata/MasterDataSupport.h"
#include "common/Msg.h"
#include "client/framework/TextWidth.h"
#include "client/framework/Tfm_DM.h"
#include "client/masterdata/CardBook.h"
#include "schema/Columns.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

namespace {
// Both the entry in the method list and the text topUp compares with, so the two cannot drift
// apart.
const QString kMainCard = QStringLiteral("主卡充副卡");
}

// These texts are themselves stored in FKFS and matched by the list's filter. Rows saved under an
// old wording would no longer be found after a text is changed.
const QStringList& Tfm_CZJL::methods() {
    static const QStringList m = {kMainCard,           QStringLiteral("现金"),   QStringLiteral("微信"),
                                  QStringLiteral("支付宝"), QStringLiteral("银行卡"), QStringLiteral("信用卡"),
                                  QStringLiteral("公务卡"), QStringLiteral("对公帐户"), QStringLiteral("其它")};
    return m;
}

Tfm_CZJL::Tfm_CZJL(QWidget* parent) : Tfm_TopUpList(parent) {
    setObjectName(QStringLiteral("fm_CZJL"));
    setWindowTitle(QStringLiteral("油卡充值"));
    RightCode = QStringLiteral("0511");
    ReportCode = QStringLiteral("02010");
    cmb_CZFS = new QComboBox(pnl_Search);
    cmb_CZFS->setObjectName(QStringLiteral("cmb_CZFS"));
    // The blank entry at index 0 stands for no filter; conditions() tests for an index above 0.
    cmb_CZFS->addItem(QString());
    cmb_CZFS->addItems(methods());
    addFilter(QStringLiteral("充值方式："), cmb_CZFS);
    connect(cmb_CZFS, &QComboBox::currentIndexChanged, this, [this] {
        // A change of method before the list is open must not trigger a load.
        if (isOpen())
            LoadList();
    });
    masterdata::centreColumn(this, 0);
}

QList<ListColumn> Tfm_CZJL::listColumns() const {
    using C = ListColumn;
    return {C::text(QStringLiteral("YDNAME"), QStringLiteral("油电标识")).width(90).count(QStringLiteral("记录数：0")),
            C::text(col::TCZJL::CODE, QStringLiteral("油电卡号")).width(120),
            C::text(col::TCZJL::OPTDATE, QStringLiteral("充值日期")).width(90),
            C::text(col::TCZJL::FKFS, QStringLiteral("充值方式")).width(90),
            C::text(col::TCZJL::ZKCODE, QStringLiteral("主卡编号")).width(120),
            C::number(col::TCZJL::FSE, QStringLiteral("充值金额"), QStringLiteral("0.##")).sum(QStringLiteral("0.00")),
            C::text(col::TCZJL::MEMO, QStringLiteral("备注")).width(200),
            C::text(col::TCZJL::OPTNAME, QStringLiteral("操作员"))};
}

db::SqlWhere Tfm_CZJL::listStatement(const db::SqlWhere& conditions) const {
    // The left join keeps a top-up whose card has no row in TYCARD; its YDFLAG is then NULL and
    // the CASE falls to '油卡'. WHERE 1=1 lets each added condition begin with AND.
    db::SqlWhere w(QStringLiteral("SELECT A.*,B.YDFLAG,CASE WHEN B.YDFLAG=1 THEN '电卡' ELSE '油卡' END YDNAME "
                                  "FROM TCZJL A LEFT JOIN TYCARD B ON A.CODE=B.CODE WHERE 1=1 "));
    w.add(conditions);
    // AutoID settles the order of top-ups made on the same date.
    w.add(QStringLiteral(" ORDER BY A.OPTDATE,A.AutoID"));
    return w;
}

db::SqlWhere Tfm_CZJL::conditions() const {
    db::SqlWhere w = dateCondition();
    // The card's fleet: every fleet, cards of no fleet, or those and the user's fleets.
    w.add(Tfm_DM::instance().FleetCondition(QStringLiteral("B.SSCD")));
    if (cmb_CZFS->currentIndex() > 0)
        w.add(QStringLiteral(" AND A.FKFS=?"), {cmb_CZFS->currentText()});
    const QString card = edt_Value->text().trimmed();
    // Looks in both card columns, so searching for a main card also finds the top-ups it paid for.
    w.add(db::SqlWhere::containingAny({QStringLiteral("A.CODE"), QStringLiteral("A.ZKCODE")}, card));
    return w;
}

Tfm_CZJLEdit::Tfm_CZJLEdit(QWidget* parent) : Tfm_TopUpEdit(QStringLiteral("TYCARD"), QStringLiteral("fm_YCard"), parent) {
    setObjectName(QStringLiteral("fm_CZJLEdit"));
    setWindowTitle(QStringLiteral("油卡充值"));
    cmb_CZFS = new QComboBox(this);
    cmb_CZFS->setObjectName(QStringLiteral("cmb_CZFS"));
    cmb_CZFS->addItem(QString());
    cmb_CZFS->addItems(Tfm_CZJL::methods());
    edt_ZCode = cardField(QStringLiteral("edt_ZCode"), &btn_ZCode);
    addRow(QStringLiteral("油电卡号："), edt_Code, true);
    addRow(QStringLiteral("充值日期："), dt_JYDate, true);
    addRow(QStringLiteral("充值方式："), cmb_CZFS, true);
    addRow(QStringLiteral("主卡编号："), edt_ZCode, false);
    addRow(QStringLiteral("充前余额："), edt_YE, false);
    addRow(QStringLiteral("充值金额："), edt_FSE, true);
    addRow(QStringLiteral("备    注："), edt_MEMO, false);
    finishLayout();
    TextWidth::limit(edt_MEMO, TextWidth::ofColumn(QStringLiteral("TCZJL"), col::TCZJL::MEMO));
    connect(edt_ZCode, &QLineEdit::editingFinished, this, [this] {
        if (!edt_ZCode->isModified())
            return;
        edt_ZCode->setModified(false);
        resolveCard(edt_ZCode);
    });
    connect(btn_ZCode, &QToolButton::clicked, this, [this] { chooseCard(edt_ZCode); });
}

void Tfm_CZJLEdit::topUp() {
    // The main card's number, too, is settled when it is still being typed.
    settleCode();
    if (edt_ZCode->isModified()) {
        edt_ZCode->setModified(false);
        resolveCard(edt_ZCode);
    }
    if (!checkCodeAndDate(QStringLiteral("对不起,油电卡号不能为空!")))
        return;
    const QString code = edt_Code->text().trimmed();
    if (cmb_CZFS->currentIndex() <= 0) {
        Msg::info(QStringLiteral("对不起,充值方式不能为空!"));
        cmb_CZFS->setFocus();
        return;
    }
    const std::optional<db::Decimal> amount = checkedAmount();
    if (!amount)
        return;
    const db::Decimal fse = *amount;
    const QString method = cmb_CZFS->currentText();
    const bool fromMainCard = method == kMainCard;
    if (fromMainCard && edt_ZCode->text().trimmed().isEmpty()) {
        Msg::info(QStringLiteral("充值方式是\"主卡充副卡\"时,主卡编号不能为空!"));
        edt_ZCode->setFocus();
        return;
    }
    if (!fromMainCard)
        edt_ZCode->clear();
    const QString mainCard = edt_ZCode->text().trimmed();
    const QString memo = edt_MEMO->text().trimmed();
    if (memo.contains(u'加') && memo.contains(u'油')) {
        Msg::info(QStringLiteral("对不起,备注中不能含有\"加、油\"字样!"));
        edt_MEMO->setFocus();
        return;
    }
    const std::optional<db::RowSet> card = readCard(QStringLiteral("ZKFLAG,STOP,YDFLAG"), code,
                                                    QStringLiteral("对不起,该油电卡号不存在!"), QStringLiteral("对不起,该油电卡号已停用!"));
    if (!card)
        return;
    if (fromMainCard) {
        if (code == mainCard) {
            Msg::info(QStringLiteral("油电卡号与主卡编号不能相同!"));
            return;
        }
        if (card->value(0, QStringLiteral("ZKFLAG")).toInt() == 1) {
            Msg::info(QStringLiteral("充值方式为\"主卡充副卡\"时,油电卡号只能是副卡编号!"));
            return;
        }
        const std::optional<db::RowSet> main = readCard(QStringLiteral("ZKFLAG,YE,STOP,YDFLAG"), mainCard,
                                                        QStringLiteral("对不起,该主卡编号不存在!"), QStringLiteral("对不起,该主卡已停用!"));
        if (!main)
            return;
        if (main->value(0, QStringLiteral("ZKFLAG")).toInt() != 1) {
            Msg::info(QStringLiteral("充值方式为\"主卡充副卡\"时,主卡编号只能是主卡的编号!"));
            return;
        }
        // Notices only: the top-up goes on.
        if (main->value(0, QStringLiteral("YDFLAG")).toInt() != card->value(0, QStringLiteral("YDFLAG")).toInt())
            Msg::info(QStringLiteral("油电卡号与主卡的\"油电标识\"不一致!"));
        const QVariant mainBalance = main->value(0, QStringLiteral("YE"));
        if (fse > Formats::toDecimal(mainBalance))
            Msg::info(QStringLiteral("主卡余额( ") + masterdata::plainNumber(mainBalance.isNull() ? QVariant(0) : mainBalance) +
                      QStringLiteral(" )不足!"));
    }
    const CardBook::TopUp t{code, fse, memo, Tfm_DM::instance().session().UserName.trimmed(), dt_JYDate->date()};
    recordTopUp([&](db::Connection& con) { CardBook::topUpFuelCard(con, t, method, mainCard); }, code);
}
