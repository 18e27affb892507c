/*
 * Shows the refuelling and charging records, filters them and edits them, one editor serving both
 * kinds. A committed field enters through fieldCommitted, which passes it to one rule; the rules
 * write further fields with setValue, which starts no other rule, so each calls its follow-up
 * itself. Choosing a vehicle or kind loads the vehicle's cards and previous reading, and the
 * payment method then picks a card. Price, quantity and amount are derived from one another, as
 * are readings, distance and consumption. The date lives in its own box and is copied to the
 * record only when validation succeeds.
 */
#include "client/records/Tfm_JYGL.h"

#include "client/framework/Formats.h"
#include "common/Msg.h"
#include "client/framework/Tfm_DM.h"
#include "common/Log.h"
#include "client/records/FuelBook.h"
#include "schema/Columns.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QToolButton>

namespace {
const QString kDate = QStringLiteral("dt_JYDate");
const QString kFuelCard = QStringLiteral("油卡");
const QString kChargeCard = QStringLiteral("电卡");
const QString kReadingsMsg = QStringLiteral("对不起,本次里程不能小于上次里程!");
const QString kCarReadMsg = QStringLiteral("对不起,读取车辆档案表失败!");
const QString kRecordReadMsg = QStringLiteral("对不起,读取加油充电记录表失败!");

// The card must stay at index 1: showKind rewrites that entry when the kind changes between fuel
// and charging.
QStringList payments(const QString& card) {
    return {QStringLiteral("现金"), card, QStringLiteral("微信"), QStringLiteral("支付宝"), QStringLiteral("银行卡"),
            QStringLiteral("信用卡"), QStringLiteral("公务卡"), QStringLiteral("对公帐户"), QStringLiteral("其它")};
}
bool isCard(const QString& payment) {
    return payment == kFuelCard || payment == kChargeCard;
}
// An empty text becomes a null value, so a vehicle without a card leaves the card column null
// instead of holding an empty string.
QVariant orNull(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}
}  // namespace

// ---- list

Tfm_JYGL::Tfm_JYGL(QWidget* parent) : Tfm_BaseOperate(parent) {
    setObjectName(QStringLiteral("fm_JYGL"));
    setWindowTitle(QStringLiteral("加油充电记录"));
    RightCode = QStringLiteral("0202");
    ReportCode = QStringLiteral("04002");
    addImport(QStringLiteral("Tfm_JYInport"), QStringLiteral("加油充电记录批量导入"));
    cmb_Flag = new QComboBox(this);
    cmb_Flag->setObjectName(QStringLiteral("cmb_Flag"));
    // The entries' positions matter: panelConditions turns index 1 into flag 0 and index 2 into
    // flag 1, and index 0 means no restriction.
    cmb_Flag->addItems({QString(), QStringLiteral("加油"), QStringLiteral("充电")});
    addQuickBox(QStringLiteral("标识："), cmb_Flag);
}

QList<ListColumn> Tfm_JYGL::listColumns() const {
    using C = ListColumn;
    const QString four = QStringLiteral("0.####");
    return {C::text(col::TJYGL::YDFLAG, QStringLiteral("标识"))
                .texts({QStringLiteral("加油"), QStringLiteral("充电")})
                .align(Qt::AlignCenter)
                .width(90)
                .count(),
            C::text(QStringLiteral("CARNO"), QStringLiteral("车牌号")),
            C::text(col::TJYGL::DTDATE, QStringLiteral("日期")).width(90),
            C::text(col::TJYGL::UNITNAME, QStringLiteral("油气站/充电站")).width(140),
            C::text(col::TJYGL::JYFS, QStringLiteral("付款方式")).width(70),
            C::text(col::TJYGL::YCODE, QStringLiteral("油电卡号")).width(110),
            C::text(col::TJYGL::YLNAME, QStringLiteral("油料标号/订单编号")).width(120),
            C::number(col::TJYGL::PRICE, QStringLiteral("单价"), QStringLiteral("0.##")).width(70),
            C::number(col::TJYGL::MONEY, QStringLiteral("金额"), QStringLiteral("0.##")).width(80).sum(QStringLiteral("0.##")),
            C::number(col::TJYGL::ACOUNT, QStringLiteral("加油量/充电度数"), four).width(110).sum(four),
            C::number(col::TJYGL::JYLC, QStringLiteral("本次里程"), four).width(90),
            C::number(col::TJYGL::SCLC, QStringLiteral("上次里程"), four).width(90),
            C::number(col::TJYGL::BCXC, QStringLiteral("上次行程"), four).width(80).sum(four),
            C::number(col::TJYGL::YH, QStringLiteral("上次油耗/电耗"), four).width(100),
            C::text(col::TJYGL::HANDLER, QStringLiteral("经手人")).width(80),
            C::text(col::TJYGL::MEMO, QStringLiteral("备注")).width(200),
            C::number(col::TJYGL::AUTOID, QStringLiteral("ID"), QStringLiteral("0")).hidden()};
}

