#include "client/dispatch/Tfm_CCGLEdit.h"

#include "client/framework/DateBox.h"
#include "db/DbError.h"
#include "client/framework/Formats.h"
#include "common/IniFile.h"
#include "client/framework/ListPrinting.h"
#include "common/Msg.h"
#include "client/dispatch/RequestBook.h"
#include "client/dispatch/RowPrint.h"
#include "client/framework/Tfm_DM.h"
#include "client/framework/WindowRegistry.h"
#include "common/Log.h"
#include "schema/Columns.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The section of the settings file that keeps the passenger kind and the four notice boxes from
// one opening to the next.
const QString kSysSet = QStringLiteral("SysSet");
const QString kVip = QStringLiteral("贵宾");
const QString kStaff = QStringLiteral("职员");
// Keys a chooser leaves in the record; never written.
const QString kStaffKey = QStringLiteral("STAFFID");
const QString kCompanionKey = QStringLiteral("SXRYID");

// Blank text counts as not set, but a 0 counts as set, since its text is not empty.
bool isSet(const QVariant& v) {
    return v.isValid() && !v.isNull() && !v.toString().trimmed().isEmpty();
}

// Drops the milliseconds: 08:15:30.250 becomes 08:15:30. validate and writeDispatchTimes both use
// it, so the time checked is the time stored.
QDateTime toSecond(const QDate& d, const QTime& t) {
    return QDateTime(d, QTime(t.hour(), t.minute(), t.second()));
}

}  // namespace

