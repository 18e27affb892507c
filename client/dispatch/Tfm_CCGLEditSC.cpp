/*
 * Registers the return of a dispatched vehicle on its trip row, or empties that return again.
 * afterShow must run first: it decides m_first from the stored return time, fills the two time
 * boxes and, for a first return, the proposed values. While the user types, the handlers keep
 * reading, distance, subsidy and days in step with each other. On saving, validate puts the return
 * moment into the record and writeRecord passes the record with m_first to Trips::writeReturn.
 * Deleting takes its own path through Trips::deleteReturn and uses neither of those two.
 */
#include "client/dispatch/Tfm_CCGLEditSC.h"

#include "client/framework/DataEvents.h"

#include "client/framework/DateBox.h"
#include "db/DbError.h"
#include "client/framework/Formats.h"
#include "common/Msg.h"
#include "client/framework/Tfm_DM.h"
#include "client/dispatch/Tfm_UseDJ.h"
#include "client/dispatch/TripBook.h"
#include "common/Log.h"
#include "schema/Columns.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Tells a blank value from an entered one; zero counts as entered. A Decimal is accepted by its
// type, because QVariant gives an empty string for a custom type that has no string conversion,
// and the number would then pass for blank.
bool isSet(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return false;
    return v.metaType() == QMetaType::fromType<db::Decimal>() || !v.toString().trimmed().isEmpty();
}

// A blank field counts as zero in all arithmetic here. Where blank and zero must differ, ask isSet
// first.
db::Decimal number(const QVariant& v) {
    return isSet(v) ? Formats::toDecimal(v) : db::Decimal();
}

QString reading(const QVariant& v) {
    return number(v).format(0, 4);
}

}  // namespace

Tfm_CCGLEditSC::Tfm_CCGLEditSC(QWidget* parent) : Tfm_BaseSingleEdit(parent) {
    setObjectName(QStringLiteral("fm_CCGLEditSC"));
    setWindowTitle(QStringLiteral("回车登记"));
    EditMode = Edit;
    resize(680, 560);
    // This window completes one existing row, so there is no next record to continue with.
    btn_Continue->setVisible(false);
    btn_Delete = new QPushButton(QStringLiteral("删除(&D)"), this);
    btn_Delete->setObjectName(QStringLiteral("btn_Delete"));
    // Without this, Enter in the dialog could trigger the button, since push buttons in a dialog
    // are auto-default.
    btn_Delete->setAutoDefault(false);
    connect(btn_Delete, &QPushButton::clicked, this, &Tfm_CCGLEditSC::deleteReturn);
    // Relies on the base window's layout being a vertical box whose last item is the button row.
    // If that item is not a horizontal box, the button is not placed in any row.
    auto* v = static_cast<QVBoxLayout*>(layout());
    if (auto* buttons = qobject_cast<QHBoxLayout*>(v->itemAt(v->count() - 1)->layout()))
        buttons->insertWidget(2, btn_Delete);
}

// Found by the object name given in fields(). Callers use the result unchecked, so the name and
// the control type there must stay as they are; the same holds for backTime.
DateBox* Tfm_CCGLEditSC::backDate() const {
    return qobject_cast<DateBox*>(field(QStringLiteral("edt_BackDate")));
}

QTimeEdit* Tfm_CCGLEditSC::backTime() const {
    return qobject_cast<QTimeEdit*>(field(QStringLiteral("edt_BackTime")));
}