db::SqlWhere Tfm_JYGL::panelConditions() const {
    db::SqlWhere w = Tfm_BaseOperate::panelConditions();
    // Choosing 充电 (index 2) asks for flag 1. Because of coalesce, rows with a null flag are listed
    // under 加油, although the editor's kind() treats an empty flag as not chosen.
    if (cmb_Flag->currentIndex() > 0)
        w.add(QStringLiteral(" AND coalesce(A.YDFLAG,0)=?"), {cmb_Flag->currentIndex() - 1});
    return w;
}

Tfm_BaseFilter* Tfm_JYGL::createQueryDialog() {
    return new Tfm_JYGLFilter(this);
}

// ---- query dialog

Tfm_JYGLFilter::Tfm_JYGLFilter(QWidget* parent)
    : Tfm_BaseFilter(QStringLiteral("加油充电记录"),
                     {Criterion::plate(),
                      Criterion::contains(QStringLiteral("油气电站："), QStringLiteral("A.UNITNAME"), QStringLiteral("edt_Unit"))
                          .from(QStringLiteral("fm_Units"), QStringLiteral("2")),
                      Criterion::contains(QStringLiteral("油料/订单"), QStringLiteral("A.YLNAME"), QStringLiteral("edt_YL"))
                          .from(QStringLiteral("fm_Dictionary"), QStringLiteral("010")),
                      Criterion::contains(QStringLiteral("经手人："), QStringLiteral("A.HANDLER"), QStringLiteral("edt_Handler"))
                          .from(QStringLiteral("fm_Driver")),
                      Criterion::contains(QStringLiteral("油电卡号："), QStringLiteral("A.YCODE"), QStringLiteral("edt_YCode"))
                          .from(QStringLiteral("fm_YCard")),
                      Criterion::fleet(QStringLiteral("车    队："))},
                     QStringLiteral("A.DTDATE"), parent) {
    setDateLabel(QStringLiteral("日    期："));
    // A query can cover both kinds, so both cards are listed here, unlike in the editor, where one
    // entry changes its text. The pointer is kept for the card chooser below, which reads the
    // current choice each time it is asked.
    QComboBox* pay = addList(QStringLiteral("付款方式："), QStringLiteral("A.JYFS"), QStringLiteral("cmb_JYFS"),
                             {QStringLiteral("现金"), kFuelCard, kChargeCard, QStringLiteral("微信"), QStringLiteral("支付宝"),
                              QStringLiteral("银行卡"), QStringLiteral("信用卡"), QStringLiteral("公务卡"),
                              QStringLiteral("对公帐户"), QStringLiteral("其它")});
    // The flag column holds a number, so the entry is compared by its position (加油 0, 充电 1) and
    // not by its text.
    addList(QStringLiteral("油电标识："), QStringLiteral("A.YDFLAG"), QStringLiteral("cmb_Flag"),
            {QStringLiteral("加油"), QStringLiteral("充电")}, ByPosition);
    // The card chooser offers the cards of the payment method when that is a card.
    setChooserKind(QStringLiteral("edt_YCode"), [pay] { return isCard(pay->currentText()) ? pay->currentText() : QString(); });
}