Tfm_CCGLEdit::Tfm_CCGLEdit(QWidget* parent) : Tfm_BaseSingleEdit(parent) {
    setObjectName(QStringLiteral("fm_CCGLEdit"));
    setWindowTitle(QStringLiteral("出车登记"));
    // Opened alone (the status board) the window registers a new dispatch.
    EditMode = Add;
    resize(700, 300);  // grows to what the fields ask for when they are built

    auto* notices = new QWidget(this);
    notices->setObjectName(QStringLiteral("pnl_Notice"));
    auto* g = new QGridLayout(notices);
    g->setContentsMargins(0, 4, 0, 4);
    auto box = [notices](const char* name, const QString& text) {
        auto* c = new QCheckBox(text, notices);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    auto button = [notices](const char* name, const QString& text) {
        auto* b = new QPushButton(text, notices);
        b->setObjectName(QLatin1String(name));
        // Without autoDefault, Enter in a field does not press one of these buttons, and without
        // focus Tab passes them by.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    chk_SMSYCR = box("chk_SMSYCR", QStringLiteral("短信通知用车人"));
    btn_ResendYCR = button("btn_ResendYCR", QStringLiteral("重发"));
    chk_TSYCR = box("chk_TSYCR", QStringLiteral("推送用车人"));
    btn_RepushYCR = button("btn_RepushYCR", QStringLiteral("重推"));
    chk_SMSSJ = box("chk_SMSSJ", QStringLiteral("短信通知驾驶员"));
    btn_ResendSJ = button("btn_ResendSJ", QStringLiteral("重发"));
    chk_TSSJ = box("chk_TSSJ", QStringLiteral("推送驾驶员"));
    btn_RepushSJ = button("btn_RepushSJ", QStringLiteral("重推"));
    g->addWidget(chk_SMSYCR, 0, 0);
    g->addWidget(btn_ResendYCR, 0, 1);
    g->addWidget(chk_TSYCR, 0, 2);
    g->addWidget(btn_RepushYCR, 0, 3);
    g->addWidget(chk_SMSSJ, 1, 0);
    g->addWidget(btn_ResendSJ, 1, 1);
    g->addWidget(chk_TSSJ, 1, 2);
    g->addWidget(btn_RepushSJ, 1, 3);
    g->setColumnStretch(4, 1);
    connect(btn_ResendYCR, &QPushButton::clicked, this, &Tfm_CCGLEdit::resendPassenger);
    connect(btn_ResendSJ, &QPushButton::clicked, this, &Tfm_CCGLEdit::resendDriver);
    connect(btn_RepushYCR, &QPushButton::clicked, this, &Tfm_CCGLEdit::repushPassenger);
    connect(btn_RepushSJ, &QPushButton::clicked, this, &Tfm_CCGLEdit::repushDriver);
    // The cast is unchecked: the base window must have a vertical layout, with the fields as its
    // first item and the row of buttons as its last.
    auto* v = static_cast<QVBoxLayout*>(layout());
    // Below the fields, above the stretch and the buttons.
    v->insertWidget(1, notices);

    btn_Print = new QToolButton(this);
    btn_Print->setObjectName(QStringLiteral("btn_Print"));
    btn_Print->setText(QStringLiteral("打单"));
    // With this mode a click on the button itself prints at once, and only the arrow opens the
    // menu.
    btn_Print->setPopupMode(QToolButton::MenuButtonPopup);
    mnu_Print = new QMenu(btn_Print);
    mnu_Print->addAction(QStringLiteral(" 单据打印"), this, &Tfm_CCGLEdit::printSlip);
    mnu_Print->addAction(QStringLiteral(" 单据下载"), this, &Tfm_CCGLEdit::downloadTemplate);
    // Designing and uploading templates belong to the report centre.
    mnu_Print->addAction(QStringLiteral(" 单据设计"))->setEnabled(false);
    mnu_Print->addAction(QStringLiteral(" 单据上传"))->setEnabled(false);
    btn_Print->setMenu(mnu_Print);
    connect(btn_Print, &QToolButton::clicked, this, &Tfm_CCGLEdit::printSlip);
    // The last layout item is taken as the row of buttons; if it is not a horizontal layout, the
    // insertion is skipped.
    if (auto* buttons = qobject_cast<QHBoxLayout*>(v->itemAt(v->count() - 1)->layout()))
        buttons->insertWidget(2, btn_Print);
}

// This and the next three look a box up by object name on each call. The names must match those in
// fields(), and the fields must have been built, since callers use the pointers without a null
// check.
DateBox* Tfm_CCGLEdit::outDate() const {
    return qobject_cast<DateBox*>(field(QStringLiteral("edt_OutDate")));
}
QTimeEdit* Tfm_CCGLEdit::outTime() const {
    return qobject_cast<QTimeEdit*>(field(QStringLiteral("edt_OutTime")));
}
DateBox* Tfm_CCGLEdit::backDate() const {
    return qobject_cast<DateBox*>(field(QStringLiteral("edt_BackDate")));
}
QTimeEdit* Tfm_CCGLEdit::backTime() const {
    return qobject_cast<QTimeEdit*>(field(QStringLiteral("edt_BackTime")));
}

bool Tfm_CCGLEdit::isVip() const {
    return value(col::TCCGL::YCTYPE).toString().trimmed() == kVip;
}

QList<FieldDef> Tfm_CCGLEdit::fields() const {
    using F = FieldDef;
    F car = F::chooserField(QStringLiteral("CARNO"), QStringLiteral("车 牌 号："), QStringLiteral("fm_Car"), true,
                            col::TCCGL::CARID, {}, QStringLiteral("edt_CarNo"))
                .must();
    // The plate of a saved dispatch, or of a dispatch opened for one vehicle, stays.
    if (EditMode != Add || ForVehicle)
        car.readonly();
    // Choosers keep to the left column of the form; dates, times and numbers go to the right.
    return {
        car,
        F::of(F::Date, {}, QStringLiteral("出车时间："), QStringLiteral("edt_OutDate")).must(),
        F::chooserField(col::TCCGL::BILLNO, QStringLiteral("申请单号："), QStringLiteral("fm_UseDJList"), true,
                        col::TCCGL::APPID, {}, QStringLiteral("edt_BillNo")),
        F::of(F::Time, {}, QStringLiteral("　"), QStringLiteral("edt_OutTime")),
        F::of(F::FixedList, col::TCCGL::YCTYPE, QStringLiteral("用车人类别："), QStringLiteral("cmb_YCType"))
            .entries({kVip, kStaff}),
        F::of(F::Date, {}, QStringLiteral("预计回车："), QStringLiteral("edt_BackDate")),
        F::chooserField(col::TCCGL::USENAME, QStringLiteral("用 车 人："), QStringLiteral("fm_Driver"), false, kStaffKey,
                        kStaff, QStringLiteral("edt_UseName")),
        F::of(F::Time, {}, QStringLiteral("　"), QStringLiteral("edt_BackTime")),
        F::chooserField(col::TCCGL::DEPTNAME, QStringLiteral("用车部门："), QStringLiteral("fm_Department"), true,
                        col::TCCGL::DEPTID, {}, QStringLiteral("edt_DeptName")),
        F::of(F::Decimal, col::TCCGL::CCLC, QStringLiteral("出车里程："), QStringLiteral("edt_CCLC")).decimals(4),
        F::chooserField(col::TCCGL::DRIVERNAME, QStringLiteral("驾 驶 员："), QStringLiteral("fm_Driver"), true,
                        col::TCCGL::DRIVERID, QStringLiteral("驾驶员"), QStringLiteral("edt_DriverName")),
        F::of(F::Decimal, col::TCCGL::BQUANTITY, QStringLiteral("磅单数量："), QStringLiteral("edt_BQuantity"))
            .decimals(4)
            .hide(),
        F::chooserField(col::TCCGL::SXRY, QStringLiteral("随行人员："), QStringLiteral("fm_Driver"), false, kCompanionKey,
                        {}, QStringLiteral("edt_SXRY"))
            .spanning(),
        F::chooserField(col::TCCGL::DESTINATION, QStringLiteral("目 的 地："), QStringLiteral("fm_Dictionary"), false, {},
                        QStringLiteral("017"), QStringLiteral("edt_Destination"))
            .spanning(),
        F::chooserField(col::TCCGL::CAUSE, QStringLiteral("出车原因："), QStringLiteral("fm_Dictionary"), false, {},
                        QStringLiteral("021"), QStringLiteral("edt_Cause"))
            .spanning(),
        F::of(F::Memo, col::TCCGL::OUTMEMO, QStringLiteral("出车备注："), QStringLiteral("edt_OutMemo")),
    };
}

FieldDef Tfm_CCGLEdit::chooserOf(const FieldDef& declared) const {
    // A VIP guest is chosen among the guests, anybody else among the staff.
    if (declared.column != col::TCCGL::USENAME || !isVip())
        return declared;
    return FieldDef::chooserField(declared.column, declared.label, QStringLiteral("fm_GBXX"), false, {}, {},
                                  declared.objectName());
}

void Tfm_CCGLEdit::onNewRecord() {
    Tfm_DM& dm = Tfm_DM::instance();
    const IniFile ini;
    setValue(col::TCCGL::YCTYPE, ini.readInteger(kSysSet, col::TCCGL::YCTYPE, 1) == 1 ? kStaff : kVip);
    outDate()->setDate(dm.today());
    outTime()->setTime(dm.now().time());
    backDate()->clear();
    backTime()->setTime(QTime(0, 0));
    m_companions.clear();
    if (ForVehicle && isSet(value(col::TCCGL::CARID)))
        vehicleChosen();
}

void Tfm_CCGLEdit::afterShow() {
    Tfm_DM& dm = Tfm_DM::instance();
    btn_Print->setEnabled(EditMode == Edit);
    showTimes();
    if (EditMode == View)
        for (QWidget* w : {static_cast<QWidget*>(outDate()), static_cast<QWidget*>(backDate())})
            static_cast<DateBox*>(w)->setReadOnly(true);
    m_mayNotify = dm.HasRight(dm.session().UserCode, QStringLiteral("020114"));
    const IniFile ini;
    const QList<QPair<QCheckBox*, const char*>> boxes = {
        {chk_SMSYCR, "SMSSendYCR"}, {chk_TSYCR, "TSYCR"}, {chk_SMSSJ, "SMSSendSJ"}, {chk_TSSJ, "TSSJ"}};
    for (const auto& b : boxes) {
        b.first->setChecked(m_mayNotify && ini.readBool(kSysSet, QLatin1String(b.second)));
        b.first->setEnabled(m_mayNotify);
    }
    for (QPushButton* b : {btn_ResendYCR, btn_RepushYCR, btn_ResendSJ, btn_RepushSJ})
        b->setEnabled(m_mayNotify);
    m_companions = text(col::TCCGL::SXRY);
    // What the user types or erases is what a picked companion joins.
    if (auto* e = qobject_cast<QLineEdit*>(field(QStringLiteral("edt_SXRY"))))
        connect(e, &QLineEdit::textEdited, this, &Tfm_CCGLEdit::companionsTyped, Qt::UniqueConnection);
    if (EditMode == Add)
        focusField(QStringLiteral("CARNO"));
}

// textEdited comes from the user's typing and not from setText, so a name put in by the chooser
// does not overwrite the remembered list before fieldEdited has joined the two.
void Tfm_CCGLEdit::companionsTyped(const QString& shown) {
    m_companions = shown.trimmed();
}

void Tfm_CCGLEdit::showTimes() {
    if (EditMode == Add)
        return;
    const QDateTime out = value(col::TCCGL::DTDATE).toDateTime();
    outDate()->setDate(out.date());
    outTime()->setTime(out.time());
    const QVariant back = value(col::TCCGL::YJFH);
    if (isSet(back)) {
        backDate()->setDate(back.toDateTime().date());
        backTime()->setTime(back.toDateTime().time());
    } else {
        backDate()->clear();
        backTime()->setTime(QTime(0, 0));
    }
}

void Tfm_CCGLEdit::clearVehicle() {
    // An emptied vehicle takes the driver it brought with it.
    for (const QString& c : {QString(col::TCCGL::CARID), QStringLiteral("CARNO"), QString(col::TCCGL::DRIVERID), QString(col::TCCGL::DRIVERNAME)})
        setValue(c, QVariant());
}

void Tfm_CCGLEdit::vehicleChosen() {
    db::Connection& con = Tfm_DM::instance().connection();
    const QVariant car = value(col::TCCGL::CARID);
    if (!isSet(car)) {
        setValue(col::TCCGL::DRIVERID, QVariant());
        setValue(col::TCCGL::DRIVERNAME, QVariant());
        return;
    }
    if (EditMode != Add)
        return;
    Trips::Availability a;
    try {
        a = Trips::availability(con, car);
    } catch (const db::DbError& e) {
        Log::dbFailure(lcDispatch(), e);
        clearVehicle();
        Msg::info(QStringLiteral("对不起,请取数据表失败!"));
        focusField(QStringLiteral("CARNO"));
        return;
    }
    if (!a.ok()) {
        clearVehicle();
        Msg::info(Trips::dispatchRefusal(a));
        focusField(QStringLiteral("CARNO"));
        return;
    }
    try {
        const Trips::VehicleDriver d = Trips::vehicleDriver(con, car);
        setValue(col::TCCGL::DRIVERID, d.id);
        setValue(col::TCCGL::DRIVERNAME, d.name);
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("读取车辆表失败!"), e, lcDispatch());
    }
    setValue(col::TCCGL::CCLC, QVariant());
    try {
        setValue(col::TCCGL::CCLC, Trips::defaultReading(con, car));
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcDispatch());
    }
}