QList<FieldDef> Tfm_CCGLEditSC::fields() const {
    using F = FieldDef;
    // The column also names the control: SCLC becomes edt_SCLC, BCXC becomes edt_BCXC. afterShow
    // looks up both names to connect their handlers.
    auto money = [](const QString& column, const QString& label) {
        return F::of(F::Decimal, column, label, QStringLiteral("edt_") + column).decimals(4);
    };
    // Choosers keep to the left column of the form.
    return {
        F::text(QStringLiteral("CARNO"), QStringLiteral("车 牌 号："), QStringLiteral("edt_CarNo")).readonly().noTab(),
        F::text(col::TCCGL::DEPTNAME, QStringLiteral("用车部门："), QStringLiteral("edt_DeptName")).readonly().noTab(),
        // Read-only, but its button opens the request.
        F::chooserField(col::TCCGL::BILLNO, QStringLiteral("申请单号："), QStringLiteral("fm_UseDJList"), true, {}, {},
                        QStringLiteral("edt_BillNo")),
        F::text(col::TCCGL::USENAME, QStringLiteral("用 车 人："), QStringLiteral("edt_UseName")).readonly().noTab(),
        F::text(col::TCCGL::DESTINATION, QStringLiteral("目 的 地："), QStringLiteral("edt_Destination"))
            .readonly()
            .noTab()
            .spanning(),
        F::text(col::TCCGL::CAUSE, QStringLiteral("出车原因："), QStringLiteral("edt_Cause")).readonly().noTab().spanning(),
        F::of(F::Date, {}, QStringLiteral("回车时间："), QStringLiteral("edt_BackDate")).must(),
        F::of(F::Time, {}, QStringLiteral("　"), QStringLiteral("edt_BackTime")),
        money(col::TCCGL::SCLC, QStringLiteral("回车里程：")).must(),
        money(QStringLiteral("BCXC"), QStringLiteral("本次行程：")),
        F::chooserField(col::TCCGL::POS, QStringLiteral("停放位置："), QStringLiteral("fm_Dictionary"), false, {},
                        QStringLiteral("022"), QStringLiteral("edt_POS")),
        money(col::TCCGL::TS, QStringLiteral("出车天数：")),
        // Read-only, but its button takes the vehicle's card.
        F::chooserField(col::TCCGL::ETC, QStringLiteral("ETC 卡号："), QStringLiteral("fm_ETC"), true, {}, {},
                        QStringLiteral("edt_ETC")),
        money(col::TCCGL::ETCGLF, QStringLiteral("ETC过路费：")),
        money(col::TCCGL::GLF, QStringLiteral("现金过路费：")),
        money(col::TCCGL::XCF, QStringLiteral("洗 车 费：")),
        money(col::TCCGL::TCF, QStringLiteral("停 车 费：")),
        money(col::TCCGL::JSF, QStringLiteral("加 水 费：")),
        money(col::TCCGL::QTF, QStringLiteral("其它费用：")),
        money(col::TCCGL::YFSR, QStringLiteral("运费收入：")),
        money(col::TCCGL::BZBZ, QStringLiteral("补贴标准：")).hint(QStringLiteral("/公里")),
        money(col::TCCGL::BZJE, QStringLiteral("公里补贴：")),
        money(col::TCCGL::CLBT, QStringLiteral("差旅补贴：")),
        money(col::TCCGL::JBBT, QStringLiteral("加班补贴：")),
        money(col::TCCGL::BQUANTITY, QStringLiteral("磅单数量：")).hide(),
        F::of(F::Memo, col::TCCGL::INMEMO, QStringLiteral("回车备注："), QStringLiteral("edt_INMEMO")),
    };
}