// ---- editor

Tfm_JYGLEdit::Tfm_JYGLEdit(QWidget* parent) : RecordKindEdit(QStringLiteral("fm_JYGLEdit"), QStringLiteral("加油充电记录"), parent) {
    resize(600, 400);
}

QList<FieldDef> Tfm_JYGLEdit::fields() const {
    auto number = [](const QString& column, const QString& label, int places) {
        return FieldDef::of(FieldDef::Decimal, column, label).decimals(places);
    };
    // With no kind set, neither button is marked. This lets vehicleStep tell an open choice from
    // fuel and propose the kind of the vehicle's latest record.
    FieldDef flag = FieldDef::of(FieldDef::Radio, col::TJYGL::YDFLAG, QStringLiteral("标    识："), QStringLiteral("rg_Flag"))
                        .entries({QStringLiteral("加油"), QStringLiteral("充电")})
                        .must()
                        .emptyShowsNone()
                        .spanning();
    FieldDef grade = dictionaryField(col::TJYGL::YLNAME, QStringLiteral("油料标号："), QStringLiteral("010"), QString(),
                                     QStringLiteral("edt_YLName"))
                         .must();
    FieldDef card = FieldDef::chooserField(col::TJYGL::YCODE, QStringLiteral("油卡编号："), QStringLiteral("fm_YCard"), true,
                                           QString(), kFuelCard, QStringLiteral("edt_YCode"));
    // The order of entry: kind, vehicle and date; where and what was bought; the readings; how
    // it was paid; who handled it.
    return {flag,
            vehicleField(),
            FieldDef::of(FieldDef::Date, QString(), QStringLiteral("加油日期："), kDate).must(),
            partnerField(col::TJYGL::UNITNAME, QStringLiteral("油 气 站："), QStringLiteral("2")),
            grade.beside(),
            number(col::TJYGL::PRICE, QStringLiteral("单    价："), 2),
            number(col::TJYGL::MONEY, QStringLiteral("实付金额："), 2),
            number(col::TJYGL::ACOUNT, QStringLiteral("加 油 量："), 4),
            number(col::TJYGL::JYLC, QStringLiteral("本次里程："), 4),
            number(col::TJYGL::SCLC, QStringLiteral("上次里程："), 4).noTab(),
            number(col::TJYGL::BCXC, QStringLiteral("上次行程："), 4),
            number(col::TJYGL::YH, QStringLiteral("上次油耗："), 4).readonly().noTab(),
            FieldDef::of(FieldDef::FixedList, col::TJYGL::JYFS, QStringLiteral("付款方式："), QStringLiteral("cmb_JYFS"))
                .entries(payments(kFuelCard)),
            card,
            staffField(col::TJYGL::HANDLER, QStringLiteral("经 手 人：")).beside(),
            FieldDef::text(col::TJYGL::MEMO, QStringLiteral("备    注：")).spanning()};
}

// A missing or blank flag gives -1. Of the rest only 1 means charging and any other number counts
// as fuel, so callers can rely on getting -1, 0 or 1.
int Tfm_JYGLEdit::kind() const {
    const QVariant v = value(col::TJYGL::YDFLAG);
    if (!v.isValid() || v.isNull() || v.toString().trimmed().isEmpty())
        return -1;
    return v.toInt() == 1 ? 1 : 0;
}

FieldDef Tfm_JYGLEdit::chooserOf(const FieldDef& declared) const {
    // The card chooser lists the cards of the record's kind.
    FieldDef f = declared;
    // While no kind is chosen, the fuel cards are offered.
    if (f.column == col::TJYGL::YCODE)
        f.chooserKind = kind() == 1 ? kChargeCard : kFuelCard;
    return f;
}

