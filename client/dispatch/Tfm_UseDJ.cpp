#include "client/dispatch/Tfm_UseDJ.h"

#include "client/framework/DateBox.h"
#include "common/IniFile.h"
#include "client/framework/ListPrinting.h"
#include "common/Msg.h"
#include "client/framework/PushQueue.h"
#include "client/framework/SmsQueue.h"
#include "client/framework/Tfm_DM.h"
#include "common/Log.h"
#include "db/Transaction.h"
#include "schema/Columns.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kSysSet = QStringLiteral("SysSet");
// The staff key a chosen requester leaves in the record; never written.
const QString kStaffKey = QStringLiteral("STAFFID");

// The leader's stamp on an agreed request: a red seal with "同意".
QPixmap stampPicture() {
    // A new pixmap has undefined content, so it is filled before painting. Moving the origin to
    // the centre (38, 38) makes the rotation turn about the middle. The outer ring reaches 34 plus
    // half the pen width of 3, that is 35.5, and so stays inside the 38 available.
    QPixmap pm(76, 76);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor red(200, 30, 30);
    p.translate(38, 38);
    p.rotate(-12);
    p.setPen(QPen(red, 3));
    p.drawEllipse(QPointF(0, 0), 34, 34);
    p.setPen(QPen(red, 1));
    p.drawEllipse(QPointF(0, 0), 29, 29);
    QFont f = p.font();
    f.setPixelSize(20);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(-30, -16, 60, 32), Qt::AlignCenter, QStringLiteral("同意"));
    return pm;
}

// Drops the milliseconds: 10:15:30.750 becomes 10:15:30.
QDateTime toSecond(const QDateTime& t) {
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

}  // namespace

Tfm_UseDJ::Tfm_UseDJ(QWidget* parent) : Tfm_BaseSingleEdit(parent) {
    setObjectName(QStringLiteral("fm_UseDJ"));
    setWindowTitle(QStringLiteral("用车申请单"));
    // Opened alone (the main window, the status board) the window starts a new request.
    EditMode = Add;
    ForVehicle = true;
    resize(640, 520);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("pnl_Header"));
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(0, 0, 0, 0);
    lbl_BillNo = new QLabel(header);
    lbl_BillNo->setObjectName(QStringLiteral("lbl_BillNo"));
    lbl_BillNo->setStyleSheet(QStringLiteral("color: teal; font-weight: bold; font-size: 14px;"));
    h->addWidget(lbl_BillNo);
    h->addStretch();
    pnl_Stamp = new QLabel(header);
    pnl_Stamp->setObjectName(QStringLiteral("pnl_Stamp"));
    static_cast<QLabel*>(pnl_Stamp)->setPixmap(stampPicture());
    // The stamp keeps its place while hidden, so the buttons do not move when it shows.
    QSizePolicy keep = pnl_Stamp->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    pnl_Stamp->setSizePolicy(keep);
    pnl_Stamp->setVisible(false);
    h->addWidget(pnl_Stamp);
    // The unchecked cast relies on the base class using a QVBoxLayout; index 0 puts the header
    // above the form.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, header);

    btn_Print = new QToolButton(this);
    btn_Print->setObjectName(QStringLiteral("btn_Print"));
    btn_Print->setText(QStringLiteral("打单"));
    // A click on the button itself prints at once and only the arrow opens the menu, which is why
    // printRequest is connected twice.
    btn_Print->setPopupMode(QToolButton::MenuButtonPopup);
    btn_Print->setAutoRaise(false);
    mnu_Print = new QMenu(btn_Print);
    mnu_Print->addAction(QStringLiteral(" 单据打印"), this, &Tfm_UseDJ::printRequest);
    mnu_Print->addAction(QStringLiteral(" 单据下载"), this, &Tfm_UseDJ::downloadTemplate);
    // Designing and uploading templates belong to the report centre.
    mnu_Print->addAction(QStringLiteral(" 单据设计"))->setEnabled(false);
    mnu_Print->addAction(QStringLiteral(" 单据上传"))->setEnabled(false);
    btn_Print->setMenu(mnu_Print);
    connect(btn_Print, &QToolButton::clicked, this, &Tfm_UseDJ::printRequest);
    // Before the save buttons, after the navigation panel.
    auto* v = static_cast<QVBoxLayout*>(layout());
    // The last item of the layout is taken to be the row of buttons, and position 2 counts the
    // items the base has put there. A change to that row in the base moves this button.
    if (auto* buttons = qobject_cast<QHBoxLayout*>(v->itemAt(v->count() - 1)->layout()))
        buttons->insertWidget(2, btn_Print);
}

