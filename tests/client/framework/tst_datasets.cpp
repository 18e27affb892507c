/*
 * Checks the client's data set definitions in two ways: the registry as plain data, and the
 * statements built from it by running them on a copy of the template database. A definition
 * travels from Datasets::get() through listStatement() or editStatement(), or through DueSets for
 * due dates, into a select whose columns and rows are then compared. Tests that only read share
 * m_db, which initTestCase() sets up before the others run; tests that insert take a copy of their
 * own from freshCopy(), so their rows never reach another test. Several tests compare exact row
 * counts, so the template must hold no records in the tables they count, apart from the admin
 * user.
 */
#include "client/framework/DatasetDef.h"
#include "client/boards/DueSets.h"
#include "client/framework/EditRecord.h"
#include "tests/support/TestDb.h"

#include <QSet>
#include <QtTest>

#include <memory>

using db::Decimal;

// Lets a Decimal travel where a QVariant is expected: in a QVariant test column and in a
// statement's parameter list.
static QVariant dec(const Decimal& d) {
    return QVariant::fromValue(d);
}

// The data sets of the client against a copy of the template database: every statement runs,
// carries its key, its display columns and the columns of its table, and the computed columns
// and due-date conditions give the values the windows rely on.
class TestDatasets : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;  // read only: statements and metadata

    static QSet<QString> upper(const QStringList& l) {
        QSet<QString> s;
        for (const QString& x : l)
            s.insert(x.trimmed().toUpper());
        return s;
    }
    // Keeps the order of the result, because partnerTypeName() checks which column follows which.
    // Trimming and upper case make the names comparable with definitions written in mixed case.
    static QStringList names(const QVector<db::Column>& cols) {
        QStringList l;
        for (const db::Column& c : cols)
            l << c.name.trimmed().toUpper();
        return l;
    }
    // A QSet has no fixed order of iteration, so the names are sorted before joining. Two equal
    // sets then give the same text, and a failed QCOMPARE prints both column lists.
    static QString joined(QSet<QString> s) {
        QStringList l(s.begin(), s.end());
        l.sort();
        return l.join(QLatin1Char(','));
    }
    // Asks Firebird's system table for the columns. Names declared without quotes are stored there
    // in upper case, hence toUpper() on the parameter. An unknown table raises no error here but
    // gives an empty set, which statements() tests for before it uses the result.
    QSet<QString> tableColumns(db::Connection& con, const QString& table) {
        const db::RowSet r = con.select(
            QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME=?"),
            {table.toUpper()});
        QSet<QString> s;
        for (int i = 0; i < r.rowCount(); ++i)
            s.insert(r.value(i, 0).toString().trimmed().toUpper());
        return s;
    }
    // A private copy for a test that writes.
    std::unique_ptr<TestDb> freshCopy() {
        // Null means there is no template to copy, and each caller skips on it. The caller must
        // keep the returned object until it has finished with the connection obtained from it.
        auto t = std::make_unique<TestDb>();
        if (!t->makeCopy())
            return nullptr;
        return t;
    }
    // Appends the RETURNING clause and runs the insert as a select, so that the new key comes back
    // as a row. The statement must therefore have no RETURNING of its own, and the table needs a
    // numeric AUTOID. TWXMX has text keys such as {B}, which would turn into 0, so its rows are
    // inserted with execute().
    static qint64 insert(db::Connection& con, const QString& sql, const QVariantList& params = {}) {
        return con.select(sql + QStringLiteral(" RETURNING AUTOID"), params).value(0, 0).toLongLong();
    }

