#include "client/fleet/GroupSms.h"

#include "common/Msg.h"
#include "client/framework/Tfm_DM.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

GroupSmsWindow::GroupSmsWindow(QWidget* parent) : Tfm_BaseForm(parent) {
    // Enter makes a new line in the message box.
    setKeyNavigation(false);
    // With CustomizeWindowHint the title bar has just the parts named here. There is no maximize
    // button, which suits the fixed size set below.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    lbl_Hint = new QLabel(this);
    lbl_Hint->setObjectName(QStringLiteral("lbl_Hint"));
    lbl_Hint->setStyleSheet(QStringLiteral("color: maroon;"));
    lbl_Hint->setWordWrap(true);
    edt_SMS = new QPlainTextEdit(this);
    edt_SMS->setObjectName(QStringLiteral("edt_SMS"));
    edt_SMS->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    btn_Save = new QPushButton(QStringLiteral("保存(&S)"), this);
    btn_Save->setObjectName(QStringLiteral("btn_Save"));
    btn_Exit = new QPushButton(QStringLiteral("退出(&X)"), this);
    btn_Exit->setObjectName(QStringLiteral("btn_Exit"));
    // Push buttons in a dialog are auto-default otherwise, and Enter could then press one of them.
    for (QPushButton* b : {btn_Save, btn_Exit})
        b->setAutoDefault(false);
    connect(btn_Save, &QPushButton::clicked, this, &GroupSmsWindow::save);
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);

    m_layout = new QVBoxLayout(this);
    m_layout->addWidget(lbl_Hint);
    m_layout->addWidget(edt_SMS, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_Save);
    buttons->addWidget(btn_Exit);
    m_layout->addLayout(buttons);
    setFixedSize(560, 340);
}

void GroupSmsWindow::setChoice(QWidget* choice) {
    // The hint is item 0 and the message box item 1, so index 2 is directly above the button row.
    m_layout->insertWidget(2, choice);
}

void GroupSmsWindow::showEvent(QShowEvent* e) {
    Tfm_BaseForm::showEvent(e);
    // A window can be shown more than once; the flag keeps a later show from overwriting what the
    // user has typed. The template is not read in the constructor because templateKey is virtual
    // and may depend on a caption set afterwards.
    if (m_loaded)
        return;
    m_loaded = true;
    edt_SMS->setPlainText(SmsQueue::storedTemplate(templateKey()));
    edt_SMS->moveCursor(QTextCursor::End);
    edt_SMS->setFocus();
}

QString GroupSmsWindow::rowText(int row, const QString& column) const {
    return cds_CL.value(row, column).toString().trimmed();
}

void GroupSmsWindow::save() {
    const QString text = edt_SMS->toPlainText().trimmed();
    if (text.isEmpty()) {
        Msg::info(QStringLiteral("请录入短信内容"));
        edt_SMS->setFocus();
        return;
    }
    // Asked after the text check and before the confirmation, so the user is not asked to confirm
    // a batch that cannot be sent yet.
    if (!ready())
        return;
    if (!Msg::ask(QStringLiteral("请确认是否保存")))
        return;
    // Looked up once for all rows. It is negative when the rows lack the column, and then nothing
    // is added to the batch.
    const int tick = cds_CL.indexOf(tickColumn());
    const SmsQueue::Outcome outcome = SmsQueue::queue([&](SmsQueue::Batch& batch) {
        if (tick < 0)
            return;
        for (int r = 0; r < cds_CL.rowCount(); ++r) {
            if (cds_CL.value(r, tick).toInt() != 1)
                continue;
            readRow(batch, r);
            const QString number = numberOf(r);
            if (number.isEmpty())
                continue;  // no number: skipped without a word
            // Trimmed once more because a placeholder filled with nothing at either end can leave
            // a blank there: "A [cph]" without a plate would end in a space.
            batch.add(number, messageFor(text, r).trimmed());
        }
    });
    if (outcome != SmsQueue::Outcome::Queued)
        return;  // told by the queue; the template stays as typed
    // Reached only when the batch was queued, so a failed or refused send neither changes the
    // stored template nor closes the window.
    SmsQueue::storeTemplate(templateKey(), text);
    accept();
}

// ---- vehicles