// This and the next three look a box up by the name given in fields(). They return null as long as
// the form has no such box, so code that may run early has to test the result.
DateBox* Tfm_UseDJ::useDate() const {
    return qobject_cast<DateBox*>(field(QStringLiteral("edt_UseDate")));
}

QTimeEdit* Tfm_UseDJ::useTime() const {
    return qobject_cast<QTimeEdit*>(field(QStringLiteral("edt_UseTime")));
}

QCheckBox* Tfm_UseDJ::chk_SMS() const {
    return qobject_cast<QCheckBox*>(field(QStringLiteral("chk_SMS")));
}

QCheckBox* Tfm_UseDJ::chk_Push() const {
    return qobject_cast<QCheckBox*>(field(QStringLiteral("chk_Push")));
}

void Tfm_UseDJ::showEvent(QShowEvent* e) {
    // What the user may change depends on rights read once, before the fields are made.
    Tfm_DM& dm = Tfm_DM::instance();
    m_mayPickPerson = dm.session().IsAdmin || dm.HasRight(dm.session().UserCode, QStringLiteral("021015"));
    m_mayNotify = dm.HasRight(dm.session().UserCode, QStringLiteral("021014"));
    if (ApprovalMode == Decide)
        setWindowTitle(QStringLiteral("用车申请单〖领导审批〗"));
    Tfm_BaseSingleEdit::showEvent(e);
}

QList<FieldDef> Tfm_UseDJ::fields() const {
    using F = FieldDef;
    const bool changing = EditMode == Add || EditMode == Edit;
    const bool deciding = ApprovalMode == Decide;
    // Department and person: chosen freely by administrators and holders of 021015 while entering.
    const bool identity = changing && m_mayPickPerson && !deciding;
    // The request itself is the requester's: fixed while a leader decides.
    const bool request = changing && !deciding;

    F dept = F::chooserField(col::TUSEQUESTION::DEPTNAME, QStringLiteral("用车部门："), QStringLiteral("fm_Department"), true,
                             col::TUSEQUESTION::DEPTID, {}, QStringLiteral("edt_DeptName"));
    F person = F::chooserField(col::TUSEQUESTION::USENAME, QStringLiteral("用 车 人："), QStringLiteral("fm_Driver"), true,
                               kStaffKey, QStringLiteral("职员"), QStringLiteral("edt_UseName"));
    F model = F::chooserField(QStringLiteral("CARNO"), QStringLiteral("申请车型："), QStringLiteral("fm_Dictionary"), true,
                              col::TUSEQUESTION::CARID, QStringLiteral("008"), QStringLiteral("edt_CarNo"));
    F destination = F::chooserField(col::TUSEQUESTION::DESTINATION, QStringLiteral("目 的 地："), QStringLiteral("fm_Dictionary"),
                                    false, {}, QStringLiteral("017"), QStringLiteral("edt_Destination"));
    F cause = F::chooserField(col::TUSEQUESTION::CAUSE, QStringLiteral("用车事由："), QStringLiteral("fm_Dictionary"), false, {},
                              QStringLiteral("021"), QStringLiteral("edt_Cause"));
    F date = F::of(F::Date, QString(), QStringLiteral("用车日期："), QStringLiteral("edt_UseDate")).must();
    F time = F::of(F::Time, QString(), QStringLiteral("用车时间："), QStringLiteral("edt_UseTime")).must();
    F length = F::text(col::TUSEQUESTION::USELEN, QStringLiteral("估计用时："), QStringLiteral("edt_UseLen"));
    F count = F::text(col::TUSEQUESTION::PCOUNT, QStringLiteral("随车人数："), QStringLiteral("edt_PCount"));
    F memo = F::of(F::Memo, col::TUSEQUESTION::CMEMO, QStringLiteral("用车备注："), QStringLiteral("edt_CMemo"));
    F agreed = F::of(F::Check, col::TUSEQUESTION::DDCHECK, QStringLiteral("领导同意："), QStringLiteral("chk_DDCheck"));
    F leader = F::text(col::TUSEQUESTION::DDNAME, QStringLiteral("领导姓名："), QStringLiteral("edt_DDName")).readonly().noTab();
    F remark = F::of(F::Memo, col::TUSEQUESTION::DDMEMO, QStringLiteral("领导备注："), QStringLiteral("edt_DDMemo"));
    F sms = F::of(F::Check, QString(),
                  deciding ? QStringLiteral("给申请人回复审核短信：") : QStringLiteral("给领导发送用车申请短信："),
                  QStringLiteral("chk_SMS"));
    F push = F::of(F::Check, QString(), QStringLiteral("推送："), QStringLiteral("chk_Push"));
    F maker = F::text(col::TUSEQUESTION::OPTNAME, QStringLiteral("制 单 人："), QStringLiteral("edt_OptName")).readonly().noTab();
    F made = F::text(col::TUSEQUESTION::MKDATE, QStringLiteral("申请时间："), QStringLiteral("edt_MkDate")).readonly().noTab();

    if (!identity) {
        dept.readonly();
        person.readonly();
    }
    if (!request) {
        for (F* f : {&model, &destination, &cause, &date, &time, &length, &count, &memo})
            f->readonly();
    }
    if (!(changing && deciding)) {
        agreed.readonly();
        remark.readonly();
    }
    dept.must();
    person.must();
    cause.must();
    // Choosers keep to the left column of the form.
    return {dept, date, person, time, destination.spanning(), cause.spanning(), model, length, count, memo,
            agreed, leader, remark.spanning(), sms, push, maker, made};
}