bool Tfm_JYGLEdit::looksUp(const QString& column) const {
    // A charging record's order number is typed as it is.
    return !(column == col::TJYGL::YLNAME && kind() == 1);
}

// The cards remembered belong to one vehicle, so they are dropped before another record begins.
// The card field stays locked until paymentChosen finds a card payment.
void Tfm_JYGLEdit::onNewRecord() {
    m_fuelCard.clear();
    m_chargeCard.clear();
    setBoxDate(kDate, Tfm_DM::instance().today());
    showKind();
    lockField(col::TJYGL::YCODE);
}

void Tfm_JYGLEdit::afterShow() {
    // A new record returns early: its date box was already filled by onNewRecord, and copying the
    // still unset DTDATE over it would lose that date.
    if (EditMode == Add) {
        focusField(QStringLiteral("edt_Code"));
        // Entered for one given vehicle: its cards and readings are filled at once.
        if (ForVehicle)
            vehicleStep();
        return;
    }
    // Kind, vehicle, payment method and card are fixed once stored. vehicleStep and cardAccepted
    // do their work only while adding, so a change to these fields here would go without their
    // lookups and checks.
    for (const QString& f : {QStringLiteral("rg_Flag"), QStringLiteral("edt_Code"), QStringLiteral("cmb_JYFS"), QString(col::TJYGL::YCODE)})
        lockField(f);
    if (EditMode == View)
        lockField(kDate);
    setBoxDate(kDate, value(col::TJYGL::DTDATE).toDate());
    showKind();
    focusField(firstField());
}

// After a move to another record, the date box and the labels still show the former one, so both
// are set again from the new values.
void Tfm_JYGLEdit::afterWalk() {
    setBoxDate(kDate, value(col::TJYGL::DTDATE).toDate());
    showKind();
}

void Tfm_JYGLEdit::showKey() {
    // The label is created on first use and found by its object name afterwards, so repeated calls
    // do not add more labels to the row.
    auto* key = findChild<QLabel*>(QStringLiteral("lbl_ID"));
    if (!key) {
        QWidget* kindRow = field(QStringLiteral("rg_Flag"));
        if (!kindRow || !kindRow->layout())
            return;
        key = new QLabel(kindRow);
        key->setObjectName(QStringLiteral("lbl_ID"));
        kindRow->layout()->addWidget(key);
    }
    // A record not yet stored has no key, which reads as 0 and leaves the label empty.
    const qint64 id = value(col::TJYGL::AUTOID).toLongLong();
    key->setText(id > 0 ? QStringLiteral("ID：") + QString::number(id) : QString());
}

void Tfm_JYGLEdit::showKind() {
    showKey();
    const bool charging = kind() == 1;
    setLabelText(col::TJYGL::UNITNAME, charging ? QStringLiteral("充电站点：") : QStringLiteral("油 气 站："));
    setLabelText(kDate, charging ? QStringLiteral("充电日期：") : QStringLiteral("加油日期："));
    setLabelText(col::TJYGL::YCODE, charging ? QStringLiteral("电卡编号：") : QStringLiteral("油卡编号："));
    setLabelText(col::TJYGL::YLNAME, charging ? QStringLiteral("订单编号：") : QStringLiteral("油料标号："));
    setLabelText(col::TJYGL::ACOUNT, charging ? QStringLiteral("充电度数：") : QStringLiteral("加 油 量："));
    setLabelText(col::TJYGL::YH, charging ? QStringLiteral("上次电耗：") : QStringLiteral("上次油耗："));
    // Maroon marks the grade, which validate demands for fuel only; a charging order number may
    // stay empty.
    if (auto* l = findChild<QLabel*>(QStringLiteral("lbl_YLName")))
        l->setStyleSheet(charging ? QString() : QStringLiteral("color: maroon;"));
    // An order number is typed, not chosen, so the chooser button is hidden for charging and also
    // when the record is only viewed.
    if (auto* b = findChild<QToolButton*>(QStringLiteral("btn_YLName")))
        b->setVisible(!charging && EditMode != View);
    if (auto* pay = qobject_cast<QComboBox*>(field(col::TJYGL::JYFS))) {
        // The entry's text has to change before the value is written again, otherwise a record
        // paid with 电卡 would have no matching entry to show.
        pay->setItemText(1, charging ? kChargeCard : kFuelCard);
        setValue(col::TJYGL::JYFS, value(col::TJYGL::JYFS));  // the entry shown follows its text
    }
}