void Tfm_CCGLEdit::takeRequest() {
    try {
        const std::optional<Trips::RequestDetails> r =
            Trips::requestDetails(Tfm_DM::instance().connection(), value(col::TCCGL::APPID));
        if (!r)
            return;
        setValue(col::TCCGL::DEPTID, r->deptId);
        setValue(col::TCCGL::DEPTNAME, r->deptName);
        setValue(col::TCCGL::CAUSE, r->cause);
        setValue(col::TCCGL::DESTINATION, r->destination);
        setValue(col::TCCGL::OUTMEMO, r->memo);
        setValue(col::TCCGL::YCTYPE, kStaff);
        setValue(col::TCCGL::USENAME, r->userName);
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("读取用车申请表失败!"), e, lcDispatch());
    }
}

void Tfm_CCGLEdit::fieldEdited(const QString& column) {
    if (column == QStringLiteral("CARNO")) {
        vehicleChosen();
    } else if (column == col::TCCGL::BILLNO) {
        const QString number = text(col::TCCGL::BILLNO);
        if (number.isEmpty() || !isSet(value(col::TCCGL::APPID))) {
            // An emptied number names no request; what was copied from it stays.
            setValue(col::TCCGL::BILLNO, QVariant());
            setValue(col::TCCGL::APPID, QVariant());
            return;
        }
        setValue(col::TCCGL::BILLNO, number.toLongLong());
        takeRequest();
    } else if (column == col::TCCGL::YCTYPE) {
        setValue(col::TCCGL::USENAME, QVariant());
        setValue(kStaffKey, QVariant());
    } else if (column == col::TCCGL::USENAME) {
        const QVariant key = value(kStaffKey);
        if (!isSet(key) || isVip())
            return;
        setValue(kStaffKey, QVariant());
        try {
            const std::optional<Requests::Staff> p = Requests::staff(Tfm_DM::instance().connection(), key);
            if (!p)
                return;
            setValue(col::TCCGL::USENAME, p->name);
            setValue(col::TCCGL::DEPTID, p->deptId);
            setValue(col::TCCGL::DEPTNAME, p->deptName);
        } catch (const db::DbError& e) {
            Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcDispatch());
        }
    } else if (column == col::TCCGL::SXRY) {
        // A person picked with the chooser joins the companions shown; typed text stands as
        // typed (the field is not looked up).
        if (isSet(value(kCompanionKey))) {
            setValue(kCompanionKey, QVariant());
            const QString chosen = text(col::TCCGL::SXRY);
            setValue(col::TCCGL::SXRY, m_companions.isEmpty() ? chosen : m_companions + u',' + chosen);
        }
        m_companions = text(col::TCCGL::SXRY);
    }
}

