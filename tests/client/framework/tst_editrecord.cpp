#include "db/Connection.h"
#include "client/framework/EditRecord.h"

#include <QTemporaryDir>
#include <QtTest>

// One record of a data set: a save writes one INSERT or UPDATE with exactly the writable
// columns the edit touched. Columns of other tables, computed and display-only columns and the
// key are never written, so the database keeps its defaults and the columns its rules keep.
class TestEditRecord : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    db::Connection m_db;

    DatasetDef def() const {
        DatasetDef d;
        d.name = QStringLiteral("dst_Item");
        d.editName = QStringLiteral("dst_ItemEdit");
        d.table = QStringLiteral("TITEM");
        d.select = QStringLiteral("SELECT A.*, B.NAME GROUPNAME, A.QTY*2 TWICE FROM TITEM A LEFT JOIN TGROUP B ON A.GROUPID=B.AUTOID");
        d.displayOnly = {QStringLiteral("KEPT")};
        return d;
    }
    db::RowSet row(const QVariant& key) {
        return m_db.select(QStringLiteral("SELECT * FROM TITEM WHERE AUTOID=?"), {key});
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        db::ConnectionParams p;
        p.database = m_dir.filePath(QStringLiteral("record.fdb"));
        p.user = QStringLiteral("SYSDBA");
        m_db.create(p);
        m_db.execute(QStringLiteral("CREATE TABLE TGROUP (AUTOID NUMERIC(15,0) NOT NULL PRIMARY KEY, NAME VARCHAR(40))"));
        m_db.execute(QStringLiteral(
            "CREATE TABLE TITEM (AUTOID NUMERIC(15,0) NOT NULL PRIMARY KEY, CODE VARCHAR(20), NAME VARCHAR(40), "
            "QTY NUMERIC(15,2), GROUPID NUMERIC(15,0), STATE VARCHAR(10) DEFAULT 'new', KEPT VARCHAR(20) DEFAULT 'rule')"));
        m_db.execute(QStringLiteral("CREATE GENERATOR GEN_TITEM"));
        m_db.execute(QStringLiteral("CREATE TRIGGER TITEM_BI FOR TITEM BEFORE INSERT AS BEGIN "
                                    "IF (NEW.AUTOID IS NULL) THEN NEW.AUTOID = GEN_ID(GEN_TITEM, 1); END"));
        m_db.execute(QStringLiteral("INSERT INTO TGROUP (AUTOID,NAME) VALUES (7,'seven')"));
    }

    void cleanup() { m_db.execute(QStringLiteral("DELETE FROM TITEM")); }

    void columnRoles_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("writable");
        QTest::newRow("own column") << "NAME" << true;
        QTest::newRow("own column with a default") << "STATE" << true;
        QTest::newRow("the key") << "AUTOID" << false;
        QTest::newRow("declared display-only") << "KEPT" << false;
        QTest::newRow("joined name") << "GROUPNAME" << false;
        QTest::newRow("computed") << "TWICE" << false;
        QTest::newRow("unknown") << "NOSUCH" << false;
    }
    void columnRoles() {
        QFETCH(QString, column);
        QFETCH(bool, writable);
        EditRecord r(def());
        r.load(m_db, QStringLiteral("-1"));
        QVERIFY(r.isNew());
        QCOMPARE(r.isWritable(column), writable);
        QCOMPARE(r.isWritable(column.toLower()), writable);  // names in any case
    }

    // A new record writes only what was set: untouched columns keep the database's defaults;
    // values set on display-only columns are never written; the new key comes back.
    void insertWritesTouchedColumns() {
        EditRecord r(def());
        r.load(m_db, QStringLiteral("-1"));
        r.setValue(QStringLiteral("CODE"), QStringLiteral("A1"));
        r.setValue(QStringLiteral("qty"), QVariant::fromValue(db::Decimal::parse(QStringLiteral("2.50")).value()));
        r.setValue(QStringLiteral("GROUPID"), 7);
        r.setValue(QStringLiteral("KEPT"), QStringLiteral("client"));
        r.setValue(QStringLiteral("GROUPNAME"), QStringLiteral("ignored"));
        const QVariant key = r.save(m_db);
        QVERIFY(key.toLongLong() > 0);
        QCOMPARE(r.key(), key);
        QVERIFY(!r.isNew());
        const db::RowSet s = row(key);
        QCOMPARE(s.rowCount(), 1);
        QCOMPARE(s.text(0, "CODE"), QStringLiteral("A1"));
        QCOMPARE(s.value(0, "QTY").value<db::Decimal>().toString(), QStringLiteral("2.50"));
        QCOMPARE(s.text(0, "STATE"), QStringLiteral("new"));  // default kept
        QCOMPARE(s.text(0, "KEPT"), QStringLiteral("rule"));  // display-only never written
        QVERIFY(s.value(0, "NAME").isNull());
        // Loading it again shows the joined name.
        EditRecord again(def());
        again.load(m_db, key.toString());
        QCOMPARE(again.value(QStringLiteral("GROUPNAME")).toString(), QStringLiteral("seven"));
        QCOMPARE(again.value(QStringLiteral("TWICE")).value<db::Decimal>().toString().toDouble(), 5.0);
    }

    // An edit writes only the columns it touched, so a change made meanwhile to another column
    // (by another workstation or a database rule) stays; an edit that touched nothing writes
    // nothing.
    void updateWritesTouchedColumns() {
        const QVariant key = m_db.select(QStringLiteral("INSERT INTO TITEM (CODE,NAME,STATE) VALUES ('B1','old','new') RETURNING AUTOID"))
                                 .value(0, 0);
        EditRecord r(def());
        r.load(m_db, key.toString());
        QVERIFY(!r.isNew());
        m_db.execute(QStringLiteral("UPDATE TITEM SET STATE='elsewhere' WHERE AUTOID=?"), {key});
        r.setValue(QStringLiteral("NAME"), QStringLiteral("new name"));
        QCOMPARE(r.save(m_db), key);
        db::RowSet s = row(key);
        QCOMPARE(s.text(0, "NAME"), QStringLiteral("new name"));
        QCOMPARE(s.text(0, "STATE"), QStringLiteral("elsewhere"));
        QCOMPARE(s.text(0, "CODE"), QStringLiteral("B1"));
        // Saved once, the touched set is empty again: saving writes nothing.
        QVERIFY(!r.isTouched(QStringLiteral("NAME")));
        m_db.execute(QStringLiteral("UPDATE TITEM SET NAME='by another' WHERE AUTOID=?"), {key});
        r.save(m_db);
        QCOMPARE(row(key).text(0, "NAME"), QStringLiteral("by another"));
        // Setting a column to NULL writes NULL.
        r.setValue(QStringLiteral("CODE"), QVariant());
        r.save(m_db);
        QVERIFY(row(key).value(0, "CODE").isNull());
    }

    // A key that names no row gives an empty new record that still knows its columns; after
    // startNew a saved record is new again.
    void missingKeyAndStartNew() {
        EditRecord r(def());
        r.load(m_db, QStringLiteral("999999"));
        QVERIFY(r.isNew());
        QVERIFY(r.isLoaded());
        QVERIFY(r.hasColumn(QStringLiteral("NAME")));
        r.setValue(QStringLiteral("CODE"), QStringLiteral("C1"));
        const QVariant first = r.save(m_db);
        r.startNew();
        QVERIFY(r.isNew());
        QVERIFY(!r.value(QStringLiteral("CODE")).isValid());
        r.setValue(QStringLiteral("CODE"), QStringLiteral("C2"));
        const QVariant second = r.save(m_db);
        QVERIFY(second != first);
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM TITEM")).toInt(), 2);
    }
};

QTEST_GUILESS_MAIN(TestEditRecord)
#include "tst_editrecord.moc"
