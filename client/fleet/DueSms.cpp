/*
 * Builds the reminder messages for items falling due, turning one ticked row at a time into a
 * phone number and a filled text. For each row, readRow looks up the people involved and keeps
 * them in m_row; numberOf and messageFor then read m_row, so readRow must have run for that same
 * row first. The remaining values come straight from the row in cds_CL. The five window kinds
 * share all of this and differ only in caption, template key, hint text, placeholders and the way
 * the due date is found.
 */
#include "client/fleet/DueSms.h"

#include "client/framework/Formats.h"
#include "common/Msg.h"
#include "db/SqlWhere.h"
#include "client/framework/Tfm_DM.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

namespace {
// These are the tokens messageFor fills for every kind, so a token changed there has to change
// here too. The text ends in a separator, which lets each kind append its own tokens directly.
const QString kCommon = QStringLiteral("短信内容替换词说明：驾驶员[jsy]；车牌号[cph]；车主[cz]；经手人[jsr]；公司名[gsm]；");
const QString kBrackets = QStringLiteral("字母两边的中括号不能少。");
}  // namespace

QDate dueAfterMonths(const QDate& date, const QVariant& months) {
    // Tests isNull as well as isValid because a database NULL can arrive as a typed but empty
    // variant; toInt would turn it into 0 and make the item due on its start date. 15 November
    // with 3 months gives 15 February of the next year.
    if (!date.isValid() || !months.isValid() || months.isNull())
        return {};
    return date.addMonths(months.toInt());  // Qt keeps the day within the target month
}

DueSmsWindow::DueSmsWindow(QWidget* parent, const char* objectName, const QString& caption, const QString& key,
                           const QString& hint)
    : GroupSmsWindow(parent), m_key(key) {
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(caption);
    lbl_Hint->setText(hint);
    rdo_SMS = new QGroupBox(this);
    rdo_SMS->setObjectName(QStringLiteral("rdo_SMS"));
    auto* h = new QHBoxLayout(rdo_SMS);
    m_choice = new QButtonGroup(this);
    // The position in this list becomes the button id, which numberOf switches on: reordering the
    // texts without its cases would send messages to the wrong person. No button is checked here,
    // so ready() refuses until a choice is made.
    const QStringList entries = {QStringLiteral(" 给驾驶员发送"), QStringLiteral(" 给车主发送"), QStringLiteral(" 给经手人发送")};
    for (int i = 0; i < entries.size(); ++i) {
        auto* b = new QRadioButton(entries[i], rdo_SMS);
        b->setObjectName(QStringLiteral("rdo_SMS") + QString::number(i));
        m_choice->addButton(b, i);
        h->addWidget(b, 1);
    }
    setChoice(rdo_SMS);
    setFixedSize(640, 340);  // each hint line on one line
}

int DueSmsWindow::recipient() const {
    return m_choice->checkedId();
}

// An index without a button, such as -1 or 3, leaves the present choice standing; it does not
// clear it.
void DueSmsWindow::setRecipient(int index) {
    if (QAbstractButton* b = m_choice->button(index))
        b->setChecked(true);
}

bool DueSmsWindow::ready() {
    if (recipient() < 0) {
        Msg::info(QStringLiteral("请选择发送对象"));
        return false;
    }
    return true;
}

QString DueSmsWindow::shown(int row, const QString& column) const {
    const QVariant v = cds_CL.value(row, column);
    return Formats::isNumber(v) ? Formats::display(v).trimmed() : v.toString().trimmed();
}

