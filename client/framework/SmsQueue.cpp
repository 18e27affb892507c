#include "client/framework/SmsQueue.h"

#include "common/IniFile.h"
#include "common/Msg.h"
#include "client/framework/Tfm_DM.h"
#include "common/Log.h"
#include "db/Transaction.h"

#include <exception>

namespace SmsQueue {
namespace {

// How a batch ends early; caught by queue() and queueWithin().
struct ReadFailure {
    db::DbError error;
};
struct WriteFailure {
    db::DbError error;
};

const QString kSysSet = QStringLiteral("SysSet");

}  // namespace

db::RowSet Batch::read(const QString& sql, const QVariantList& params) {
    try {
        return Tfm_DM::instance().connection().select(sql, params);
    } catch (const db::DbError& e) {
        throw ReadFailure{e};
    }
}

bool Batch::add(const QString& phone, const QString& message) {
    const QString number = phone.trimmed();
    if (number.isEmpty())
        return false;
    try {
        Tfm_DM::instance().connection().execute(
            QStringLiteral("INSERT INTO TSMSTASK (PHONE,MSG,DTDATE,OPTNAME,SENDFLAG,SENDCOUNT) VALUES (?,?,?,?,0,0)"),
            {number, message, m_time, m_optName});
    } catch (const db::DbError& e) {
        throw WriteFailure{e};
    }
    ++m_count;
    return true;
}

QDateTime stamp() {
    QDateTime t = Tfm_DM::instance().serverNow();
    if (!t.isValid())
        throw db::DbError(QStringLiteral("no server time"));
    // The three-argument QTime sets the milliseconds to 0: 10:15:42.678 becomes 10:15:42.
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));  // "yyyy-mm-dd hh:nn:ss"
    return t;
}

Outcome queue(const std::function<void(Batch&)>& produce) {
    Tfm_DM& dm = Tfm_DM::instance();
    db::Connection& con = dm.connection();
    Batch batch;
    try {
        batch.m_time = stamp();
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcDispatch());
        return Outcome::TimeFailed;
    }
    // Another write of this workstation is under way: its transaction must not take in the
    // batch, and nothing may be reported as queued when it was not.
    if (con.inTransaction()) {
        Msg::info(QStringLiteral("对不起,写任务队列失败!"));
        return Outcome::Busy;
    }
    batch.m_optName = dm.session().UserName.trimmed();
    try {
        db::Transaction tx(con);
        produce(batch);
        tx.commit();
    } catch (const WriteFailure& f) {
        Log::dbFailure(lcDispatch(), f.error);
        Msg::info(QStringLiteral("对不起,写数据表失败\r\r") + f.error.message());
        return Outcome::WriteFailed;
    } catch (const ReadFailure& f) {
        Msg::failed(QStringLiteral("对不起,读取数据表失败!"), f.error, lcDispatch());
        return Outcome::ReadFailed;
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,写任务队列失败!"), e, lcDispatch());
        return Outcome::Failed;
    } catch (...) {
        Msg::info(QStringLiteral("对不起,写任务队列失败!"));
        return Outcome::Failed;
    }
    Msg::info(QStringLiteral("写任务队列成功!"));
    return Outcome::Queued;
}

Outcome queue(const QList<Message>& messages) {
    // Capturing by reference works because queue() runs the producer before it returns.
    return queue([&messages](Batch& b) {
        for (const Message& m : messages)
            b.add(m.phone, m.text);
    });
}

int queueWithin(const std::function<void(Batch&)>& produce) {
    Tfm_DM& dm = Tfm_DM::instance();
    db::Connection& con = dm.connection();
    Batch batch;
    batch.m_time = stamp();
    batch.m_optName = dm.session().UserName.trimmed();
    // Joins the caller's transaction, whose rollback then takes the messages back too.
    try {
        db::Transaction tx(con, {.join = true});
        produce(batch);
        tx.commit();
    } catch (const WriteFailure& f) {
        throw f.error;
    } catch (const ReadFailure& f) {
        throw f.error;
    }
    return batch.count();
}

int queueWithin(const QList<Message>& messages) {
    return queueWithin([&messages](Batch& b) {
        for (const Message& m : messages)
            b.add(m.phone, m.text);
    });
}

void resend(const QVariant& key) {
    Tfm_DM::instance().connection().execute(
        QStringLiteral("UPDATE TSMSTASK SET SENDFLAG=0,SENDCOUNT=0,SENDDATE=null,MEMO=null WHERE AUTOID=?"), {key});
}

// With placeholder [NAME] and value Li, "Dear [name], [name]" becomes "Dear Li, [name]".
QString fillOnce(const QString& text, const QString& placeholder, const QString& value) {
    // An empty placeholder would be found at position 0 and put the value in front of the text.
    if (placeholder.isEmpty())
        return text;
    const qsizetype at = text.indexOf(placeholder, 0, Qt::CaseInsensitive);
    if (at < 0)
        return text;
    QString out = text;
    out.replace(at, placeholder.size(), value);
    return out;
}

// Escapes in one pass, so that added backslashes are not escaped again. The text It's becomes
// 'It''s', enclosing quotes included.
QString encodeTemplate(const QString& text) {
    QString body;
    body.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            body += QStringLiteral("\\\\");
            break;
        case u'\n':
            body += QStringLiteral("\\n");
            break;
        case u'\r':
            body += QStringLiteral("\\r");
            break;
        case u'\'':
            body += QStringLiteral("''");
            break;
        default:
            body += c;
        }
    }
    return u'\'' + body + u'\'';
}

QString decodeTemplate(const QString& stored) {
    // Only doubled quotes are reduced here; a single enclosing quote stays in the result.
    const QString v = QString(stored).replace(QStringLiteral("''"), QStringLiteral("'"));
    QString out;
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        const QChar c = v[i];
        // Pairs are taken from left to right, so two backslashes followed by the letter n give one
        // backslash and an n, not a line break. A backslash at the very end has no partner and is
        // kept.
        if (c == u'\\' && i + 1 < v.size()) {
            const QChar n = v[i + 1];
            if (n == u'n') {
                out += u'\n';
                ++i;
                continue;
            }
            if (n == u'r') {
                out += u'\r';
                ++i;
                continue;
            }
            if (n == u'\\') {
                out += u'\\';
                ++i;
                continue;
            }
        }
        out += c;  // any other backslash stays as written
    }
    return out;
}

QString storedTemplate(const QString& key) {
    return decodeTemplate(IniFile().readString(kSysSet, key));
}

void storeTemplate(const QString& key, const QString& text) {
    // Blanks and line breaks at either end of the template are dropped before it is stored.
    IniFile().writeString(kSysSet, key, encodeTemplate(text.trimmed()));
}

}  // namespace SmsQueue
