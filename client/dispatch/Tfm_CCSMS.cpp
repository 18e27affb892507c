#include "client/dispatch/Tfm_CCSMS.h"

#include "common/Msg.h"
#include "client/framework/Tfm_DM.h"
#include "client/dispatch/TripBook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kVip = QStringLiteral("贵宾");
}  // namespace

// The help texts list the placeholders for each recipient: the passenger is offered the driver's
// name and phone, the driver those of the passenger. Keep them in step with the replacements made
// in Trips::passengerText and Trips::driverText.
Tfm_CCSMS::Tfm_CCSMS(Recipient to, QWidget* parent) : Tfm_BaseForm(parent), m_to(to) {
    const bool driver = to == Driver;
    setObjectName(driver ? QStringLiteral("fm_CCSMSSJ") : QStringLiteral("fm_CCSMSYCR"));
    setWindowTitle(driver ? QStringLiteral("出车时短信通知驾驶员") : QStringLiteral("出车时短信通知用车人"));
    resize(560, 300);
    lbl_Help1 = new QLabel(driver ? QStringLiteral("短信内容替换词说明：车牌号[cph]；申请单号[sqdh]；用车部门[dept]；用车人[ycr]；"
                                                   "随行人员[sxry]；公司名[gsm]；")
                                  : QStringLiteral("短信内容替换词说明：车牌号[cph]；申请单号[sqdh]；用车部门[dept]；随行人员[sxry]；"
                                                   "驾驶员[jsy]；公司名[gsm]；"),
                           this);
    lbl_Help1->setObjectName(QStringLiteral("lbl_Help1"));
    lbl_Help2 = new QLabel(driver ? QStringLiteral("用车人电话[ycrdh]；目的地[mdd]；出车原因[cause]；出车时间[ccsj]，字母两边的中括号不能少。")
                                  : QStringLiteral("驾驶员电话[jsydh]；目的地[mdd]；出车原因[cause]；出车时间[ccsj]，字母两边的中括号不能少。"),
                           this);
    lbl_Help2->setObjectName(QStringLiteral("lbl_Help2"));
    for (QLabel* l : {lbl_Help1, lbl_Help2})
        l->setStyleSheet(QStringLiteral("color: navy;"));
    auto* caption = new QLabel(QStringLiteral("短信内容"), this);
    edt_Memo = new QPlainTextEdit(this);
    edt_Memo->setObjectName(QStringLiteral("edt_Memo"));
    // Tab moves on to the buttons instead of typing a tab into the message.
    edt_Memo->setTabChangesFocus(true);
    btn_Save = new QPushButton(QStringLiteral("保存(&S)"), this);
    btn_Save->setObjectName(QStringLiteral("btn_Save"));
    btn_Exit = new QPushButton(QStringLiteral("退出(&X)"), this);
    btn_Exit->setObjectName(QStringLiteral("btn_Exit"));
    // In a dialog Enter can press an auto-default button; switching that off leaves saving and
    // leaving to a deliberate click or shortcut.
    for (QPushButton* b : {btn_Save, btn_Exit})
        b->setAutoDefault(false);
    connect(btn_Save, &QPushButton::clicked, this, &Tfm_CCSMS::save);
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_Save);
    buttons->addWidget(btn_Exit);
    auto* v = new QVBoxLayout(this);
    v->addWidget(lbl_Help1);
    v->addWidget(lbl_Help2);
    v->addWidget(caption);
    v->addWidget(edt_Memo, 1);
    v->addLayout(buttons);
}

// Loading and storing share this key, so each recipient keeps a separate template.
QString Tfm_CCSMS::templateKey() const {
    return m_to == Driver ? QStringLiteral("SJCCSMS") : QStringLiteral("YCRCCSMS");
}

void Tfm_CCSMS::showEvent(QShowEvent* e) {
    Tfm_BaseForm::showEvent(e);
    // A window can receive further show events; loading the template again would throw away what
    // the user has typed.
    if (m_shown)
        return;
    m_shown = true;
    edt_Memo->setPlainText(SmsQueue::storedTemplate(templateKey()));
}

// Without a row, or with a NULL in the column, the result is an empty string, so callers only need
// to test isEmpty().
QString Tfm_CCSMS::text(const char* column) const {
    if (m_row.isEmpty())
        return QString();
    const QVariant v = m_row.value(0, QLatin1String(column));
    return v.isValid() && !v.isNull() ? v.toString().trimmed() : QString();
}

void Tfm_CCSMS::produce(SmsQueue::Batch& batch) {
    if (m_row.isEmpty())
        return;
    Trips::Trip t;
    t.plate = text("CARNO");
    t.billNo = text("BILLNO");
    t.department = text("DEPTNAME");
    t.companions = text("SXRY");
    t.driver = text("DRIVERNAME");
    t.driverId = text("DRIVERID").toLongLong();
    t.passenger = text("USENAME");
    t.vip = text("YCTYPE") == kVip;
    t.destination = text("DESTINATION");
    t.cause = text("CAUSE");
    const QVariant when = m_row.value(0, QStringLiteral("DTDATE"));
    t.when = when.isValid() && !when.isNull() ? when.toDateTime() : QDateTime();

    auto first = [](const db::RowSet& r) { return r.isEmpty() ? QString() : r.value(0, 0).toString().trimmed(); };
    auto passengerMobile = [&] {
        if (t.passenger.isEmpty())
            return QString();
        return first(batch.read(QStringLiteral("SELECT A.MOBILE FROM ") +
                                    (t.vip ? QStringLiteral("TGBXX") : QStringLiteral("TDRIVER")) +
                                    QStringLiteral(" A WHERE coalesce(STOP,0)<>1 AND A.NAME=?"),
                                {t.passenger}));
    };
    auto driverMobile = [&] {
        if (t.driverId <= 0)
            return QString();
        return first(
            batch.read(QStringLiteral("SELECT A.MOBILE FROM TDRIVER A WHERE coalesce(STOP,0)<>1 AND A.AUTOID=?"), {t.driverId}));
    };
    const QString templ = edt_Memo->toPlainText();
    const QString company = Tfm_DM::instance().session().CompanyName;
    if (m_to == Passenger) {
        const QString phone = passengerMobile();
        if (!phone.isEmpty())
            batch.add(phone, Trips::passengerText(templ, t, driverMobile(), company));
    } else {
        const QString phone = driverMobile();
        if (!phone.isEmpty())
            batch.add(phone, Trips::driverText(templ, t, passengerMobile(), company));
    }
}

void Tfm_CCSMS::save() {
    if (edt_Memo->toPlainText().isEmpty()) {
        Msg::info(QStringLiteral("请录入短信内容"));
        edt_Memo->setFocus();
        return;
    }
    if (!Msg::ask(QStringLiteral("请确认是否保存")))
        return;
    // Inside a transaction of this workstation nothing is queued.
    if (Tfm_DM::instance().connection().inTransaction()) {
        accept();
        return;
    }
    if (SmsQueue::queue([this](SmsQueue::Batch& b) { produce(b); }) != SmsQueue::Outcome::Queued)
        return;
    SmsQueue::storeTemplate(templateKey(), edt_Memo->toPlainText());
    accept();
}
