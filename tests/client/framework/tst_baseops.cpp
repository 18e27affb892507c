/*
 * Checks the code counter, the pinyin initials and the reference check against tables of expected
 * results. NextCode and PinyinInitials work on text alone, while the reference check reads a small
 * employee table that initTestCase creates in a temporary folder. Those rows are shared by the
 * later tests, so a test that adds to them has to take its rows back. Messages raised by the
 * reference check are collected, which lets a test tell a found row from a failed read.
 */
#include "common/Gbk.h"
#include "codes/NextCode.h"
#include "codes/Pinyin.h"
#include "client/framework/References.h"
#include "tests/support/ScriptedMessages.h"
#include "client/framework/Tfm_DM.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The small operations every window shares: pinyin initials of names, the next record code,
// and the reference check that guards deletions.
class TestBaseOps : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Declared after m_dir so that it is destroyed first: the database file is let go before its
    // folder is removed.
    std::unique_ptr<Tfm_DM> m_dm;

    // Usable only between initTestCase and cleanupTestCase, because m_dm is null outside them.
    db::Connection& con() { return m_dm->connection(); }

private slots:
    // A check that fails here makes QtTest skip the test functions, so none of them runs on a
    // half-built table.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_dm = std::make_unique<Tfm_DM>();
        db::ConnectionParams p;
        p.database = m_dir.filePath(QStringLiteral("refs.fdb"));
        p.user = QStringLiteral("SYSDBA");
        con().create(p);
        con().execute(QStringLiteral("CREATE TABLE TDEPT (AUTOID NUMERIC(15,0), CODE VARCHAR(20))"));
        con().execute(QStringLiteral(
            "CREATE TABLE TEMPLOYEE (AUTOID NUMERIC(15,0), DEPTID NUMERIC(15,0), NAME VARCHAR(40), STOP SMALLINT)"));
        // Department 10 occurs twice, 20 once and only with STOP 1, and one employee has no
        // department. 30 and 99 must stay unused, because tests below rely on them matching
        // nothing.
        const QList<QVariantList> employees = {{1, 10, "张三", 0},
                                               {2, 20, "李四", 1},
                                               {3, QVariant(), "x' OR '1'='1", 0},
                                               {4, 10, "王五", 0}};
        for (const auto& e : employees)
            con().execute(QStringLiteral("INSERT INTO TEMPLOYEE VALUES (?,?,?,?)"), e);
    }

    // --- NextCode -------------------------------------------------------------------------

    void nextCode_data() {
        // Counting goes from the right: 9, z and Z wrap to 0, a and A and carry to the left. A
        // carry out of the first place adds a new one of the same kind, 1, a or A. An empty "next"
        // means that the code has no successor.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("next");
        QTest::newRow("01") << "01" << "02";
        QTest::newRow("A09") << "A09" << "A10";
        QTest::newRow("Z9") << "Z9" << "AA0";
        QTest::newRow("99") << "99" << "100";
        QTest::newRow("zz") << "zz" << "aaa";
        // The 9 wraps to 0, the carry passes over the dash, and B becomes C.
        QTest::newRow("B-9") << "B-9" << "C-0";
        // The # stands before any place has been counted up, so the 2 to its left is never
        // reached.
        QTest::newRow("12#") << "12#" << "";
        QTest::newRow("9") << "9" << "10";
        QTest::newRow("a9z") << "a9z" << "b0a";
        QTest::newRow("lone -") << "-" << "";
        QTest::newRow("empty") << "" << "";
        // Single places.
        QTest::newRow("0") << "0" << "1";
        QTest::newRow("8") << "8" << "9";
        QTest::newRow("a") << "a" << "b";
        QTest::newRow("y") << "y" << "z";
        QTest::newRow("z") << "z" << "aa";
        QTest::newRow("Y") << "Y" << "Z";
        QTest::newRow("Z") << "Z" << "AA";
        // Carries across kinds and dashes.
        QTest::newRow("0z") << "0z" << "1a";
        // 9 gives 0, z gives a, Z gives A, and the last carry puts another A in front.
        QTest::newRow("Zz9 all carry") << "Zz9" << "AAa0";
        QTest::newRow("a-z") << "a-z" << "b-a";
        // A dash at the end is passed over too, and the new 1 goes in front of the 9.
        QTest::newRow("trailing -") << "9-" << "10-";
        QTest::newRow("dashes everywhere") << "9-9" << "10-0";
        // 99 wraps to 00 and the carry ends in the 0 before it, so nothing left of the dash
        // changes.
        QTest::newRow("D2024-0099") << "D2024-0099" << "D2024-0100";
        QTest::newRow("long number") << "000999" << "001000";
        // Other characters: stop without a carry, passed over after one.
        QTest::newRow("other after carry skipped") << "1#9" << "2#0";
        // The 9 has wrapped, but no letter or digit is left to take the carry, so there is no next
        // code.
        QTest::newRow("other first after carry") << "#9" << "";
        QTest::newRow("leading - after carry") << "-9" << "";
        QTest::newRow("only dashes") << "--" << "";
        QTest::newRow("other last") << "A#" << "";
        // The code is not trimmed: a blank at the end counts as any other foreign character.
        QTest::newRow("trailing blank") << "01 " << "";
        // Without a carry the prefix is never looked at, so any character may stand there.
        QTest::newRow("Chinese prefix kept") << QStringLiteral("车1") << QStringLiteral("车2");
        QTest::newRow("Chinese first after carry") << QStringLiteral("车9") << "";
        // QChar::isDigit accepts this character, so a digit test has to compare with '0' to '9'.
        QTest::newRow("full-width digit is no digit") << QStringLiteral("１") << "";
    }

    void nextCode() {
        QFETCH(QString, code);
        QFETCH(QString, next);
        // QString treats null and empty as equal, so either form of "no next code" passes.
        QCOMPARE(NextCode(code), next);
    }

    // --- PinyinInitials -------------------------------------------------------------------

    void pinyinInitials_data() {
        // The result holds only capital letters, digits and the ASCII brackets ( ) [ ]. What
        // cannot be turned into one of these is left out without a placeholder.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("initials");
        QTest::newRow("Chinese") << QStringLiteral("景辕车辆") << "JYCL";
        QTest::newRow("mixed keeps letters in place") << QStringLiteral("北京Benz车队") << "BJBENZCD";
        // Full-width forms are folded to ASCII, unlike the full-width brackets further down, which
        // drop out.
        QTest::newRow("full-width letters and digits") << QStringLiteral("ＡＢ１２") << "AB12";
        QTest::newRow("full-width lower case") << QStringLiteral("ａｂｚ０９") << "ABZ09";
        QTest::newRow("ASCII lower case and digits") << "abc123" << "ABC123";
        QTest::newRow("brackets kept") << QStringLiteral("车队(一)[二]") << "CD(Y)[E]";
        QTest::newRow("punctuation dropped")
            << QStringLiteral("景辕,车辆!。、-_#@.{}<>/\\'\"") << "JYCL";
        QTest::newRow("full-width brackets dropped") << QStringLiteral("景辕（北京）【A】") << "JYBJA";
        QTest::newRow("blanks around and inside") << QStringLiteral("  景 辕\t") << "JY";
        QTest::newRow("ideographic space") << QStringLiteral("\u3000景辕\u3000车辆") << "JYCL";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blanks only") << "   " << "";
        QTest::newRow("tabs and newlines only") << "\t\r\n \u3000" << "";
        QTest::newRow("traditional characters") << QStringLiteral("車輛") << "CL";
        QTest::newRow("extension A") << QStringLiteral("\u3400") << "Q";
        QTest::newRow("compatibility ideograph") << QStringLiteral("\uF92C\uF979") << "LL";
        // A syllable that begins with a vowel gives that vowel.
        QTest::newRow("toned vowel initials") << QStringLiteral("爱欧鹅") << "AOE";
        QTest::newRow("syllabic n and m") << QStringLiteral("嗯呣") << "NM";
        // An accented letter is not reduced to its base letter: Ä gives nothing, not A.
        QTest::newRow("other scripts dropped") << QStringLiteral("ÄαЖ한가") << "";
        // These characters take two UTF-16 units each, and both units have to disappear.
        QTest::newRow("outside the basic plane dropped") << QStringLiteral("车\U0001F600队\U00020000") << "CD";
        QTest::newRow("no Mandarin reading dropped") << QStringLiteral("车\u5159队") << "CD";
        // Names: 长 reads chang, 曾 and 翟 read as the surnames zeng and zhai.
        QTest::newRow("chang") << QStringLiteral("长途客运") << "CTKY";
        // The other readings, ceng and di, would give CD.
        QTest::newRow("surnames") << QStringLiteral("曾翟") << "ZZ";
        QTest::newRow("everyday readings") << QStringLiteral("调度中心") << "DDZX";
    }

    void pinyinInitials() {
        QFETCH(QString, text);
        QFETCH(QString, initials);
        QCOMPARE(PinyinInitials(text), initials);
    }

    // Every Chinese character GBK holds gives exactly one letter, except the few that have no
    // Mandarin reading in the Unicode Han database (metric-unit ideographs and Japanese
    // compatibility ideographs).
    void pinyinCoversGbk() {
        // The list is checked in both directions: a character in it must give nothing. If one of
        // them gains a reading, it has to leave the list as well.
        const QSet<char32_t> noReading = {0x5159, 0x5161, 0x55E7, 0x685B, 0x70EA, 0x74E7, 0x74F0, 0x74F1,
                                          0x74FC, 0x7505, 0xFA0E, 0xFA0F, 0xFA11, 0xFA13, 0xFA14, 0xFA1F,
                                          0xFA21, 0xFA23, 0xFA24, 0xFA27, 0xFA28, 0xFA29};
        // Counted so that the loop cannot pass by checking nothing: were decoding to fail
        // throughout, the list of wrong characters would be empty too.
        int chinese = 0;
        QStringList wrong;
        QSet<QChar> letters;
        // Walks the whole two-byte range of GBK, 126 lead bytes by 190 trail bytes, since 0x7F is
        // no trail byte: 23,940 pairs.
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F)
                    continue;
                QByteArray bytes;
                bytes.append(char(lead)).append(char(trail));
                // Pairs that do not decode to exactly one UTF-16 unit are passed over, so below a
                // single unit is the whole code point.
                const QString ch = gbk::decode(bytes);
                if (ch.size() != 1)
                    continue;
                const char32_t cp = ch.at(0).unicode();
                // The script test alone would let through signs such as 々 and 〇, which are Han by
                // script but not ideographs; the category removes them.
                if (ch.at(0).script() != QChar::Script_Han || ch.at(0).category() != QChar::Letter_Other)
                    continue;
                ++chinese;
                const QString got = PinyinInitials(ch);
                // The && chain belongs wholly to the second branch: a character with a reading
                // must give one letter from A to Z, and a listed one an empty string.
                const bool ok = noReading.contains(cp) ? got.isEmpty()
                                                       : got.size() == 1 && got.at(0) >= u'A' && got.at(0) <= u'Z';
                if (!ok)
                    wrong << QStringLiteral("U+%1 %2 -> '%3'").arg(uint(cp), 4, 16, QLatin1Char('0')).arg(ch, got);
                else if (!got.isEmpty())
                    letters.insert(got.at(0));
            }
        }
        // Failures are gathered over the whole run and the first 20 shown, so one run tells which
        // part of the table is wrong.
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 20).join(QLatin1Char('\n'))));
        // GBK holds 21,003 unified ideographs and 80 others; iconv's table maps at least these.
        QVERIFY2(chinese >= 20900, qPrintable(QString::number(chinese)));
        // Initials spread over the alphabet (no pinyin syllable starts with I, U or V).
        QCOMPARE(letters.size(), 23);
        // The loop admits only A to Z into the set, so a size of 23 means that exactly three
        // letters are missing.
        QVERIFY(!letters.contains(QLatin1Char('I')) && !letters.contains(QLatin1Char('V')));
    }

    // --- IsReferenced ---------------------------------------------------------------------

    void isReferenced_data() {
        // "extra" is SQL text put behind the comparison, whereas "value" has to be treated as
        // data.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("referenced");
        QTest::newRow("used once") << "DEPTID" << "" << QVariant(qint64(20)) << true;
        QTest::newRow("used twice") << "DEPTID" << "" << QVariant(qint64(10)) << true;
        QTest::newRow("not used") << "DEPTID" << "" << QVariant(qint64(30)) << false;
        QTest::newRow("int value") << "DEPTID" << "" << QVariant(10) << true;
        // One employee has a null DEPTID, yet the answer is no: in SQL a comparison with NULL is
        // never true.
        QTest::newRow("null value matches nothing") << "DEPTID" << "" << QVariant() << false;
        // The only employee of department 20 has STOP 1, so the condition leaves no row.
        QTest::newRow("extra condition excludes") << "DEPTID" << "AND STOP=0" << QVariant(qint64(20)) << false;
        QTest::newRow("extra condition keeps") << "DEPTID" << "AND STOP=0" << QVariant(qint64(10)) << true;
        QTest::newRow("text column") << "NAME" << "" << QVariant(QStringLiteral("李四")) << true;
        // Pasted into the statement, this text would make the condition true for every row and the
        // answer would be yes.
        QTest::newRow("quote in value is data")
            << "NAME" << "" << QVariant(QStringLiteral("张三' OR '1'='1")) << false;
        // The third employee bears exactly this name, so the quotes must reach the comparison
        // unchanged.
        QTest::newRow("value equal to injection text")
            << "NAME" << "" << QVariant(QStringLiteral("x' OR '1'='1")) << true;
    }

    void isReferenced() {
        QFETCH(QString, column);
        QFETCH(QString, extra);
        QFETCH(QVariant, value);
        QFETCH(bool, referenced);
        ScriptedMessages msgs;
        QCOMPARE(IsReferenced(con(), QStringLiteral("TEMPLOYEE"), column, extra, value), referenced);
        // The data module's connection gives the same answer.
        QCOMPARE(IsReferenced(QStringLiteral("TEMPLOYEE"), column, extra, value), referenced);
        // A failed read also answers true, so only the absence of a message shows that the row was
        // really found.
        QVERIFY(msgs.texts().isEmpty());
    }

    // The check has to see rows that its own connection has not committed yet.
    void isReferencedInsideTransaction() {
        ScriptedMessages msgs;
        con().startTransaction();
        con().execute(QStringLiteral("INSERT INTO TEMPLOYEE VALUES (5, 99, 'new', 0)"));
        // The answer is kept and judged after the rollback: a failing QVERIFY leaves the function
        // at once and would leave the transaction open for the next test.
        const bool seen = IsReferenced(con(), QStringLiteral("TEMPLOYEE"), QStringLiteral("DEPTID"), QString(), 99);
        con().rollback();
        QVERIFY(seen);
        QVERIFY(!IsReferenced(con(), QStringLiteral("TEMPLOYEE"), QStringLiteral("DEPTID"), QString(), 99));
        QVERIFY(msgs.texts().isEmpty());
    }

    // Each row breaks a different part of the statement: the table, the column or the added
    // condition.
    void isReferencedFailureRefuses_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("extra");
        QTest::newRow("no such table") << "TNOTHERE" << "DEPTID" << "";
        QTest::newRow("no such column") << "TEMPLOYEE" << "NOCOLUMN" << "";
        QTest::newRow("bad extra condition") << "TEMPLOYEE" << "DEPTID" << "AND NOCOLUMN=1";
    }

    void isReferencedFailureRefuses() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, extra);
        ScriptedMessages msgs;
        // No employee has department 30, so true can only come from the failure. When in doubt the
        // record counts as in use and its deletion is refused.
        QVERIFY(IsReferenced(con(), table, column, extra, qint64(30)));
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,读取数据表失败!")});
        QCOMPARE(msgs.shown().at(0).kind, QStringLiteral("info"));
        QCOMPARE(msgs.shown().at(0).title, QStringLiteral("提示"));
    }

    // A connection that was never opened is handled like a failing statement: one message and the
    // answer true.
    void isReferencedClosedConnectionRefuses() {
        ScriptedMessages msgs;
        db::Connection closed;
        QVERIFY(IsReferenced(closed, QStringLiteral("TEMPLOYEE"), QStringLiteral("DEPTID"), QString(), qint64(30)));
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,读取数据表失败!")});
    }

    void cleanupTestCase() {
        m_dm.reset();
    }
};

// Runs on a QCoreApplication, so no test here may create a widget.
QTEST_GUILESS_MAIN(TestBaseOps)
#include "tst_baseops.moc"