void Tfm_UseDJ::onNewRecord() {
    Tfm_DM& dm = Tfm_DM::instance();
    setValue(col::TUSEQUESTION::YCTYPE, QStringLiteral("职员"));
    setValue(col::TUSEQUESTION::CTFLAG, 1);
    setValue(col::TUSEQUESTION::USERCODE, dm.session().UserCode);
    setValue(col::TUSEQUESTION::USENAME, dm.session().UserName);
    setValue(col::TUSEQUESTION::DEPTID, dm.session().UserDeptID.isEmpty() ? QVariant() : QVariant(dm.session().UserDeptID.toLongLong()));
    setValue(col::TUSEQUESTION::DEPTNAME, dm.session().UserDeptName);
    setValue(col::TUSEQUESTION::STATUS, Requests::New);
    setValue(col::TUSEQUESTION::OPTNAME, dm.session().UserName);
    setValue(col::TUSEQUESTION::MKDATE, toSecond(dm.now()));
    setValue(col::TUSEQUESTION::STOP, 0);
    try {
        setValue(col::TUSEQUESTION::BILLNO, Requests::proposeNumber(dm.connection()));
    } catch (const db::DbError& e) {
        Log::dbFailure(lcDispatch(), e);
        setValue(col::TUSEQUESTION::BILLNO, QVariant());
    }
    m_dispatchTime.reset();
    if (DateBox* d = useDate())
        d->setDate(dm.today());
    if (QTimeEdit* t = useTime())
        t->setTime(dm.now().time());
    showRowState();
}

void Tfm_UseDJ::afterShow() {
    if (EditMode == Add || ApprovalMode == Decide) {
        const IniFile ini;
        chk_SMS()->setChecked(ini.readBool(kSysSet, QStringLiteral("SMSSend")));
        chk_Push()->setChecked(ini.readBool(kSysSet, QStringLiteral("TSSend")));
    }
    if (EditMode != Add) {
        const QDateTime when = value(col::TUSEQUESTION::DTDATE).toDateTime();
        useDate()->setDate(when.date());
        useTime()->setTime(when.time());
        const QVariant dcsj = value(col::TUSEQUESTION::DCSJ);
        m_dispatchTime = dcsj.isNull() || !dcsj.isValid() ? std::nullopt : std::optional<QDateTime>(dcsj.toDateTime());
    }
    if (ApprovalMode == Look)
        pnl_Navigate->setVisible(false);
    // Only holders of 021014 may queue messages, whatever the settings say.
    const bool notify = m_mayNotify && EditMode != View;
    for (QCheckBox* c : {chk_SMS(), chk_Push()}) {
        if (!notify)
            c->setChecked(false);
        c->setEnabled(notify);
    }
    m_decision = {value(col::TUSEQUESTION::DDCHECK).toInt() == 1, value(col::TUSEQUESTION::DDMEMO).toString()};
    showRowState();
    if (ApprovalMode == Decide)
        focusField(col::TUSEQUESTION::DDCHECK);
    else if (EditMode != View)
        focusField(col::TUSEQUESTION::DESTINATION);
}