void Tfm_CCGLEdit::writeDispatchTimes() {
    setValue(col::TCCGL::DTDATE, toSecond(outDate()->date(), outTime()->time()));
    setValue(col::TCCGL::YJFH,
             backDate()->date().isValid() ? QVariant(toSecond(backDate()->date(), backTime()->time())) : QVariant());
}

bool Tfm_CCGLEdit::validate() {
    db::Connection& con = Tfm_DM::instance().connection();
    const QVariant car = value(col::TCCGL::CARID);
    if (!isSet(car)) {
        Msg::info(QStringLiteral("对不起,车牌号不能为空!"));
        focusField(QStringLiteral("CARNO"));
        return false;
    }
    if (!outDate()->date().isValid()) {
        Msg::info(QStringLiteral("对不起,出车时间不能为空!"));
        outDate()->setFocus();
        return false;
    }
    const QDateTime out = toSecond(outDate()->date(), outTime()->time());
    try {
        if (text(col::TCCGL::BILLNO).isEmpty() && Trips::requestNumberRequired(con)) {
            Msg::info(QStringLiteral("对不起,申请单号不能为空!"));
            focusField(col::TCCGL::BILLNO);
            return false;
        }
        if (EditMode == Add) {
            const Trips::Availability a = Trips::availability(con, car);
            if (!a.ok()) {
                clearVehicle();
                Msg::info(Trips::dispatchRefusal(a));
                focusField(QStringLiteral("CARNO"));
                return false;
            }
            const QString low = Trips::readingRefusal(Trips::readingFloor(con, car, out), value(col::TCCGL::CCLC));
            if (!low.isEmpty()) {
                Msg::info(low);
                focusField(col::TCCGL::CCLC);
                return false;
            }
        }
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcDispatch());
        return false;
    }
    writeDispatchTimes();
    return EditMode != Add || prepareNotices();
}