void Tfm_JYGLEdit::kindChosen() {
    // Labels and the card entry are switched first, so that the new card name written to the
    // payment field below exists in the list.
    showKind();
    setValue(col::TJYGL::UNITNAME, QVariant());
    setValue(col::TJYGL::YLNAME, QVariant());
    const QString pay = text(col::TJYGL::JYFS);
    // Switching a fuel record paid by 油卡 to charging makes the payment 电卡. Writing it runs no
    // rule, so the card number is still the old one until paymentChosen is called at the end.
    if (isCard(pay))
        setValue(col::TJYGL::JYFS, kind() == 1 ? kChargeCard : kFuelCard);
    // The cards must be read before paymentChosen picks one, or it would use those remembered
    // earlier. If the step fails, the card number is left alone.
    if (!vehicleStep())
        return;
    if (isCard(text(col::TJYGL::JYFS)))
        paymentChosen();
}

bool Tfm_JYGLEdit::vehicleStep() {
    if (EditMode != Add)
        return true;
    // The date comes first because both the latest kind and the previous reading are looked up as
    // of that day.
    if (!boxDate(kDate).isValid()) {
        Msg::info(QStringLiteral("对不起,请先输入加油日期!"));
        focusField(kDate);
        return false;
    }
    // Without a vehicle there is nothing to look up. This counts as success, so the caller goes
    // on.
    const QVariant car = value(col::TJYGL::CARID);
    if (!car.isValid() || car.isNull())
        return true;
    db::Connection& con = Tfm_DM::instance().connection();
    try {
        const Fuel::VehicleCards cards = Fuel::vehicleCards(con, car);
        // Both cards are kept whatever the kind, so a later change of payment method can fill in
        // its card without another read.
        m_fuelCard = cards.fuel;
        m_chargeCard = cards.charge;
    } catch (const db::DbError& e) {
        Log::dbFailure(lcRecords(), e);
        Msg::info(kCarReadMsg);
        return false;
    }
    // Readings, distance and consumption belong to the vehicle and kind chosen before, so they are
    // emptied before the new lookup.
    for (const QString& c : {col::TJYGL::SCLC, col::TJYGL::JYLC, col::TJYGL::BCXC, col::TJYGL::YH})
        setValue(c, QVariant());
    const QDate date = boxDate(kDate);
    if (kind() < 0) {
        std::optional<int> latest;
        try {
            latest = Fuel::latestKind(con, car, date);
        } catch (const db::DbError& e) {
            Log::dbFailure(lcRecords(), e);
            Msg::info(kRecordReadMsg);
            return false;
        }
        // A vehicle with no earlier record leaves the kind open. Once the user picks one,
        // kindChosen runs this step again and the reading is looked up then.
        if (!latest)
            return true;
        // kindChosen calls vehicleStep once more. The flag is now set, so that inner call skips
        // this branch and goes on to the reading; without setting it first the two would call each
        // other endlessly.
        setValue(col::TJYGL::YDFLAG, *latest);
        kindChosen();
        return true;
    }
    QVariant previous;
    try {
        // An empty result means no earlier record of this kind, and the vehicle's initial reading
        // is used instead. A record found with a null reading does not fall back: both reading
        // fields then stay empty.
        if (const std::optional<QVariant> last = Fuel::lastReading(con, car, date, kind()))
            previous = *last;
        else {
            // The inner try exists for its message: a failure here concerns the vehicle table,
            // while the outer handler reports the record table.
            try {
                previous = Fuel::initialReading(con, car);
            } catch (const db::DbError& e) {
                Log::dbFailure(lcRecords(), e);
                Msg::info(kCarReadMsg);
                return false;
            }
        }
    } catch (const db::DbError& e) {
        Log::dbFailure(lcRecords(), e);
        Msg::info(kRecordReadMsg);
        return false;
    }
    // The previous reading is also proposed as the current one, so with 12000 both fields show
    // 12000 and the user types over the second. No rule runs, so the distance stays empty until a
    // reading is committed.
    if (previous.isValid() && !previous.isNull()) {
        setNumber(col::TJYGL::SCLC, Formats::toDecimal(previous).rounded(4));
        setNumber(col::TJYGL::JYLC, Formats::toDecimal(previous).rounded(4));
    }
    return true;
}

