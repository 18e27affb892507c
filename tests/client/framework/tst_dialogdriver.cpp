// The test driver of modal dialogs: a catcher acts on its step's dialog only and fails its own
// test when that dialog never came.
#include "DialogDriver.h"

#include <QApplication>
#include <QDialog>
#include <QtTest>

namespace {

// Opens a modal dialog from the event loop, as a command of a window would.
int openModal(const QString& name) {
    QDialog dlg;
    dlg.setObjectName(name);
    return dlg.exec();
}

}  // namespace

class TstDialogDriver : public QObject {
    Q_OBJECT
private slots:
    void catchesTheStepsDialog() {
        QString seen;
        ExpectDialog expect([&](QDialog* d) {
            seen = d->objectName();
            d->accept();
        });
        QCOMPARE(openModal(QStringLiteral("editor")), int(QDialog::Accepted));
        QCOMPARE(seen, QStringLiteral("editor"));
        QVERIFY(expect.caught());
    }

    void aDialogLeftOpenIsRejected() {
        ExpectDialog expect([](QDialog*) {});
        QCOMPARE(openModal(QStringLiteral("editor")), int(QDialog::Rejected));
        QVERIFY(expect.caught());
    }

    void actsOnceAndLeavesLaterDialogsAlone() {
        int calls = 0;
        ExpectDialog expect([&](QDialog* d) {
            ++calls;
            d->accept();
        });
        QCOMPARE(openModal(QStringLiteral("first")), int(QDialog::Accepted));
        // A second dialog of the same step is nobody's: closed here by a watch of its own.
        DialogWatch closer(nullptr, [](QDialog* d) { d->done(7); });
        QCOMPARE(openModal(QStringLiteral("second")), 7);
        QCOMPARE(calls, 1);
    }

    void theWindowAlreadyOpenIsNotItsDialog() {
        QDialog owner;
        owner.setModal(true);
        QString seen;
        ExpectDialog expect([&](QDialog* d) { seen = d->objectName(); }, &owner);
        QTimer::singleShot(0, [&] { openModal(QStringLiteral("chooser")); owner.accept(); });
        owner.exec();
        QCOMPARE(seen, QStringLiteral("chooser"));
    }

    void failsItsOwnTestWhenNoDialogCame() {
        QEXPECT_FAIL("", "no dialog opens in this step, so the catcher fails this test", Continue);
        { ExpectDialog expect([](QDialog*) {}); }
        // The expected failure was consumed by the catcher: had it not failed, QEXPECT_FAIL
        // would report an unexpected pass.
    }

    void aMovedCatcherStaysArmed() {
        auto arm = [] { return ExpectDialog([](QDialog* d) { d->done(3); }); };
        ExpectDialog expect = arm();
        QCOMPARE(openModal(QStringLiteral("chooser")), 3);
        QVERIFY(expect.caught());
    }
};

QTEST_MAIN(TstDialogDriver)
#include "tst_dialogdriver.moc"