void Tfm_UseDJ::showNumber() {
    const QVariant n = value(col::TUSEQUESTION::BILLNO);
    lbl_BillNo->setText(QStringLiteral("NO.") + (n.isNull() ? QString() : n.toString()));
}

void Tfm_UseDJ::showRowState() {
    showNumber();
    const bool agreed = value(col::TUSEQUESTION::DDCHECK).toInt() == 1;
    pnl_Stamp->setVisible(agreed);
    btn_Print->setEnabled(EditMode == View && agreed);
    if (EditMode == View && record().isLoaded()) {
        const QDateTime when = value(col::TUSEQUESTION::DTDATE).toDateTime();
        if (DateBox* d = useDate())
            d->setDate(when.date());
        if (QTimeEdit* t = useTime())
            t->setTime(when.time());
    }
}

void Tfm_UseDJ::fieldEdited(const QString& column) {
    Tfm_DM& dm = Tfm_DM::instance();
    if (column == col::TUSEQUESTION::USENAME) {
        // A chosen requester brings code, name and department.
        const QVariant key = value(kStaffKey);
        if (!key.isValid() || key.isNull())
            return;
        try {
            const std::optional<Requests::Staff> p = Requests::staff(dm.connection(), key);
            if (!p)
                return;
            setValue(col::TUSEQUESTION::USERCODE, p->code);
            setValue(col::TUSEQUESTION::USENAME, p->name);
            setValue(col::TUSEQUESTION::DEPTID, p->deptId);
            setValue(col::TUSEQUESTION::DEPTNAME, p->deptName);
            setValue(col::TUSEQUESTION::YCTYPE, QStringLiteral("职员"));
        } catch (const db::DbError& e) {
            Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcDispatch());
        }
        return;
    }
    if (ApprovalMode != Decide)
        return;
    // The save reads every box again: only a real change stamps the moment and the leader.
    if (column == col::TUSEQUESTION::DDCHECK) {
        const bool agreed = value(col::TUSEQUESTION::DDCHECK).toInt() == 1;
        if (agreed == m_decision.agreed)
            return;
        m_decision.agreed = agreed;
        if (agreed)
            m_dispatchTime = toSecond(dm.now());
        else
            m_dispatchTime.reset();
    } else if (column == col::TUSEQUESTION::DDMEMO) {
        const QString remark = value(col::TUSEQUESTION::DDMEMO).toString();
        if (remark == m_decision.remark)
            return;
        m_decision.remark = remark;
    } else {
        return;
    }
    setValue(col::TUSEQUESTION::DDNAME, dm.session().UserName);
    showRowState();
}

void Tfm_UseDJ::lookupCancelled(const QString& column) {
    // A typed requester that names nobody leaves no requester.
    if (column != col::TUSEQUESTION::USENAME)
        return;
    for (QLatin1String c : {col::TUSEQUESTION::USERCODE, col::TUSEQUESTION::USENAME, col::TUSEQUESTION::DEPTID, col::TUSEQUESTION::DEPTNAME})
        setValue(c, QVariant());
}