void Tfm_JYGLEdit::paymentChosen() {
    const QString pay = text(col::TJYGL::JYFS);
    // A payment without a card empties and locks the number, so a card filled in earlier cannot
    // stay on a record paid in cash.
    if (!isCard(pay)) {
        setValue(col::TJYGL::YCODE, QVariant());
        lockField(col::TJYGL::YCODE);
        return;
    }
    // The remembered card is only a proposal: the field is unlocked for another number, and it is
    // empty when the vehicle has no such card.
    setValue(col::TJYGL::YCODE, orNull(pay == kFuelCard ? m_fuelCard : m_chargeCard));
    unlockField(col::TJYGL::YCODE);
}

void Tfm_JYGLEdit::defaultPrice() {
    const QString grade = text(col::TJYGL::YLNAME);
    // Only a new fuel record gets a default price. For charging the same column holds an order
    // number, which says nothing about a price.
    if (EditMode != Add || kind() == 1 || grade.isEmpty())
        return;
    std::optional<QVariant> last;
    try {
        last = Fuel::lastPrice(Tfm_DM::instance().connection(), grade);
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取加油记录表失败!"), e, lcRecords());
        return;
    }
    if (!last)
        return;
    const db::Decimal price = Formats::toDecimal(*last);
    // A last price that is zero at four places empties the field instead of showing 0. Otherwise
    // it is entered at two places, 7.456 becoming 7.46.
    if (Tfm_DM::RoundTo(4, price).isZero())
        setValue(col::TJYGL::PRICE, QVariant());
    else
        setNumber(col::TJYGL::PRICE, Tfm_DM::RoundTo(2, price));
    // The default price counts as a price set: the quantity follows from the amount.
    priceSet();
}

// ---- number rules (a rule writes other fields with setValue, which runs no rule of theirs)

db::Decimal Tfm_JYGLEdit::number(const QString& column, int places) const {
    // Rounding to the field's places happens here, so each rule calculates and compares with the
    // precision the form uses.
    const QVariant v = value(column);
    if (!v.isValid() || v.isNull())
        return db::Decimal();
    return Tfm_DM::RoundTo(places, Formats::toDecimal(v));
}

void Tfm_JYGLEdit::setNumber(const QString& column, const db::Decimal& v) {
    setValue(column, QVariant::fromValue(v));
}

void Tfm_JYGLEdit::consumption() {
    // The old figure is removed first, so no outdated consumption remains when distance or
    // quantity is missing.
    setValue(col::TJYGL::YH, QVariant());
    const db::Decimal distance = number(col::TJYGL::BCXC, 4);
    const db::Decimal quantity = number(col::TJYGL::ACOUNT, 4);
    if (distance.isZero() || quantity.isZero())
        return;
    // Consumption is the quantity per 100 units of distance: 45.5 over 650 gives 4550 / 650 = 7.
    // If the division yields no value, the field stays empty.
    if (const auto yh = (quantity * db::Decimal::fromInt(100)).dividedBy(distance, 4))
        setNumber(col::TJYGL::YH, *yh);
}