void Tfm_CCGLEditSC::afterShow() {
    Tfm_DM& dm = Tfm_DM::instance();
    db::Connection& con = dm.connection();
    // The two fields with a button of their own: typed into never, their buttons act.
    for (const char* name : {"edt_BillNo", "edt_ETC"})
        if (auto* e = qobject_cast<QLineEdit*>(field(QLatin1String(name))))
            e->setReadOnly(true);
    // Unique connections keep a handler from running twice per signal should afterShow run again
    // on the same window.
    if (auto* b = findChild<QToolButton*>(QStringLiteral("btn_BillNo")))
        connect(b, &QToolButton::clicked, this, &Tfm_CCGLEditSC::showRequest, Qt::UniqueConnection);
    auto* etcButton = findChild<QToolButton*>(QStringLiteral("btn_ETC"));
    if (etcButton)
        connect(etcButton, &QToolButton::clicked, this, &Tfm_CCGLEditSC::takeVehicleCard, Qt::UniqueConnection);
    connect(backDate(), &DateBox::dateChanged, this, &Tfm_CCGLEditSC::recomputeDays, Qt::UniqueConnection);
    connect(backTime(), &QTimeEdit::timeChanged, this, &Tfm_CCGLEditSC::recomputeDays, Qt::UniqueConnection);
    if (auto* e = qobject_cast<QLineEdit*>(field(QStringLiteral("edt_SCLC"))))
        connect(e, &QLineEdit::editingFinished, this, &Tfm_CCGLEditSC::leftReading, Qt::UniqueConnection);
    if (auto* e = qobject_cast<QLineEdit*>(field(QStringLiteral("edt_BCXC"))))
        connect(e, &QLineEdit::editingFinished, this, &Tfm_CCGLEditSC::leftDistance, Qt::UniqueConnection);

    // Must be read before anything is filled in: validate later sets SCDATE itself, so from then
    // on the field no longer tells a first return from a modification.
    const QVariant back = value(col::TCCGL::SCDATE);
    m_first = !isSet(back);
    {
        // The boxes are already connected to recomputeDays. Unblocked, filling them would replace
        // the stored days of an existing return, which the user may have typed, just by opening
        // the window.
        const QSignalBlocker b1(backDate()), b2(backTime());
        const QDateTime t = m_first ? dm.now() : back.toDateTime();
        backDate()->setDate(t.date());
        backTime()->setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    }
    if (m_first && EditMode == Edit) {
        // Filling the boxes was silent, so the days are computed here explicitly. Only a first
        // return gets proposals; a modification keeps its stored costs and rate.
        setValue(col::TCCGL::TS, QVariant::fromValue(Trips::daysOut(value(col::TCCGL::DTDATE).toDateTime(), backMoment())));
        setValue(col::TCCGL::BZBZ, QVariant::fromValue(dm.session().CommissionRate));
        if (!isSet(value(col::TCCGL::ETC)))
            takeVehicleCard();
        const QString destination = text(col::TCCGL::DESTINATION);
        if (!destination.isEmpty()) {
            try {
                // The fees of an earlier trip, looked up by vehicle and destination, serve as a
                // proposal. Zero fees are not copied, so those fields stay as they were. A failed
                // lookup is reported and the window carries on without the proposal.
                if (const std::optional<Trips::LastFees> last = Trips::lastFees(con, value(col::TCCGL::CARID), destination)) {
                    if (!number(last->etcglf).isZero())
                        setValue(col::TCCGL::ETCGLF, last->etcglf);
                    if (!number(last->glf).isZero())
                        setValue(col::TCCGL::GLF, last->glf);
                }
            } catch (const db::DbError& e) {
                Msg::failed(QStringLiteral("对不起,请取数据表失败!"), e, lcDispatch());
            }
        }
    }
    // Comes after the proposals, because takeVehicleCard may just have filled the card, and then
    // there is nothing left for the button to take.
    if (etcButton)
        etcButton->setVisible(!isSet(value(col::TCCGL::ETC)) && EditMode == Edit);
    // The departure reading is the starting proposal. It has to precede the distance step below:
    // with a departure at 12000 and no return reading, SCLC becomes 12000 and BCXC 0.
    if (EditMode == Edit && !isSet(value(col::TCCGL::SCLC)))
        setValue(col::TCCGL::SCLC, value(col::TCCGL::CCLC));
    // Derives a missing distance from the two readings, also for a stored return: 12000 out and
    // 12150 back give 150.
    if (EditMode == Edit && !isSet(value(QStringLiteral("BCXC"))) && isSet(value(col::TCCGL::SCLC)))
        setValue(QStringLiteral("BCXC"),
                 QVariant::fromValue(number(value(col::TCCGL::SCLC)) - number(value(col::TCCGL::CCLC))));
    // A first return starts from the rate and the distance just set.
    if (m_first && EditMode == Edit)
        recomputeSubsidy();
    // Only a return that was already stored when the window opened can be deleted.
    btn_Delete->setEnabled(!m_first && EditMode == Edit);
    focusField(QStringLiteral("BCXC"));
}

// Cut to whole seconds. This one value feeds the days, the check against the departure and the
// stored SCDATE, so the three agree.
QDateTime Tfm_CCGLEditSC::backMoment() const {
    const QTime t = backTime()->time();
    return QDateTime(backDate()->date(), QTime(t.hour(), t.minute(), t.second()));
}

void Tfm_CCGLEditSC::recomputeDays() {
    if (EditMode != Edit)
        return;
    // Without a date there is no span to count, so the days are emptied rather than left at the
    // old number.
    if (!backDate()->date().isValid()) {
        setValue(col::TCCGL::TS, QVariant());
        return;
    }
    setValue(col::TCCGL::TS, QVariant::fromValue(Trips::daysOut(value(col::TCCGL::DTDATE).toDateTime(), backMoment())));
}

