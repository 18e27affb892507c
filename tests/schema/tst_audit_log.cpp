// The operation log the database keeps: what each kind of change leaves in TAUDITLOG, who and
// where it names, that it belongs to the change's transaction, and that values come back
// exactly from its change text.
#include "common/OperatorContext.h"
#include "db/Connection.h"
#include "db/Transaction.h"
#include "schema/AuditLog.h"
#include "tests/support/TestDb.h"

#include <QtTest>

#include <memory>

using db::Connection;
namespace audit = schema::audit;

namespace {

// NULL is spelled out so that an absent value shows up in a compared list. A column that holds the
// text NULL would read the same here, which is why valuesComeBackExactly also compares
// has_value().
QString shown(const std::optional<QString>& v) {
    return v ? *v : QStringLiteral("NULL");
}

// "COLUMN:old>new" for an update's item, "COLUMN:old" for a delete's.
QStringList items(const QString& changes) {
    // Starts as false, so the text counts as unreadable unless parseChanges reports success
    // through the pointer.
    bool ok = false;
    QStringList out;
    // parseChanges runs once, before the first pass of the loop, so ok is already settled when it
    // is tested below.
    for (const audit::Change& c : audit::parseChanges(changes, &ok))
        out.append(c.column + u':' + shown(c.oldValue) + (c.hasNew ? u'>' + shown(c.newValue) : QString()));
    // The marker comes after the items that could be read, so a half-read text can't equal an
    // expected list: "MEMO:a>b" followed by the marker is two items, not one.
    if (!ok)
        out.append(QStringLiteral("<unreadable>"));
    return out;
}

}  // namespace

// Qt Test calls init() and cleanup() around every test function and every data row, so each row
// works on its own copy of the database. That is why the rows can use the same fixed keys (51, 71,
// 81) again and again. The tests make a change through plain SQL, read TAUDITLOG back and take its
// change text apart with audit::parseChanges.
class TstAuditLog : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;
    // Valid only between init() and cleanup(), because m_db is empty outside a test.
    Connection& c() { return m_db->connection(); }
    // Counts the entries of all tables together, as this connection sees them. Inside an open
    // transaction that includes entries not yet committed.
    qint64 entries() { return c().scalar(QStringLiteral("SELECT COUNT(*) FROM TAUDITLOG")).toLongLong(); }
    // Runs the statements in list order, which matters where a later row refers to an earlier one.
    // A refused statement throws, so the rest of the list is not run.
    void runAll(const QStringList& sql) {
        for (const QString& s : sql)
            c().execute(s);
    }
    // The setup's vehicle and fuel record, with fixed keys.
    static QStringList vehicleAndFuel() {
        // The vehicle comes first because the fuel record names it through CARID 71. Tests that
        // need the vehicle alone take first() of this list, so the order is part of what they rely
        // on.
        return {QStringLiteral("INSERT INTO TCAR (AUTOID, CODE, STATUS, STOP, MEMO) VALUES (71, '京A9', '可用', 0, '新车')"),
                QStringLiteral("INSERT INTO TJYGL (AUTOID, CARID, DTDATE, MONEY, JYFS) VALUES (81, 71, '2024-03-01', 100, '现金')")};
    }