private slots:
    void initTestCase() {
        // From here on a null m_db is the sign that no template database could be copied; the
        // tests that share it check the pointer before they use it.
        m_db = std::make_unique<TestDb>();
        if (m_db->makeCopy())
            m_db->connection();
        else
            m_db.reset();  // the registry tests still run; the database tests skip
    }

    // ---- the registry

    // Windows find their data sets by name in any case, the edit set by its own name.
    void lookupIgnoresCase_data() {
        // One row for each name a definition answers to: two when it has an edit name, one when
        // that is empty.
        QTest::addColumn<QString>("name");
        for (const DatasetDef& d : Datasets::all())
            for (const QString& n : {d.name, d.editName})
                if (!n.isEmpty())
                    QTest::newRow(qPrintable(n)) << n;
    }
    void lookupIgnoresCase() {
        QFETCH(QString, name);
        // Each name is asked for as declared, in upper case and in lower case, so a lookup that
        // folds only one side would fail.
        for (const QString& asked : {name, name.toUpper(), name.toLower()}) {
            QVERIFY2(Datasets::contains(asked), qPrintable(asked));
            const DatasetDef& d = Datasets::get(asked);
            // One definition can serve two names, so a hit on either counts. The checks for a
            // select text and a key matter because get() answers an unknown name with an empty
            // definition instead of failing.
            QVERIFY(d.name.compare(name, Qt::CaseInsensitive) == 0 || d.editName.compare(name, Qt::CaseInsensitive) == 0);
            QVERIFY(!d.select.isEmpty());
            QVERIFY(!d.key.isEmpty());
        }
    }

    void unknownNames_data() {
        QTest::addColumn<QString>("name");
        // The near misses rule out loose matching: a lookup by prefix would accept dst_CarEditX,
        // and one that merely strips "Edit" from the end would turn "Edit" into an empty name.
        QTest::newRow("no name") << QString();
        QTest::newRow("prefix only") << QStringLiteral("dst_");
        QTest::newRow("not declared") << QStringLiteral("dst_Nothing");
        QTest::newRow("a known name with more") << QStringLiteral("dst_CarEditX");
        QTest::newRow("suffix only") << QStringLiteral("Edit");
    }
    void unknownNames() {
        QFETCH(QString, name);
        QVERIFY(!Datasets::contains(name));
        // get() may be called with a name that does not exist. The result is a definition whose
        // name and select are empty, and a caller can recognise it by that.
        QVERIFY(Datasets::get(name).name.isEmpty());
        QVERIFY(Datasets::get(name).select.isEmpty());
    }

    void namesAreUnique() {
        // Names are collected in upper case because the lookup ignores case: two names that differ
        // only in case would compete for the same request. List names and edit names share one
        // set, so an edit name may not repeat the list name of another definition either.
        QSet<QString> seen;
        for (const DatasetDef& d : Datasets::all())
            for (const QString& n : {d.name, d.editName}) {
                // An empty edit name means the definition has none. Several definitions may lack
                // one, which must not count as a duplicate.
                if (n.isEmpty())
                    continue;
                QVERIFY2(!seen.contains(n.toUpper()), qPrintable(n));
                seen.insert(n.toUpper());
            }
    }

    // ---- every statement against the schema

    void statements_data() {
        // Only the list names are needed here, since the test runs both statements of the
        // definition it finds.
        QTest::addColumn<QString>("name");
        for (const DatasetDef& d : Datasets::all())
            QTest::newRow(qPrintable(d.name)) << d.name;
    }
    void statements() {
        QFETCH(QString, name);
        if (!m_db)
            QSKIP("no template database (JY_TEST_DB_TEMPLATE)");
        db::Connection& con = m_db->connection();
        const DatasetDef& d = Datasets::get(name);
        QCOMPARE(d.name, name);

        // Declared outside the try block because the column checks further down read both results.
        db::RowSet list, one;
        const db::SqlWhere ls = d.listStatement();
        const db::SqlWhere es = d.editStatement(-1);
        // A DbError would otherwise leave the test function. Caught here, it fails only this data
        // row, with the database's message and the list statement in the output.
        try {
            list = con.select(ls.text, ls.params);
            one = con.select(es.text, es.params);
        } catch (const db::DbError& e) {
            QFAIL(qPrintable(e.message() + QStringLiteral("\n") + ls.text));
        }
        QCOMPARE(one.rowCount(), 0);  // "-1" selects no row
        const QStringList cols = names(list.columns());
        // The two statements of one definition must give the same columns in the same order. An
        // editor that needs other columns than its list, as dst_CarEdit does beside dst_Car,
        // therefore has to be a definition of its own.
        QCOMPARE(names(one.columns()), cols);
        // A set drops repeated names, so a smaller size than the list reveals a duplicate. With a
        // duplicate, a lookup by column name would be ambiguous.
        QCOMPARE(QSet<QString>(cols.begin(), cols.end()).size(), cols.size());  // no name twice

        QVERIFY2(cols.contains(d.key.toUpper()), qPrintable(d.key));
        for (const QString& c : d.displayOnly)
            QVERIFY2(cols.contains(c.toUpper()), qPrintable(c));
        // A set that writes to a table must be able to tell its key from the columns that are only
        // shown. Sets without a table write nothing, so there the key may be display-only.
        QVERIFY2(!d.isDisplayOnly(d.key) || d.table.isEmpty(), "the key is never display-only");
        QVERIFY(!d.isRequired(d.key));

        // Without a table there is nothing to save, so no column can be required, and the
        // comparisons with the table's columns below do not apply.
        if (d.table.isEmpty()) {
            QVERIFY(d.required.isEmpty());
            return;
        }
        const QSet<QString> table = tableColumns(con, d.table);
        QVERIFY2(!table.isEmpty(), qPrintable(d.table));
        // A required column has to be one that can be stored: it must exist in the table and must
        // not be excluded as display-only.
        for (const QString& c : d.required) {
            QVERIFY2(table.contains(c.toUpper()), qPrintable(c));
            QVERIFY2(!d.isDisplayOnly(c), qPrintable(c));
        }

        // The columns read from the table are the whole row, except where a list leaves a
        // column out on purpose; every other column is declared display-only.
        QSet<QString> fromTable;
        // The database reports the table and field each result column comes from. A column counts
        // as the table's own only if the table matches and the column still has its original name.
        // A joined, computed or renamed column fails that test and has to be declared
        // display-only.
        for (const db::Column& c : list.columns()) {
            if (c.relation.trimmed().compare(d.table, Qt::CaseInsensitive) == 0 &&
                c.field.trimmed().compare(c.name.trimmed(), Qt::CaseInsensitive) == 0)
                fromTable.insert(c.name.trimmed().toUpper());
            else
                QVERIFY2(d.isDisplayOnly(c.name.trimmed()), qPrintable(c.name + QStringLiteral(" from ") + c.relation));
        }
        // Starts from the full table and takes out the two deliberate gaps. A column added to the
        // table but not to the statement then shows up as a difference, as does an own column that
        // goes missing from the select.
        QSet<QString> expected = table;
        if (name == QLatin1String("dst_SGCL"))
            expected.remove(QStringLiteral("PHOTO"));
        if (name == QLatin1String("dst_SMS"))
            expected.remove(QStringLiteral("MSG"));  // only its beginning, as a display column
        QCOMPARE(joined(fromTable), joined(expected));
    }

    // Where a list and its editor read different columns.
    void listAndEditDiffer_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("column");
        // True when the set must have the column, false when it must not. The false rows matter as
        // much as the others: they keep a list's extra columns out of the editor.
        QTest::addColumn<bool>("present");
        QTest::newRow("car list: driver phone") << "dst_Car" << "DRIVERPHONE" << true;
        QTest::newRow("car list: mark") << "dst_Car" << "SMS" << true;
        QTest::newRow("car editor: no driver phone") << "dst_CarEdit" << "DRIVERPHONE" << false;
        QTest::newRow("car editor: no mark") << "dst_CarEdit" << "SMS" << false;
        QTest::newRow("car editor: type name") << "dst_CarEdit" << "LXNAME" << true;
        QTest::newRow("staff list: mark") << "dst_Driver" << "SMS" << true;
        QTest::newRow("staff editor: no mark") << "dst_DriverEdit" << "SMS" << false;
        QTest::newRow("staff editor: department") << "dst_DriverEdit" << "DEPTNAME" << true;
        QTest::newRow("accident list: no photo") << "dst_SGCL" << "PHOTO" << false;
        QTest::newRow("accident editor: photo") << "dst_SGCLEdit" << "PHOTO" << true;
        QTest::newRow("top-up list: card kind") << "dst_CZJL" << "YDFLAG" << true;
        QTest::newRow("top-up row: no card kind") << "dst_CZJLEdit" << "YDFLAG" << false;
        QTest::newRow("requests: vehicle type") << "dst_UseCarEdit" << "CARNO" << true;
        QTest::newRow("status board: no vehicle type") << "dst_StatusCar" << "CARNO" << false;
        QTest::newRow("status board: status name") << "dst_StatusCar" << "STATUSNAME" << true;
        QTest::newRow("return: distance") << "dst_CCGLEditSC" << "BCXC" << true;
        QTest::newRow("collection: type name") << "dst_WXGLEditQC" << "TYPENAME" << true;
        QTest::newRow("maintenance due: mileage") << "dst_DQMX_BY" << "MAXSCLC" << true;
        QTest::newRow("licence due: check column") << "dst_DQMX_JZ" << "EDTCHECK" << true;
    }
    void listAndEditDiffer() {
        QFETCH(QString, name);
        QFETCH(QString, column);
        QFETCH(bool, present);
        if (!m_db)
            QSKIP("no template database (JY_TEST_DB_TEMPLATE)");
        const DatasetDef& d = Datasets::get(name);
        QVERIFY(!d.select.isEmpty());
        // Key -1 selects no row, yet the result still describes its columns, which is all that
        // indexOf() needs; it gives a negative number for a column that is absent.
        const db::SqlWhere s = d.editStatement(-1);
        const db::RowSet r = m_db->connection().select(s.text, s.params);
        QCOMPARE(r.indexOf(column) >= 0, present);
    }

    // Columns the database keeps, or that belong to another program, are never written back: a
    // save through the data set stores the edited column and leaves the kept one as the database
    // has it, even when the edit put a value into it (as a field bound to it would) and even when
    // the database changed it after the record was read.
    void savingLeavesKeptColumns_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("insert");       // the record, returning AUTOID
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("edited");       // an ordinary column of the same table
        QTest::addColumn<QStringList>("change");   // what changes the kept column meanwhile; ? is the key
        const QString car = QStringLiteral("INSERT INTO TCAR (CODE,STOP) VALUES ('K1',0)");
        // The order counts. The update addresses trips by car, so it has to run while the first
        // trip is the only one; after the third statement it would mark both as returned. None of
        // the three touches TCAR, so a change in its MAX columns has to come from the database
        // itself.
        const QStringList trips = {QStringLiteral("INSERT INTO TCCGL (CARID,DTDATE,CCLC,YJFH) VALUES (?,'2024-05-01 08:00',100,'2024-05-01 18:00')"),
                                   QStringLiteral("UPDATE TCCGL SET SCDATE='2024-05-01 17:00', SCLC=180 WHERE CARID=?"),
                                   QStringLiteral("INSERT INTO TCCGL (CARID,DTDATE,CCLC,YJFH) VALUES (?,'2024-05-02 08:00',180,'2024-05-02 18:00')")};
        // The select joins one car, one driver and one department by code and so inserts exactly
        // one trip. K0, D1 and P1 are created at the start of the test, before this statement
        // runs.
        const QString trip = QStringLiteral("INSERT INTO TCCGL (CARID,DTDATE,DRIVERID,DEPTID) SELECT C.AUTOID,CURRENT_TIMESTAMP,D.AUTOID,P.AUTOID "
                                            "FROM TCAR C, TDRIVER D, TDEPARTMENT P WHERE C.CODE='K0' AND D.CODE='D1' AND P.CODE='P1'");
        // Moves the trip to the second driver and department. Only the two ids are written, and
        // the kept names on the trip have to follow.
        const QStringList otherPeople = {QStringLiteral("UPDATE TCCGL SET DRIVERID=(SELECT AUTOID FROM TDRIVER WHERE CODE='D2'), "
                                                        "DEPTID=(SELECT AUTOID FROM TDEPARTMENT WHERE CODE='P2') WHERE AUTOID=?")};
        // ADMIN is a keyword in Firebird, so the column name is quoted.
        const QString user = QStringLiteral("INSERT INTO TUSER (CODE,\"ADMIN\",STOP,TOKEN,CID) VALUES ('K9',0,0,'tok','cid')");
        const QStringList newDevice = {QStringLiteral("UPDATE TUSER SET TOKEN='tok2', CID='cid2' WHERE AUTOID=?")};
        const QString request = QStringLiteral("INSERT INTO TUSEQUESTION (BILLNO,MKDATE,DEPTID,USERCODE,DTDATE,STATUS,DDCHECK,STOP) "
                                               "VALUES (9,CURRENT_TIMESTAMP,-1,'00001',CURRENT_TIMESTAMP,1,1,0)");
        // The parameter is the key of the request, stored as the APPID of a new trip. The
        // request's own CCDID is not written here, yet the test expects it to change.
        const QStringList dispatched = {QStringLiteral("INSERT INTO TCCGL (CARID,DTDATE,APPID) SELECT AUTOID,CURRENT_TIMESTAMP,? FROM TCAR WHERE CODE='K0'")};
        QTest::newRow("car trip mileage") << "dst_CarEdit" << car << "MAXSCLC" << "MEMO" << trips;
        QTest::newRow("car trip count") << "dst_Car" << car << "MAXCCCS" << "MEMO" << trips;
        QTest::newRow("car expected return") << "dst_CarEdit" << car << "MAXYJFH" << "MEMO" << trips;
        // The card starts with a balance of 100 and then gets a top-up of 50 in another table. The
        // test asks only that YE differs afterwards and that a later save keeps the new value.
        QTest::newRow("fuel card balance") << "dst_YKEdit"
                                           << "INSERT INTO TYCARD (CODE,DTDATE,STOP,ZKFLAG,YDFLAG,YE) VALUES ('K2',CURRENT_DATE,0,0,0,100)"
                                           << "YE" << "MEMO" << QStringList{"INSERT INTO TCZJL (CODE,FSE,FKFS,ZKCODE) VALUES ('K2',50,'现金','')"};
        QTest::newRow("ETC card balance") << "dst_ETCEdit" << "INSERT INTO TETC (CODE,DTDATE,STOP,YE) VALUES ('K3',CURRENT_DATE,0,100)"
                                          << "YE" << "MEMO" << QStringList{"INSERT INTO TETCCZJL (CODE,FSE) VALUES ('K3',50)"};
        QTest::newRow("trip driver name") << "dst_CCGLEdit" << trip << "DRIVERNAME" << "CAUSE" << otherPeople;
        QTest::newRow("trip department name") << "dst_CCGLEditSC" << trip << "DEPTNAME" << "CAUSE" << otherPeople;
        // Here the change writes the kept column directly, as another program would, instead of
        // leaving it to the database.
        QTest::newRow("push token") << "dst_UserEdit" << user << "TOKEN" << "STOP" << newDevice;
        QTest::newRow("push client id") << "dst_UserEdit" << user << "CID" << "STOP" << newDevice;
        QTest::newRow("request's trip") << "dst_UseCarEdit" << request << "CCDID" << "CAUSE" << dispatched;
    }
    void savingLeavesKeptColumns() {
        QFETCH(QString, name);
        QFETCH(QString, insert);
        QFETCH(QString, kept);
        QFETCH(QString, edited);
        QFETCH(QStringList, change);
        std::unique_ptr<TestDb> t = freshCopy();
        if (!t)
            QSKIP("no template database (JY_TEST_DB_TEMPLATE)");
        db::Connection& con = t->connection();
        con.execute(QStringLiteral("INSERT INTO TCAR (CODE,STOP) VALUES ('K0',0)"));
        // Each text splits at the blanks into driver code, driver name, department code and
        // department name. The names differ between the two entries, so a trip that changes hands
        // shows a different DRIVERNAME and DEPTNAME.
        for (const char* d : {"D1 甲 P1 一部", "D2 乙 P2 二部"}) {
            const QStringList f = QString::fromUtf8(d).split(u' ');
            con.execute(QStringLiteral("INSERT INTO TDRIVER (CODE,NAME,SJFLAG,STOP) VALUES (?,?,1,0)"), {f[0], f[1]});
            con.execute(QStringLiteral("INSERT INTO TDEPARTMENT (CODE,NAME,STOP) VALUES (?,?,0)"), {f[2], f[3]});
        }
        const DatasetDef& d = Datasets::get(name);
        // The class name is needed because the fetched variable insert hides the method of the
        // same name.
        const qint64 key = TestDatasets::insert(con, insert);
        // Column and table names cannot be bound as parameters, so they are put into the text; the
        // key stays a parameter. The kept column is always at index 0 and the edited one at index
        // 1.
        const QString read = QStringLiteral("SELECT %1, %2 FROM %3 WHERE AUTOID=?").arg(kept, edited, d.table);
        // STOP holds a number, so it is edited with 1 and then 0. The other edited columns take
        // text.
        const bool flag = edited == QLatin1String("STOP");
        // The edit puts a value into the kept column (as a field bound to it would); the
        // database's value stays and the edited column is stored.
        EditRecord r(d);
        r.load(con, QString::number(key));
        // Read back from the table and not assumed, since the database may already have filled the
        // kept column during the insert.
        const QVariant stored = con.select(read, {key}).value(0, 0);
        // A timestamp column cannot take "7", so it gets a date in 2030 instead. The text "7"
        // serves for number and text columns alike. column() may return null, which the test
        // guards against before it reads the type.
        const bool isTime = r.column(kept) && r.column(kept)->type == db::ColumnType::Timestamp;
        r.setValue(kept, isTime ? QVariant(QDateTime(QDate(2030, 1, 1), QTime(0, 0))) : QVariant(QStringLiteral("7")));
        r.setValue(edited, flag ? QVariant(1) : QVariant(QStringLiteral("edited")));
        r.save(con);
        const db::RowSet first = con.select(read, {key});
        // Both halves are needed: the first shows that the value put into the kept column was not
        // written, the second that the save did take place.
        QCOMPARE(first.value(0, 0), stored);
        QCOMPARE(first.value(0, 1).toString(), flag ? QStringLiteral("1") : QStringLiteral("edited"));

        // The database changes it after the record was read: a later save keeps that change.
        EditRecord again(d);
        again.load(con, QString::number(key));
        // A statement with a placeholder gets the record's key; the card top-ups name their card
        // by code and take no parameter.
        for (const QString& sql : change)
            con.execute(sql, sql.contains(u'?') ? QVariantList{key} : QVariantList{});
        const QVariant changed = con.select(read, {key}).value(0, 0);
        // Proves that the statements really altered the kept column. If it had stayed the same,
        // the comparison after the save would pass without showing anything.
        QVERIFY2(changed != stored, qPrintable(changed.toString()));
        // Must differ from the value of the first save, so that this save has something to store:
        // the flag goes from 1 to 0, the text from "edited" to "again".
        again.setValue(edited, flag ? QVariant(0) : QVariant(QStringLiteral("again")));
        again.save(con);
        const db::RowSet second = con.select(read, {key});
        QCOMPARE(second.value(0, 0), changed);
        QCOMPARE(second.value(0, 1).toString(), flag ? QStringLiteral("0") : QStringLiteral("again"));
    }

    // ---- computed columns

    void tripDistance_data() {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QVariant>("cclc");
        QTest::addColumn<QVariant>("sclc");
        QTest::addColumn<bool>("returned");
        QTest::addColumn<QString>("distance");  // empty: no distance
        // The distance is the end reading minus the start reading, and exists only once the trip
        // has returned. A reading that is missing then counts as zero: 0 - 100 gives -100, 80 - 0
        // gives 80, and no readings at all give 0. A trip still out has no distance even when an
        // end reading of 150 is present.
        for (const char* set : {"dst_CCGL", "dst_CCGLEditSC"}) {
            const QString name = QString::fromLatin1(set);
            QTest::addRow("out, %s", set) << name << dec(Decimal(100, 0)) << QVariant() << false << QString();
            QTest::addRow("out with a reading, %s", set) << name << dec(Decimal(100, 0)) << dec(Decimal(150, 0)) << false << QString();
            // Decimal takes the digits and the number of decimal places: 1505 with one place is
            // 150.5 and 1000 is 100.0, which leaves 50.5.
            QTest::addRow("returned, %s", set) << name << dec(Decimal(1000, 1)) << dec(Decimal(1505, 1)) << true << QStringLiteral("50.5");
            QTest::addRow("returned without reading, %s", set) << name << dec(Decimal(100, 0)) << QVariant() << true << QStringLiteral("-100");
            QTest::addRow("returned, no start reading, %s", set) << name << QVariant() << dec(Decimal(80, 0)) << true << QStringLiteral("80");
            QTest::addRow("returned, no readings, %s", set) << name << QVariant() << QVariant() << true << QStringLiteral("0");
        }
    }
    void tripDistance() {
        QFETCH(QString, set);
        QFETCH(QVariant, cclc);
        QFETCH(QVariant, sclc);
        QFETCH(bool, returned);
        QFETCH(QString, distance);
        auto t = freshCopy();
        if (!t)
            QSKIP("no template database");
        db::Connection& con = t->connection();
        const qint64 car = insert(con, QStringLiteral("INSERT INTO TCAR (CODE,STOP) VALUES ('京A0001',0)"));
        const QDateTime out(QDate(2024, 3, 1), QTime(8, 0));
        // SCDATE alone makes the trip returned: one hour after departure for the returned cases,
        // NULL for the others. The end reading is inserted as given in both.
        const qint64 trip =
            insert(con, QStringLiteral("INSERT INTO TCCGL (CARID,DTDATE,CCLC,SCLC,SCDATE) VALUES (?,?,?,?,?)"),
                   {car, out, cclc, sclc, returned ? QVariant(out.addSecs(3600)) : QVariant()});
        const db::SqlWhere s = Datasets::get(set).editStatement(trip);
        const db::RowSet r = con.select(s.text, s.params);
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.text(0, QStringLiteral("CARNO")), QStringLiteral("京A0001"));
        // BCXC is NULL while the trip is out, which reads as an invalid QVariant. An empty
        // expected text stands for that and is not the same as a distance of 0.
        const QVariant v = r.value(0, QStringLiteral("BCXC"));
        if (distance.isEmpty())
            QVERIFY2(!v.isValid(), qPrintable(v.toString()));
        else
            QCOMPARE(v.value<Decimal>(), *Decimal::parse(distance));
    }

    void partnerTypeName_data() {
        QTest::addColumn<QString>("set");
        QTest::addColumn<int>("ccode");
        QTest::addColumn<QString>("typeName");
        // Codes 1 to 4 have a name of their own; 0, 9 and -1 share the fallback, so a code outside
        // the range still shows a text and not NULL. The list set and the editor set must agree on
        // this.
        for (const char* set : {"dst_Unit", "dst_UnitEdit"}) {
            const QString name = QString::fromLatin1(set);
            QTest::addRow("dealer, %s", set) << name << 1 << QStringLiteral("4S商家");
            QTest::addRow("station, %s", set) << name << 2 << QStringLiteral("油气站");
            QTest::addRow("vehicle office, %s", set) << name << 3 << QStringLiteral("车管所");
            QTest::addRow("insurer, %s", set) << name << 4 << QStringLiteral("保险公司");
            QTest::addRow("other, %s", set) << name << 0 << QStringLiteral("其它");
            QTest::addRow("out of range, %s", set) << name << 9 << QStringLiteral("其它");
            QTest::addRow("negative, %s", set) << name << -1 << QStringLiteral("其它");
        }
    }
    void partnerTypeName() {
        QFETCH(QString, set);
        QFETCH(int, ccode);
        QFETCH(QString, typeName);
        auto t = freshCopy();
        if (!t)
            QSKIP("no template database");
        db::Connection& con = t->connection();
        const qint64 key = insert(
            con, QStringLiteral("INSERT INTO TUNIT (CODE,NAME,CCODE,PHONE,CONTACT,STOP) VALUES ('U1','某单位',?,'123','李四',0)"),
            {ccode});
        const db::SqlWhere s = Datasets::get(set).editStatement(key);
        const db::RowSet r = con.select(s.text, s.params);
        QCOMPARE(r.rowCount(), 1);
        // The comparison is exact, so a name of three characters such as 油气站 must not arrive
        // filled up with blanks to the length of 保险公司.
        QCOMPARE(r.text(0, QStringLiteral("TYPENAME")), typeName);  // unpadded
        QCOMPARE(r.value(0, QStringLiteral("CCODE")).toInt(), ccode);
        // Telephone follows the contact, as the register shows it.
        const QStringList cols = names(con.select(Datasets::get(QStringLiteral("dst_Unit")).listStatement().text).columns());
        // Also fails when both columns are missing: indexOf() then gives -1 for each, and -1 is
        // not equal to -1 + 1.
        QCOMPARE(cols.indexOf(QStringLiteral("PHONE")), cols.indexOf(QStringLiteral("CONTACT")) + 1);
        QCOMPARE(cols.first(), QStringLiteral("AUTOID"));
    }

    void userNames() {
        auto t = freshCopy();
        if (!t)
            QSKIP("no template database");
        db::Connection& con = t->connection();
        // A user takes name and PY from the staff record with the same code. User D01 matches this
        // driver, while X9 matches nobody and must still be found, with a NULL name.
        insert(con, QStringLiteral("INSERT INTO TDRIVER (CODE,NAME,PY,STOP,DEPTID) VALUES ('D01','张三','ZS',0,-1)"));
        const qint64 staff = insert(con, QStringLiteral("INSERT INTO TUSER (CODE,\"ADMIN\",STOP) VALUES ('D01',0,0)"));
        const qint64 orphan = insert(con, QStringLiteral("INSERT INTO TUSER (CODE,\"ADMIN\",STOP) VALUES ('X9',0,0)"));
        // The admin user comes with the template and is looked up without regard to case. If it
        // were absent, the empty result would convert to 0, which the check below catches.
        const qint64 admin =
            con.scalar(QStringLiteral("SELECT AUTOID FROM TUSER WHERE UPPER(CODE)='ADMIN'")).toLongLong();
        QVERIFY(admin > 0);
        const DatasetDef& d = Datasets::get(QStringLiteral("dst_UserEdit"));
        auto row = [&](qint64 key) {
            const db::SqlWhere s = d.editStatement(key);
            return con.select(s.text, s.params);
        };
        // The admin has no staff record here, yet shows a fixed name where another user without
        // one shows NULL.
        QCOMPARE(row(admin).text(0, QStringLiteral("NAME")), QStringLiteral("admin"));
        QCOMPARE(row(staff).text(0, QStringLiteral("NAME")), QStringLiteral("张三"));
        QCOMPARE(row(staff).text(0, QStringLiteral("PY")), QStringLiteral("ZS"));
        QVERIFY(!row(orphan).value(0, QStringLiteral("NAME")).isValid());
        // The list: every user once, in key order.
        const db::RowSet all = con.select(Datasets::get(QStringLiteral("dst_User")).listStatement().text);
        // Three is the template's admin plus the two users inserted above. A join that repeated a
        // user or dropped the one without staff record would change the number.
        QCOMPARE(all.rowCount(), 3);
        QVERIFY(all.int64(0, QStringLiteral("AUTOID")) < all.int64(1, QStringLiteral("AUTOID")));
    }

    void requestStatusName_data() {
        QTest::addColumn<QString>("set");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("statusName");
        // Three states have a name. Any other number, such as 5, gives NULL, written here as an
        // empty expected text.
        for (const char* set : {"dst_UseCar", "dst_StatusCar"}) {
            const QString name = QString::fromLatin1(set);
            QTest::addRow("new, %s", set) << name << 0 << QStringLiteral("新申请单");
            QTest::addRow("decided, %s", set) << name << 1 << QStringLiteral("领导审批");
            QTest::addRow("dispatched, %s", set) << name << 2 << QStringLiteral("已经出车");
            QTest::addRow("unknown, %s", set) << name << 5 << QString();
        }
    }
    void requestStatusName() {
        QFETCH(QString, set);
        QFETCH(int, status);
        QFETCH(QString, statusName);
        auto t = freshCopy();
        if (!t)
            QSKIP("no template database");
        db::Connection& con = t->connection();
        // The CARID of a request receives the key of this dictionary entry, not of a car: a
        // request asks for a type of vehicle. Its name then appears as CARNO.
        const qint64 type =
            insert(con, QStringLiteral("INSERT INTO TDICTIONARY (CCODE,CODE,NAME,STOP) VALUES ('008','99','轿车',0)"));
        const qint64 key = insert(con,
                                  QStringLiteral("INSERT INTO TUSEQUESTION (BILLNO,MKDATE,USERCODE,DTDATE,STATUS,STOP,"
                                                 "CARID) VALUES (7,CURRENT_TIMESTAMP,'D01',CURRENT_TIMESTAMP,?,0,?)"),
                                  {status, type});
        const db::SqlWhere own = Datasets::get(set).editStatement(key);
        const db::RowSet r = con.select(own.text, own.params);
        QCOMPARE(r.rowCount(), 1);
        if (statusName.isEmpty())
            QVERIFY(!r.value(0, QStringLiteral("STATUSNAME")).isValid());
        else
            QCOMPARE(r.text(0, QStringLiteral("STATUSNAME")), statusName);
        // CARNO is read through the request editor for both sets, because dst_StatusCar does not
        // have that column.
        const db::SqlWhere s = Datasets::get(QStringLiteral("dst_UseCarEdit")).editStatement(key);
        QCOMPARE(con.select(s.text, s.params).text(0, QStringLiteral("CARNO")), QStringLiteral("轿车"));
    }

    // Lists come in the order their windows show them.
    void listOrder_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("insertSql");  // one '?' for the sorting value
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariantList>("values");  // inserted in this order
        QTest::addColumn<QVariantList>("listed");
        // In each case the values go in out of sorted order, so a statement without an ORDER BY
        // that happened to return rows as inserted would not pass by luck, except for the
        // departments, where order of entry is the point.
        const QDate d1(2024, 1, 5), d2(2024, 2, 5), d3(2024, 3, 5);
        QTest::newRow("fuel by date") << "dst_JYGL" << "INSERT INTO TJYGL (CARID,DTDATE) VALUES (1,?)" << "DTDATE"
                                      << QVariantList{d3, d1, d2} << QVariantList{d1, d2, d3};
        QTest::newRow("visits by date") << "dst_WXGL" << "INSERT INTO TWXGL (CARID,DTDATE) VALUES (1,?)" << "DTDATE"
                                        << QVariantList{d2, d3, d1} << QVariantList{d1, d2, d3};
        QTest::newRow("card top-ups by date")
            << "dst_CZJL" << "INSERT INTO TCZJL (CODE,FSE,OPTDATE) VALUES ('C1',1,?)" << "OPTDATE"
            << QVariantList{d2, d1, d3} << QVariantList{d1, d2, d3};
        QTest::newRow("ETC top-ups by date")
            << "dst_ETCCZJL" << "INSERT INTO TETCCZJL (CODE,FSE,OPTDATE) VALUES ('E1',1,?)" << "OPTDATE"
            << QVariantList{d3, d2, d1} << QVariantList{d1, d2, d3};
        QTest::newRow("requests by number")
            << "dst_UseCar"
            << "INSERT INTO TUSEQUESTION (BILLNO,MKDATE,USERCODE,DTDATE,STATUS,STOP) "
               "VALUES (?,CURRENT_TIMESTAMP,'D01',CURRENT_TIMESTAMP,0,0)"
            << "BILLNO" << QVariantList{qint64(30), qint64(10), qint64(20)}
            << QVariantList{qint64(10), qint64(20), qint64(30)};
        // Expected in the order of insertion, 09, 01, 05: departments are listed by key, and
        // sorting by code would give 01, 05, 09.
        QTest::newRow("departments by key") << "dst_Dept" << "INSERT INTO TDEPARTMENT (CODE,NAME,STOP) VALUES (?,'x',0)"
                                            << "CODE" << QVariantList{"09", "01", "05"}
                                            << QVariantList{"09", "01", "05"};
    }
    void listOrder() {
        QFETCH(QString, name);
        QFETCH(QString, insertSql);
        QFETCH(QString, column);
        QFETCH(QVariantList, values);
        QFETCH(QVariantList, listed);
        auto t = freshCopy();
        if (!t)
            QSKIP("no template database");
        db::Connection& con = t->connection();
        // The records name vehicle 1 and the cards C1 and E1.
        con.execute(QStringLiteral("INSERT INTO TCAR (AUTOID,CODE,STATUS,STOP) VALUES (1,'A-001','可用',0)"));
        con.execute(QStringLiteral("INSERT INTO TYCARD (CODE,DTDATE,STOP,YDFLAG) VALUES ('C1',CURRENT_DATE,0,0)"));
        con.execute(QStringLiteral("INSERT INTO TETC (CODE,DTDATE,STOP) VALUES ('E1',CURRENT_DATE,0)"));
        for (const QVariant& v : values)
            con.execute(insertSql, {v});
        const db::SqlWhere s = Datasets::get(name).listStatement();
        const db::RowSet r = con.select(s.text, s.params);
        QVariantList got;
        for (int i = 0; i < r.rowCount(); ++i)
            got << r.value(i, column);
        // Checked before the loop so that listed[i] stays within range. It also shows that the
        // list contains nothing but the inserted rows.
        QCOMPARE(got.size(), listed.size());
        // Compared as text, so that a number matches whatever integer type the driver returns for
        // it.
        for (int i = 0; i < got.size(); ++i)
            QCOMPARE(got[i].toString(), listed[i].toString());
    }

    void listConditionsUseAliasA() {
        // A window's conditions name the table as A, and a key condition finds one row.
        auto t = freshCopy();
        if (!t)
            QSKIP("no template database");
        db::Connection& con = t->connection();
        const qint64 a = insert(con, QStringLiteral("INSERT INTO TDEPARTMENT (CODE,NAME,STOP) VALUES ('01','财务部',0)"));
        insert(con, QStringLiteral("INSERT INTO TDEPARTMENT (CODE,NAME,STOP) VALUES ('02','车队',1)"));
        const DatasetDef& d = Datasets::get(QStringLiteral("dst_Dept"));
        // Conditions are joined with + and each brings its own leading AND or parameters along.
        // Department 02 fails both of them: it is stopped, and its name does not contain the
        // search text.
        const db::SqlWhere s = d.listStatement(db::SqlWhere(QStringLiteral(" AND A.STOP=0")) +
                                               db::SqlWhere::containingAny({QStringLiteral("A.NAME")}, QStringLiteral("财务")));
        const db::RowSet r = con.select(s.text, s.params);
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.int64(0, QStringLiteral("AUTOID")), a);
        // The key is passed as text here and as a number in tripDistance(); editStatement() has to
        // find the row either way.
        const db::SqlWhere e = Datasets::get(QStringLiteral("dst_DeptEdit")).editStatement(QString::number(a));
        QCOMPARE(con.select(e.text, e.params).text(0, QStringLiteral("NAME")), QStringLiteral("财务部"));
    }

    void maintenanceLinesByVisit_data() {
        QTest::addColumn<QString>("set");
        QTest::newRow("lines of a visit") << QStringLiteral("dst_WXPJ");
        QTest::newRow("lines in the list") << QStringLiteral("dst_WXListPJ");
    }
    void maintenanceLinesByVisit() {
        QFETCH(QString, set);
        auto t = freshCopy();
        if (!t)
            QSKIP("no template database");
        db::Connection& con = t->connection();
        // Lines of a visit have text keys, so each one is inserted with its key spelled out. Two
        // belong to visit P1 and one to P2.
        for (const char* l : {"{B}|P1|换机油", "{A}|P1|换滤芯", "{C}|P2|补胎"}) {
            const QStringList f = QString::fromUtf8(l).split(QLatin1Char('|'));
            con.execute(QStringLiteral("INSERT INTO TWXMX (AUTOID,PCODE,XMNAME) VALUES (?,?,?)"), {f[0], f[1], f[2]});
        }
        const DatasetDef& d = Datasets::get(set);
        const db::SqlWhere s = d.listStatement(db::SqlWhere(QStringLiteral(" AND A.PCODE=?"), {QStringLiteral("P1")}));
        const db::RowSet r = con.select(s.text, s.params);
        QCOMPARE(r.rowCount(), 2);
        // Picks the line of the other visit, which shows that the edit statement goes by the key
        // alone.
        const db::SqlWhere one = d.editStatement(QStringLiteral("{C}"));
        QCOMPARE(con.select(one.text, one.params).text(0, QStringLiteral("XMNAME")), QStringLiteral("补胎"));
    }

    // ---- due dates

    void dueDates_data() {
        QTest::addColumn<bool>("ownFleetOnly");
        // The order of the counts has to match the arrays kinds and sets further down, which are
        // walked with the same index.
        QTest::addColumn<QVariantList>("counts");  // 年检, 保险, 费用, 收入, 保养, 驾照
        QTest::newRow("every fleet") << false << QVariantList{1, 2, 1, 1, 2, 1};
        // Of all the due records only one insurance and one licence belong to the fleet; the rest
        // hang on car A1, which has no fleet.
        QTest::newRow("fleet 1 only") << true << QVariantList{0, 1, 0, 0, 0, 1};
    }
    void dueDates() {
        QFETCH(bool, ownFleetOnly);
        QFETCH(QVariantList, counts);
        auto t = freshCopy();
        if (!t)
            QSKIP("no template database");
        db::Connection& con = t->connection();
        const qint64 fleet =
            insert(con, QStringLiteral("INSERT INTO TDICTIONARY (CCODE,CODE,NAME,STOP) VALUES ('020','01','一队',0)"));
        // A1 is left without SSCD and A2 belongs to the fleet. The fleet condition reads a missing
        // SSCD as 0, so it leaves out everything recorded for A1.
        const qint64 car = insert(con, QStringLiteral("INSERT INTO TCAR (CODE,STOP) VALUES ('A1',0)"));
        const qint64 car2 = insert(con, QStringLiteral("INSERT INTO TCAR (CODE,STOP,SSCD) VALUES ('A2',0,?)"), {fleet});
        const qint64 fee = insert(con, QStringLiteral("INSERT INTO TDICTIONARY (CCODE,CODE,NAME,STOP) VALUES ('011','01','路桥费',0)"));
        const QDate dueBy(2024, 3, 17);  // 10 March + 7 days
        auto run = [&](const QString& sql, const QVariantList& p) { con.execute(sql, p); };

        // Inspections: due on the last day; a day later is not due; dealt with is not listed.
        const QString nj = QStringLiteral("INSERT INTO TNJGL (CARID,DTDATE,YXQX,NOTEFLAG) VALUES (?,'2023-03-17',?,?)");
        // The limit itself counts: 17 March is due and 18 March is not. The third record is long
        // past but has NOTEFLAG 1, so one inspection remains.
        run(nj, {car, QDate(2024, 3, 17), 0});
        run(nj, {car, QDate(2024, 3, 18), 0});
        run(nj, {car, QDate(2024, 1, 1), 1});
        // Insurance: one overdue on the fleet's car, one due, one not yet.
        const QString bx =
            QStringLiteral("INSERT INTO TBXGL (CARID,DTDATE,YXQX,MONEY,NOTEFLAG) VALUES (?,'2023-03-01',?,100,0)");
        run(bx, {car2, QDate(2024, 1, 1)});
        run(bx, {car, QDate(2024, 3, 12)});
        run(bx, {car, QDate(2024, 4, 1)});
        // Fees: periodic ones fall due AMOUT months after their date; one-off ones never.
        const QString gf =
            QStringLiteral("INSERT INTO TFEE (CARID,DTDATE,TYPEID,MODE,AMOUT,NOTEFLAG) VALUES (?,?,?,?,?,0)");
        // 17 January plus 2 months is 17 March, just due; plus 3 months is 17 April, too late. The
        // one-off fee would have been due in 2020, so only its MODE keeps it out.
        run(gf, {car, QDate(2024, 1, 17), fee, QStringLiteral("周期付"), 2});
        run(gf, {car, QDate(2024, 1, 17), fee, QStringLiteral("周期付"), 3});
        run(gf, {car, QDate(2020, 1, 1), fee, QStringLiteral("一次付"), 1});
        // Income: 31 December + 2 months is the last day of February.
        const QString sr =
            QStringLiteral("INSERT INTO TSRGL (CARID,DTDATE,TYPEID,MODE,AMOUT,NOTEFLAG) VALUES (?,?,?,?,?,0)");
        // February has no 31st and 2024 is a leap year, so the due date becomes 29 February,
        // before the limit of 17 March. The same record marked as one-off must not count.
        run(sr, {car, QDate(2023, 12, 31), fee, QStringLiteral("周期收"), 2});
        run(sr, {car, QDate(2023, 12, 31), fee, QStringLiteral("一次收"), 2});
        // Maintenance: by date; a repair never; by mileage once a trip reached it.
        const QString by = QStringLiteral(
            "INSERT INTO TWXGL (CARID,DTDATE,FLAG,DQDATE,XCBYLC,QCDATE,NOTEFLAG) VALUES (?,'2024-01-01',?,?,?,'2024-01-02',0)");
        // The parameters after the car are FLAG, due date and due mileage. Counted are the first
        // record by its date and the third by its mileage. FLAG 0 rules out the second in spite of
        // its date, and 9000 has not been reached.
        run(by, {car, 1, QDate(2024, 3, 15), QVariant()});
        run(by, {car, 0, QDate(2024, 3, 15), QVariant()});
        run(by, {car, 1, QVariant(), dec(Decimal(8000, 0))});
        run(by, {car, 1, QVariant(), dec(Decimal(9000, 0))});
        // The car's trip ends at a reading of 8000, exactly the mileage of the third maintenance
        // record, so reaching the value is enough.
        run(QStringLiteral("INSERT INTO TCCGL (CARID,DTDATE,CCLC,SCLC,SCDATE) VALUES (?,'2024-02-01 08:00:00',7000,8000,"
                           "'2024-02-01 18:00:00')"),
            {car});
        // Licences: a driver of the fleet is due; a stopped driver and a staff member are not.
        const QString jz =
            QStringLiteral("INSERT INTO TDRIVER (CODE,NAME,STOP,DEPTID,SJFLAG,DQRQ,SSCD) VALUES (?,?,?,-1,?,?,?)");
        // The three drivers share date and fleet and differ only in STOP (J2) and SJFLAG (J3), so
        // each exclusion is tested by itself.
        run(jz, {QStringLiteral("J1"), QStringLiteral("王五"), 0, 1, QDate(2024, 3, 10), fleet});
        run(jz, {QStringLiteral("J2"), QStringLiteral("赵六"), 1, 1, QDate(2024, 3, 10), fleet});
        run(jz, {QStringLiteral("J3"), QStringLiteral("钱七"), 0, 0, QDate(2024, 3, 10), fleet});

        // The same condition goes into the summary and all six detail statements, so each kind
        // must offer an alias B with an SSCD column, whether B is a car or, for licences,
        // something else.
        const db::SqlWhere f = ownFleetOnly
                                   ? db::SqlWhere(QStringLiteral(" AND coalesce(B.SSCD,0)=?"), {fleet})
                                   : db::SqlWhere();
        const db::SqlWhere sum = DueSets::summary(f, dueBy);
        const db::RowSet total = con.select(sum.text, sum.params);
        QCOMPARE(total.rowCount(), 6);  // every kind, also with nothing due
        const char* kinds[] = {"年检到期", "保险到期", "费用到期", "收入到期", "保养到期", "驾照到期"};
        const char* sets[] = {"dst_DQMX_NJ", "dst_DQMX_BX", "dst_DQMX_GF", "dst_DQMX_SR", "dst_DQMX_BY", "dst_DQMX_JZ"};
        for (int k = 0; k < 6; ++k) {
            const QString type = QString::fromUtf8(kinds[k]);
            // The row is looked up by its type name, so the test does not depend on the order of
            // the summary. It stays -1 when the kind is missing, which fails before the index is
            // used.
            int row = -1;
            for (int i = 0; i < total.rowCount(); ++i)
                if (total.text(i, QStringLiteral("DQTYPE")) == type)
                    row = i;
            QVERIFY2(row >= 0, kinds[k]);
            QCOMPARE(total.int64(row, QStringLiteral("DQCOUNT")), counts[k].toLongLong());

            // The detail gets the same condition and limit as the summary, so the number of its
            // rows must equal the count shown there.
            const db::SqlWhere s = DueSets::detail(QLatin1String(sets[k]), f, dueBy);
            const db::RowSet detail = con.select(s.text, s.params);
            QCOMPARE(qint64(detail.rowCount()), counts[k].toLongLong());
            for (int i = 0; i < detail.rowCount(); ++i) {
                QCOMPARE(detail.text(i, QStringLiteral("DQTYPE")), type);
                QCOMPARE(detail.value(i, QStringLiteral("EDTCHECK")).toInt(), 0);
                if (i > 0)  // by key
                    QVERIFY(detail.int64(i - 1, QStringLiteral("AUTOID")) < detail.int64(i, QStringLiteral("AUTOID")));
            }
        }
        // A name that is not one of the due sets gives an empty statement, not an error, even if
        // it is a known data set.
        QVERIFY(DueSets::detail(QStringLiteral("dst_Car"), f, dueBy).isEmpty());
    }

    void dueTotalDefinitionCountsWhatIsDueToday() {
        auto t = freshCopy();
        if (!t)
            QSKIP("no template database");
        db::Connection& con = t->connection();
        // The date comes from the database server, because the stored definition decides there
        // what is due today and the client's clock may differ.
        const QDate today = con.serverNow().date();
        const qint64 car = insert(con, QStringLiteral("INSERT INTO TCAR (CODE,STOP) VALUES ('A1',0)"));
        const QString bx =
            QStringLiteral("INSERT INTO TBXGL (CARID,DTDATE,YXQX,MONEY,NOTEFLAG) VALUES (?,'2023-03-01',?,100,0)");
        // One insurance ends today and counts; the other ends tomorrow and does not. That makes 1
        // for insurance and 0 for the other five kinds.
        con.execute(bx, {car, today});
        con.execute(bx, {car, today.addDays(1)});
        const db::SqlWhere s = Datasets::get(QStringLiteral("dst_DQTotal")).listStatement();
        const db::RowSet r = con.select(s.text, s.params);
        QCOMPARE(r.rowCount(), 6);
        // An empty condition and today's date should make DueSets::summary() agree with the fixed
        // definition dst_DQTotal. The loop pairs their rows by type, not by position.
        const db::SqlWhere same = DueSets::summary({}, today);
        const db::RowSet r2 = con.select(same.text, same.params);
        for (int i = 0; i < r.rowCount(); ++i) {
            const QString type = r.text(i, QStringLiteral("DQTYPE"));
            const qint64 expected = type == QStringLiteral("保险到期") ? 1 : 0;
            QCOMPARE(r.int64(i, QStringLiteral("DQCOUNT")), expected);
            for (int j = 0; j < r2.rowCount(); ++j)
                if (r2.text(j, QStringLiteral("DQTYPE")) == type)
                    QCOMPARE(r2.int64(j, QStringLiteral("DQCOUNT")), expected);
        }
    }

    void staffOfBothTablesByCode() {
        auto t = freshCopy();
        if (!t)
            QSKIP("no template database");
        db::Connection& con = t->connection();
        // The employee is inserted first but has the later code, so finding D1 in the first row
        // shows that the list is sorted by code across both tables.
        con.execute(QStringLiteral("INSERT INTO TEMPLOYEE (CODE,NAME,PY,STOP,DEPTID) VALUES ('E1','甲','J',0,-1)"));
        con.execute(QStringLiteral("INSERT INTO TDRIVER (CODE,NAME,PY,STOP,DEPTID) VALUES ('D1','乙','Y',1,-1)"));
        const DatasetDef& d = Datasets::get(QStringLiteral("dst_EmpDrv"));
        const db::SqlWhere s = d.listStatement();
        const db::RowSet r = con.select(s.text, s.params);
        QCOMPARE(r.rowCount(), 2);
        QCOMPARE(r.text(0, QStringLiteral("CODE")), QStringLiteral("D1"));
        // The driver is stopped and still listed: this set does not filter on STOP but hands the
        // flag on.
        QCOMPARE(r.value(0, QStringLiteral("STOP")).toInt(), 1);
        QCOMPARE(r.text(1, QStringLiteral("NAME")), QStringLiteral("甲"));
        // The key of this set is the staff code, not a number, and it must find a person in either
        // table.
        const db::SqlWhere one = d.editStatement(QStringLiteral("E1"));
        QCOMPARE(con.select(one.text, one.params).text(0, QStringLiteral("PY")), QStringLiteral("J"));
    }
};

// Runs the tests with a core application only, so no display is needed. The moc include after it
// is required because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestDatasets)
#include "tst_datasets.moc"
