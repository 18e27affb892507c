/*
 * Supplies the text-message list and its editor as settings for the framework's base classes. The
 * list names its columns, search columns and re-send rule, while MessageQueueList does the
 * filtering and the transaction. In the editor, onNewRecord fills the creator and counters of a
 * new message, and validate checks the input and adds the creation time.
 */
#include "client/messaging/Tfm_SMS.h"

#include "common/Msg.h"
#include "client/framework/SmsQueue.h"
#include "client/framework/Tfm_DM.h"
#include "common/Log.h"

Tfm_SMS::Tfm_SMS(QWidget* parent) : MessageQueueList(QStringLiteral("号码或消息："), QStringLiteral("A.DTDATE"), parent) {
    setObjectName(QStringLiteral("fm_SMS"));
    setWindowTitle(QStringLiteral("短信管理"));
    RightCode = QStringLiteral("0213");
    ReportCode = QStringLiteral("04012");
}

QList<ListColumn> Tfm_SMS::listColumns() const {
    using C = ListColumn;
    // MSG holds at most the first 200 characters here, as cut by the dst_SMS statement. SENDFLAG
    // is shown through stateTexts, so 2 appears as "失败".
    return {C::text(QStringLiteral("AUTOID"), QStringLiteral("编号")).width(70).label(QStringLiteral("记录数：")),
            C::text(QStringLiteral("PHONE"), QStringLiteral("接收号码")).width(120).count(QStringLiteral("0")),
            C::text(QStringLiteral("MSG"), QStringLiteral("消息内容")).width(320),
            C::text(QStringLiteral("OPTNAME"), QStringLiteral("创建人")).width(80),
            C::text(QStringLiteral("DTDATE"), QStringLiteral("创建时间")).width(140),
            C::text(QStringLiteral("SENDFLAG"), QStringLiteral("状态")).width(60).texts(stateTexts()).align(Qt::AlignHCenter),
            C::text(QStringLiteral("SENDCOUNT"), QStringLiteral("重发次数")).width(70),
            C::text(QStringLiteral("SENDDATE"), QStringLiteral("发送时间")).width(140),
            C::text(QStringLiteral("MEMO"), QStringLiteral("错误信息")).width(200)};
}

// A.MSG is the table's own column, not the shortened one of the select, so a word beyond character
// 200 can be found although the list doesn't show it.
QStringList Tfm_SMS::searchColumns() const {
    return {QStringLiteral("A.PHONE"), QStringLiteral("A.MSG")};
}

// Called once per selected row inside the transaction of MessageQueueList::resend; an exception
// from here ends the batch.
void Tfm_SMS::resendRow(const QVariant& key) {
    SmsQueue::resend(key);
}

Tfm_SMSEdit::Tfm_SMSEdit(QWidget* parent) : Tfm_BaseSingleEdit(parent) {
    setObjectName(QStringLiteral("fm_SMSEdit"));
    setWindowTitle(QStringLiteral("短信管理"));
    resize(560, 240);
}

// Just the number and the text can be typed. The read-only fields are filled by onNewRecord and
// validate, or show what the stored record holds.
QList<FieldDef> Tfm_SMSEdit::fields() const {
    return {FieldDef::text(QStringLiteral("PHONE"), QStringLiteral("接收号码："), QStringLiteral("edt_Phone"))
                .must()
                .spanning()
                .hint(QStringLiteral("多个号码用逗号分隔")),
            FieldDef::of(FieldDef::Memo, QStringLiteral("MSG"), QStringLiteral("消息内容："), QStringLiteral("edt_Msg")).must(),
            FieldDef::text(QStringLiteral("OPTNAME"), QStringLiteral("创 建 人："), QStringLiteral("edt_OptName")).readonly(),
            FieldDef::text(QStringLiteral("DTDATE"), QStringLiteral("创建时间："), QStringLiteral("edt_Date")).readonly(),
            FieldDef::of(FieldDef::Radio, QStringLiteral("SENDFLAG"), QStringLiteral("发送状态："), QStringLiteral("rb_State"))
                .entries(MessageQueueList::stateTexts())
                .readonly()
                .spanning(),
            FieldDef::of(FieldDef::Integer, QStringLiteral("SENDCOUNT"), QStringLiteral("重发次数："), QStringLiteral("edt_Count"))
                .readonly(),
            FieldDef::text(QStringLiteral("SENDDATE"), QStringLiteral("发送时间："), QStringLiteral("edt_SendDate")).readonly()};
}

// A new message starts as waiting (flag 0) with no re-sends. The creation time is left to
// validate, so it reflects the moment of saving and not of opening the window.
void Tfm_SMSEdit::onNewRecord() {
    setValue(QStringLiteral("OPTNAME"), Tfm_DM::instance().session().UserName);
    setValue(QStringLiteral("SENDFLAG"), 0);
    setValue(QStringLiteral("SENDCOUNT"), 0);
}

// Stops at the first failed check, puts the cursor in that field and returns false. The empty
// checks come first, so the server is not asked for the time in vain.
bool Tfm_SMSEdit::validate() {
    if (text(QStringLiteral("PHONE")).isEmpty()) {
        Msg::info(QStringLiteral("对不起,接收号码不能为空!"));
        focusField(QStringLiteral("PHONE"));
        return false;
    }
    if (text(QStringLiteral("MSG")).isEmpty()) {
        Msg::info(QStringLiteral("对不起,消息内容不能为空!"));
        focusField(QStringLiteral("MSG"));
        return false;
    }
    // Restricted to new records, so that validating an existing one keeps its creation time.
    if (EditMode == Add) {
        // The time of queueing is the database server's, to the second.
        try {
            setValue(QStringLiteral("DTDATE"), SmsQueue::stamp());
        } catch (const db::DbError& e) {
            Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcDispatch());
            return false;
        }
    }
    return true;
}
