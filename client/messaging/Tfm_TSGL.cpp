/*
 * Supplies the push-notice list and its editor on top of the shared queue list and the framework's
 * edit window. The list adds its columns, search columns and re-send rule. The editor accepts a
 * receiver's name, and validate turns it into a registered name and device id before the record
 * may be stored, together with the server time from SmsQueue.
 */
#include "client/messaging/Tfm_TSGL.h"

#include "common/Msg.h"
#include "client/framework/PushQueue.h"
#include "client/framework/SmsQueue.h"
#include "client/framework/Tfm_DM.h"
#include "common/Log.h"

Tfm_TSGL::Tfm_TSGL(QWidget* parent) : MessageQueueList(QStringLiteral("接收人/标题/消息："), QStringLiteral("A.OPTTIME"), parent) {
    setObjectName(QStringLiteral("fm_TSGL"));
    setWindowTitle(QStringLiteral("推送记录"));
    RightCode = QStringLiteral("0214");
    ReportCode = QStringLiteral("04012");
}

QList<ListColumn> Tfm_TSGL::listColumns() const {
    using C = ListColumn;
    return {C::text(QStringLiteral("AUTOID"), QStringLiteral("编号")).width(70).label(QStringLiteral("记录数：")),
            C::text(QStringLiteral("JSR"), QStringLiteral("接收人")).width(90).count(QStringLiteral("0")),
            C::text(QStringLiteral("TITLE"), QStringLiteral("标题")).width(160),
            C::text(QStringLiteral("CONTENT"), QStringLiteral("内容")).width(280),
            C::text(QStringLiteral("OPTNAME"), QStringLiteral("创建人")).width(80),
            C::text(QStringLiteral("OPTTIME"), QStringLiteral("创建时间")).width(140),
            C::text(QStringLiteral("SENDFLAG"), QStringLiteral("状态")).width(60).texts(stateTexts()).align(Qt::AlignHCenter),
            C::text(QStringLiteral("SENDTIME"), QStringLiteral("发送时间")).width(140),
            C::text(QStringLiteral("MEMO"), QStringLiteral("错误信息")).width(200)};
}

QStringList Tfm_TSGL::searchColumns() const {
    return {QStringLiteral("A.JSR"), QStringLiteral("A.TITLE"), QStringLiteral("A.CONTENT")};
}

// Runs inside the transaction that MessageQueueList::resend holds around the selected rows.
void Tfm_TSGL::resendRow(const QVariant& key) {
    PushQueue::resend(key);
}

Tfm_TSGLEdit::Tfm_TSGLEdit(QWidget* parent) : Tfm_BaseSingleEdit(parent) {
    setObjectName(QStringLiteral("fm_TSGLEdit"));
    setWindowTitle(QStringLiteral("推送记录"));
    resize(560, 320);
}

// The receiver is the one required entry; title and content may stay empty. JSRCID has no field
// here, because validate sets it on the record directly.
QList<FieldDef> Tfm_TSGLEdit::fields() const {
    return {FieldDef::text(QStringLiteral("JSR"), QStringLiteral("接 收 人："), QStringLiteral("edt_JSR")).must(),
            FieldDef::text(QStringLiteral("TITLE"), QStringLiteral("标    题："), QStringLiteral("edt_Title")).spanning(),
            FieldDef::of(FieldDef::Memo, QStringLiteral("CONTENT"), QStringLiteral("内    容："), QStringLiteral("edt_Content")),
            FieldDef::text(QStringLiteral("OPTNAME"), QStringLiteral("创 建 人："), QStringLiteral("edt_OptName")).readonly(),
            FieldDef::text(QStringLiteral("OPTTIME"), QStringLiteral("创建时间："), QStringLiteral("edt_OptTime")).readonly(),
            FieldDef::text(QStringLiteral("SENDTIME"), QStringLiteral("发送时间："), QStringLiteral("edt_SendTime")).readonly(),
            FieldDef::of(FieldDef::Radio, QStringLiteral("SENDFLAG"), QStringLiteral("发送状态："), QStringLiteral("rb_State"))
                .entries(MessageQueueList::stateTexts())
                .readonly(),
            FieldDef::of(FieldDef::Memo, QStringLiteral("MEMO"), QStringLiteral("错误信息：")).readonly()};
}

// Creator and waiting state are known at once; receiver details and creation time have to wait for
// validate.
void Tfm_TSGLEdit::onNewRecord() {
    setValue(QStringLiteral("OPTNAME"), Tfm_DM::instance().session().UserName);
    setValue(QStringLiteral("SENDFLAG"), 0);
}

bool Tfm_TSGLEdit::validate() {
    // An existing notice passes unchecked, which keeps its stored device id and creation time as
    // they were.
    if (EditMode != Add)
        return true;
    const QString name = text(QStringLiteral("JSR"));
    if (name.isEmpty()) {
        Msg::info(QStringLiteral("对不起,接收人不能为空!"));
        focusField(QStringLiteral("JSR"));
        return false;
    }
    std::optional<PushQueue::Receiver> to;
    QDateTime when;
    // Both reads finish before the first setValue, so a database error leaves the record's values
    // untouched.
    try {
        to = PushQueue::receiverByName(name);
        when = SmsQueue::stamp();
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcDispatch());
        return false;
    }
    // An unknown name gives an empty optional, which has to be tested before hasDevice is asked.
    // Both cases end in the same message.
    if (!to || !to->hasDevice()) {
        Msg::info(QStringLiteral("对不起,接收人〖") + name + QStringLiteral("〗未登记手机设备,无法推送!"));
        focusField(QStringLiteral("JSR"));
        return false;
    }
    // The typed name is replaced by the one the look-up returned, so name and device id come from
    // the same receiver. The device id is fixed at this point: validate does not look it up again
    // for a stored notice.
    setValue(QStringLiteral("JSR"), to->name);
    setValue(QStringLiteral("JSRCID"), to->deviceId);
    setValue(QStringLiteral("OPTTIME"), when);
    return true;
}