// The amount is kept and the quantity follows: 300 at a price of 7.5 gives 40. An empty amount
// counts as 0 and so makes the quantity 0, while an empty or zero price changes nothing. The
// consumption is worked out last because it needs the new quantity.
void Tfm_JYGLEdit::priceSet() {
    const db::Decimal price = number(col::TJYGL::PRICE, 2);
    if (price.isZero())
        return;
    if (const auto q = number(col::TJYGL::MONEY, 2).dividedBy(price, 4))
        setNumber(col::TJYGL::ACOUNT, *q);
    consumption();
}

// The amount is kept and the price follows: 300 for 40 gives 7.5. With an empty amount the price
// becomes 0, and with an empty quantity the price stays as it is.
void Tfm_JYGLEdit::quantitySet() {
    setValue(col::TJYGL::YH, QVariant());
    const db::Decimal quantity = number(col::TJYGL::ACOUNT, 4);
    if (!quantity.isZero())
        if (const auto p = number(col::TJYGL::MONEY, 2).dividedBy(quantity, 2))
            setNumber(col::TJYGL::PRICE, *p);
    consumption();
}

void Tfm_JYGLEdit::amountSet() {
    // An empty amount counts as 0: with a quantity the price becomes 0 as well.
    const db::Decimal money = number(col::TJYGL::MONEY, 2);
    const db::Decimal quantity = number(col::TJYGL::ACOUNT, 4);
    const db::Decimal price = number(col::TJYGL::PRICE, 2);
    // A quantity already present wins over the price: 320 for 40 makes the price 8, even if
    // another price was entered. Only without a quantity is it derived, 320 at 8 giving 40, and
    // only then does the consumption need a new calculation.
    if (!quantity.isZero()) {
        if (const auto p = money.dividedBy(quantity, 2))
            setNumber(col::TJYGL::PRICE, *p);
    } else if (!price.isZero()) {
        if (const auto q = money.dividedBy(price, 4))
            setNumber(col::TJYGL::ACOUNT, *q);
        consumption();
    }
}

void Tfm_JYGLEdit::readingSet(const QString& column) {
    // The distance is emptied before the checks, so a refused or missing reading leaves no figure
    // from earlier readings behind.
    setValue(col::TJYGL::BCXC, QVariant());
    const db::Decimal current = number(col::TJYGL::JYLC, 4);
    if (current.isZero()) {
        setValue(col::TJYGL::YH, QVariant());
        return;
    }
    const db::Decimal previous = number(col::TJYGL::SCLC, 4);
    // Focus returns to whichever reading was just committed, since either of the two may be the
    // wrong one. Equal readings pass and give a distance of 0.
    if (previous > current) {
        setValue(col::TJYGL::YH, QVariant());
        Msg::info(kReadingsMsg);
        focusField(column);
        return;
    }
    // With 12000 before and 12650 now, the distance is 650, and the consumption is then derived
    // from it.
    setNumber(col::TJYGL::BCXC, (current - previous).rounded(4));
    consumption();
}

// The reverse of readingSet: a distance of 650 typed after a previous reading of 12000 sets the
// current reading to 12650. An empty or zero distance only removes the consumption and leaves the
// reading.
void Tfm_JYGLEdit::distanceSet() {
    setValue(col::TJYGL::YH, QVariant());
    const db::Decimal distance = number(col::TJYGL::BCXC, 4);
    if (distance.isZero())
        return;
    setNumber(col::TJYGL::JYLC, (number(col::TJYGL::SCLC, 4) + distance).rounded(4));
    consumption();
}

void Tfm_JYGLEdit::fieldCommitted(const QString& column) {
    if (column == col::TJYGL::YDFLAG)
        kindChosen();
    else if (column == QStringLiteral("CARNO")) {
        // The vehicle step reads the cards, so the card number is filled in only after it and only
        // for a card payment. Otherwise the number of the former vehicle would remain.
        if (vehicleStep() && isCard(text(col::TJYGL::JYFS)))
            paymentChosen();
    } else if (column == col::TJYGL::JYFS)
        paymentChosen();
    else if (column == col::TJYGL::YLNAME)
        defaultPrice();
    else if (column == col::TJYGL::PRICE)
        priceSet();
    else if (column == col::TJYGL::ACOUNT)
        quantitySet();
    else if (column == col::TJYGL::MONEY)
        amountSet();
    else if (column == col::TJYGL::JYLC || column == col::TJYGL::SCLC)
        readingSet(column);
    else if (column == col::TJYGL::BCXC)
        distanceSet();
}