bool Tfm_UseDJ::validate() {
    Tfm_DM& dm = Tfm_DM::instance();
    if (!useDate()->date().isValid()) {
        Msg::info(QStringLiteral("对不起,用车时间不能为空!"));
        useDate()->setFocus();
        return false;
    }
    if (text(col::TUSEQUESTION::USERCODE).isEmpty()) {
        Msg::info(QStringLiteral("对不起,用车人不能为空!"));
        focusField(col::TUSEQUESTION::USENAME);
        return false;
    }
    if (text(col::TUSEQUESTION::CAUSE).isEmpty()) {
        Msg::info(QStringLiteral("对不起,用车事由不能为空!"));
        focusField(col::TUSEQUESTION::CAUSE);
        return false;
    }
    if (EditMode != Add && value(col::TUSEQUESTION::BILLNO).isNull()) {
        Msg::info(QStringLiteral("对不起,申请单号不能为空!"));
        return false;
    }
    if (!readRecipients())
        return false;
    if (EditMode == Add || ApprovalMode == Decide) {
        IniFile ini;
        ini.writeBool(kSysSet, QStringLiteral("SMSSend"), chk_SMS()->isChecked());
        ini.writeBool(kSysSet, QStringLiteral("TSSend"), chk_Push()->isChecked());
    }
    const QTime t = useTime()->time();
    setValue(col::TUSEQUESTION::DTDATE, QDateTime(useDate()->date(), QTime(t.hour(), t.minute(), t.second())));
    setValue(col::TUSEQUESTION::DCSJ, m_dispatchTime ? QVariant(*m_dispatchTime) : QVariant());
    if (ApprovalMode == Decide) {
        setValue(col::TUSEQUESTION::STATUS, Requests::Decided);
        if (text(col::TUSEQUESTION::DDNAME).isEmpty())
            setValue(col::TUSEQUESTION::DDNAME, dm.session().UserName);
    }
    // No department (or none known for the signed-in user): the department key -1.
    if (text(col::TUSEQUESTION::DEPTNAME).isEmpty() || value(col::TUSEQUESTION::DEPTID).isNull())
        setValue(col::TUSEQUESTION::DEPTID, -1);
    // The number a new request shows is a proposal; the save takes the next free one.
    if (EditMode == Add && value(col::TUSEQUESTION::BILLNO).isNull())
        setValue(col::TUSEQUESTION::BILLNO, 0);
    return true;
}

bool Tfm_UseDJ::readRecipients() {
    m_phones.clear();
    m_pushTo.clear();
    const bool sms = chk_SMS()->isChecked() && chk_SMS()->isEnabled();
    const bool push = chk_Push()->isChecked() && chk_Push()->isEnabled();
    if (!sms && !push)
        return true;
    db::Connection& con = Tfm_DM::instance().connection();
    try {
        const QString user = text(col::TUSEQUESTION::USERCODE);
        const QList<Requests::Recipient> to =
            ApprovalMode == Decide ? Requests::requester(con, user) : Requests::approvers(con, user);
        if (sms)
            m_phones = Requests::mobiles(to);
        if (push)
            m_pushTo = Requests::devices(to);
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcDispatch());
        return false;
    }
    return true;
}

// An option that is not set leaves ApprovalMode as it is. This has to happen before the window is
// shown, since showEvent and fields() read the mode.
void Tfm_UseDJ::applyOptions(const EditorOptions& options) {
    Tfm_BaseSingleEdit::applyOptions(options);
    if (options.approval)
        ApprovalMode = *options.approval;
}