private slots:
    // The copy has to exist before the operator is set, since the context is written through its
    // connection. Without a template QSKIP leaves init() at once and the test is skipped, not
    // failed.
    void init() {
        m_db = std::make_unique<TestDb>();
        if (!m_db->makeCopy())
            QSKIP("no template database");
        // Set before the test's first statement, so setup and change are both logged under U07,
        // the code that changes() expects.
        OperatorContext::set(c(), QStringLiteral("U07"));
    }
    // Gives up the copy, so nothing one row stored can be met by the next.
    void cleanup() { m_db.reset(); }

    // One change of each kind on a few tables: the entry it leaves (or that it leaves none).
    void changes_data() {
        // These statements run before the highest log key is noted, so the entries they leave
        // themselves are not counted as the change's.
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("table");
        // May be left empty where the test can't know the key; it is then not compared.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("action");  // empty: no entry
        // The entry's own wording for the record. Where the change alters a part of it, the new
        // value is expected.
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QStringList>("columns");  // an update's items; some of a delete's
        const QStringList dept{QStringLiteral("INSERT INTO TDEPARTMENT (AUTOID, CODE, NAME) VALUES (51, 'D1', '车队')")};
        QTest::newRow("department inserted") << QStringList() << "INSERT INTO TDEPARTMENT (AUTOID, CODE, NAME) VALUES (51, 'D1', '车队')"
                                             << "TDEPARTMENT" << "51" << "I" << "D1 车队" << QStringList();
        // The identity already carries the new name, D1 后勤, while the item keeps the old one on
        // its left side: NAME:车队>后勤.
        QTest::newRow("department: one column") << dept << "UPDATE TDEPARTMENT SET NAME = '后勤' WHERE AUTOID = 51" << "TDEPARTMENT"
                                                << "51" << "U" << "D1 后勤" << QStringList{"NAME:车队>后勤"};
        // Writes the name it already has and NULL over a phone that was not set. An UPDATE that
        // reaches a row without altering a value must leave no entry.
        QTest::newRow("department: no column changes") << dept << "UPDATE TDEPARTMENT SET NAME = '车队', PHONE = NULL WHERE AUTOID = 51"
                                                       << "TDEPARTMENT" << "51" << "" << "" << QStringList();
        // STOP was not given in the insert and still reads 0, and the unset PHONE appears as NULL:
        // a delete records the row as it was stored, not as it was sent.
        QTest::newRow("department deleted") << dept << "DELETE FROM TDEPARTMENT WHERE AUTOID = 51" << "TDEPARTMENT" << "51" << "D"
                                            << "D1 车队" << QStringList{"AUTOID:51", "CODE:D1", "NAME:车队", "PHONE:NULL", "STOP:0"};
        // An update's list is compared whole and in order, so MEMO has to come before SEAT here.
        // SEAT had no value before, hence NULL>5.
        QTest::newRow("vehicle: two columns") << vehicleAndFuel() << "UPDATE TCAR SET MEMO = '旧车', SEAT = 5 WHERE AUTOID = 71" << "TCAR"
                                              << "71" << "U" << "京A9" << QStringList{"MEMO:新车>旧车", "SEAT:NULL>5"};
        // MAXCCCS and MAXSCLC are worked out by the database from the trips, so an update that
        // names just these two is expected to leave no entry.
        QTest::newRow("vehicle: figures the rules keep") << vehicleAndFuel() << "UPDATE TCAR SET MAXCCCS = 9, MAXSCLC = 100 WHERE AUTOID = 71"
                                                         << "TCAR" << "71" << "" << "" << QStringList();
        // The identity holds the plate 京A9, which is not a column of TJYGL: it comes from the
        // vehicle behind CARID 71. So the setup must store that vehicle, and nothing more.
        QTest::newRow("fuel record inserted") << QStringList{vehicleAndFuel().first()}
                                              << "INSERT INTO TJYGL (AUTOID, CARID, DTDATE, MONEY, JYFS) VALUES (81, 71, '2024-03-01', 100, '现金')"
                                              << "TJYGL" << "81" << "I" << "京A9 2024-03-01" << QStringList();
        // Amounts are logged with eight decimal places, so 120.5 is expected as 120.50000000.
        QTest::newRow("fuel record: amount") << vehicleAndFuel() << "UPDATE TJYGL SET MONEY = 120.5 WHERE AUTOID = 81" << "TJYGL" << "81"
                                             << "U" << "京A9 2024-03-01" << QStringList{"MONEY:100.00000000>120.50000000"};
        QTest::newRow("fuel record deleted") << vehicleAndFuel() << "DELETE FROM TJYGL WHERE AUTOID = 81" << "TJYGL" << "81" << "D"
                                             << "京A9 2024-03-01"
                                             << QStringList{"CARID:71", "DTDATE:2024-03-01", "MONEY:100.00000000", "JYFS:现金"};
        // The departure is stored with its time, 08:00, but the identity shows the date alone.
        QTest::newRow("trip: return reading") << QStringList{vehicleAndFuel().first(),
                                                             "INSERT INTO TCCGL (AUTOID, CARID, DTDATE, SCDATE, CCLC, SCLC) "
                                                             "VALUES (91, 71, '2024-03-02 08:00', '2024-03-02 18:00', 1000, 1100)"}
                                              << "UPDATE TCCGL SET SCLC = 1150 WHERE AUTOID = 91" << "TCCGL" << "91" << "U"
                                              << "京A9 2024-03-02" << QStringList{"SCLC:1100.00000000>1150.00000000"};
        // Old and new value are both masked, so the entry tells that the password was changed and
        // nothing about it. The key is left empty because the ADMIN row is delivered with the
        // template.
        QTest::newRow("user: password never shown") << QStringList() << "UPDATE TUSER SET PWD = 'hash' WHERE CODE = 'ADMIN'" << "TUSER"
                                                    << "" << "U" << "ADMIN" << QStringList{"PWD:***>***"};
        // This table's key is text, and RECKEY must hold it as written, braces included.
        QTest::newRow("maintenance line by its text key")
            << QStringList{"INSERT INTO TWXMX (AUTOID, PCODE, XMNAME, SL) VALUES ('{G1}', 'W1', '换机油', 1)"}
            << "UPDATE TWXMX SET SL = 2 WHERE AUTOID = '{G1}'" << "TWXMX" << "{G1}" << "U" << "W1 换机油"
            << QStringList{"SL:1.00000000>2.00000000"};
        // The three items need not follow the order of the columns, since for a delete each is
        // looked up in the logged list.
        QTest::newRow("grant deleted") << QStringList{"INSERT INTO TRUAUTH (AUTOID, FLAG, PID, AUTHCODE) VALUES (61, 1, '3', '0201')"}
                                       << "DELETE FROM TRUAUTH WHERE AUTOID = 61" << "TRUAUTH" << "61" << "D" << "3 0201"
                                       << QStringList{"PID:3", "AUTHCODE:0201", "FLAG:1"};
    }
    void changes() {
        QFETCH(QStringList, setup);
        QFETCH(QString, change);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, action);
        QFETCH(QString, identity);
        QFETCH(QStringList, columns);
        runAll(setup);
        // The highest key so far marks the line between the setup's entries and the change's.
        // COALESCE gives 0 for an empty log, because a comparison with NULL would find no rows.
        const qint64 before = c().scalar(QStringLiteral("SELECT COALESCE(MAX(AUTOID), 0) FROM TAUDITLOG")).toLongLong();
        // The server's clock is read, not this machine's, as the entry's time is compared with it
        // below.
        const QDateTime now = c().serverNow();
        c().execute(change);
        // The change text lies in one of two columns, the long one for texts that outgrow the
        // other, and COALESCE takes whichever is filled. The table name keeps out entries that the
        // same change may cause in other tables.
        const db::RowSet r = c().select(QStringLiteral("SELECT USERCODE, HOSTNAME, LOGTIME, RECKEY, IDENT, ACTION, COALESCE(CHANGESLONG, CHANGES) "
                                                       "FROM TAUDITLOG WHERE AUTOID > ? AND TABLENAME = ? ORDER BY AUTOID"),
                                        {before, table});
        // With no entry expected there is no row to read, so the test has to end here.
        if (action.isEmpty()) {
            QCOMPARE(r.rowCount(), 0);
            return;
        }
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, 0).toString(), QStringLiteral("U07"));
        QCOMPARE(r.value(0, 1).toString(), OperatorContext::workstation());
        // The distance is taken without its sign, so a minute either way is allowed.
        QVERIFY(qAbs(r.value(0, 2).toDateTime().secsTo(now)) < 60);
        if (!key.isEmpty())
            QCOMPARE(r.value(0, 3).toString(), key);
        QCOMPARE(r.value(0, 4).toString(), identity);
        QCOMPARE(r.value(0, 5).toString(), action);
        // For an insert the text is NULL; the list is then built from an empty string and not
        // looked at.
        const QStringList logged = items(r.value(0, 6).toString());
        if (action == QLatin1String("I")) {
            QVERIFY(r.value(0, 6).isNull());
        } else if (action == QLatin1String("U")) {
            // Whole list, same order: an additional column in the entry fails as well as a missing
            // one.
            QCOMPARE(logged, columns);
        } else {
            // The data names just some of the row's columns, so each is searched for; the count
            // below covers the others.
            for (const QString& item : std::as_const(columns))
                QVERIFY2(logged.contains(item), qPrintable(item + QStringLiteral(" not in ") + logged.join(u' ')));
            // the whole row
            const qint64 width = c().scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ?"),
                                            {table}).toLongLong();
            // One item for each column of the table. The marker for an unreadable text would add
            // one item and break the count.
            QCOMPARE(logged.size(), int(width));
        }
    }

    // The entry is part of the change's transaction: rolled back, or refused, it leaves none.
    void rolledBackChangeLeavesNoEntry() {
        runAll({vehicleAndFuel().first()});
        // Taken after the setup, so the entry of the inserted vehicle is already in it.
        const qint64 before = entries();
        {
            // tx is not committed, so leaving this block undoes both statements. The braces decide
            // when that happens, and the second count must stand after them.
            db::Transaction tx(c());
            c().execute(QStringLiteral("UPDATE TCAR SET MEMO = '改' WHERE AUTOID = 71"));
            c().execute(QStringLiteral("INSERT INTO TDEPARTMENT (CODE, NAME) VALUES ('D2', '办公室')"));
            // One entry for the changed vehicle and one for the new department.
            QCOMPARE(entries(), before + 2);  // seen inside the transaction
        }  // rolled back
        QCOMPARE(entries(), before);
        // a change the rules refuse (no such card) leaves nothing either
        QVERIFY_THROWS_EXCEPTION(db::DbError, c().execute(QStringLiteral(
            "INSERT INTO TJYGL (CARID, DTDATE, MONEY, JYFS, YCODE) VALUES (71, '2024-03-01', 10, '油卡', 'NOCARD')")));
        // A refused statement is undone as a whole, so an entry written before the refusal goes
        // with it.
        QCOMPARE(entries(), before);
    }

    // A change made outside the programs names the database account; the workstation is the
    // client's address (none for the embedded engine).
    void withoutContextTheAccountIsNamed() {
        Connection other;
        // Opened with the TestDb's parameters and not with those of c(), because the latter carry
        // the operator, as contextGoesWithTheParameters shows.
        other.open(m_db->params());
        other.execute(QStringLiteral("INSERT INTO TDEPARTMENT (CODE, NAME) VALUES ('D3', '外来')"));
        // The expected account is asked of the same connection, so the test holds for whichever
        // account opened it. The blanks around it are trimmed.
        const QString account = other.scalar(QStringLiteral("SELECT CURRENT_USER FROM RDB$DATABASE")).toString().trimmed();
        const db::RowSet r = other.select(QStringLiteral("SELECT USERCODE, HOSTNAME FROM TAUDITLOG WHERE TABLENAME = 'TDEPARTMENT'"));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, 0).toString(), account);
        // With the embedded engine both context values are NULL; the stored NULL and the queried
        // one then both become an empty string and still compare equal.
        QCOMPARE(r.value(0, 1).toString(),
                 other.scalar(QStringLiteral("SELECT COALESCE(RDB$GET_CONTEXT('SYSTEM', 'CLIENT_HOST'), "
                                             "RDB$GET_CONTEXT('SYSTEM', 'CLIENT_ADDRESS')) FROM RDB$DATABASE")).toString());
    }

    // An attachment made from a signed-in connection's parameters (as an import makes its own)
    // names the same user, and so does the connection once it is opened again.
    void contextGoesWithTheParameters() {
        Connection other;
        other.open(c().params());
        other.execute(QStringLiteral("INSERT INTO TDEPARTMENT (CODE, NAME) VALUES ('D4', '导入')"));
        // Closing drops the attachment, and the operator must come back from the parameters alone.
        // They are taken from the second connection, so they have been passed on twice by then.
        c().close();
        c().open(other.params());
        c().execute(QStringLiteral("UPDATE TDEPARTMENT SET NAME = '导入2' WHERE CODE = 'D4'"));
        const db::RowSet r = c().select(QStringLiteral("SELECT DISTINCT USERCODE, HOSTNAME FROM TAUDITLOG WHERE TABLENAME = 'TDEPARTMENT'"));
        // The insert and the update are two entries made over two attachments. DISTINCT folds them
        // into one row only if user and workstation agree.
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, 0).toString(), QStringLiteral("U07"));
        QCOMPARE(r.value(0, 1).toString(), OperatorContext::workstation());
    }

    // Any text comes back exactly, separators, line breaks and characters beyond the BMP too.
    void valuesComeBackExactly_data() {
        // QVariant rather than QString, so that a row can also pass SQL NULL, as a QVariant
        // without a value.
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QVariant>("after");
        // Both texts are made of the signs that the log's own form uses, and the second even
        // begins like a length with its colon.
        QTest::newRow("separators") << QVariant(QStringLiteral("a|b=c>d")) << QVariant(QStringLiteral("1:2|-|>"));
        QTest::newRow("line breaks") << QVariant(QStringLiteral("第一行\n第二行")) << QVariant(QStringLiteral("\t\r\n"));
        // An empty text and NULL are different values and must still be two different ones after
        // reading.
        QTest::newRow("empty and NULL") << QVariant(QStringLiteral("")) << QVariant();
        // A bare dash belongs to the log's notation, as in B=-|, so a value that is itself a dash
        // has to be told from it.
        QTest::newRow("a dash") << QVariant(QStringLiteral("-")) << QVariant(QStringLiteral("--"));
        // Such a character is one character to the database but two code units in a QString: x😀y
        // has three characters and a size() of 4. A length counted one way and read the other
        // would cut the text in the wrong place.
        QTest::newRow("beyond the BMP") << QVariant(QStringLiteral("𠀀😀")) << QVariant(QStringLiteral("x😀y"));
        // A thousand characters on each side; the second text ends in the separator, right where
        // the value stops.
        QTest::newRow("full length") << QVariant(QString(1000, u'长')) << QVariant(QString(999, u'短') + u'|');
    }
    void valuesComeBackExactly() {
        QFETCH(QVariant, before);
        QFETCH(QVariant, after);
        c().execute(QStringLiteral("INSERT INTO TDEPARTMENT (AUTOID, CODE, NAME, MEMO) VALUES (52, 'D5', 'n', ?)"), {before});
        c().execute(QStringLiteral("UPDATE TDEPARTMENT SET MEMO = ? WHERE AUTOID = 52"), {after});
        // The action is part of the condition because the insert above has left an entry for the
        // same table too.
        const QString text = c().scalar(QStringLiteral("SELECT COALESCE(CHANGESLONG, CHANGES) FROM TAUDITLOG WHERE ACTION = 'U' AND TABLENAME = 'TDEPARTMENT'")).toString();
        bool ok = false;
        const QList<audit::Change> ch = audit::parseChanges(text, &ok);
        QVERIFY(ok);
        QCOMPARE(ch.size(), 1);
        QCOMPARE(ch[0].column, QStringLiteral("MEMO"));
        // Compared apart from the text, because shown() gives the same word for a NULL and for a
        // text that reads NULL.
        QCOMPARE(ch[0].oldValue.has_value(), !before.isNull());
        QCOMPARE(shown(ch[0].oldValue), before.isNull() ? QStringLiteral("NULL") : before.toString());
        QCOMPARE(ch[0].newValue.has_value(), !after.isNull());
        QCOMPARE(shown(ch[0].newValue), after.isNull() ? QStringLiteral("NULL") : after.toString());
    }

    // A request's seven long texts together outgrow a VARCHAR: all of them are kept (in the
    // BLOB column), on update and on delete.
    void wideRowsAreKeptWhole() {
        const QStringList memos{"CAUSE", "DESTINATION", "USELEN", "DEPTMEMO", "ZGMEMO", "DDMEMO", "CMEMO"};
        QString set;
        QVariantList values;
        for (int i = 0; i < memos.size(); ++i) {
            // Gives "CAUSE = ?, DESTINATION = ?" and so on, with no comma before the first; the
            // values are gathered in the same order.
            set += (i ? QStringLiteral(", ") : QString()) + memos[i] + QStringLiteral(" = ?");
            // Each column gets 1000 of its own character, the i-th after 甲, so two mixed-up
            // columns would be noticed. Together that is 7000 characters.
            values.append(QString(1000, QChar(u'甲' + i)));
        }
        c().execute(QStringLiteral("INSERT INTO TUSEQUESTION (AUTOID, BILLNO, MKDATE, DTDATE, USERCODE) VALUES (41, 7, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, 'R1')"));
        c().execute(QStringLiteral("UPDATE TUSEQUESTION SET %1 WHERE AUTOID = 41").arg(set), values);
        c().execute(QStringLiteral("DELETE FROM TUSEQUESTION WHERE AUTOID = 41"));
        const db::RowSet r = c().select(QStringLiteral("SELECT ACTION, COALESCE(CHANGESLONG, CHANGES), CHANGES FROM TAUDITLOG "
                                                       "WHERE TABLENAME = 'TUSEQUESTION' ORDER BY AUTOID"));
        // Insert, update and delete in the order of their keys. Row 0 is the insert, so the loop
        // starts at 1.
        QCOMPARE(r.rowCount(), 3);
        for (int row = 1; row <= 2; ++row) {
            QVERIFY(r.value(row, 2).isNull());  // too long for the text column
            bool ok = false;
            const QList<audit::Change> ch = audit::parseChanges(r.value(row, 1).toString(), &ok);
            QVERIFY(ok);
            for (int i = 0; i < memos.size(); ++i) {
                // Found by name, since the delete also lists the columns that were not filled
                // here.
                const auto it = std::find_if(ch.begin(), ch.end(), [&](const audit::Change& x) { return x.column == memos[i]; });
                QVERIFY2(it != ch.end(), qPrintable(memos[i]));
                // The same texts are the new values of the update and the old values of the
                // delete.
                QCOMPARE(row == 1 ? shown(it->newValue) : shown(it->oldValue), values[i].toString());
            }
        }
    }

    // A table whose first column is too long to share a group of columns with others, and
    // whose kept columns (the rules' figures) make a group of their own: the trigger is made,
    // an update of the kept column alone makes no entry, and a delete keeps every column.
    void keptColumnsOfTheirOwnAreKeptOnDelete() {
        c().execute(QStringLiteral("CREATE TABLE TLOGWIDE (AUTOID NUMERIC(15,0) NOT NULL PRIMARY KEY, A VARCHAR(3000), Z VARCHAR(3000))"));
        const audit::LoggedTable table{QStringLiteral("TLOGWIDE"), QStringLiteral("宽表"), {}, {QStringLiteral("Z")}, {}};
        // Listed as A, AUTOID, Z, which is not the order in the table. The item list expected at
        // the end follows this order.
        const QList<audit::Column> columns{{QStringLiteral("A"), audit::Column::Text, 3000},
                                           {QStringLiteral("AUTOID"), audit::Column::Number, 0},
                                           {QStringLiteral("Z"), audit::Column::Text, 3000}};
        // The table exists just in this test, so its trigger has to be created before the first
        // row is written.
        c().execute(audit::triggerStatement(table, columns));
        c().execute(QStringLiteral("INSERT INTO TLOGWIDE (AUTOID, A, Z) VALUES (1, 'a', 'z')"));
        c().execute(QStringLiteral("UPDATE TLOGWIDE SET Z = 'zz' WHERE AUTOID = 1"));
        c().execute(QStringLiteral("DELETE FROM TLOGWIDE WHERE AUTOID = 1"));
        const db::RowSet r = c().select(QStringLiteral("SELECT ACTION, %1 FROM TAUDITLOG A WHERE TABLENAME = 'TLOGWIDE' ORDER BY AUTOID")
                                            .arg(QLatin1String(audit::kChangesExpr)));
        // Three statements but two entries: the update of Z is the one without.
        QCOMPARE(r.rowCount(), 2);
        QCOMPARE(r.value(0, 0).toString(), QStringLiteral("I"));
        QCOMPARE(r.value(1, 0).toString(), QStringLiteral("D"));
        // Z reads zz and not z, so the update was stored although it was not logged, and the
        // delete recorded the latest value.
        QCOMPARE(items(r.value(1, 1).toString()), (QStringList{QStringLiteral("A:a"), QStringLiteral("AUTOID:1"), QStringLiteral("Z:zz")}));
    }

    // Every logged table has its log trigger, switched on, reading every column.
    void everyLoggedTableHasItsTrigger() {
        for (const audit::LoggedTable& t : audit::tables()) {
            const db::RowSet trig = c().select(QStringLiteral("SELECT RDB$TRIGGER_INACTIVE, RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS "
                                                              "WHERE RDB$TRIGGER_NAME = ?"), {audit::triggerName(t.name)});
            QVERIFY2(trig.rowCount() == 1, qPrintable(t.name));
            // Firebird keeps 0 here for a trigger that is switched on.
            QCOMPARE(trig.value(0, 0).toInt(), 0);
            const QString source = trig.value(0, 1).toString();
            const db::RowSet cols = c().select(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ?"),
                                               {t.name});
            // Without this a table name that matches nothing would pass, as the loop over its
            // columns would have nothing to check.
            QVERIFY(cols.rowCount() > 0);
            for (int i = 0; i < cols.rowCount(); ++i) {
                const QString col = cols.value(i, 0).toString();
                // A column may stand in the source plain or in quotes; a reserved word such as
                // ADMIN needs the quotes.
                QVERIFY2(source.contains(QStringLiteral("OLD.") + col) || source.contains(QStringLiteral("OLD.\"") + col),
                         qPrintable(t.name + u'.' + col));
            }
        }
    }

    // What the reader makes of texts not in the log's form: what could be read, and a failure.
    void unreadableChangeTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("read");
        // Text by length, a bare dash, a pair of numbers and a time, each closed by its bar: four
        // changes.
        QTest::newRow("good") << "A=1:x>-|B=-|C=#12.5>#-3|D=#2024-03-01 08:00:00.0000|" << 4;
        QTest::newRow("number without end mark") << "A=#12" << 0;
        // The first item is complete and is kept; the second lacks its closing bar, so one change
        // is returned together with the failure.
        QTest::newRow("no end mark") << "A=1:x>-|B=-" << 1;
        // The length asks for nine characters where two are left.
        QTest::newRow("length beyond the end") << "A=9:x|" << 0;
        QTest::newRow("no length") << "A=x|" << 0;
        QTest::newRow("negative length") << "A=-1:x|" << 0;
    }
    void unreadableChangeTexts() {
        QFETCH(QString, text);
        QFETCH(int, read);
        // Starts as true, the opposite of the other tests, so the reader must clear it itself for
        // a bad text.
        bool ok = true;
        QCOMPARE(audit::parseChanges(text, &ok).size(), read);
        // Every row except the one named good must report failure, also the one from which an item
        // was read.
        QCOMPARE(ok, QTest::currentDataTag() == QByteArray("good"));
    }
};

// No window is needed, so the test runs on a QCoreApplication.
QTEST_GUILESS_MAIN(TstAuditLog)
#include "tst_audit_log.moc"