Trips::Trip Tfm_CCGLEdit::trip() const {
    Trips::Trip t;
    t.plate = text(QStringLiteral("CARNO"));
    t.billNo = text(col::TCCGL::BILLNO);
    t.department = text(col::TCCGL::DEPTNAME);
    t.companions = text(col::TCCGL::SXRY);
    t.driver = text(col::TCCGL::DRIVERNAME);
    t.driverId = value(col::TCCGL::DRIVERID).toLongLong();
    t.passenger = text(col::TCCGL::USENAME);
    t.vip = isVip();
    t.destination = text(col::TCCGL::DESTINATION);
    t.cause = text(col::TCCGL::CAUSE);
    const QVariant when = value(col::TCCGL::DTDATE);
    t.when = isSet(when) ? when.toDateTime() : QDateTime();
    return t;
}

bool Tfm_CCGLEdit::prepareNotices() {
    m_sms.clear();
    m_push.clear();
    if (!m_mayNotify)
        return true;
    const bool smsPassenger = chk_SMSYCR->isChecked(), pushPassenger = chk_TSYCR->isChecked();
    const bool smsDriver = chk_SMSSJ->isChecked(), pushDriver = chk_TSSJ->isChecked();
    if (!smsPassenger && !pushPassenger && !smsDriver && !pushDriver)
        return true;
    Tfm_DM& dm = Tfm_DM::instance();
    db::Connection& con = dm.connection();
    const Trips::Trip t = trip();
    try {
        if (smsPassenger) {
            const QString templ = SmsQueue::storedTemplate(QStringLiteral("YCRCCSMS"));
            const QString phone = Trips::passengerMobile(con, t.passenger, t.vip, true);
            if (!templ.isEmpty() && !t.passenger.isEmpty() && !phone.isEmpty())
                m_sms << SmsQueue::Message{phone, Trips::passengerText(templ, t, Trips::driverMobile(con, t.driverId),
                                                                       dm.session().CompanyName)};
        }
        if (pushPassenger && !t.passenger.isEmpty() && !t.vip) {
            const Trips::Device d = Trips::passengerDevice(con, t.passenger);
            if (!d.deviceId.isEmpty())
                m_push << PushQueue::Notice{Trips::pushTitle(), Trips::passengerPush(t, Trips::driverMobile(con, t.driverId)),
                                            d.name, d.deviceId};
        }
        if (smsDriver && t.driverId > 0) {
            const QString templ = SmsQueue::storedTemplate(QStringLiteral("SJCCSMS"));
            const QString phone = Trips::driverMobile(con, t.driverId);
            if (!templ.isEmpty() && !phone.isEmpty())
                m_sms << SmsQueue::Message{
                    phone, Trips::driverText(templ, t, Trips::passengerMobile(con, t.passenger, t.vip), dm.session().CompanyName)};
        }
        if (pushDriver && t.driverId > 0) {
            const Trips::Device d = Trips::driverDevice(con, t.driverId);
            if (!d.deviceId.isEmpty())
                m_push << PushQueue::Notice{Trips::pushTitle(),
                                            Trips::driverPush(t, Trips::passengerMobile(con, t.passenger, t.vip)), d.name,
                                            d.deviceId};
        }
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcDispatch());
        return false;
    }
    return true;
}

