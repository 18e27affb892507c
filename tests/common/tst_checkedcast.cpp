#include "tests/support/CheckedCast.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

// A test that casts a found widget to the type it expects fails at its own line when the widget
// is missing or of another type, and goes on to report instead of crashing.
class TestCheckedCast : public QObject {
    Q_OBJECT
private slots:
    void rightTypeIsHandedBack() {
        QWidget parent;
        auto* edit = new QLineEdit(&parent);
        QWidget* found = edit;
        QCOMPARE(checkedCast<QLineEdit>(found), edit);
    }

    void otherTypeFailsWithAStandIn() {
        QWidget parent;
        auto* label = new QLabel(&parent);
        label->setObjectName(QStringLiteral("lbl_Name"));
        QEXPECT_FAIL("", "a label is not a line edit: the check fails here", Continue);
        QLineEdit* edit = checkedCast<QLineEdit>(label);
        QVERIFY(edit);
        QVERIFY(edit != static_cast<QObject*>(label));
        QCOMPARE(edit->text(), QString());  // usable: the rest of the test runs
        delete edit;
    }

    void nothingFailsWithAStandIn() {
        QEXPECT_FAIL("", "nothing was found: the check fails here", Continue);
        QDialog* dialog = checkedCast<QDialog>(nullptr);
        QVERIFY(dialog);
        delete dialog;
    }
};

QTEST_MAIN(TestCheckedCast)
#include "tst_checkedcast.moc"