// A blank rate or distance enters as zero. The result replaces whatever stands in BZJE, including
// a typed amount.
void Tfm_CCGLEditSC::recomputeSubsidy() {
    setValue(col::TCCGL::BZJE, QVariant::fromValue(Trips::subsidy(number(value(col::TCCGL::BZBZ)),
                                                                        number(value(QStringLiteral("BCXC"))))));
}

// Runs when the reading field is left and derives the distance from it. With 12000 at departure,
// 12150 gives 150, while 11900 brings the message and empties both fields. A blank reading against
// 12000 empties the distance without a message.
void Tfm_CCGLEditSC::leftReading() {
    if (EditMode != Edit)
        return;
    const QVariant back = value(col::TCCGL::SCLC);
    const db::Decimal out = number(value(col::TCCGL::CCLC));
    if (out > number(back)) {
        setValue(QStringLiteral("BCXC"), QVariant());
        if (isSet(back)) {
            Msg::info(QStringLiteral("对不起,回车里程不能小于出车里程〖") + reading(value(col::TCCGL::CCLC)) +
                      QStringLiteral("〗!"));
            setValue(col::TCCGL::SCLC, QVariant());
        }
    } else {
        setValue(QStringLiteral("BCXC"), QVariant::fromValue(number(back) - out));
    }
    // Needed in both branches, as an emptied distance changes the subsidy too.
    recomputeSubsidy();
}

// The reverse of leftReading: a distance of 150 after a departure at 12000 sets the reading to
// 12150. A blank or zero distance leaves the reading alone, so passing through the field does not
// reset it.
void Tfm_CCGLEditSC::leftDistance() {
    if (EditMode != Edit)
        return;
    const db::Decimal distance = number(value(QStringLiteral("BCXC")));
    if (!distance.isZero())
        setValue(col::TCCGL::SCLC, QVariant::fromValue(number(value(col::TCCGL::CCLC)) + distance));
}

// The subsidy depends on just these two columns. Typing into BZJE itself triggers nothing here, so
// the amount stands until the next recomputation.
void Tfm_CCGLEditSC::fieldEdited(const QString& column) {
    if (column == QStringLiteral("BCXC") || column == col::TCCGL::BZBZ)
        recomputeSubsidy();
}

void Tfm_CCGLEditSC::takeVehicleCard() {
    // Serves both the button and the proposals in afterShow; a card number already present is
    // never replaced.
    if (EditMode != Edit || isSet(value(col::TCCGL::ETC)))
        return;
    try {
        const QVariant card = Trips::vehicleEtcCard(Tfm_DM::instance().connection(), value(col::TCCGL::CARID));
        if (isSet(card))
            setValue(col::TCCGL::ETC, card.toString().trimmed());
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcDispatch());
    }
}

void Tfm_CCGLEditSC::showRequest() {
    const QVariant request = value(col::TCCGL::APPID);
    if (!isSet(request))
        return;
    // The mode and key are set before exec, which blocks until the request window is closed.
    Tfm_UseDJ w(this);
    w.EditMode = Tfm_UseDJ::View;
    w.RecordKey = request.toString();
    w.ApprovalMode = Tfm_UseDJ::Look;
    w.exec();
}

