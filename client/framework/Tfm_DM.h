#pragma once
#include "client/framework/Clock.h"
#include "db/Connection.h"
#include "client/framework/DatasetDef.h"
#include "client/framework/Session.h"
#include "db/SqlWhere.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>

// The data module: the one database connection of the client, the login context every window
// reads, and the small shared operations (rights check, default query start, rounding,
// folder deletion, fleet condition, the clock).
class Tfm_DM : public QObject {
    Q_OBJECT
public:
    explicit Tfm_DM(QObject* parent = nullptr);
    ~Tfm_DM() override;

    // The instance of the run (the last one created and not yet destroyed).
    static Tfm_DM& instance();
    static bool exists();

    // The client's one attachment to the database.
    db::Connection& connection() { return sql_Con; }
    const db::Connection& connection() const { return sql_Con; }

    // The login context, read-only for everyone but the sign-in and the settings.
    const Session& session() const { return m_session; }
    // Replaces it (the sign-in, the main window's settings, the settings dialog).
    void setSession(Session session) { m_session = std::move(session); }
    // Changes part of it: `change` gets a copy to edit, which then replaces the session.
    template <typename Change>
    void changeSession(Change&& change) {
        Session s = m_session;
        change(s);
        m_session = std::move(s);
    }

    // Run state kept for the whole run: the dashboard's temporary page (removed at the end)
    // and the card kind the card register showed last.
    const QString& DashboardFile() const { return m_dashboardFile; }
    void setDashboardFile(const QString& path) { m_dashboardFile = path; }
    int LastCardKind() const { return m_lastCardKind; }
    void setLastCardKind(int kind) { m_lastCardKind = kind; }

    // The rights check: administrators hold every right; otherwise a grant to the user or to
    // one of the user's roles in state 2 or 3. A failing query counts as refused.
    bool HasRight(const QString& userCode, const QString& rightCode);
    // The first day of the default query period ending on `date`.
    QDate DefaultStartDate(const QDate& date) const;
    // Half away from zero at `decimals` places.
    static db::Decimal RoundTo(int decimals, const db::Decimal& value);
    // Deletes a file or a folder with everything in it, silently; true when it is gone.
    static bool DeleteFolder(const QString& path);

    // The fleet condition on a column (default "A.SSCD"): nothing for "ALL", only rows of no
    // fleet for an empty filter, otherwise rows of no fleet or of the user's fleets.
    db::SqlWhere FleetCondition(const QString& column = QStringLiteral("A.SSCD")) const;
    // The fleet keys of FleetFilter (empty for "ALL" and for the empty filter).
    QList<qint64> FleetKeys() const;

    // Reads made by timers (the new-request count, the leave clean-up, the status board, the
    // dashboard) share one failure notice: "对不起,读取数据表失败!" is shown when they start
    // failing, then they fail quietly until one of them succeeds again. Commands the user
    // starts report their own failures as always.
    void timerReadFailed();
    void timerReadSucceeded() { m_timerReadsFailing = false; }
    bool timerReadsFailing() const { return m_timerReadsFailing; }

    Clock& clock() { return m_clock; }
    QDate today() const { return m_clock.today(); }
    QDateTime now() const { return m_clock.now(); }
    QDateTime serverNow();

    // The folder of the program (Config.ini, report, GridStorage, dashboard …).
    static QString programDir();

private:
    db::Connection sql_Con;
    Session m_session;
    QString m_dashboardFile;
    int m_lastCardKind = 0;
    Clock m_clock;
    bool m_timerReadsFailing = false;
};