void Tfm_UseDJ::writeRecord(db::Connection& con) {
    const QString written = QStringLiteral("对不起,写短信或推送表失败!");
    if (con.inTransaction())
        throw SaveRefusal{written};
    // A rolled-back write leaves the record as it was before (still new, its columns still to write).
    const EditRecord before = record();
    for (int attempt = 0;; ++attempt) {
        bool saved = false;
        try {
            db::Transaction tx(con);
            if (EditMode == Add) {
                setValue(col::TUSEQUESTION::BILLNO, Requests::takeNumber(con));
            } else {
                // Decide on the request as it is now, not as the list showed it.
                const std::optional<Requests::State> now = Requests::readState(con, record().key(), true);
                QString refusal;
                if (!now)
                    refusal = QStringLiteral("对不起,当前用车申请单已被删除!");
                else if (now->closed)
                    refusal = QStringLiteral("对不起,当前用车申请单已为关闭状态!");
                else if (ApprovalMode == Decide && now->status == Requests::Dispatched)
                    refusal = QStringLiteral("对不起,当前申请单已经出车,不能再审批!");
                else if (ApprovalMode != Decide && now->status > Requests::New)
                    refusal = QStringLiteral("对不起,当前用车申请单为〖") + Requests::statusName(now->status) +
                              QStringLiteral("〗状态,不能编辑!");
                if (!refusal.isEmpty())
                    throw SaveRefusal{refusal};  // rolled back
            }
            record().save(con);
            saved = true;
            const qint64 number = value(col::TUSEQUESTION::BILLNO).toLongLong();
            const bool agreed = value(col::TUSEQUESTION::DDCHECK).toInt() == 1;
            QString message;
            if (ApprovalMode == Decide) {
                message = Requests::decisionMessage(number, agreed, text(col::TUSEQUESTION::DDMEMO));
            } else {
                const QTime t = useTime()->time();
                message = Requests::requestMessage({number, text(col::TUSEQUESTION::DEPTNAME), text(col::TUSEQUESTION::USENAME),
                                                    QDateTime(useDate()->date(), t), text(col::TUSEQUESTION::DESTINATION),
                                                    text(col::TUSEQUESTION::CAUSE)});
            }
            if (!m_phones.isEmpty())
                SmsQueue::queueWithin([&](SmsQueue::Batch& batch) {
                    for (const QString& phone : std::as_const(m_phones))
                        batch.add(phone, message);
                });
            for (const Requests::Recipient& r : std::as_const(m_pushTo))
                PushQueue::add(PushQueue::Notice{
                    ApprovalMode == Decide ? Requests::decisionPushTitle() : Requests::requestPushTitle(),
                    ApprovalMode == Decide ? Requests::decisionPushContent(number, agreed)
                                           : Requests::requestPushContent(number),
                    r.name, r.deviceId});
            tx.commit();
            return;
        } catch (const db::DbError& e) {
            // Rolled back: the decision, the number and the messages are all undone, and the
            // form keeps what the user entered, so saving again writes everything once.
            record() = before;
            if (saved) {
                Log::dbFailure(lcDispatch(), e);
                throw SaveRefusal{written};
            }
            if (e.isConflict() && attempt == 0)
                continue;
            throw;
        }
    }
}

void Tfm_UseDJ::printRequest() {
    Tfm_DM& dm = Tfm_DM::instance();
    if (!dm.HasRight(dm.session().UserCode, QStringLiteral("021005"))) {
        Msg::info(QStringLiteral("对不起,您无该项操作权限!"));
        return;
    }
    if (!record().isLoaded() || record().isNew()) {
        Msg::info(QStringLiteral("对不起,当前无数据!"));
        return;
    }
    if (value(col::TUSEQUESTION::DDCHECK).toInt() != 1) {
        Msg::info(QStringLiteral("对不起,领导未同意,不能打印!"));
        return;
    }
    if (!dm.HasRight(dm.session().UserCode, QStringLiteral("021010")) && text(col::TUSEQUESTION::OPTNAME) != dm.session().UserName.trimmed()) {
        Msg::info(QStringLiteral("对不起,不能打印他人录入的用车申请单!"));
        return;
    }
    ListPrintJob job;
    job.reportCode = QStringLiteral("04030");
    db::RowSet row(record().columns());
    QVariantList values;
    for (const db::Column& c : record().columns())
        values << value(c.name);
    row.appendRow(values);
    QList<ListColumn> captions;
    for (const FieldDef& f : fieldDefs())
        if (!f.column.isEmpty())
            captions << ListColumn::text(f.column, QString(f.label).remove(u'：').remove(u' '));
    job.fieldSets << ListPrintJob::FieldSet{QStringLiteral("出车登记单字段"), row, captions, 0};
    job.variables.insert(QStringLiteral("单位名称"), dm.session().CompanyName);
    job.variables.insert(QStringLiteral("操作员"), dm.session().UserName);
    ListPrinting::run(job, this);
}

void Tfm_UseDJ::downloadTemplate() {
    ListPrintJob job;
    job.action = ListPrintJob::Download;
    // The same report code as in printRequest, so the download concerns the template used for
    // printing. No record is needed, and none is passed.
    job.reportCode = QStringLiteral("04030");
    ListPrinting::run(job, this);
}