// The time of day is dropped. A NULL column gives an invalid date, which ends as an empty "[dqr]"
// in the message.
QDate DueSmsWindow::dateOf(int row, const QString& column) const {
    const QVariant v = cds_CL.value(row, column);
    return v.metaType().id() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

void DueSmsWindow::readRow(SmsQueue::Batch& batch, int row) {
    // Cleared first because either lookup may find nothing: the previous row's numbers would
    // otherwise stay and this message would go to the wrong person.
    m_row = {};
    // The LEFT JOIN keeps the owner's data for a vehicle without a driver.
    const db::RowSet car = batch.read(
        QStringLiteral("SELECT A.SSCZ,A.CZMOBILE,B.NAME DRIVERNAME,B.MOBILE DRIVERPHONE FROM TCAR A "
                       "LEFT JOIN TDRIVER B ON A.DRIVERID=B.AUTOID WHERE A.AUTOID=?"),
        {cds_CL.value(row, QStringLiteral("CARID"))});
    if (!car.isEmpty()) {
        m_row.owner = car.text(0, QStringLiteral("SSCZ")).trimmed();
        m_row.ownerMobile = car.text(0, QStringLiteral("CZMOBILE")).trimmed();
        m_row.driver = car.text(0, QStringLiteral("DRIVERNAME")).trimmed();
        m_row.driverMobile = car.text(0, QStringLiteral("DRIVERPHONE")).trimmed();
    }
    // Several staff may share the name: the first row the database gives.
    const db::RowSet handler =
        batch.read(QStringLiteral("SELECT FIRST 1 MOBILE FROM TDRIVER WHERE NAME=") + db::SqlWhere::textParam(),
                   {rowText(row, QStringLiteral("HANDLER"))});
    if (!handler.isEmpty())
        m_row.handlerMobile = handler.text(0, QStringLiteral("MOBILE")).trimmed();
}

// The argument is ignored: the number belongs to the row last passed to readRow, and is empty when
// that person was not found.
QString DueSmsWindow::numberOf(int row) const {
    Q_UNUSED(row);
    switch (recipient()) {
    case 0:
        return m_row.driverMobile;
    case 1:
        return m_row.ownerMobile;
    case 2:
        return m_row.handlerMobile;
    default:
        return {};
    }
}

// People come from m_row, plate and handler from `row`, so both must mean the same row. With plate
// A1 and a due date of 5 March, "[cph]:[dqr]" becomes "A1:", the year and "年03月05日".
QString DueSmsWindow::messageFor(const QString& text, int row) const {
    QString m = SmsQueue::fillOnce(text, QStringLiteral("[jsy]"), m_row.driver);
    m = SmsQueue::fillOnce(m, QStringLiteral("[cph]"), rowText(row, QStringLiteral("CARNO")));
    m = SmsQueue::fillOnce(m, QStringLiteral("[cz]"), m_row.owner);
    m = SmsQueue::fillOnce(m, QStringLiteral("[jsr]"), rowText(row, QStringLiteral("HANDLER")));
    m = SmsQueue::fillOnce(m, QStringLiteral("[gsm]"), Tfm_DM::instance().session().CompanyName.trimmed());
    for (const Placeholder& p : placeholders())
        m = SmsQueue::fillOnce(m, QString::fromLatin1(p.text), shown(row, QString::fromLatin1(p.column)));
    const QDate due = dueDate(row);
    return SmsQueue::fillOnce(m, QStringLiteral("[dqr]"), due.isValid() ? due.toString(QStringLiteral("yyyy年MM月dd日")) : QString());
}

// ---- the five kinds

Tfm_DQ_BXSMS::Tfm_DQ_BXSMS(QWidget* parent)
    : DueSmsWindow(parent, "fm_DQ_BXSMS", QStringLiteral("保险到期提醒[短信群发]"), QStringLiteral("DQ_BXSMS"),
                   kCommon + QStringLiteral("险种[xz]；保险公司[bxgs]\n到期日[dqr]，") + kBrackets) {}

// The next reading passes through shown() like the other columns, so 5000.00 appears as 5000.
Tfm_DQ_BYSMS::Tfm_DQ_BYSMS(QWidget* parent)
    : DueSmsWindow(parent, "fm_DQ_BYSMS", QStringLiteral("保养到期提醒[短信群发]"), QStringLiteral("DQ_BYSMS"),
                   kCommon + QStringLiteral("修理厂[xlc]\n保养类别[bylb]；下次保养里程[xcbylc]；到期日[dqr]，") + kBrackets) {}

Tfm_DQ_GFSMS::Tfm_DQ_GFSMS(QWidget* parent)
    : DueSmsWindow(parent, "fm_DQ_GFSMS", QStringLiteral("费用到期提醒[短信群发]"), QStringLiteral("DQ_GFSMS"),
                   kCommon + QStringLiteral("收费单位[sfdw]\n费用项目[fyxm]；到期日[dqr]，") + kBrackets) {}

// Computed rather than read from a due-date column: DTDATE 1 June with AMOUT 12 gives 1 June of
// the next year.
QDate Tfm_DQ_GFSMS::dueDate(int row) const {
    return dueAfterMonths(dateOf(row, QStringLiteral("DTDATE")), cds_CL.value(row, QStringLiteral("AMOUT")));
}

Tfm_DQ_NJSMS::Tfm_DQ_NJSMS(QWidget* parent)
    : DueSmsWindow(parent, "fm_DQ_NJSMS", QStringLiteral("年检到期提醒[短信群发]"), QStringLiteral("DQ_NJSMS"),
                   kCommon + QStringLiteral("车管所[cgs]\n到期日[dqr]，") + kBrackets) {}

Tfm_DQ_SRSMS::Tfm_DQ_SRSMS(QWidget* parent)
    : DueSmsWindow(parent, "fm_DQ_SRSMS", QStringLiteral("收入到期提醒[短信群发]"), QStringLiteral("DQ_SRSMS"),
                   kCommon + QStringLiteral("付款人[fkr]\n收入项目[srxm]；到期日[dqr]，") + kBrackets) {}

// Same calculation as for fees; an AMOUT of 0 makes DTDATE itself the due date.
QDate Tfm_DQ_SRSMS::dueDate(int row) const {
    return dueAfterMonths(dateOf(row, QStringLiteral("DTDATE")), cds_CL.value(row, QStringLiteral("AMOUT")));
}
