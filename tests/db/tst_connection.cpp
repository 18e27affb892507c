/*
 * Runs the connection, statement, row set, cursor and transaction classes against a real Firebird
 * database and compares what comes back with what was sent. One connection, opened on a new file
 * in a temporary directory before the first test, is shared by the tests; cleanup() runs after
 * each test and each data row and empties T1 for the next. Where a second workstation is needed,
 * the test opens another connection on the same file and plays the two against each other. The
 * server test works in a database of its own and is skipped when no server was started.
 */
#include "db/Connection.h"
#include "tests/support/TestDb.h"
#include "db/Transaction.h"

#include <QTemporaryDir>
#include <QtTest>


using namespace db;

// The access layer against a database file of its own (embedded engine) and, when the test
// script started one, against the Firebird server on 127.0.0.1.
class TestConnection : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed before the directory that holds its database file.
    Connection m_db;

    // Sets no server and no password, only a path inside the temporary directory. Calling it twice
    // with the same name gives two connections to one database, which the two-workstation tests
    // rely on.
    ConnectionParams fileParams(const QString& name) const {
        ConnectionParams p;
        p.database = m_dir.filePath(name);
        p.user = QStringLiteral("SYSDBA");
        return p;
    }

    // Sends text that begins with exactly "SELECT" through select(), so that its row is really
    // fetched, and the rest through execute(). The statement must have one placeholder, filled by
    // the key.
    void run(const QString& statement, const QVariant& key) {
        if (statement.startsWith(QStringLiteral("SELECT")))
            m_db.select(statement, {key});
        else
            m_db.execute(statement, {key});
    }

    // Static, and handed its connection, because the server test builds the same schema in another
    // database. T1 has a column for each kind of value the tests send.
    static void makeTables(Connection& c) {
        c.execute(QStringLiteral(
            "CREATE TABLE T1 (AUTOID NUMERIC(15,0) NOT NULL PRIMARY KEY, NAME VARCHAR(400), FIXED CHAR(6), "
            "SMALLV SMALLINT, INTV INTEGER, BIGV BIGINT, MONEY NUMERIC(15,2), QTY NUMERIC(15,8), DBL DOUBLE PRECISION, "
            "D DATE, TM TIME, TS TIMESTAMP, FLAG BOOLEAN, IMG BLOB SUB_TYPE 0, NOTE BLOB SUB_TYPE 1)"));
        // The generator is not reset when cleanup() deletes the rows, so generated keys go on
        // rising from test to test; tests read them back with RETURNING and do not assume a value.
        c.execute(QStringLiteral("CREATE GENERATOR GEN_T1"));
        // Made last because it refers to both the table and the generator. It fills AUTOID only
        // when the insert left it NULL, so tests can also give fixed keys such as 1 and 2.
        c.execute(QStringLiteral("CREATE TRIGGER T1_BI FOR T1 BEFORE INSERT AS BEGIN "
                                 "IF (NEW.AUTOID IS NULL) THEN NEW.AUTOID = GEN_ID(GEN_T1, 1); END"));
    }

