/*
 * Keeps the client's shared database connection and session, and answers from them what a user may
 * do, which fleets a query may show and when a default period starts. The constructor publishes
 * the object through a file-level pointer that instance() hands out, so one object must exist
 * before instance() is called. Rights and the fleet condition are worked out from m_session at
 * each call, so a replaced session takes effect at the next one.
 */
#include "client/framework/Tfm_DM.h"

#include "common/IniFile.h"
#include "common/Msg.h"
#include "common/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
Tfm_DM* g_instance = nullptr;
}

Tfm_DM::Tfm_DM(QObject* parent) : QObject(parent) {
    g_instance = this;
}

Tfm_DM::~Tfm_DM() {
    sql_Con.close();
    if (!m_dashboardFile.isEmpty() && QFile::exists(m_dashboardFile))
        QFile::remove(m_dashboardFile);
    const QString dashboard = QDir(programDir()).filePath(QStringLiteral("dashboard"));
    if (QFileInfo::exists(dashboard))
        DeleteFolder(dashboard);
    // A newer object may have taken over the pointer, so the pointer is cleared only by its
    // current holder.
    if (g_instance == this)
        g_instance = nullptr;
}

Tfm_DM& Tfm_DM::instance() {
    Q_ASSERT(g_instance);
    return *g_instance;
}

bool Tfm_DM::exists() {
    return g_instance != nullptr;
}

QString Tfm_DM::programDir() {
    return IniFile::programDir();
}

bool Tfm_DM::HasRight(const QString& userCode, const QString& rightCode) {
    if (m_session.IsAdmin)
        return true;
    const QString user = userCode.trimmed();
    const QString right = rightCode.trimmed();
    try {
        // A direct grant (FLAG=2, PID holds the user code) is tried first; the role query runs
        // only when this finds nothing.
        if (!sql_Con
                 .select(QStringLiteral("SELECT FIRST 1 AUTOID FROM TRUAUTH WHERE FLAG=2 AND PID=? AND AUTHCODE=? "
                                        "AND STATEINDEX IN (2,3)"),
                         {user, right})
                 .isEmpty())
            return true;
        // PID holds role keys as text here, hence the cast of ROLEID before the comparison.
        return !sql_Con
                    .select(QStringLiteral("SELECT FIRST 1 AUTOID FROM TRUAUTH WHERE FLAG=1 AND PID IN "
                                           "(SELECT CAST(ROLEID AS VARCHAR(60)) FROM TUSERROLE WHERE CODE=?) "
                                           "AND AUTHCODE=? AND STATEINDEX IN (2,3)"),
                            {user, right})
                    .isEmpty();
    } catch (const db::DbError& e) {
        Log::dbFailure(lcUi(), e);
        return false;
    }
}

QDate Tfm_DM::DefaultStartDate(const QDate& date) const {
    // Both ends count: a length of 7 ending on 10 March gives 4 March, seven days in all.
    if (m_session.QueryUnit == 0)
        return date.addDays(-m_session.QueryLength).addDays(1);
    // One month back from 31 March clamps to 28 February in a common year, and the added day makes
    // it 1 March.
    if (m_session.QueryUnit == 1)
        return date.addMonths(-m_session.QueryLength).addDays(1);  // addMonths clamps to the month's last day
    return QDate(1899, 12, 30);  // the zero date
}

db::Decimal Tfm_DM::RoundTo(int decimals, const db::Decimal& value) {
    return value.rounded(decimals);
}

bool Tfm_DM::DeleteFolder(const QString& path) {
    QFileInfo fi(path);
    // exists() follows links, so the second test lets a dangling link through to be removed.
    if (!fi.exists() && !fi.isSymLink())
        return false;
    // A link to a folder is removed as a link; recursing into it would empty the folder it points
    // to.
    if (fi.isDir() && !fi.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

QList<qint64> Tfm_DM::FleetKeys() const {
    QList<qint64> keys;
    QString f = m_session.FleetFilter.trimmed();
    if (f.compare(QStringLiteral("ALL"), Qt::CaseInsensitive) == 0 || f.isEmpty())
        return keys;
    f.remove(u'(').remove(u')');
    // "(3, 5,x)" gives 3 and 5: empty parts are skipped and parts that are not numbers are
    // dropped.
    for (const QString& part : f.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 k = part.trimmed().toLongLong(&ok);
        if (ok)
            keys << k;
    }
    return keys;
}

db::SqlWhere Tfm_DM::FleetCondition(const QString& column) const {
    const QString f = m_session.FleetFilter.trimmed();
    if (f.compare(QStringLiteral("ALL"), Qt::CaseInsensitive) == 0)
        return {};
    const QList<qint64> keys = FleetKeys();
    // A filter without a usable number, such as "()", also ends here and narrows to rows without a
    // fleet.
    if (keys.isEmpty())
        return db::SqlWhere(QStringLiteral(" AND (") + column + QStringLiteral(" IS NULL)"));
    QVariantList params;
    for (qint64 k : keys)
        params << k;
    return db::SqlWhere(QStringLiteral(" AND ((") + column + QStringLiteral(" IS NULL) OR (coalesce(") + column +
                            QStringLiteral(",0) in (") + db::SqlWhere::placeholders(keys.size()) + QStringLiteral(")))"),
                        params);
}

QDateTime Tfm_DM::serverNow() {
    return m_clock.serverNow([this] { return sql_Con.serverNow(); });
}

void Tfm_DM::timerReadFailed() {
    if (m_timerReadsFailing)
        return;
    // Set before the message: timers keep running while it is on screen.
    m_timerReadsFailing = true;
    Msg::info(QStringLiteral("对不起,读取数据表失败!"));
}

