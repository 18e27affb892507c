// jy_dbadmin: create, upgrade (also of damaged and older databases), demo data and the cipher.
#include "dbadmin/AdminTool.h"
#include "db/Connection.h"
#include "dbadmin/DemoData.h"
#include "schema/SchemaScripts.h"
#include "dbadmin/SchemaUpgrader.h"
#include "common/TSecurity.h"
#include "common/Gbk.h"
#include "tests/support/TestDb.h"

#include <QtTest>

#include <sodium.h>

#include <memory>

using db::Connection;

namespace {

// What one run of the tool leaves behind. The two outputs are kept apart so that a test can ask
// for a message on the error stream in particular.
struct RunResult {
    int code;
    QString out;
    QString err;
};

// Runs the tool inside the test process. The arguments start with the command itself, without a
// program name before it.
RunResult runTool(const QStringList& args) {
    QString out, err;
    QTextStream o(&out), e(&err);
    const int code = admintool::run(args, o, e);
    // The streams buffer, so both have to be flushed before the strings are copied into the
    // result.
    o.flush();
    e.flush();
    return {code, out, err};
}

// Everything about the database's structure and delivered rows that an upgrade may touch,
// one line per item, sorted. Column positions are left out: an added column comes last.
QStringList snapshot(Connection& c) {
    QStringList out;
    // Runs one query and adds a line per row, made of the kind and the values joined by bars, such
    // as right|0406|04|车辆分析|00\04. Values are trimmed because the engine pads names in its system
    // tables with blanks.
    auto add = [&](const QString& kind, const QString& sql) {
        const db::RowSet r = c.select(sql);
        for (int i = 0; i < r.rowCount(); ++i) {
            QStringList parts{kind};
            for (int k = 0; k < r.columnCount(); ++k)
                parts.append(r.value(i, k).toString().trimmed());
            out.append(parts.join(u'|'));
        }
    };
    // A column can get its null flag and its default from itself or from the field definition it
    // is based on, so both places are read. The filter on the system flag leaves out the engine's
    // own tables.
    add(QStringLiteral("column"), QStringLiteral(
        "SELECT RF.RDB$RELATION_NAME, RF.RDB$FIELD_NAME, F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_SCALE, "
        "F.RDB$FIELD_PRECISION, F.RDB$CHARACTER_LENGTH, RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, RF.RDB$DEFAULT_SOURCE, "
        "F.RDB$DEFAULT_SOURCE FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"));
    // The description belongs to the comparison because the upgrade keeps the fingerprint of an
    // index's script there; a difference in it would make the next upgrade act again.
    add(QStringLiteral("index"), QStringLiteral(
        "SELECT I.RDB$INDEX_NAME, I.RDB$RELATION_NAME, I.RDB$UNIQUE_FLAG, I.RDB$INDEX_INACTIVE, I.RDB$EXPRESSION_SOURCE, "
        "I.RDB$DESCRIPTION, (SELECT LIST(TRIM(S.RDB$FIELD_NAME)) FROM RDB$INDEX_SEGMENTS S WHERE S.RDB$INDEX_NAME = I.RDB$INDEX_NAME) "
        "FROM RDB$INDICES I WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0"));
    // Includes whether a trigger is switched off, so a rule that exists but does not run shows up
    // as a difference.
    add(QStringLiteral("trigger"), QStringLiteral(
        "SELECT RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, RDB$TRIGGER_INACTIVE, "
        "RDB$DESCRIPTION FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    add(QStringLiteral("procedure"), QStringLiteral(
        "SELECT RDB$PROCEDURE_NAME, RDB$DESCRIPTION FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    add(QStringLiteral("function"), QStringLiteral(
        "SELECT RDB$FUNCTION_NAME, RDB$DESCRIPTION FROM RDB$FUNCTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    add(QStringLiteral("exception"), QStringLiteral(
        "SELECT RDB$EXCEPTION_NAME, RDB$MESSAGE, RDB$DESCRIPTION FROM RDB$EXCEPTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    // Names only: the current values move with each inserted row and would make two equal
    // structures look different.
    add(QStringLiteral("generator"), QStringLiteral(
        "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    add(QStringLiteral("right"), QStringLiteral("SELECT CODE, PCODE, NAME, PATH FROM TAUTHLIST"));
    add(QStringLiteral("parameter"), QStringLiteral("SELECT CCODE, CODE, NAME, STOP FROM TDICTIONARY"));
    // The stored password is part of the line, so an upgrade that set it back would be noticed.
    add(QStringLiteral("user"), QStringLiteral("SELECT CODE, PWD, \"ADMIN\", STOP FROM TUSER"));
    // The queries have no ORDER BY, so without sorting the same database could give two different
    // lists.
    out.sort();
    return out;
}

// Works on its own copy of the list and returns it, so the scripts the caller passed stay as they
// were. A text that is not found changes nothing, without any sign of it.
QList<schema::Script> replaced(QList<schema::Script> scripts, const QString& from, const QString& to) {
    for (auto& s : scripts)
        s.text.replace(from, to);
    return scripts;
}

double num(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<db::Decimal>())
        return v.value<db::Decimal>().toDouble();
    return v.toDouble();
}

}  // namespace

// Tests of the upgrade and the demo data work on a copy of the template database that they ask for
// themselves; those of the command line create their own files or need no database.
class TstDbAdmin : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;
    // Usable only after copyTemplate, as m_db is empty at the start of each test.
    Connection& c() { return m_db->connection(); }
    // Replaces the copy held so far. On false there is no template to copy, and the caller skips
    // its test.
    bool copyTemplate() {
        m_db = std::make_unique<TestDb>();
        return m_db->makeCopy();
    }

private slots:
    void initTestCase() {
        // The databases these tests create are thrown away: no need to wait for the disk.
        qputenv("JY_DB_NO_FORCED_WRITES", "1");
    }
    // Runs after each test, failed ones included, so no copy lives on into the next one.
    void cleanup() { m_db.reset(); }

    // --- upgrade -----------------------------------------------------------------------------

    void upgradeOfAnUpToDateDatabaseChangesNothing() {
        if (!copyTemplate())
            QSKIP("no template database");
        const QStringList before = snapshot(c());
        // The first run must find nothing to do in a delivered database; the second shows that the
        // first left nothing behind for a later one.
        for (int run = 0; run < 2; ++run) {
            SchemaUpgrader up(c());
            QCOMPARE(up.apply(schema::scripts()), 0);
            QVERIFY(up.warnings().isEmpty());
        }
        QCOMPARE(snapshot(c()), before);
    }

    void upgradeRepairsADamagedDatabase() {
        if (!copyTemplate())
            QSKIP("no template database");
        // Taken before any damage: the upgrade has to bring the database back to exactly these
        // lines.
        const QStringList expected = snapshot(c());
        // This vehicle exists before the sequence is set back, so its key lies above the value the
        // sequence restarts from.
        const qint64 car = c().select(QStringLiteral("INSERT INTO TCAR (CODE,STATUS,STOP) VALUES ('京A1','可用',0) RETURNING AUTOID")).int64(0, QStringLiteral("AUTOID"));
        // The order matters: while TCAR_LOG exists, the columns it reads cannot be dropped.
        // CZMOBILE is dropped and added again because the engine does not let a VARCHAR be
        // shortened in place. The changed name of right 01 has to be put back as well, as the
        // final comparison covers the names of the rights.
        const QStringList damage = {
            // the vehicles' log trigger reads every column: an older database had none
            QStringLiteral("DROP TRIGGER TCAR_LOG"),
            QStringLiteral("ALTER TABLE TCAR DROP MEMO"),
            QStringLiteral("ALTER TABLE TCAR DROP CZMOBILE"),
            QStringLiteral("ALTER TABLE TCAR ADD CZMOBILE VARCHAR(20)"),
            QStringLiteral("DROP TABLE TAPPTS"),
            QStringLiteral("DROP TRIGGER TWXGL_BI0"),
            QStringLiteral("DROP INDEX IX_TCCGL_DTDATE"),
            QStringLiteral("CREATE OR ALTER PROCEDURE JY_DRIVER_STATE (DRIVERID NUMERIC(15,0)) AS BEGIN END"),
            QStringLiteral("CREATE OR ALTER EXCEPTION JY_CARD_UNKNOWN 'changed'"),
            QStringLiteral("DROP INDEX UX_TETC_CODE"),
            QStringLiteral("DELETE FROM TAUTHLIST WHERE CODE IN ('0604','060208')"),
            QStringLiteral("UPDATE TAUTHLIST SET NAME='改过' WHERE CODE='01'"),
            QStringLiteral("DELETE FROM TDICTIONARY WHERE CCODE='B807'"),
            QStringLiteral("ALTER SEQUENCE GEN_TCAR RESTART WITH 0"),
        };
        for (const QString& sql : damage)
            c().execute(sql);
        c().close();
        c().open(m_db->params());

        QStringList log;
        SchemaUpgrader up(c(), [&](const QString& line) { log.append(line); });
        // A lower bound for the number of changes; the lines checked below tell which repairs have
        // to be among them.
        QVERIFY(up.apply(schema::scripts()) >= 8);
        QVERIFY(up.warnings().isEmpty());
        // Only the start of a line is compared, because the line for the generator ends in a value
        // that depends on the keys in the table.
        for (const char* expectedLine : {"added column TCAR.MEMO", "widened column TCAR.CZMOBILE to VARCHAR(200)",
                                         "created table TAPPTS", "created trigger TWXGL_BI0", "created index IX_TCCGL_DTDATE",
                                         "updated procedure JY_DRIVER_STATE", "updated exception JY_CARD_UNKNOWN",
                                         "created index UX_TETC_CODE", "created trigger TCAR_LOG",
                                         "moved generator GEN_TCAR to"}) {
            bool seen = false;
            for (const QString& l : log)
                seen = seen || l.startsWith(QLatin1String(expectedLine));
            QVERIFY2(seen, qPrintable(QString::fromUtf8(expectedLine) + QStringLiteral(" not in: ") + log.join(u'|')));
        }
        // Holds although MEMO now stands last in its table, since snapshot leaves column positions
        // out.
        QCOMPARE(snapshot(c()), expected);

        // Running it again changes nothing.
        SchemaUpgrader again(c());
        QCOMPARE(again.apply(schema::scripts()), 0);

        // The repaired rules work: keys go on after the existing vehicle, the visit rule is back.
        const qint64 next = c().select(QStringLiteral("INSERT INTO TCAR (CODE,STATUS,STOP) VALUES ('京A2','可用',0) RETURNING AUTOID")).int64(0, QStringLiteral("AUTOID"));
        // Had the sequence stayed where the damage put it, it would hand out keys again that
        // existing vehicles already have.
        QVERIFY(next > car);
        // The visit has no QCDATE and is therefore open, so the restored trigger has to set the
        // vehicle to 维修.
        c().execute(QStringLiteral("INSERT INTO TWXGL (CARID,DTDATE) VALUES (?,CURRENT_DATE)"), {next});
        QCOMPARE(c().scalar(QStringLiteral("SELECT STATUS FROM TCAR WHERE AUTOID=?"), {next}).toString(), QStringLiteral("维修"));
        const qint64 push = c().select(QStringLiteral("INSERT INTO TAPPTS (TITLE,SENDFLAG) VALUES ('t',0) RETURNING AUTOID")).int64(0, QStringLiteral("AUTOID"));
        QVERIFY(push > 0);
    }

    // "车辆分析" came with an upgrade: the database that lacks the right gets it under the report
    // centre, and the roles holding the report centre get it in the same state; a grant taken
    // away afterwards stays away at the next upgrade.
    void upgradeBringsTheAnalysisRightToTheReportRoles() {
        if (!copyTemplate())
            QSKIP("no template database");
        // Takes the right and all grants away, so that the grants found later come either from the
        // four inserts below or from the upgrade.
        c().execute(QStringLiteral("DELETE FROM TAUTHLIST WHERE CODE='0406'"));
        c().execute(QStringLiteral("DELETE FROM TRUAUTH"));
        const QString grant = QStringLiteral("INSERT INTO TRUAUTH (FLAG,PID,AUTHCODE,STATEINDEX) VALUES (?,?,?,?)");
        c().execute(grant, {1, QStringLiteral("7"), QStringLiteral("04"), 2});  // a role with the report centre
        c().execute(grant, {1, QStringLiteral("8"), QStringLiteral("04"), 3});  // partly
        c().execute(grant, {1, QStringLiteral("9"), QStringLiteral("0201"), 2});  // another right only
        c().execute(grant, {2, QStringLiteral("U1"), QStringLiteral("04"), 2});  // a user's own grant: not a role
        SchemaUpgrader up(c());
        up.apply(schema::scripts());
        QCOMPARE(c().scalar(QStringLiteral("SELECT NAME||'/'||PCODE||'/'||PATH FROM TAUTHLIST WHERE CODE='0406'")).toString(),
                 QStringLiteral("车辆分析/04/00\\04"));
        // Lists the grants of right 0406 as FLAG:PID:STATEINDEX, so 1:7:2 means role 7 with state
        // 2.
        auto granted = [&] {
            const db::RowSet r = c().select(QStringLiteral(
                "SELECT FLAG||':'||PID||':'||STATEINDEX G FROM TRUAUTH WHERE AUTHCODE='0406' ORDER BY FLAG,PID"));
            QStringList out;
            for (int i = 0; i < r.rowCount(); ++i)
                out << r.text(i, QStringLiteral("G"));
            return out;
        };
        // Roles 7 and 8 get the new right with the state they have for 04. Role 9 lacks the report
        // centre, and U1 is a user, so neither appears.
        QCOMPARE(granted(), (QStringList{QStringLiteral("1:7:2"), QStringLiteral("1:8:3")}));
        // The right itself exists now, and the next upgrade has to take that as the sign that the
        // grants were already handed out.
        c().execute(QStringLiteral("DELETE FROM TRUAUTH WHERE AUTHCODE='0406' AND PID='7'"));
        SchemaUpgrader again(c());
        again.apply(schema::scripts());
        QCOMPARE(granted(), QStringList{QStringLiteral("1:8:3")});
    }

    void upgradeFollowsChangedScripts() {
        if (!copyTemplate())
            QSKIP("no template database");
        // A later version of the scripts: a rule with a changed body and an index with another column list.
        const auto newer = replaced(replaced(schema::scripts(),
                                             QStringLiteral("CREATE INDEX IX_TCCGL_DTDATE ON TCCGL (DTDATE);"),
                                             QStringLiteral("CREATE INDEX IX_TCCGL_DTDATE ON TCCGL (DTDATE, CARID);")),
                                    QStringLiteral("-- A deleted open visit no longer holds its vehicle at the workshop."),
                                    QStringLiteral("-- An open visit that is deleted frees its vehicle."));
        QStringList log;
        SchemaUpgrader up(c(), [&](const QString& line) { log.append(line); });
        // Two changes, the index and the trigger. In the trigger just a comment inside the body
        // differs, so the comparison goes by the script's text. If the wording searched for above
        // were no longer in the scripts, nothing would be replaced and this count would fail.
        QCOMPARE(up.apply(newer), 2);
        QVERIFY(log.contains(QStringLiteral("recreated index IX_TCCGL_DTDATE")));
        QVERIFY(log.contains(QStringLiteral("updated trigger TWXGL_AD0")));
        // The inner query sorts the segments by position, so the joined text shows the order of
        // the columns in the index and not merely which ones it has.
        QCOMPARE(c().scalar(QStringLiteral("SELECT LIST(TRIM(RDB$FIELD_NAME)) FROM (SELECT RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS "
                                           "WHERE RDB$INDEX_NAME='IX_TCCGL_DTDATE' ORDER BY RDB$FIELD_POSITION)")).toString(),
                 QStringLiteral("DTDATE,CARID"));
        SchemaUpgrader again(c());
        QCOMPARE(again.apply(newer), 0);
    }

    // A database of a version before the due-date indexes gets them, and the reminder counts
    // read them afterwards.
    void upgradeAddsTheDueDateIndexes() {
        if (!copyTemplate())
            QSKIP("no template database");
        // The database is otherwise up to date, so the size of this list is also the exact number
        // of changes the upgrade has to report.
        const QStringList indexes = {"IX_TNJGL_DUEOPEN", "IX_TBXGL_DUEOPEN", "IX_TFEE_DUEOPEN",   "IX_TSRGL_DUEOPEN",
                                     "IX_TWXGL_DUEOPEN", "IX_TWXGL_DUEKM",   "IX_TDRIVER_DUEOPEN"};
        // The engine uses an index on an expression only for a condition with the same expression,
        // so the IIF has to be written here as it is in the index.
        const QString count = QStringLiteral("SELECT COUNT(A.AUTOID) FROM TNJGL A WHERE IIF(A.NOTEFLAG<>1, A.YXQX, NULL)<=CAST(? AS DATE)");
        for (const QString& ix : indexes)
            c().execute(QStringLiteral("DROP INDEX ") + ix);
        // Makes sure the plan does not name the index beforehand; otherwise the check after the
        // upgrade would prove nothing.
        QVERIFY(!c().plan(count).contains(QStringLiteral("IX_TNJGL_DUEOPEN")));
        c().close();
        c().open(m_db->params());
        QStringList log;
        SchemaUpgrader up(c(), [&](const QString& line) { log.append(line); });
        QCOMPARE(up.apply(schema::scripts()), indexes.size());
        QVERIFY(up.warnings().isEmpty());
        for (const QString& ix : indexes)
            QVERIFY2(log.contains(QStringLiteral("created index ") + ix), qPrintable(ix + ": " + log.join(u'|')));
        // A new connection prepares the query afresh, so the plan is chosen with the new indexes
        // in place.
        c().close();
        c().open(m_db->params());
        QVERIFY(c().plan(count).contains(QStringLiteral("IX_TNJGL_DUEOPEN")));
        SchemaUpgrader again(c());
        QCOMPARE(again.apply(schema::scripts()), 0);
    }

    void upgradeKeepsValuesThatWereSet() {
        if (!copyTemplate())
            QSKIP("no template database");
        c().execute(QStringLiteral("UPDATE TDICTIONARY SET NAME='北京景辕' WHERE CCODE='A999'"));
        // For this parameter the set value stands in CODE itself. An upgrade that looked for the
        // delivered row by its CODE would miss it and add a second one.
        c().execute(QStringLiteral("UPDATE TDICTIONARY SET CODE='1' WHERE CCODE='SYS_SP'"));
        c().execute(QStringLiteral("UPDATE TUSER SET PWD='hash' WHERE CODE='ADMIN'"));
        SchemaUpgrader up(c());
        // Zero changes although three values differ from the delivered ones: the upgrade adds
        // parameters and users that are missing but does not set existing ones back.
        QCOMPARE(up.apply(schema::scripts()), 0);
        QCOMPARE(c().scalar(QStringLiteral("SELECT NAME FROM TDICTIONARY WHERE CCODE='A999'")).toString(), QStringLiteral("北京景辕"));
        QCOMPARE(c().scalar(QStringLiteral("SELECT CODE FROM TDICTIONARY WHERE CCODE='SYS_SP'")).toString(), QStringLiteral("1"));
        QCOMPARE(c().scalar(QStringLiteral("SELECT PWD FROM TUSER WHERE CODE='ADMIN'")).toString(), QStringLiteral("hash"));
        // Shows that ADMIN was not delivered a second time because of the changed password.
        QCOMPARE(c().scalar(QStringLiteral("SELECT COUNT(*) FROM TUSER")).toInt(), 1);
    }

    void upgradeSwitchesRulesBackOn() {
        if (!copyTemplate())
            QSKIP("no template database");
        // An older import switched the visit rule off and ended without switching it on.
        c().execute(QStringLiteral("ALTER TRIGGER TWXGL_BI0 INACTIVE"));
        SchemaUpgrader up(c());
        // Exactly one change: the trigger's body is as it should be, and switching it on counts by
        // itself.
        QCOMPARE(up.apply(schema::scripts()), 1);
        QCOMPARE(c().scalar(QStringLiteral("SELECT RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME='TWXGL_BI0'")).toInt(), 0);
    }

    void upgradeRecomputesTripFigures() {
        if (!copyTemplate())
            QSKIP("no template database");
        // Trips written while the rules were missing (an older database).
        const qint64 car = c().select(QStringLiteral("INSERT INTO TCAR (CODE,STATUS,STOP) VALUES ('京A3','可用',0) RETURNING AUTOID")).int64(0, QStringLiteral("AUTOID"));
        // While this trigger is off, a new trip does not reach the figures kept on its vehicle,
        // which is the state the upgrade has to mend.
        c().execute(QStringLiteral("ALTER TRIGGER TCCGL_AI0 INACTIVE"));
        c().execute(QStringLiteral("INSERT INTO TCCGL (CARID,DTDATE,SCDATE,CCLC,SCLC) VALUES (?,CURRENT_TIMESTAMP,CURRENT_TIMESTAMP,0,420)"), {car});
        // Switched on again before the upgrade, so that what is left to mend is the figures and
        // not the rule.
        c().execute(QStringLiteral("ALTER TRIGGER TCCGL_AI0 ACTIVE"));
        // Confirms that the trip went uncounted; without this the checks after the upgrade could
        // pass with nothing recomputed.
        QCOMPARE(c().scalar(QStringLiteral("SELECT MAXCCCS FROM TCAR WHERE AUTOID=?"), {car}).toInt(), 0);
        SchemaUpgrader up(c());
        up.apply(schema::scripts());
        QCOMPARE(c().scalar(QStringLiteral("SELECT MAXCCCS FROM TCAR WHERE AUTOID=?"), {car}).toInt(), 1);
        // MAXSCLC is the highest SCLC among the vehicle's trips, here the 420 of the single one.
        QCOMPARE(num(c().scalar(QStringLiteral("SELECT MAXSCLC FROM TCAR WHERE AUTOID=?"), {car})), 420.0);
    }

    // An older database: card numbers had plain indexes, and a number could be given to more
    // than one card. The upgrade lists those numbers with the cards' keys and stops before it
    // changes anything; once they are mended it makes the numbers unique.
    void upgradeStopsOnCardsSharingANumber() {
        if (!copyTemplate())
            QSKIP("no template database");
        // The plain index as an earlier version made it. Its fingerprint is stored as its comment
        // below, the way the upgrade marks its own indexes.
        const QString oldIndex = QStringLiteral("CREATE INDEX IX_TYCARD_CODE ON TYCARD (CODE)");
        // The unique indexes go first, or the engine would refuse the shared numbers inserted
        // next. IX_TCCGL_DTDATE has nothing to do with cards: it is a repair waiting to be done,
        // which shows whether a stopped upgrade has changed anything.
        for (const QString& sql : {QStringLiteral("DROP INDEX UX_TYCARD_CODE"), QStringLiteral("DROP INDEX UX_TETC_CODE"),
                                   QStringLiteral("DROP INDEX IX_TCCGL_DTDATE"), oldIndex,
                                   QStringLiteral("COMMENT ON INDEX IX_TYCARD_CODE IS '%1'").arg(SchemaUpgrader::fingerprint(oldIndex))})
            c().execute(sql);
        // Inserts a card with this number and returns its key. It is used again at the end, where
        // the insert has to fail.
        auto card = [&](const QString& code) {
            return c().select(QStringLiteral("INSERT INTO TYCARD (CODE,DTDATE,STOP,ZKFLAG,YDFLAG) VALUES (?,CURRENT_DATE,0,0,0) RETURNING AUTOID"),
                              {code}).int64(0, QStringLiteral("AUTOID"));
        };
        auto etc = [&](const QString& code) {
            return c().select(QStringLiteral("INSERT INTO TETC (CODE,DTDATE,STOP) VALUES (?,CURRENT_DATE,0) RETURNING AUTOID"), {code})
                .int64(0, QStringLiteral("AUTOID"));
        };
        // The cards sharing Y1 are the first, second and fifth, with others between them, so the
        // listing has to group by number and not just compare neighbours. 油卡一 covers a number
        // outside ASCII.
        const qint64 y1 = card(QStringLiteral("Y1")), y2 = card(QStringLiteral("Y1")), y3 = card(QStringLiteral("油卡一"));
        const qint64 y4 = card(QStringLiteral("油卡一")), y5 = card(QStringLiteral("Y1"));
        card(QStringLiteral("Y2"));
        const qint64 e1 = etc(QStringLiteral("E1")), e2 = etc(QStringLiteral("E1"));
        etc(QStringLiteral("E2"));
        c().execute(QStringLiteral("INSERT INTO TCZJL (CODE,FSE,FKFS,ZKCODE) VALUES ('Y1',50,'现金','')"));  // booked on all three
        const QStringList before = snapshot(c());
        // Each number with its balance, in the order of the keys, which snapshot does not cover.
        // Comparing it later shows that the stopped upgrade has not recomputed balances either.
        const QString rows = QStringLiteral("SELECT LIST(CODE || '=' || YE) FROM (SELECT CODE, YE FROM TYCARD ORDER BY AUTOID)");
        const QString cards = c().scalar(rows).toString();
        const QString path = m_db->path();
        // Closed so that the tool does not meet tables held by this connection when it works on
        // the indexes.
        c().close();

        RunResult r = runTool({QStringLiteral("upgrade"), path});
        // Failed and not Usage: the command line is in order, it is the data that stops the
        // upgrade.
        QCOMPARE(r.code, int(admintool::Failed));
        QVERIFY2(r.err.contains(QStringLiteral("Nothing was changed")), qPrintable(r.err));
        for (const QString& line : {QStringLiteral("TYCARD.CODE = 'Y1': AUTOID %1, %2, %3").arg(y1).arg(y2).arg(y5),
                                    QStringLiteral("TYCARD.CODE = '油卡一': AUTOID %1, %2").arg(y3).arg(y4),
                                    QStringLiteral("TETC.CODE = 'E1': AUTOID %1, %2").arg(e1).arg(e2)})
            QVERIFY2(r.err.contains(line), qPrintable(line + QStringLiteral(" not in: ") + r.err));
        // Numbers held by a single card must not be listed, or the administrator would be sent
        // after rows that are fine.
        QVERIFY(!r.err.contains(QStringLiteral("'Y2'")));
        QVERIFY(!r.err.contains(QStringLiteral("'E2'")));
        c().open(m_db->params());
        // IX_TCCGL_DTDATE is still missing here too: the check for shared numbers has to come
        // before the first repair, even an unrelated one.
        QCOMPARE(snapshot(c()), before);
        QCOMPARE(c().scalar(rows).toString(), cards);
        c().close();

        // The administrator gives each card a number of its own; the upgrade goes through.
        c().open(m_db->params());
        // The first card of each group keeps its number and the others get their key appended: a
        // card Y1 with key 2 becomes Y1-2. As keys differ, the new numbers cannot clash with one
        // another.
        c().execute(QStringLiteral("UPDATE TYCARD SET CODE=CODE || '-' || AUTOID WHERE AUTOID IN (?,?,?)"), {y2, y4, y5});
        c().execute(QStringLiteral("UPDATE TETC SET CODE='E3' WHERE AUTOID=?"), {e2});
        c().close();
        r = runTool({QStringLiteral("upgrade"), path});
        QVERIFY2(r.code == int(admintool::Ok), qPrintable(r.out + r.err));
        // Besides the unique indexes this run also makes the repair the stopped one left alone,
        // and drops the plain index that the unique one replaces.
        for (const char* line : {"created index UX_TYCARD_CODE", "created index UX_TETC_CODE", "dropped index IX_TYCARD_CODE",
                                 "created index IX_TCCGL_DTDATE"})
            QVERIFY2(r.out.contains(QLatin1String(line)), qPrintable(QLatin1String(line) + QStringLiteral(" not in: ") + r.out));
        c().open(m_db->params());
        QCOMPARE(c().scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME='IX_TYCARD_CODE'")).toInt(), 0);
        // The first card still has Y1, so the engine itself now refuses a second one, whichever
        // program tries to save it.
        QVERIFY_THROWS_EXCEPTION(db::DbError, card(QStringLiteral("Y1")));
        QVERIFY_THROWS_EXCEPTION(db::DbError, etc(QStringLiteral("E1")));
        // The five cards of the two shared numbers and Y2; the insert refused above adds none.
        QCOMPARE(c().scalar(QStringLiteral("SELECT COUNT(*) FROM TYCARD")).toInt(), 6);  // no card was deleted
        c().close();
        r = runTool({QStringLiteral("upgrade"), path});
        QCOMPARE(r.code, int(admintool::Ok));
        QVERIFY(r.out.contains(QStringLiteral("up to date")));
    }

    // Master-data codes of an older database, where two workstations could save the same code:
    // the upgrade lists the rows sharing a code and stops; once they are mended the code is unique
    // (a code within its category, for the dictionary).
    void upgradeStopsOnSharedCodes_data() {
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("plain");    // the plain index of earlier versions
        // Used as the tail of CREATE INDEX and also for the table's name, which is everything
        // before the first blank: TCAR from "TCAR (CODE)". A new row has to keep that blank.
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("insert");   // one row with the code as its only parameter
        QTest::addColumn<QString>("listed");   // how the upgrade names the shared code
        // Serves the tables that manage with a code, a name and STOP; the others bring a statement
        // of their own. The question mark stays as the parameter while arg fills in the table.
        const QString code = QStringLiteral("INSERT INTO %1 (CODE,NAME,STOP) VALUES (?,'n',0) RETURNING AUTOID");
        QTest::newRow("plates") << "UX_TCAR_CODE" << "IX_TCAR_CODE" << "TCAR (CODE)"
                                << "INSERT INTO TCAR (CODE,STOP) VALUES (?,0) RETURNING AUTOID" << "TCAR.CODE = 'X1'";
        QTest::newRow("departments") << "UX_TDEPARTMENT_CODE" << "IX_TDEPARTMENT_CODE" << "TDEPARTMENT (CODE)"
                                     << code.arg("TDEPARTMENT") << "TDEPARTMENT.CODE = 'X1'";
        QTest::newRow("staff") << "UX_TDRIVER_CODE" << "IX_TDRIVER_CODE" << "TDRIVER (CODE)" << code.arg("TDRIVER")
                               << "TDRIVER.CODE = 'X1'";
        QTest::newRow("partners") << "UX_TUNIT_CODE" << "IX_TUNIT_CODE" << "TUNIT (CODE)"
                                  << "INSERT INTO TUNIT (CODE,NAME,STOP,CCODE) VALUES (?,'n',0,0) RETURNING AUTOID"
                                  << "TUNIT.CODE = 'X1'";
        QTest::newRow("guests") << "UX_TGBXX_CODE" << "IX_TGBXX_CODE" << "TGBXX (CODE)" << code.arg("TGBXX")
                                << "TGBXX.CODE = 'X1'";
        QTest::newRow("parts") << "UX_TPJ_CODE" << "IX_TPJ_CODE" << "TPJ (CODE)" << code.arg("TPJ") << "TPJ.CODE = 'X1'";
        QTest::newRow("roles") << "UX_TROLE_CODE" << "IX_TROLE_CODE" << "TROLE (CODE)" << code.arg("TROLE")
                               << "TROLE.CODE = 'X1'";
        // ADMIN is a reserved word in Firebird, so the column's name has to be quoted.
        QTest::newRow("users") << "UX_TUSER_CODE" << "IX_TUSER_CODE" << "TUSER (CODE)"
                               << "INSERT INTO TUSER (CODE,\"ADMIN\",STOP) VALUES (?,0,0) RETURNING AUTOID" << "TUSER.CODE = 'X1'";
        // Two columns make the key here, so the message names both columns and both values. The
        // category is fixed to 099, and the two rows clash because they share it.
        QTest::newRow("dictionary within its category")
            << "UX_TDICTIONARY_CCODE" << "IX_TDICTIONARY_CCODE" << "TDICTIONARY (CCODE, CODE)"
            << "INSERT INTO TDICTIONARY (CCODE,CODE,NAME,STOP) VALUES ('099',?,'n',0) RETURNING AUTOID"
            << "TDICTIONARY.CCODE,CODE = '099','X1'";
    }
    void upgradeStopsOnSharedCodes() {
        QFETCH(QString, index);
        QFETCH(QString, plain);
        QFETCH(QString, columns);
        QFETCH(QString, insert);
        QFETCH(QString, listed);
        if (!copyTemplate())
            QSKIP("no template database");
        // Puts the table back into its earlier state: the unique index gives way to a plain one
        // marked with its fingerprint. As in the test for cards, this has to happen before the
        // shared code can be inserted.
        const QString oldIndex = QStringLiteral("CREATE INDEX %1 ON %2").arg(plain, columns);
        for (const QString& sql : {QStringLiteral("DROP INDEX ") + index, oldIndex,
                                   QStringLiteral("COMMENT ON INDEX %1 IS '%2'").arg(plain, SchemaUpgrader::fingerprint(oldIndex))})
            c().execute(sql);
        auto row = [&](const QString& code) { return c().select(insert, {code}).int64(0, QStringLiteral("AUTOID")); };
        // Two rows share X1 and their keys are kept for the message; X2 is there once and must not
        // be listed.
        const qint64 a = row(QStringLiteral("X1")), b = row(QStringLiteral("X1"));
        row(QStringLiteral("X2"));
        // Taken after the rows were inserted, because snapshot also lists the dictionary and the
        // users, two of the tables tried here.
        const QStringList before = snapshot(c());
        const QString path = m_db->path();
        c().close();

        RunResult r = runTool({QStringLiteral("upgrade"), path});
        QCOMPARE(r.code, int(admintool::Failed));
        QVERIFY2(r.err.contains(QStringLiteral("Nothing was changed")), qPrintable(r.err));
        QVERIFY2(r.err.contains(listed + QStringLiteral(": AUTOID %1, %2").arg(a).arg(b)), qPrintable(r.err));
        QVERIFY2(!r.err.contains(QStringLiteral("'X2'")), qPrintable(r.err));
        c().open(m_db->params());
        QCOMPARE(snapshot(c()), before);
        // Mended: each row a code of its own; the upgrade makes the code unique.
        c().execute(QStringLiteral("UPDATE %1 SET CODE='X3' WHERE AUTOID=?").arg(columns.section(u' ', 0, 0)), {b});
        c().close();
        r = runTool({QStringLiteral("upgrade"), path});
        QVERIFY2(r.code == int(admintool::Ok), qPrintable(r.out + r.err));
        QVERIFY2(r.out.contains(QStringLiteral("created index ") + index), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("dropped index ") + plain), qPrintable(r.out));
        c().open(m_db->params());
        // The first row still has X1, so this insert has to break the new unique index.
        QVERIFY_THROWS_EXCEPTION(db::DbError, row(QStringLiteral("X1")));
        c().close();
    }

    // --- the command line --------------------------------------------------------------------

    void createReplaceAndRefuse() {
        // Removes the folder with the database when the test ends, also if a check fails on the
        // way.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("new.fdb"));
        RunResult r = runTool({QStringLiteral("create"), path});
        QCOMPARE(r.code, int(admintool::Ok));
        QVERIFY(QFile::exists(path));
        QVERIFY(r.out.contains(QStringLiteral("created")));

        // The file exists now, and without --replace the tool has to leave it alone.
        r = runTool({QStringLiteral("create"), path});
        QCOMPARE(r.code, int(admintool::Failed));
        QVERIFY(r.err.contains(QStringLiteral("already exists")));

        // The new database replaces the old one, which held a vehicle.
        {
            // Lives in a block of its own, so the connection is closed before the tool puts a new
            // file in place of this one.
            Connection conn;
            conn.open({QString(), path, QStringLiteral("SYSDBA"), QString(), QString()});
            conn.execute(QStringLiteral("INSERT INTO TCAR (CODE,STATUS,STOP) VALUES ('京A9','可用',0)"));
        }
        r = runTool({QStringLiteral("create"), path, QStringLiteral("--replace")});
        QCOMPARE(r.code, int(admintool::Ok));
        Connection conn;
        conn.open({QString(), path, QStringLiteral("SYSDBA"), QString(), QString()});
        QCOMPARE(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TCAR")).toInt(), 0);
        // The new file must hold the delivered rows too: no vehicles alone would also be true of a
        // database without any content.
        QVERIFY(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TAUTHLIST")).toInt() > 100);
        conn.close();

        // A database just created must leave the upgrade nothing to do; otherwise the two commands
        // would disagree about what a current database is.
        r = runTool({QStringLiteral("upgrade"), path});
        QCOMPARE(r.code, int(admintool::Ok));
        QVERIFY(r.out.contains(QStringLiteral("up to date")));
    }

    void badInput_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // Usage stands for a command line that makes no sense, Failed for a proper one that cannot
        // be carried out. The Usage rows name files like x.fdb that need not exist, as the
        // arguments are refused before any file matters.
        QTest::newRow("no command") << QStringList() << int(admintool::Usage) << "no command";
        QTest::newRow("unknown command") << QStringList{"drop", "x.fdb"} << int(admintool::Usage) << "unknown command";
        QTest::newRow("unknown option") << QStringList{"create", "x.fdb", "--force"} << int(admintool::Usage) << "unknown option --force";
        QTest::newRow("option without value") << QStringList{"create", "x.fdb", "--user"} << int(admintool::Usage) << "--user needs a value";
        QTest::newRow("no database") << QStringList{"upgrade"} << int(admintool::Usage) << "exactly one database";
        QTest::newRow("two databases") << QStringList{"demo", "a.fdb", "b.fdb"} << int(admintool::Usage) << "exactly one database";
        QTest::newRow("bad scale") << QStringList{"demo", "a.fdb", "--scale", "0"} << int(admintool::Usage) << "--scale";
        QTest::newRow("cipher without text") << QStringList{"cipher", "encrypt"} << int(admintool::Usage) << "cipher encrypt";
        // Enciphered text is made of capital letters, so both the small letters and the digit make
        // this unfit for deciphering.
        QTest::newRow("cipher bad letters") << QStringList{"cipher", "decrypt", "abc1"} << int(admintool::Usage) << "capital letters";
        QTest::newRow("missing folder") << QStringList{"create", "/nonexistent-folder-jy/x.fdb"} << int(admintool::Failed) << "does not exist";
        QTest::newRow("missing database") << QStringList{"upgrade", "/nonexistent-folder-jy/x.fdb"} << int(admintool::Failed)
                                            << "/nonexistent-folder-jy/x.fdb";  // the engine's reason names the file
        // Nothing normally listens on port 1 of the local machine, so the connection is refused
        // without any other machine being involved.
        QTest::newRow("unreachable server") << QStringList{"upgrade", "--server", "127.0.0.1/1", "/x.fdb"} << int(admintool::Failed)
                                              << "127.0.0.1";  // the engine's reason names the host
    }
    void badInput() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        const RunResult r = runTool(args);
        QCOMPARE(r.code, code);
        // contains is true for an empty text, so a row without a message would pass its check
        // whatever the tool said.
        QVERIFY(!message.isEmpty());
        QVERIFY2(r.err.startsWith(QStringLiteral("jy_dbadmin: ")), qPrintable(r.err));
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    void adminPasswordIsStoredAsAHash() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pw.fdb"));
        // The blanks around the password and its small letters are deliberate: both have to be
        // normalised before hashing, as the checks below show.
        QCOMPARE(runTool({QStringLiteral("create"), path, QStringLiteral("--admin-password"), QStringLiteral(" abc123 ")}).code,
                 int(admintool::Ok));
        Connection conn;
        conn.open({QString(), path, QStringLiteral("SYSDBA"), QString(), QString()});
        const QByteArray stored = conn.scalar(QStringLiteral("SELECT PWD FROM TUSER WHERE CODE='ADMIN'")).toString().toLatin1();
        // The beginning libsodium gives its Argon2id password strings; the settings and the salt
        // follow in the same text, so the column needs nothing beside it for checking a password.
        QVERIFY(stored.startsWith("$argon2id$"));
        QVERIFY(!stored.contains("abc123") && !stored.contains("ABC123"));
        // The hash is of the trimmed password in upper case.
        QCOMPARE(crypto_pwhash_str_verify(stored.constData(), "ABC123", 6), 0);
        // crypto_pwhash_str_verify returns 0 for a match and something else otherwise. Whoever
        // checks a login has to trim and raise the typed text to capitals first, or the right
        // password is refused.
        QVERIFY(crypto_pwhash_str_verify(stored.constData(), "abc123", 6) != 0);
        QVERIFY(crypto_pwhash_str_verify(stored.constData(), "ABC124", 6) != 0);
    }

    void passwordHashOfAnEmptyPasswordIsEmpty() {
        QCOMPARE(admintool::passwordHash(QString()), QString());
        // Blanks are trimmed before the test for emptiness, so a password of nothing but blanks
        // ends up as no password and not as the hash of an empty text.
        QCOMPARE(admintool::passwordHash(QStringLiteral("   ")), QString());
        const QString a = admintool::passwordHash(QStringLiteral("x"));
        const QString b = admintool::passwordHash(QStringLiteral("x"));
        // The same password gives another text each time, so hashes cannot be compared as strings;
        // they have to go through the verify function.
        QVERIFY(a != b);  // salted
    }

    void cipherRoundTrip_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << "masterkey";
        QTest::newRow("chinese") << "景辕车辆管理";
        QTest::newRow("mixed") << "密码 Pass-1";
    }
    void cipherRoundTrip() {
        QFETCH(QString, text);
        const RunResult enc = runTool({QStringLiteral("cipher"), QStringLiteral("encrypt"), text});
        QCOMPARE(enc.code, int(admintool::Ok));
        const QString letters = enc.out.trimmed();
        // Two letters per byte: masterkey has 9 bytes and gives 18 letters, while the six
        // characters of 景辕车辆管理 take 12 bytes in GBK and give 24.
        QCOMPARE(letters.size(), 2 * gbk::byteLength(text));  // enciphered as GBK bytes
        // The command has to yield the same letters as TSecurity, so that a value made on the
        // command line can be read by code that uses the class.
        QCOMPARE(letters, TSecurity().Encrypt(text));
        const RunResult dec = runTool({QStringLiteral("cipher"), QStringLiteral("decrypt"), letters});
        QCOMPARE(dec.code, int(admintool::Ok));
        // Compared untrimmed, so the text has to come back whole and be followed by exactly one
        // line end.
        QCOMPARE(dec.out, text + u'\n');
    }

    // --- demo data ---------------------------------------------------------------------------

    void demoDataIsConsistent() {
        if (!copyTemplate())
            QSKIP("no template database");
        DemoData::Options o;  // dated around today: leave and trips are judged against the server's clock
        const DemoData::Counts n = DemoData::fill(c(), o);
        // The numbers for the default scale; demoCommandScales expects twice as many at scale 2.
        // Vehicles and staff are exact, while the other counts have lower bounds.
        QCOMPARE(n.vehicles, 20);
        QCOMPARE(n.staff, 30);
        QVERIFY(n.requests >= 20);
        QVERIFY(n.trips >= 100);
        QVERIFY(n.operatingRecords >= 200);

        // For queries that return a single number. Many below count the rows that break a rule, so
        // 0 is the expected answer.
        auto count = [&](const QString& sql) { return c().scalar(sql).toInt(); };
        // Every dictionary category has entries.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT CCODE) FROM TDICTIONARY WHERE CCODE BETWEEN '001' AND '022'")), 22);
        // Every state shows up: vehicles, drivers, requests.
        for (const char* s : {"可用", "出车", "维修", "其它"})
            QVERIFY2(count(QStringLiteral("SELECT COUNT(*) FROM TCAR WHERE STOP=0 AND STATUS='%1'").arg(QString::fromUtf8(s))) > 0, s);
        for (const char* s : {"空闲", "出车", "其它"})
            QVERIFY2(count(QStringLiteral("SELECT COUNT(*) FROM TDRIVER WHERE SJFLAG=1 AND STATUS='%1'").arg(QString::fromUtf8(s))) > 0, s);
        // Each status from 0 to 2 has to occur, so that the demo shows requests at every one of
        // these stages.
        for (int s = 0; s <= 2; ++s)
            QVERIFY2(count(QStringLiteral("SELECT COUNT(*) FROM TUSEQUESTION WHERE STATUS=%1").arg(s)) > 0,
                     qPrintable(QStringLiteral("request status %1").arg(s)));
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM TUSEQUESTION WHERE STOP=1")) > 0);

        // States agree with the rows they follow.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TCAR C WHERE (C.STATUS='出车') <> "
                                      "EXISTS (SELECT 1 FROM TCCGL T WHERE T.CARID=C.AUTOID AND T.SCDATE IS NULL)")), 0);
        // Compares two truth values, so it catches both a vehicle marked 维修 without an open visit
        // and an open visit whose vehicle is not marked. A visit is open while QCDATE is null.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TCAR C WHERE (C.STATUS='维修') <> "
                                      "EXISTS (SELECT 1 FROM TWXGL W WHERE W.CARID=C.AUTOID AND W.QCDATE IS NULL)")), 0);
        // The link goes both ways: the request names its trip in CCDID and that trip names the
        // request in APPID. A trip pointing to another request counts as missing.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TUSEQUESTION Q WHERE Q.STATUS=2 AND NOT EXISTS "
                                      "(SELECT 1 FROM TCCGL T WHERE T.AUTOID=Q.CCDID AND T.APPID=Q.AUTOID)")), 0);
        // The order of the cases is the rule: an open trip comes before leave, so a driver who has
        // both is 出车. Leave counts while FLAG is not 1 and its end is unset or still to come; with
        // neither, the driver is 空闲.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TDRIVER D WHERE D.SJFLAG=1 AND D.STATUS <> CASE "
                                      "WHEN EXISTS (SELECT 1 FROM TCCGL T WHERE T.DRIVERID=D.AUTOID AND T.SCDATE IS NULL) THEN '出车' "
                                      "WHEN EXISTS (SELECT 1 FROM TBSJ L WHERE L.DRIVERID=D.AUTOID AND COALESCE(L.FLAG,0)<>1 "
                                      "AND (L.SJDATE IS NULL OR L.SJDATE > CURRENT_TIMESTAMP)) THEN '其它' ELSE '空闲' END")), 0);
        // Trip figures and names.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TCAR C WHERE C.MAXCCCS <> (SELECT COUNT(*) FROM TCCGL T WHERE T.CARID=C.AUTOID) "
                                      "OR C.MAXSCLC IS DISTINCT FROM (SELECT MAX(COALESCE(SCLC,0)) FROM TCCGL T WHERE T.CARID=C.AUTOID) "
                                      "OR C.MAXYJFH IS DISTINCT FROM (SELECT MAX(YJFH) FROM TCCGL T WHERE T.CARID=C.AUTOID)")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TCCGL WHERE DRIVERNAME IS NULL OR DEPTNAME IS NULL")), 0);
        // Balances: top-ups in, main-card payments and card-paid fuel out; never below zero.
        QCOMPARE(count(QStringLiteral(
                     "SELECT COUNT(*) FROM TYCARD Y WHERE Y.YE <> "
                     "COALESCE((SELECT SUM(FSE) FROM TCZJL Z WHERE Z.CODE=Y.CODE),0) - COALESCE((SELECT SUM(FSE) FROM TCZJL Z WHERE Z.ZKCODE=Y.CODE),0) "
                     "- COALESCE((SELECT SUM(CAST(MONEY AS NUMERIC(15,2))) FROM TJYGL J WHERE J.YCODE=Y.CODE),0)")), 0);
        // The balance of a toll card is its top-ups minus the ETCGLF of the trips made with it.
        // COALESCE turns missing bookings into 0; without it the sum would be null, the comparison
        // would not be true, and a card without bookings would escape the check.
        QCOMPARE(count(QStringLiteral(
                     "SELECT COUNT(*) FROM TETC E WHERE E.YE <> COALESCE((SELECT SUM(FSE) FROM TETCCZJL Z WHERE Z.CODE=E.CODE),0) "
                     "- COALESCE((SELECT SUM(ETCGLF) FROM TCCGL T WHERE T.ETC=E.CODE),0)")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TYCARD WHERE YE < 0")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TETC WHERE YE < 0")), 0);
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM TCZJL WHERE FKFS='主卡充副卡' AND ZKCODE<>''")) > 0);
        // Visits with line items whose totals make the visit's cost.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TWXGL W WHERE W.QCDATE IS NOT NULL AND W.MONEY <> "
                                      "(SELECT SUM(JE) FROM TWXMX X WHERE X.PCODE=W.PCODE)")), 0);
        // Users with roles, rights and fleets; rights tree states are 2 or 3.
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM TUSER U JOIN TDRIVER D ON D.CODE=U.CODE")) >= 4);
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM TRUAUTH WHERE FLAG=1 AND AUTHCODE='021010'")) > 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TRUAUTH WHERE STATEINDEX NOT IN (2,3)")), 0);
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM TRUCDAUTH")) > 0);

        // Each kind of reminder has items due within a week of the demo's day.
        const QString t = QStringLiteral("CAST('%1' AS DATE)+7").arg(o.today.toString(Qt::ISODate));
        // Items already overdue count as well, as the condition has no lower bound. Those with
        // NOTEFLAG 1 are left out.
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM TNJGL WHERE %1>=YXQX AND NOTEFLAG<>1").arg(t)) > 0);
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM TBXGL WHERE %1>=YXQX AND NOTEFLAG<>1").arg(t)) > 0);
        // These rows hold no due date; it is worked out as DTDATE plus AMOUT months, and applies
        // to the periodic mode only.
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM TFEE WHERE MODE='周期付' AND %1>=ADDMONTH(DTDATE,AMOUT) AND NOTEFLAG<>1").arg(t)) > 0);
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM TSRGL WHERE MODE='周期收' AND %1>=ADDMONTH(DTDATE,AMOUT) AND NOTEFLAG<>1").arg(t)) > 0);
        // Maintenance falls due in one of two ways: by its date, or when the vehicle's highest
        // reading has reached XCBYLC. A limit of 0 or null means there is none, so it must not
        // count as reached.
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM TWXGL W LEFT JOIN TCAR B ON W.CARID=B.AUTOID WHERE COALESCE(W.FLAG,0)=1 AND "
                                     "((W.DQDATE IS NOT NULL AND %1>=W.DQDATE) OR (COALESCE(W.XCBYLC,0)>0 AND B.MAXSCLC>=COALESCE(W.XCBYLC,0))) "
                                     "AND W.NOTEFLAG<>1").arg(t)) > 0);
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM TDRIVER WHERE SJFLAG=1 AND %1>=DQRQ AND STOP=0").arg(t)) > 0);
        // Queues hold waiting, sent and failed rows.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT SENDFLAG) FROM TSMSTASK")), 3);
        // Three different values of SENDFLAG, one for each state named above.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT SENDFLAG) FROM TAPPTS")), 3);

        // Demo data goes into an empty database only.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, DemoData::fill(c(), o));
    }

    void demoCommandScales() {
        if (!copyTemplate())
            QSKIP("no template database");
        const QString path = m_db->path();
        // The tool opens its own connection beside the one the test holds, whose queries below
        // then see the rows it has written.
        const RunResult r = runTool({QStringLiteral("demo"), path, QStringLiteral("--scale"), QStringLiteral("2")});
        QCOMPARE(r.code, int(admintool::Ok));
        // Twice the 20 vehicles of the default scale, and below twice the 30 staff.
        QCOMPARE(c().scalar(QStringLiteral("SELECT COUNT(*) FROM TCAR")).toInt(), 40);
        QCOMPARE(c().scalar(QStringLiteral("SELECT COUNT(*) FROM TDRIVER")).toInt(), 60);
        c().close();
        const RunResult again = runTool({QStringLiteral("demo"), path});
        // The vehicles and staff of the first run are there, so the second has to stop and not mix
        // new demo rows in among them.
        QCOMPARE(again.code, int(admintool::Failed));
        QVERIFY(again.err.contains(QStringLiteral("empty database")));
    }
};

QTEST_GUILESS_MAIN(TstDbAdmin)
#include "tst_dbadmin.moc"