// ---- saving

bool Tfm_JYGLEdit::cardAccepted() {
    if (EditMode != Add)
        return true;
    // A number left over from a card payment is removed before the checks, so it is neither tested
    // nor saved.
    if (!isCard(text(col::TJYGL::JYFS)))
        setValue(col::TJYGL::YCODE, QVariant());
    const QString code = text(col::TJYGL::YCODE);
    // A card payment without a number is accepted; the checks below apply only to a card that is
    // named.
    if (code.isEmpty())
        return true;
    std::optional<Fuel::Card> card;
    try {
        card = Fuel::card(Tfm_DM::instance().connection(), code);
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取油卡表失败!"), e, lcRecords());
        return false;
    }
    QString refusal;
    // The missing card must be tested first, because the other two conditions read from it. Only
    // the first reason that applies is shown.
    if (!card)
        refusal = QStringLiteral("对不起,该卡号不存在!");
    else if (card->stopped)
        refusal = QStringLiteral("对不起,该卡号已停用!");
    else if (card->kind != kind())
        refusal = QStringLiteral("对不起,标识值与油电卡号的标识值不一致!");
    if (!refusal.isEmpty()) {
        Msg::info(refusal);
        focusField(col::TJYGL::YCODE);
        return false;
    }
    // Both sides are compared at two places and an equal balance passes: with 200.00 on the card,
    // 200.01 asks and 200.00 does not. The user's answer decides whether saving continues.
    const db::Decimal balance = Tfm_DM::RoundTo(2, Formats::toDecimal(card->balance));
    if (number(col::TJYGL::MONEY, 2) > balance)
        return Msg::ask(QStringLiteral("该卡余额( ") + balance.format(0, 2) + QStringLiteral(" )不足,请确认是否继续保存"));
    return true;
}

bool Tfm_JYGLEdit::validate() {
    const bool charging = kind() == 1;
    // The kind is checked before everything else, since cardAccepted compares it with the card's
    // kind. The date is checked through its box because DTDATE is not written until the end.
    if (!passes({{[this] { return kind() < 0; }, QStringLiteral("对不起,加油充电标识不能为空!"), QStringLiteral("rg_Flag")},
                 emptyCheck(col::TJYGL::CARID, QStringLiteral("对不起,车牌号不能为空!"), QStringLiteral("edt_Code")),
                 dateCheck(kDate, charging ? QStringLiteral("对不起,充电日期不能为空!") : QStringLiteral("对不起,加油日期不能为空!")),
                 {[this, charging] { return !charging && text(col::TJYGL::YLNAME).isEmpty(); },
                  QStringLiteral("对不起,油料标号不能为空!"), QStringLiteral("edt_YLName")}}))
        return false;
    if (!cardAccepted())
        return false;
    // Both readings at the places they are kept: equal readings are allowed.
    const db::Decimal previous = number(col::TJYGL::SCLC, 4);
    // An empty current reading counts as 0 and is refused when a previous one exists, while two
    // empty readings pass. The current field is raised to the previous value as a proposal, but
    // saving still stops, so the user sees the change and must save again.
    if (previous > number(col::TJYGL::JYLC, 4)) {
        Msg::info(kReadingsMsg);
        setNumber(col::TJYGL::JYLC, previous);
        focusField(col::TJYGL::JYLC);
        return false;
    }
    // The date typed in the box reaches the record only here, after all checks, so a refused save
    // leaves the stored column as it was.
    setValue(col::TJYGL::DTDATE, boxDate(kDate));
    return true;
}