// The outcome of writeDispatch becomes an exception: Failed turns into a DbError, and what is
// neither that nor Done into a SaveRefusal with its message. Returning normally therefore means
// the dispatch is stored.
void Tfm_CCGLEdit::writeRecord(db::Connection& con) {
    if (EditMode != Add) {
        record().save(con);
        return;
    }
    // The notices go along in the same call as the record, so they are not queued here on their
    // own.
    const Trips::WriteResult r = Trips::writeDispatch(con, record(), m_sms, m_push);
    switch (r.outcome) {
    case Trips::WriteResult::Done:
        return;
    case Trips::WriteResult::Failed:
        throw db::DbError(r.message);
    case Trips::WriteResult::VehicleRefused:
        // The refused vehicle is emptied before the throw, so the user has to choose again and
        // vehicleChosen checks the new one.
        clearVehicle();
        break;
    default:
        break;
    }
    throw SaveRefusal{r.message};
}

void Tfm_CCGLEdit::storeBoxes() {
    // Without the right the boxes were unticked by afterShow, not by the user; storing them would
    // wipe the remembered choices.
    if (!m_mayNotify)
        return;
    IniFile ini;
    ini.writeBool(kSysSet, QStringLiteral("SMSSendYCR"), chk_SMSYCR->isChecked());
    ini.writeBool(kSysSet, QStringLiteral("TSYCR"), chk_TSYCR->isChecked());
    ini.writeBool(kSysSet, QStringLiteral("SMSSendSJ"), chk_SMSSJ->isChecked());
    ini.writeBool(kSysSet, QStringLiteral("TSSJ"), chk_TSSJ->isChecked());
}

void Tfm_CCGLEdit::afterSave() {
    Tfm_DM& dm = Tfm_DM::instance();
    if (dm.session().PrintDispatchSlip && dm.HasRight(dm.session().UserCode, QStringLiteral("020111")) &&
        Msg::ask(QStringLiteral("请确认是否打印出车登记单")))
        printSlip();
    storeBoxes();
    focusField(QStringLiteral("CARNO"));
}