// Checks the fields first and asks the database last. Both changes to the record on the accepting
// path come after the last refusal.
bool Tfm_CCGLEditSC::validate() {
    if (!isSet(value(col::TCCGL::CARID))) {
        Msg::info(QStringLiteral("对不起,车牌号不能为空!"));
        return false;
    }
    if (!backDate()->date().isValid()) {
        Msg::info(QStringLiteral("对不起,回车时间不能为空!"));
        backDate()->setFocus();
        return false;
    }
    // The counterpart stands near the end: a card without an ETC fee is dropped. After validate,
    // card and fee are therefore either both there or both absent.
    if (!number(value(col::TCCGL::ETCGLF)).isZero() && !isSet(value(col::TCCGL::ETC))) {
        Msg::info(QStringLiteral("对不起,ETC过路费不为零时必须指定ETC卡号!"));
        return false;
    }
    const QVariant out = value(col::TCCGL::CCLC);
    // Equal readings pass. A lower or blank one is replaced by the departure reading, so the user
    // corrects from a valid number.
    if (isSet(out) && number(out) > number(value(col::TCCGL::SCLC))) {
        Msg::info(QStringLiteral("对不起,回车里程不能小于出车里程〖") + reading(out) + QStringLiteral("〗!"));
        setValue(col::TCCGL::SCLC, out);
        focusField(col::TCCGL::SCLC);
        return false;
    }
    const QDateTime dispatched = value(col::TCCGL::DTDATE).toDateTime();
    if (backMoment() < dispatched) {
        Msg::info(QStringLiteral("对不起,回车时间不能早于出车时间〖") + dispatched.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                  QStringLiteral("〗!"));
        backDate()->setFocus();
        return false;
    }
    // A first return needs the vehicle to be out on a trip. A modification skips this, because its
    // return is already registered and the vehicle need not be out any more.
    if (m_first) {
        Trips::Availability a;
        try {
            a = Trips::availabilityFor(Tfm_DM::instance().connection(), value(col::TCCGL::CARID), QStringLiteral("出车"));
        } catch (const db::DbError& e) {
            Msg::failed(QStringLiteral("对不起,请取数据表失败!"), e, lcDispatch());
            return false;
        }
        if (a.kind == Trips::Availability::Missing) {
            Msg::info(QStringLiteral("对不起,该车牌不存在!"));
            return false;
        }
        if (!a.ok()) {
            Msg::info(QStringLiteral("对不起,该车辆当前不是出车状态,\r\r不能进行回车登记!"));
            return false;
        }
    }
    if (number(value(col::TCCGL::ETCGLF)).isZero() && isSet(value(col::TCCGL::ETC)))
        setValue(col::TCCGL::ETC, QVariant());
    // The date and time boxes are declared without a column, so their value reaches the record
    // only through this line.
    setValue(col::TCCGL::SCDATE, backMoment());
    return true;
}

// Returning normally means the row was written; every other outcome leaves by exception. A Failed
// message without the \"对不起,\" prefix is thrown as a database error, the rest as a refusal
// carrying its text, so changing that prefix in Trips changes the kind of exception.
void Tfm_CCGLEditSC::writeRecord(db::Connection& con) {
    const Trips::WriteResult r = Trips::writeReturn(con, record(), m_first);
    if (r.outcome == Trips::WriteResult::Done)
        return;
    if (r.outcome == Trips::WriteResult::Failed && !r.message.startsWith(QStringLiteral("对不起,")))
        throw db::DbError(r.message);
    throw SaveRefusal{r.message};
}

void Tfm_CCGLEditSC::deleteReturn() {
    Tfm_DM& dm = Tfm_DM::instance();
    if (!dm.HasRight(dm.session().UserCode, QStringLiteral("020110"))) {
        Msg::info(QStringLiteral("对不起,您无该项操作权限!"));
        return;
    }
    if (EditMode != Edit || m_first)
        return;
    Trips::Availability a;
    try {
        // Unlike validate, which asks for the state 出车, this requires the vehicle to be available.
        // One that is out again must not lose its previous return.
        a = Trips::availability(dm.connection(), value(col::TCCGL::CARID));
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,请取数据表失败!"), e, lcDispatch());
        return;
    }
    if (a.kind == Trips::Availability::Missing) {
        Msg::info(QStringLiteral("对不起,该车牌不存在!"));
        return;
    }
    if (!a.ok()) {
        Msg::info(QStringLiteral("对不起,该车辆当前不是\"可用\"状态,\r\r不能删除其回车登记信息!"));
        return;
    }
    if (!Msg::ask(QStringLiteral("请确认是否删除回车登记信息")))
        return;
    const Trips::WriteResult r = Trips::deleteReturn(dm.connection(), record());
    if (r.outcome == Trips::WriteResult::Done) {
        // Announced here because the deletion bypasses writeRecord; done with the record still at
        // hand, before the window closes.
        DataEvents::announce(record().definition().table, record().key());
        Msg::info(QStringLiteral("删除回车登记信息成功!"));
        done(QDialog::Accepted);
        return;
    }
    if (r.outcome == Trips::WriteResult::VehicleRefused) {
        // Found under the lock: the row or the vehicle changed meanwhile; the window stays.
        Msg::info(r.message);
        return;
    }
    // Other failures close the window as rejected, unlike the refusal above.
    Msg::info(QStringLiteral("写数据表失败,\r") + r.message);
    done(QDialog::Rejected);
}