Tfm_CarSMS::Tfm_CarSMS(QWidget* parent) : GroupSmsWindow(parent) {
    setObjectName(QStringLiteral("fm_CarSMS"));
    setWindowTitle(QStringLiteral("车辆档案[短信群发]"));
    lbl_Hint->setText(QStringLiteral("短信内容替换词说明：驾驶员[jsy]；车牌号[cph]；车主[cz]；公司名[gsm]，字母两边的中括号不能少。"));
    rdo_SMS = new QGroupBox(this);
    rdo_SMS->setObjectName(QStringLiteral("rdo_SMS"));
    auto* h = new QHBoxLayout(rdo_SMS);
    m_choice = new QButtonGroup(this);
    const QStringList entries = {QStringLiteral(" 给驾驶员发送"), QStringLiteral(" 给车主发送")};
    // The button ids equal the entry's position, 0 for the driver and 1 for the owner; recipient
    // and numberOf rely on that. No button is checked at the start, so the user has to choose.
    for (int i = 0; i < entries.size(); ++i) {
        auto* b = new QRadioButton(entries[i], rdo_SMS);
        b->setObjectName(QStringLiteral("rdo_SMS") + QString::number(i));
        m_choice->addButton(b, i);
        h->addWidget(b, 1);
    }
    setChoice(rdo_SMS);
}

int Tfm_CarSMS::recipient() const {
    return m_choice->checkedId();
}

void Tfm_CarSMS::setRecipient(int index) {
    // An index without a button is ignored, so passing -1 does not clear a choice already made.
    if (QAbstractButton* b = m_choice->button(index))
        b->setChecked(true);
}

bool Tfm_CarSMS::ready() {
    // checkedId gives -1 while no button is checked.
    if (recipient() < 0) {
        Msg::info(QStringLiteral("请选择发送对象"));
        return false;
    }
    return true;
}

QString Tfm_CarSMS::numberOf(int row) const {
    // Any choice other than 0 reads the owner's number. That includes -1, which save keeps out by
    // asking ready first.
    return rowText(row, recipient() == 0 ? QStringLiteral("DRIVERPHONE") : QStringLiteral("CZMOBILE"));
}

QString Tfm_CarSMS::messageFor(const QString& text, int row) const {
    QString m = SmsQueue::fillOnce(text, QStringLiteral("[jsy]"), rowText(row, QStringLiteral("DRIVERNAME")));
    m = SmsQueue::fillOnce(m, QStringLiteral("[cph]"), rowText(row, QStringLiteral("CODE")));
    m = SmsQueue::fillOnce(m, QStringLiteral("[cz]"), rowText(row, QStringLiteral("SSCZ")));
    return SmsQueue::fillOnce(m, QStringLiteral("[gsm]"), Tfm_DM::instance().session().CompanyName.trimmed());
}

// ---- staff

Tfm_DriverSMS::Tfm_DriverSMS(QWidget* parent) : GroupSmsWindow(parent) {
    setObjectName(QStringLiteral("fm_DriverSMS"));
    setWindowTitle(QStringLiteral("职员信息[短信群发]"));
    lbl_Hint->setText(QStringLiteral("短信内容替换词说明：姓名[xm]；驾照到期日[dqr]；公司名[gsm]，字母两边的中括号不能少。"));
}

QString Tfm_DriverSMS::templateKey() const {
    // Keeps two templates apart. The caption set in the constructor lacks the word and gives
    // "DriverSMS2"; a caller wanting the reminder's template must change the caption before the
    // first show, since the text is loaded then, and leave it so until the save.
    return windowTitle().contains(QStringLiteral("驾照")) ? QStringLiteral("DriverSMS") : QStringLiteral("DriverSMS2");
}

QString Tfm_DriverSMS::tickColumn() const {
    return cds_CL.indexOf(QStringLiteral("SMS")) >= 0 ? QStringLiteral("SMS") : QStringLiteral("EDTCHECK");
}

QString Tfm_DriverSMS::messageFor(const QString& text, int row) const {
    const QVariant due = cds_CL.value(row, QStringLiteral("DQRQ"));
    const QDate date = due.metaType().id() == QMetaType::QDateTime ? due.toDateTime().date() : due.toDate();
    QString m = SmsQueue::fillOnce(text, QStringLiteral("[xm]"), rowText(row, QStringLiteral("NAME")));
    m = SmsQueue::fillOnce(m, QStringLiteral("[dqr]"), date.isValid() ? date.toString(QStringLiteral("yyyy年MM月dd日")) : QString());
    return SmsQueue::fillOnce(m, QStringLiteral("[gsm]"), Tfm_DM::instance().session().CompanyName.trimmed());
}
