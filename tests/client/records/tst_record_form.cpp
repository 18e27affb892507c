/*
 * Exercises a fee editor on its own, with no list window behind it, and checks when it reports a
 * changed field and how its rows react to relabelling and hiding. A subclass overrides the commit
 * hook to keep a log and then passes the call on to Tfm_FeeEdit, so the editor's own handling
 * still runs while the tests read the log. Each test opens a fresh editor and sets its mode, and
 * for a stored record its key, before show().
 */
#include "tests/support/CheckedCast.h"
#include "tests/client/records/RecordsFixture.h"
#include "client/records/Tfm_Fee.h"
#include "tests/support/Typing.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

// The editor framework's run-time look and commit hook, seen through a fee editor that records
// its commits and relabels its fields.
namespace {
class ObservedFeeEdit : public Tfm_FeeEdit {
public:
    // Columns in the order of their commits, repeats kept, so that a second commit of the same
    // value would show.
    QStringList committed;
    using Tfm_FeeEdit::setLabelText;
    using Tfm_FeeEdit::showFieldRow;

protected:
    void fieldCommitted(const QString& column) override {
        committed << column;
        Tfm_FeeEdit::fieldCommitted(column);
    }
};
}  // namespace

class TestRecordForm : public QObject {
    Q_OBJECT
    RecordsFixture f;

private slots:
    void initTestCase() {
        if (!f.open(QDateTime(QDate(2024, 5, 15), QTime(9, 0))))
            QSKIP("no template database");
    }

    // Typing commits nothing until the field is left; a list commits at once.
    void commitsWhenSetOrLeft() {
        ScriptedMessages msgs;
        ObservedFeeEdit e;
        e.EditMode = Tfm_BaseSingleEdit::Add;
        e.show();
        auto* memo = checkedCast<QLineEdit>(e.field("MEMO"));
        memo->setFocus();
        QTest::keyClicks(memo, "abc");
        QVERIFY(e.committed.isEmpty());
        QCOMPARE(e.value("MEMO").toString(), QStringLiteral("abc"));
        // Emitted by hand, which makes leaving the field independent of whether the test window
        // can get the keyboard focus.
        emit memo->editingFinished();
        QCOMPARE(e.committed, QStringList{"MEMO"});
        emit memo->editingFinished();  // left again without a change
        QCOMPARE(e.committed, QStringList{"MEMO"});
        checkedCast<QComboBox>(e.field("cmb_Mode"))->setCurrentIndex(1);
        QCOMPARE(e.committed, (QStringList{"MEMO", "MODE"}));
    }

    // Nothing is committed while a record is only viewed.
    void nothingCommittedWhileViewing() {
        ScriptedMessages msgs;
        const qint64 car = f.vehicle(QStringLiteral("京F0001"));
        const qint64 type = f.dictionary(QStringLiteral("011"), QStringLiteral("年费"));
        const qint64 key = f.insert("TFEE", {{"CARID", car}, {"DTDATE", QDate(2024, 5, 1)}, {"TYPEID", type}, {"MONEY", 3},
                                             {"MODE", QStringLiteral("一次付")}});
        ObservedFeeEdit e;
        e.EditMode = Tfm_BaseSingleEdit::View;
        e.RecordKey = QString::number(key);
        e.show();
        // An index set from code changes even in a disabled box, so the editor's mode has to hold
        // the commit back.
        checkedCast<QComboBox>(e.field("cmb_Mode"))->setCurrentIndex(1);
        QVERIFY(e.committed.isEmpty());
        QCOMPARE(e.value("MODE").toString(), QStringLiteral("一次付"));
    }

    void labelsAndRowsChangeAtRunTime() {
        ScriptedMessages msgs;
        ObservedFeeEdit e;
        e.EditMode = Tfm_BaseSingleEdit::Add;
        // isVisible() is false for the children of a window that is not shown, so the row checks
        // below need this.
        e.show();
        auto* label = e.findChild<QLabel*>("lbl_ZH");
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("周期[月]："));
        e.setLabelText("AMOUT", QStringLiteral("间隔[月]："));
        QCOMPARE(label->text(), QStringLiteral("间隔[月]："));
        // The row is hidden by its widget name and shown again by its column name; either must
        // reach both the label and the field.
        e.showFieldRow("edt_ZH", false);
        QVERIFY(!label->isVisible());
        QVERIFY(!e.field("edt_ZH")->isVisible());
        e.showFieldRow("AMOUT", true);
        QVERIFY(label->isVisible());
        QVERIFY(e.field("edt_ZH")->isVisible());
    }
};

QTEST_MAIN(TestRecordForm)
#include "tst_record_form.moc"
