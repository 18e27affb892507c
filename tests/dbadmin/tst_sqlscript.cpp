// Splitting isql scripts into statements.
#include "dbadmin/SqlScript.h"

#include <QtTest>

// Each slot ending in _data fills a table, and Qt Test runs the slot of the same name once per
// row, so a new case needs only a new row. The expected lists fix the contract: statements come
// back trimmed, without their terminator, and pieces holding no SQL are dropped.
class TstSqlScript : public QObject {
    Q_OBJECT

private slots:
    void split_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("only comments and blanks") << "-- a\n/* b; c */\n  ;\n" << QStringList();
        QTest::newRow("two statements") << "SELECT 1 FROM A;\nSELECT 2 FROM B;"
                                        << QStringList{"SELECT 1 FROM A", "SELECT 2 FROM B"};
        QTest::newRow("last without terminator") << "DELETE FROM A; DELETE FROM B"
                                                 << QStringList{"DELETE FROM A", "DELETE FROM B"};
        QTest::newRow("terminator in a string") << "INSERT INTO T VALUES ('a;b', 'it''s; fine');"
                                                << QStringList{"INSERT INTO T VALUES ('a;b', 'it''s; fine')"};
        QTest::newRow("terminator in a quoted name") << "SELECT \"A;B\" FROM T;" << QStringList{"SELECT \"A;B\" FROM T"};
        // Comments hide their semicolons but stay in the text. The block comment after the first
        // terminator goes with the statement that follows it.
        QTest::newRow("terminator in comments") << "SELECT 1 -- one; two\nFROM A; /* x; y */ SELECT 2 FROM B;"
                                                << QStringList{"SELECT 1 -- one; two\nFROM A", "/* x; y */ SELECT 2 FROM B"};
        QTest::newRow("chinese text") << "INSERT INTO T (N) VALUES ('车辆;状态');" << QStringList{"INSERT INTO T (N) VALUES ('车辆;状态')"};
        // SET TERM is obeyed, not returned. After the first one ^ ends a statement, so the body's
        // semicolons are plain text; the second is itself ended by ^ and brings the semicolon back
        // for COMMIT.
        QTest::newRow("set term") << "SET TERM ^ ;\nCREATE TRIGGER X AS BEGIN A = 1; B = 2; END^\nSET TERM ; ^\nCOMMIT;"
                                  << QStringList{"CREATE TRIGGER X AS BEGIN A = 1; B = 2; END", "COMMIT"};
        QTest::newRow("set term lower case, two bodies")
            << "set term !! ;\nEXECUTE BLOCK AS BEGIN X(';'); END!!\nEXECUTE BLOCK AS BEGIN Y; END!!\nset term ; !!\nSELECT 1 FROM Z;"
            << QStringList{"EXECUTE BLOCK AS BEGIN X(';'); END", "EXECUTE BLOCK AS BEGIN Y; END", "SELECT 1 FROM Z"};
        QTest::newRow("terminator inside a body's string and comment")
            << "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN -- ends with ^ here\n  X = '^'; END^\nSET TERM ; ^"
            << QStringList{"CREATE PROCEDURE P AS BEGIN -- ends with ^ here\n  X = '^'; END"};
        // The open quote swallows the semicolon, so everything up to the end is one statement.
        QTest::newRow("unterminated string runs to the end") << "SELECT 'abc; FROM T;" << QStringList{"SELECT 'abc; FROM T;"};
    }
    void split() {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QStringList got;
        for (const auto& s : SqlScript::split(script))
            got.append(s.text);
        QCOMPARE(got, statements);
    }

    void lineNumbers() {
        // A statement's line is where its SQL starts, after blanks, comments and SET TERM: SELECT
        // on 3, X on 8 (its terminator is on 9), Z on 10.
        const auto st = SqlScript::split(QStringLiteral("-- header\n\nSELECT 1\n  FROM A;\n\n/* c */\nSET TERM ^ ;\nX\nY^\nZ^"));
        // A failed QCOMPARE leaves the function, which keeps the indexing below in range.
        QCOMPARE(st.size(), 3);
        QCOMPARE(st[0].line, 3);
        QCOMPARE(st[1].line, 8);
        QCOMPARE(st[2].line, 10);
    }

    void leadingCommentsRemoved_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("bare");
        QTest::newRow("none") << "SELECT 1" << "SELECT 1";
        QTest::newRow("line comments") << "-- a\n  -- b\nCREATE TABLE T (A INT)" << "CREATE TABLE T (A INT)";
        // Only comments in front go; the one at the tail stays.
        QTest::newRow("block comment") << "/* a\n b */ INSERT INTO T VALUES (1) -- tail" << "INSERT INTO T VALUES (1) -- tail";
        QTest::newRow("only comments") << "-- a\n/* b */" << "";
    }
    void leadingCommentsRemoved() {
        QFETCH(QString, text);
        QFETCH(QString, bare);
        QCOMPARE(SqlScript::withoutLeadingComments(text), bare);
    }
};

QTEST_GUILESS_MAIN(TstSqlScript)
#include "tst_sqlscript.moc"