private slots:
    // create() also leaves the connection open for the tests that follow. If a check in here
    // fails, QtTest runs none of the test functions.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_db.create(fileParams(QStringLiteral("layer.fdb")));
        makeTables(m_db);
    }

    // The order matters: a test that stopped half-way may have left a transaction open, and
    // without the rollback the DELETE would become part of it and not be committed. After a test
    // that ended normally there is no transaction, so rollback() has to accept that too.
    void cleanup() {
        m_db.rollback();
        m_db.setLockWait(Connection::kDefaultLockWaitSeconds);  // a test that failed half-way changed it
        m_db.execute(QStringLiteral("DELETE FROM T1"));
    }

    // A row another transaction holds is waited for a bounded time, then the statement fails
    // as a conflict (the window then says the record is being changed elsewhere); once the
    // other transaction has ended the same statement goes through.
    void lockWaitIsBounded_data() {
        QTest::addColumn<QString>("statement");
        QTest::newRow("update") << "UPDATE T1 SET NAME='mine' WHERE AUTOID=?";
        // A plain SELECT takes no row lock; WITH LOCK makes the read compete for the row as a
        // write does.
        QTest::newRow("select with lock") << "SELECT NAME FROM T1 WHERE AUTOID=? WITH LOCK";
        QTest::newRow("delete") << "DELETE FROM T1 WHERE AUTOID=?";
    }
    // Runs the same statement twice: first while the other connection holds the row, where it must
    // fail as a conflict, then after that connection has rolled back, where it must succeed.
    void lockWaitIsBounded() {
        QFETCH(QString, statement);
        // Also shows that cleanup() put the default back after the previous data row, which had
        // set the wait to 1.
        QCOMPARE(m_db.lockWait(), Connection::kDefaultLockWaitSeconds);
        // Committed on its own, since no transaction is open; otherwise the other connection could
        // not see the row and its UPDATE would lock nothing.
        const QVariant key = m_db.select(QStringLiteral("INSERT INTO T1 (NAME) VALUES ('held') RETURNING AUTOID")).value(0, 0);
        Connection other;
        other.open(fileParams(QStringLiteral("layer.fdb")));
        other.startTransaction();
        other.execute(QStringLiteral("UPDATE T1 SET NAME='theirs' WHERE AUTOID=?"), {key});
        // Set before the transaction starts, because Firebird takes a lock timeout as one of the
        // parameters a transaction begins with.
        m_db.setLockWait(1);
        bool conflict = false;
        try {
            m_db.startTransaction();
            run(statement, key);
        } catch (const DbError& e) {
            conflict = e.isConflict();
            QVERIFY2(conflict, qPrintable(e.message()));
        }
        // Ends the transaction the failed statement was in; startTransaction() below would throw
        // while it is open.
        m_db.rollback();
        // Catches the case without an exception: had the statement gone through despite the lock,
        // the flag would still be false.
        QVERIFY(conflict);
        other.rollback();
        m_db.startTransaction();
        run(statement, key);
        m_db.commit();
        other.close();
    }

    // Sends one value of each column type and reads the row back twice, through select() and
    // through a cursor. The values sit at the edges of their types, so that a detour through a
    // narrower type would show.
    void valuesRoundTrip() {
        // The length is given because the first byte is zero and would otherwise end the string.
        // Ten is four bytes, the five characters of " jpeg" and the literal's closing zero, so
        // zero bytes at both ends have to survive.
        const QByteArray img("\x00\x01\xff\xfe jpeg", 10);
        const QString chinese = QStringLiteral("景辕车辆管理系统");
        // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold, and
        // 1234567890123.45 uses all 15 digits of NUMERIC(15,2). An INSERT with RETURNING goes
        // through select(), as it yields a row.
        RowSet r = m_db.select(
            QStringLiteral("INSERT INTO T1 (NAME, FIXED, SMALLV, INTV, BIGV, MONEY, QTY, DBL, D, TM, TS, FLAG, IMG, NOTE) "
                           "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?) RETURNING AUTOID"),
            {chinese + QStringLiteral("  "), QStringLiteral("ab"), 7, -123456, Q_INT64_C(9007199254740993),
             QVariant::fromValue(*Decimal::parse("1234567890123.45")), QVariant::fromValue(*Decimal::parse("0.12345678")),
             2.5, QDate(2024, 2, 29), QTime(23, 59, 58, 123), QDateTime(QDate(1999, 12, 31), QTime(8, 30)), true, img,
             chinese});
        QCOMPARE(r.rowCount(), 1);
        const qint64 key = r.value(0, 0).toLongLong();
        QVERIFY(key > 0);
        // NUMERIC(15,0) has no decimal places and is delivered as a plain 64-bit integer, not as a
        // Decimal; the column type BigInt checked further down is the same rule.
        QCOMPARE(r.value(0, 0).metaType().id(), int(QMetaType::LongLong));

        RowSet s = m_db.select(QStringLiteral("SELECT * FROM T1 WHERE AUTOID=?"), {key});
        QCOMPARE(s.rowCount(), 1);
        QCOMPARE(s.value(0, "NAME").toString(), chinese + QStringLiteral("  "));  // never trimmed
        QCOMPARE(s.value(0, "FIXED").toString(), QStringLiteral("ab    "));      // CHAR keeps its padding
        QCOMPARE(s.value(0, "SMALLV").toInt(), 7);
        QCOMPARE(s.value(0, "INTV").toInt(), -123456);
        QCOMPARE(s.value(0, "BIGV").toLongLong(), Q_INT64_C(9007199254740993));
        QCOMPARE(s.value(0, "MONEY").value<Decimal>().toString(), QStringLiteral("1234567890123.45"));
        QCOMPARE(s.value(0, "QTY").value<Decimal>().toString(), QStringLiteral("0.12345678"));
        QCOMPARE(s.value(0, "DBL").toDouble(), 2.5);
        QCOMPARE(s.value(0, "D").toDate(), QDate(2024, 2, 29));
        QCOMPARE(s.value(0, "TM").toTime(), QTime(23, 59, 58, 123));
        QCOMPARE(s.value(0, "TS").toDateTime(), QDateTime(QDate(1999, 12, 31), QTime(8, 30)));
        QCOMPARE(s.value(0, "FLAG").toBool(), true);
        QCOMPARE(s.value(0, "IMG").toByteArray(), img);
        QCOMPARE(s.value(0, "NOTE").toString(), chinese);
        // Same NUMERIC family as AUTOID, but the scale of 2 makes it a Decimal column.
        QCOMPARE(s.columns()[s.indexOf("MONEY")].type, ColumnType::Decimal);
        QCOMPARE(s.columns()[s.indexOf("MONEY")].scale, 2);
        // Counted in characters: the 400 of the declaration, not the 1,600 bytes UTF8 may need for
        // them.
        QCOMPARE(s.columns()[s.indexOf("NAME")].length, 400);
        QCOMPARE(s.columns()[s.indexOf("AUTOID")].type, ColumnType::BigInt);

        // The streaming cursor decodes the same values as the packed rows.
        Cursor c = m_db.openCursor(QStringLiteral("SELECT NAME, MONEY, TS, IMG FROM T1 WHERE AUTOID=?"), {key});
        // A cursor stands before its first row, so next() has to succeed before a value is read;
        // the false at the end says the one row was the last.
        QVERIFY(c.next());
        QCOMPARE(c.value("NAME").toString(), chinese + QStringLiteral("  "));
        QCOMPARE(c.value(1).value<Decimal>().toString(), QStringLiteral("1234567890123.45"));
        QCOMPARE(c.value("TS").toDateTime(), QDateTime(QDate(1999, 12, 31), QTime(8, 30)));
        QCOMPARE(c.value("IMG").toByteArray(), img);
        QVERIFY(!c.next());
    }

    void nullsStayNull() {
        // Sends both an invalid QVariant and a null that carries a type (the date); both have to
        // arrive as NULL. INTV is left out of the insert and is NULL for that reason.
        m_db.execute(QStringLiteral("INSERT INTO T1 (NAME, MONEY, D, IMG) VALUES (?, ?, ?, ?)"),
                     {QVariant(), QVariant(), QVariant(QMetaType(QMetaType::QDate)), QVariant()});
        RowSet s = m_db.select(QStringLiteral("SELECT NAME, MONEY, D, IMG, INTV FROM T1"));
        QCOMPARE(s.rowCount(), 1);
        for (int c = 0; c < s.columnCount(); ++c) {
            QVERIFY2(s.isNull(0, c), qPrintable(s.columns()[c].name));
            // A NULL comes back as an invalid QVariant, not as 0 or an empty text, so callers can
            // tell it from a stored value.
            QVERIFY2(!s.value(0, c).isValid(), qPrintable(s.columns()[c].name));
        }
        // An empty string is not NULL.
        m_db.execute(QStringLiteral("UPDATE T1 SET NAME=?"), {QString("")});
        // QString("") is empty but not null, unlike QString(). Had it been stored as NULL, the
        // comparison NAME = '' would be unknown and the count 0.
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM T1 WHERE NAME = ''")).toInt(), 1);
    }

    void parametersAreNeverSql() {
        // Pasted into the statement text, the quote would close the literal and the DELETE would
        // follow. As a parameter it is just a text to store, so both rows are there when they are
        // counted.
        const QString evil = QStringLiteral("x'); DELETE FROM T1; --");
        m_db.execute(QStringLiteral("INSERT INTO T1 (NAME) VALUES (?)"), {evil});
        m_db.execute(QStringLiteral("INSERT INTO T1 (NAME) VALUES (?)"), {QStringLiteral("O'Brien")});
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM T1")).toInt(), 2);
        // CONTAINING ignores case, so "brien" finds O'Brien and no other row.
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT NAME FROM T1 WHERE NAME CONTAINING ?"), {QStringLiteral("brien")}).toString(),
                 QStringLiteral("O'Brien"));
    }

    void numbersAsTextAndDecimalsIntoColumns() {
        // Values of other kinds are converted by the server into the column's type.
        m_db.execute(QStringLiteral("INSERT INTO T1 (INTV, MONEY, QTY) VALUES (?, ?, ?)"),
                     {QStringLiteral("42"), QVariant::fromValue(*Decimal::parse("2.345")), 7});
        RowSet s = m_db.select(QStringLiteral("SELECT INTV, MONEY, QTY FROM T1"));
        QCOMPARE(s.value(0, 0).toInt(), 42);
        // NUMERIC(15,2) keeps two places; the server rounds the third half away from zero.
        QCOMPARE(s.value(0, 1).value<Decimal>().toString(), QStringLiteral("2.35"));
        // The integer 7 takes on the scale of its column, NUMERIC(15,8), and so prints eight
        // decimal places.
        QCOMPARE(s.value(0, 2).value<Decimal>().toString(), QStringLiteral("7.00000000"));
    }

    void bigBlobRoundTrips() {
        // 5,242,887 bytes, far more than the 65,535 one blob segment can hold; the odd 7 bytes
        // keep the length from being a multiple of a round buffer size.
        QByteArray big(5 * 1024 * 1024 + 7, Qt::Uninitialized);
        // The multiplication alone would repeat every 256 bytes. Adding i / 977 shifts the
        // pattern, so exchanged or repeated pieces show: byte 0 is 0, byte 65,536 is 67. The
        // largest product, about 687 million, still fits an int.
        for (int i = 0; i < big.size(); ++i)
            big[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
        const qint64 key =
            m_db.select(QStringLiteral("INSERT INTO T1 (IMG) VALUES (?) RETURNING AUTOID"), {big}).value(0, 0).toLongLong();
        const QByteArray back = m_db.scalar(QStringLiteral("SELECT IMG FROM T1 WHERE AUTOID=?"), {key}).toByteArray();
        // Compared before the contents, so that a shortened blob is reported with its two lengths.
        QCOMPARE(back.size(), big.size());
        QVERIFY(back == big);
    }

    // Text is bound whole or refused with the column's name; nothing shortened is ever stored
    // or matched. NAME is VARCHAR(400) UTF8, FIXED CHAR(6); NOTE a text blob takes any length.
    void longTextIsRefusedNotCut_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("named");  // the column the refusal names; empty: accepted
        // Three characters, five bytes in UTF-8. The test function stores the same plate in row 2,
        // so a text cut down to it would find that row.
        const QString plate = QStringLiteral("京A1");
        // 65,536 bytes more than a plate: a 16-bit count would keep just the plate
        const QString wrapped = QString(65536, u'x') + plate;
        const QString insert = QStringLiteral("INSERT INTO T1 (AUTOID, NAME) VALUES (1, ?)");
        // 400 characters are 1,200 bytes here: the limit counts characters, and three-byte ones
        // must not use it up sooner.
        QTest::newRow("400 characters of three bytes fit") << insert << QString(400, u'车') << QString();
        QTest::newRow("401 characters") << insert << QString(401, u'车') << QStringLiteral("T1.NAME");
        QTest::newRow("wraps a 16-bit count to a plate") << insert << wrapped << QStringLiteral("T1.NAME");
        // 65,536 modulo 65,536 is 0, so a 16-bit count would turn this text into an empty one.
        QTest::newRow("wraps a 16-bit count to nothing") << insert << QString(65536, u'x') << QStringLiteral("T1.NAME");
        QTest::newRow("fifty megabytes") << insert << QString(50 * 1024 * 1024, u'y') << QStringLiteral("T1.NAME");
        QTest::newRow("a fixed-width column") << QStringLiteral("INSERT INTO T1 (AUTOID, FIXED) VALUES (1, ?)") << QStringLiteral("1234567")
                                              << QStringLiteral("T1.FIXED");
        // There is no row 1, so this UPDATE would change nothing. It must be refused all the same,
        // which shows that the refusal does not depend on a row being written.
        QTest::newRow("an update's column") << QStringLiteral("UPDATE T1 SET NAME = ? WHERE AUTOID = 1") << wrapped
                                            << QStringLiteral("T1.NAME");
        // In a condition a shortened text would not damage data but match the wrong row, so the
        // search is refused as well.
        QTest::newRow("a condition's column") << QStringLiteral("SELECT AUTOID FROM T1 WHERE NAME = ?") << wrapped
                                              << QStringLiteral("T1.NAME");
        // The rule also holds when the server would have to turn the text into a number: 40,000
        // digits are refused with the column's name.
        QTest::newRow("text for a number") << QStringLiteral("INSERT INTO T1 (AUTOID, INTV) VALUES (1, ?)") << QString(40000, u'7')
                                           << QStringLiteral("T1.INTV");
        // 3,145,728 characters of three bytes and the plate's five bytes come to 9,437,189 bytes;
        // the plate at the end shows whether the tail was kept.
        QTest::newRow("a text blob takes it whole") << QStringLiteral("INSERT INTO T1 (AUTOID, NOTE) VALUES (1, ?)")
                                                    << QString(3 * 1024 * 1024, u'备') + plate << QString();
    }

    // Runs the statement and keeps the message of a refusal. An empty message means it was
    // accepted, and then the text must read back whole from row 1; otherwise the message must name
    // the column and the table must be unchanged.
    void longTextIsRefusedNotCut() {
        QFETCH(QString, statement);
        QFETCH(QString, text);
        QFETCH(QString, named);
        // Row 2 is the witness: its plate is what a wrongly cut search would match, and it has to
        // be unchanged after a refusal.
        m_db.execute(QStringLiteral("INSERT INTO T1 (AUTOID, NAME, NOTE) VALUES (2, ?, ?)"), {QStringLiteral("京A1"), QStringLiteral("旧")});
        QString refusal;
        try {
            if (statement.startsWith(QLatin1String("SELECT")))
                QCOMPARE(m_db.select(statement, {text}).rowCount(), 0);
            else
                m_db.execute(statement, {text});
        } catch (const DbError& e) {
            refusal = e.message();
        }
        if (named.isEmpty()) {
            QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
            const QString column = statement.contains(QLatin1String("NOTE")) ? QStringLiteral("NOTE") : QStringLiteral("NAME");
            QCOMPARE(m_db.scalar(QStringLiteral("SELECT %1 FROM T1 WHERE AUTOID=1").arg(column)).toString(), text);
            return;
        }
        // Shortened to 300 characters only for the failure report, as the message might be long.
        QVERIFY2(refusal.contains(named), qPrintable(refusal.left(300)));
        QVERIFY2(refusal.contains(QLatin1String("truncation")), qPrintable(refusal.left(300)));
        // nothing written: no row 1, row 2 as it was
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM T1 WHERE AUTOID=1")).toInt(), 0);
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT NAME FROM T1 WHERE AUTOID=2")).toString(), QStringLiteral("京A1"));
    }

    // Reads of long text come back whole: a full VARCHAR and a long text blob.
    void longTextReadsBackWhole() {
        // Committed at once, so the INSERT below can use the table. cleanup() empties only T1, so
        // LONGT stays in the file until the run ends. 8,000 characters of up to four bytes are
        // 32,000 bytes, just below Firebird's VARCHAR limit of 32,765.
        m_db.execute(QStringLiteral("CREATE TABLE LONGT (K INTEGER, V VARCHAR(8000), B BLOB SUB_TYPE 1)"));
        // 8,000 characters, the last outside the basic plane (two UTF-16 units, four bytes)
        const QString v = QString(7999, u'辕') + QString::fromUcs4(U"\U00020000");
        // 600,000 bytes in UTF-8, so the blob cannot fit into one segment and has to be put
        // together from several.
        const QString big = QString(200000, u'京');
        m_db.execute(QStringLiteral("INSERT INTO LONGT (K, V, B) VALUES (1, ?, ?)"), {v, big});
        // The first text has 8,001 UTF-16 units but only 8,000 characters, so a length check that
        // counted QString units would have refused it at the insert.
        const RowSet rs = m_db.select(QStringLiteral("SELECT V, B FROM LONGT"));
        QCOMPARE(rs.text(0, QStringLiteral("V")), v);
        QCOMPARE(rs.text(0, QStringLiteral("B")).size(), big.size());
        QCOMPARE(rs.text(0, QStringLiteral("B")), big);
    }

    void affectedRowsAndAutocommit() {
        for (int i = 0; i < 5; ++i)
            m_db.execute(QStringLiteral("INSERT INTO T1 (INTV) VALUES (?)"), {i});
        // INTV runs from 0 to 4, so the condition meets 2, 3 and 4.
        QCOMPARE(m_db.execute(QStringLiteral("UPDATE T1 SET NAME='x' WHERE INTV >= ?"), {2}), qint64(3));
        QVERIFY(!m_db.inTransaction());
        // Autocommitted: a second connection sees the rows at once.
        Connection other;
        other.open(fileParams(QStringLiteral("layer.fdb")));
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM T1 WHERE NAME='x'")).toInt(), 3);
    }

    void explicitTransactions() {
        Connection other;
        other.open(fileParams(QStringLiteral("layer.fdb")));

        m_db.startTransaction();
        QVERIFY(m_db.inTransaction());
        // The refused second start must leave the first transaction open: the insert that follows
        // still belongs to it and is taken back by the rollback.
        QVERIFY_THROWS_EXCEPTION(DbError, m_db.startTransaction());
        m_db.execute(QStringLiteral("INSERT INTO T1 (INTV) VALUES (1)"));
        // Read committed: the other workstation does not see uncommitted rows.
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM T1")).toInt(), 0);
        // The connection sees its own uncommitted row, which the other one does not.
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM T1")).toInt(), 1);
        m_db.rollback();
        QVERIFY(!m_db.inTransaction());
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM T1")).toInt(), 0);

        // db::Transaction: all or nothing, and nothing without commit().
        QVERIFY_THROWS_EXCEPTION(DbError, [&] {
            // The failing second insert leaves the lambda by exception before commit() is reached.
            // Destroying tx on the way out rolls back, so the valid first insert is gone as well.
            Transaction tx(m_db);
            m_db.execute(QStringLiteral("INSERT INTO T1 (INTV) VALUES (1)"));
            m_db.execute(QStringLiteral("INSERT INTO T1 (NOSUCH) VALUES (1)"));
            tx.commit();
        }());
        QVERIFY(!m_db.inTransaction());
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM T1")).toInt(), 0);
        {
            Transaction tx(m_db);
            m_db.execute(QStringLiteral("INSERT INTO T1 (INTV) VALUES (1)"));
            // left without commit (a refusal returned early)
        }
        QVERIFY(!m_db.inTransaction());
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM T1")).toInt(), 0);
        {
            Transaction tx(m_db);
            m_db.execute(QStringLiteral("INSERT INTO T1 (INTV) VALUES (1)"));
            m_db.execute(QStringLiteral("INSERT INTO T1 (INTV) VALUES (2)"));
            tx.commit();
            QVERIFY(!tx.isActive());
            // A finished Transaction refuses a second commit. When it is then destroyed it must
            // not undo anything, and the other connection still counts both rows below.
            QVERIFY_THROWS_EXCEPTION(DbError, tx.commit());
        }
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM T1")).toInt(), 2);

        // A second transaction while one is open is refused; one that joins leaves the end to
        // the owner, whose rollback takes back what the joined one did.
        {
            Transaction outer(m_db);
            // The constructor itself throws, and outer stays open and usable.
            QVERIFY_THROWS_EXCEPTION(DbError, Transaction{m_db});
            {
                Transaction inner(m_db, {.join = true});
                QVERIFY(inner.joined());
                m_db.execute(QStringLiteral("INSERT INTO T1 (INTV) VALUES (3)"));
                // Committing a joined Transaction ends nothing on the server: the connection is
                // still in its transaction, and the other workstation still counts 2 rows, not 3.
                inner.commit();
            }
            QVERIFY(m_db.inTransaction());
            QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM T1")).toInt(), 2);
        }
        // outer went out of scope without commit(), so the row with INTV 3 is gone although the
        // joined Transaction had committed.
        QVERIFY(!m_db.inTransaction());
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM T1")).toInt(), 2);

        // A snapshot sees the database as it was when it started.
        {
            Transaction snap(m_db, {.isolation = Isolation::Snapshot});
            QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM T1")).toInt(), 2);
            // Committed at once by the other connection, yet the snapshot still counts 2; the 3
            // appears only after the snapshot has ended.
            other.execute(QStringLiteral("INSERT INTO T1 (INTV) VALUES (4)"));
            QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM T1")).toInt(), 2);
        }
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM T1")).toInt(), 3);
    }

    // Work that meets another workstation's uncommitted change of the same row is tried again
    // on what that workstation committed; nothing is written twice or half.
    void conflictsAreTriedAgain_data() {
        QTest::addColumn<QString>("theOther");  // how the other workstation ends its change
        QTest::addColumn<int>("tries");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<int>("expected");  // INTV afterwards
        QTest::addColumn<int>("triesMade");
        // The other commits after the first try met its change: the second try books on the
        // committed value.
        QTest::newRow("other commits") << "commit" << 3 << true << 11 << 2;
        // The other's 10 is taken back, so the second try adds 1 to the original 1.
        QTest::newRow("other rolls back") << "rollback" << 3 << true << 2 << 2;
        // The other holds its change past every try: the last conflict reaches the caller.
        QTest::newRow("other holds on") << "hold" << 2 << false << 1 << 2;
        // With one try allowed, the first conflict goes straight to the caller and the row keeps
        // its 1.
        QTest::newRow("no second try") << "hold" << 1 << false << 1 << 1;
    }

    // The row starts at 1, the other connection sets it to 10 without committing, and the retried
    // work adds 1. The final value therefore shows which version was built on and that the
    // addition happened once at most.
    void conflictsAreTriedAgain() {
        QFETCH(QString, theOther);
        QFETCH(int, tries);
        QFETCH(bool, succeeds);
        QFETCH(int, expected);
        QFETCH(int, triesMade);
        const qint64 key = m_db.select(QStringLiteral("INSERT INTO T1 (INTV) VALUES (1) RETURNING AUTOID")).value(0, 0).toLongLong();
        Connection other;
        other.open(fileParams(QStringLiteral("layer.fdb")));
        other.startTransaction();
        other.execute(QStringLiteral("UPDATE T1 SET INTV=10 WHERE AUTOID=?"), {key});
        // Each try gives up after a second instead of waiting for the default time.
        m_db.setLockWait(1);
        int made = 0;
        bool ok = false;
        try {
            // The function passed in runs afresh on each try, with a transaction of its own, and
            // has to commit itself. If the tries run out, the last DbError leaves inTransaction()
            // and ok stays false.
            ok = inTransaction(m_db, Retry{tries, 50, 200}, [&](Transaction& tx) {
                // The other workstation ends its transaction between the first try and the second.
                if (++made == 2 && theOther != QStringLiteral("hold")) {
                    if (theOther == QStringLiteral("commit"))
                        other.commit();
                    else
                        other.rollback();
                }
                // The server computes the sum from the row as it is at that moment, so a second
                // try starts from what the other committed: 10 + 1 = 11. A value read before the
                // first try would be out of date.
                m_db.execute(QStringLiteral("UPDATE T1 SET INTV=INTV+1 WHERE AUTOID=?"), {key});
                tx.commit();
                return true;
            });
        } catch (const DbError& e) {
            QVERIFY2(e.isConflict(), qPrintable(e.message()));
        }
        // Needed for the "hold" rows, where the other still has the row locked and the DELETE in
        // cleanup() would run into it. In the other rows its transaction has already ended and
        // there is nothing to roll back.
        other.rollback();
        QCOMPARE(ok, succeeds);
        QCOMPARE(made, triesMade);
        QVERIFY(!m_db.inTransaction());
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT INTV FROM T1 WHERE AUTOID=?"), {key}).toInt(), expected);
    }

    // Only conflicts are tried again: any other failure is reported at once.
    void otherFailuresAreNotTriedAgain() {
        int made = 0;
        // An unknown column fails the same way however often it is sent, so the work must run once
        // only and the error reach the caller with the transaction closed.
        QVERIFY_THROWS_EXCEPTION(DbError, inTransaction(m_db, kRetryShared, [&](Transaction&) {
                                     ++made;
                                     m_db.execute(QStringLiteral("INSERT INTO T1 (NOSUCH) VALUES (1)"));
                                 }));
        QCOMPARE(made, 1);
        QVERIFY(!m_db.inTransaction());
    }

    // The updates look only at the key, not at whether the row changed since it was read, so the
    // later save replaces the earlier one without an error.
    void lastSaveWins() {
        Connection other;
        other.open(fileParams(QStringLiteral("layer.fdb")));
        const qint64 key = m_db.select(QStringLiteral("INSERT INTO T1 (NAME) VALUES ('a') RETURNING AUTOID")).value(0, 0).toLongLong();
        m_db.execute(QStringLiteral("UPDATE T1 SET NAME=? WHERE AUTOID=?"), {QStringLiteral("first"), key});
        other.execute(QStringLiteral("UPDATE T1 SET NAME=? WHERE AUTOID=?"), {QStringLiteral("second"), key});
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT NAME FROM T1 WHERE AUTOID=?"), {key}).toString(), QStringLiteral("second"));
    }

    void errorsCarryTheServersText() {
        try {
            m_db.execute(QStringLiteral("INSERT INTO NOSUCHTABLE VALUES (1)"));
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("NOSUCHTABLE")), qPrintable(e.message()));
            // -204 is the SQL code Firebird gives for an unknown table.
            QCOMPARE(e.sqlCode(), -204);
        }
        try {
            // Key 1 is free because cleanup() emptied the table, so the second insert is the one
            // that breaks the primary key.
            m_db.execute(QStringLiteral("INSERT INTO T1 (AUTOID) VALUES (1)"));
            m_db.execute(QStringLiteral("INSERT INTO T1 (AUTOID) VALUES (1)"));
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("PRIMARY")) || e.message().contains(QStringLiteral("unique")),
                     qPrintable(e.message()));
        }
        // One placeholder and no value: this is an error, not a search for NULL.
        QVERIFY_THROWS_EXCEPTION(DbError, m_db.execute(QStringLiteral("SELECT * FROM T1 WHERE AUTOID=?"), {}));
        // The connection stays usable.
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM T1")).toInt(), 1);
    }

    void badConnections() {
        Connection c;
        ConnectionParams missing = fileParams(QStringLiteral("nosuchdir/none.fdb"));
        try {
            c.open(missing);
            QFAIL("opened a missing file");
        } catch (const DbError& e) {
            QVERIFY(!e.message().isEmpty());
        }
        QVERIFY(!c.isOpen());
        // A failed open leaves the connection closed. Using it then throws a DbError, and the same
        // object can be opened again, as the next attempt does.
        QVERIFY_THROWS_EXCEPTION(DbError, c.execute(QStringLiteral("SELECT 1 FROM RDB$DATABASE")));

        ConnectionParams unreachable;
        unreachable.server = QStringLiteral("127.0.0.1/1");  // nothing listens on port 1
        unreachable.database = QStringLiteral("/tmp/none.fdb");
        unreachable.user = QStringLiteral("SYSDBA");
        unreachable.password = QStringLiteral("wrong");
        try {
            c.open(unreachable);
            QFAIL("opened an unreachable server");
        } catch (const DbError& e) {
            QVERIFY(!e.message().isEmpty());
        }
    }

    void serverTime() {
        const QDateTime now = m_db.serverNow();
        QVERIFY(now.isValid());
        // Differences in both directions count; two minutes leave room for a slow run.
        QVERIFY(qAbs(now.secsTo(QDateTime::currentDateTime())) < 120);
    }

    // Writes 3,000 rows with one prepared statement in one transaction, then reads them into a
    // single row set. The inner block ends the statement and the transaction before the select.
    void manyRowsFetchedWhole() {
        {
            Transaction tx(m_db);
            Statement ins = m_db.prepare(QStringLiteral("INSERT INTO T1 (INTV, NAME, MONEY) VALUES (?, ?, ?)"));
            for (int i = 0; i < 3000; ++i)
                ins.execute({i, QStringLiteral("名称%1").arg(i), QVariant::fromValue(Decimal(i * 100 + 1, 2))});
            tx.commit();
        }
        RowSet s = m_db.select(QStringLiteral("SELECT INTV, NAME, MONEY FROM T1 ORDER BY INTV"));
        QCOMPARE(s.rowCount(), 3000);
        QCOMPARE(s.value(2999, 1).toString(), QStringLiteral("名称2999"));
        // Decimal takes the digits and the scale: row 1234 holds 123401 with scale 2, which is
        // 1234.01.
        QCOMPARE(s.value(1234, 2).value<Decimal>().toString(), QStringLiteral("1234.01"));
        // The rows behind the removed one move up, so index 0 now holds INTV 1.
        s.removeRow(0);
        QCOMPARE(s.rowCount(), 2999);
        QCOMPARE(s.value(0, 0).toInt(), 1);
    }

    // The expression index the plan tests look for; made once, by whichever plan test runs first.
    void ensureOpenDateIndex() {
        // Asks the system table first, because creating an index whose name exists would fail. The
        // index stays for the rest of the run: cleanup() removes rows, not indexes.
        const RowSet r = m_db.select(QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME='IX_T1_OPEN'"));
        if (r.value(0, 0).toInt() == 0)
            m_db.execute(QStringLiteral("CREATE INDEX IX_T1_OPEN ON T1 COMPUTED BY (IIF(SMALLV<>1, D, NULL))"));
    }

    // The optimizer's plan: by primary key, by an expression index only for the identical
    // expression, a full scan otherwise.
    void plansNameTheIndexUsed_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("plan");
        // The expected text stops inside the index name because Firebird ends the names it gives
        // to primary key indexes with a number.
        QTest::newRow("primary key") << "SELECT NAME FROM T1 WHERE AUTOID=?" << "PLAN (T1 INDEX (RDB$PRIMARY";
        // The alias A does not matter for the match, although the index was defined without one;
        // the plan then names the table by its alias.
        QTest::newRow("identical expression")
            << "SELECT COUNT(*) FROM T1 A WHERE IIF(A.SMALLV<>1, A.D, NULL)<=CAST(? AS DATE)" << "PLAN (A INDEX (IX_T1_OPEN))";
        // Selects the same rows, but the optimizer compares expressions, not their meaning, so the
        // index is not used.
        QTest::newRow("same condition unwrapped")
            << "SELECT COUNT(*) FROM T1 A WHERE A.SMALLV<>1 AND A.D<=CAST(? AS DATE)" << "PLAN (A NATURAL)";
        QTest::newRow("different expression")
            << "SELECT COUNT(*) FROM T1 A WHERE IIF(A.SMALLV<>2, A.D, NULL)<=CAST(? AS DATE)" << "PLAN (A NATURAL)";
    }
    void plansNameTheIndexUsed() {
        QFETCH(QString, sql);
        QFETCH(QString, plan);
        ensureOpenDateIndex();
        // The placeholder gets no value: a plan is made when the statement is prepared, without
        // running it.
        const QString actual = m_db.plan(sql);
        QVERIFY2(actual.startsWith(plan), qPrintable(sql + " -> " + actual));
    }

    // Detailed plans are the explained form; statements without a plan give none; a statement
    // that does not prepare, or no statement at all, fails.
    void planForms() {
        ensureOpenDateIndex();
        Statement st = m_db.prepare(QStringLiteral("SELECT COUNT(*) FROM T1 A WHERE IIF(A.SMALLV<>1, A.D, NULL)<=?"));
        // true asks for the detailed form; both forms come from the same prepared statement.
        QVERIFY(st.plan(true).contains(QStringLiteral("IX_T1_OPEN")));
        QVERIFY(st.plan(true) != st.plan(false));
        QVERIFY(m_db.plan(QStringLiteral("INSERT INTO T1 (NAME) VALUES (?)")).isEmpty());
        QVERIFY_THROWS_EXCEPTION(DbError, m_db.plan(QStringLiteral("SELECT NOSUCH FROM T1")));
        // A default-constructed Statement has nothing prepared, and asking it for a plan throws
        // instead of giving an empty text.
        QVERIFY_THROWS_EXCEPTION(DbError, Statement().plan());
    }

    // Repeats the essentials over a network connection: creating a database, text, decimals and a
    // blob of 3 MiB, then a login with a wrong password.
    void serverConnection() {
        if (!TestDb::serverAvailable())
            QSKIP("no Firebird server started for this run (JY_TEST_SERVER)");
        Connection srv;
        ConnectionParams p = TestDb::serverParams(QStringLiteral("layer_server.fdb"));
        srv.create(p);
        makeTables(srv);
        const QByteArray blob(3 * 1024 * 1024, 'z');
        srv.execute(QStringLiteral("INSERT INTO T1 (NAME, MONEY, IMG) VALUES (?, ?, ?)"),
                    {QStringLiteral("服务器"), QVariant::fromValue(Decimal(1050, 2)), blob});
        RowSet s = srv.select(QStringLiteral("SELECT NAME, MONEY, IMG FROM T1"));
        QCOMPARE(s.value(0, 0).toString(), QStringLiteral("服务器"));
        QCOMPARE(s.value(0, 1).value<Decimal>().toString(), QStringLiteral("10.50"));
        QCOMPARE(s.value(0, 2).toByteArray(), blob);

        ConnectionParams wrong = p;
        wrong.password = QStringLiteral("not-the-password");
        Connection bad;
        try {
            bad.open(wrong);
            QFAIL("wrong password accepted");
        } catch (const DbError& e) {
            // Compared without regard to case, since only the mention of the password matters and
            // not the server's exact wording.
            QVERIFY2(e.message().contains(QStringLiteral("password"), Qt::CaseInsensitive), qPrintable(e.message()));
        }
        // Removes the database that create() made on the server for this test, instead of only
        // closing the connection.
        srv.dropDatabase();
    }

    // Closes the file before the temporary directory is removed along with the test object.
    void cleanupTestCase() { m_db.close(); }
};

// Starts a QCoreApplication only, so the test runs without a display.
QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
