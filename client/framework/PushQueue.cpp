#include "client/framework/PushQueue.h"

#include "client/framework/SmsQueue.h"
#include "client/framework/Tfm_DM.h"

namespace PushQueue {
namespace {

// A staff member with the device of the user account of the same code.
const QString kReceiver = QStringLiteral(
    "SELECT FIRST 1 D.AUTOID, D.CODE, D.NAME, U.CID FROM TDRIVER D LEFT JOIN TUSER U ON U.CODE=D.CODE WHERE ");
// Staff with a device first, then the oldest entry.
const QString kReceiverOrder = QStringLiteral(" ORDER BY CASE WHEN TRIM(COALESCE(U.CID,''))='' THEN 1 ELSE 0 END, D.AUTOID");

std::optional<Receiver> receiverWhere(const QString& condition, const QVariant& value) {
    const db::RowSet rows = Tfm_DM::instance().connection().select(kReceiver + condition + kReceiverOrder, {value});
    if (rows.isEmpty())
        return std::nullopt;
    Receiver r;
    r.staffKey = rows.value(0, QStringLiteral("AUTOID"));
    r.code = rows.value(0, QStringLiteral("CODE")).toString().trimmed();
    r.name = rows.value(0, QStringLiteral("NAME")).toString().trimmed();
    r.deviceId = rows.value(0, QStringLiteral("CID")).toString().trimmed();
    return r;
}

}  // namespace

// Typed text of any length: wider than the column it names nobody, instead of failing.
static std::optional<Receiver> receiverByText(const QString& column, const QString& text) {
    if (text.size() > db::SqlWhere::kTextParamLength)
        return std::nullopt;
    return receiverWhere(column + QStringLiteral("=") + db::SqlWhere::textParam(), text);
}

std::optional<Receiver> receiverByCode(const QString& code) {
    return receiverByText(QStringLiteral("D.CODE"), code.trimmed());
}

std::optional<Receiver> receiverByName(const QString& name) {
    return receiverByText(QStringLiteral("D.NAME"), name.trimmed());
}

std::optional<Receiver> receiverByKey(const QVariant& key) {
    return receiverWhere(QStringLiteral("D.AUTOID=?"), key);
}

QVariant add(const Notice& notice) {
    Tfm_DM& dm = Tfm_DM::instance();
    const QDateTime when = SmsQueue::stamp();
    const db::RowSet rows = dm.connection().select(
        QStringLiteral("INSERT INTO TAPPTS (TITLE,CONTENT,PAYLOAD,JSR,JSRCID,SENDFLAG,SENDTIME,OPTNAME,OPTTIME) "
                       "VALUES (?,?,null,?,?,0,null,?,?) RETURNING AUTOID"),
        {notice.title, notice.content, notice.receiver, notice.deviceId, dm.session().UserName.trimmed(), when});
    return rows.value(0, QStringLiteral("AUTOID"));
}

QVariant add(const Receiver& to, const QString& title, const QString& content) {
    return add(Notice{title, content, to.name, to.deviceId});
}

void resend(const QVariant& key) {
    Tfm_DM::instance().connection().execute(QStringLiteral("UPDATE TAPPTS SET SENDFLAG=0,SENDTIME=null,MEMO=null WHERE AUTOID=?"),
                                       {key});
}

}  // namespace PushQueue