void Tfm_CCGLEdit::done(int r) {
    if (auto* kind = qobject_cast<QComboBox*>(field(QStringLiteral("cmb_YCType")))) {
        IniFile ini;
        ini.writeInteger(kSysSet, col::TCCGL::YCTYPE, kind->currentIndex() == 0 ? 0 : 1);
    }
    Tfm_BaseSingleEdit::done(r);
}

// Opens the window registered under the given name with this dispatch as its single row. It needs
// a saved record, so it does nothing while a new one is being entered.
void Tfm_CCGLEdit::resend(const QString& windowClass) {
    if (EditMode == Add || !record().isLoaded() || record().isNew())
        return;
    // Brings date and time as shown into the record first, so the row below carries them even
    // before saving.
    if (EditMode == Edit)
        writeDispatchTimes();
    Tfm_BaseForm* w = Windows::create(windowClass, this);
    // The window class must also implement RowsInput. If it does not, or if no window was created,
    // the pointer is null and the command ends quietly; deleting a null pointer is harmless.
    auto* input = dynamic_cast<SmsQueue::RowsInput*>(w);
    if (!input) {
        delete w;
        return;
    }
    db::RowSet row(record().columns());
    QVariantList values;
    // Values must be added in the order of the columns, since the row matches them by position.
    for (const db::Column& c : record().columns())
        values << value(c.name);
    row.appendRow(values);
    input->setRows(row);
    w->exec();
    delete w;
}

void Tfm_CCGLEdit::repushPassenger() {
    const Trips::Trip t = trip();
    if (t.passenger.isEmpty()) {
        Msg::info(QStringLiteral("对不起,用车人不能为空!"));
        return;
    }
    if (t.vip) {
        Msg::info(QStringLiteral("对不起,只能给用车人类型为职员的推送!"));
        return;
    }
    db::Connection& con = Tfm_DM::instance().connection();
    Trips::Device d;
    QString mobile;
    try {
        mobile = Trips::driverMobile(con, t.driverId);
        d = Trips::passengerDevice(con, t.passenger);
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcDispatch());
        return;
    }
    if (d.deviceId.isEmpty()) {
        Msg::info(QStringLiteral("对不起,未获取到用车人的手机端标识!"));
        return;
    }
    try {
        PushQueue::add(PushQueue::Notice{Trips::pushTitle(), Trips::passengerPush(t, mobile), d.name, d.deviceId});
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,写推送表失败!"), e, lcDispatch());
        return;
    }
    Msg::info(QStringLiteral("重新推送用车人成功!"));
}

void Tfm_CCGLEdit::repushDriver() {
    const Trips::Trip t = trip();
    if (t.driverId <= 0) {
        Msg::info(QStringLiteral("对不起,驾驶员不能为空!"));
        return;
    }
    db::Connection& con = Tfm_DM::instance().connection();
    Trips::Device d;
    QString mobile;
    try {
        if (!t.passenger.isEmpty())
            mobile = Trips::passengerMobile(con, t.passenger, t.vip);
        d = Trips::driverDevice(con, t.driverId);
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcDispatch());
        return;
    }
    if (d.deviceId.isEmpty()) {
        Msg::info(QStringLiteral("对不起,未获取到驾驶员的手机端标识!"));
        return;
    }
    try {
        PushQueue::add(PushQueue::Notice{Trips::pushTitle(), Trips::driverPush(t, mobile), d.name, d.deviceId});
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,写推送表失败!"), e, lcDispatch());
        return;
    }
    Msg::info(QStringLiteral("重新推送驾驶员成功!"));
}

void Tfm_CCGLEdit::printSlip() {
    Tfm_DM& dm = Tfm_DM::instance();
    if (!dm.HasRight(dm.session().UserCode, QStringLiteral("020111"))) {
        Msg::info(QStringLiteral("对不起,您无该项操作权限!"));
        return;
    }
    if (!record().isLoaded() || !isSet(record().key())) {
        Msg::info(QStringLiteral("对不起,当前无数据!"));
        return;
    }
    RowPrint::print(record(), fieldDefs(), QStringLiteral("04010"), this);
}

void Tfm_CCGLEdit::downloadTemplate() {
    ListPrintJob job;
    job.action = ListPrintJob::Download;
    // Must be the same code printSlip uses, or the downloaded template would not be the one that
    // prints the slip.
    job.reportCode = QStringLiteral("04010");
    ListPrinting::run(job, this);
}
