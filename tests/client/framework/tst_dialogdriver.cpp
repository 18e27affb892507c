// The test drivers of dialogs: a catcher acts on its step's dialog only and fails its own test
// when that dialog never came; the scripted message service fails its test on a message nobody
// scripted and on an answer nobody asked for.
#include "tests/support/DialogDriver.h"
#include "common/Msg.h"
#include "tests/support/ScriptedMessages.h"

#include <QApplication>
#include <QDialog>
#include <QtTest>

#include <memory>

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

    void scriptedMessagesFailOnAQuestionNobodyScripted() {
        auto msgs = std::make_unique<ScriptedMessages>();
        QVERIFY(!Msg::ask(QStringLiteral("请确认是否删除")));  // answered No so the test goes on
        QCOMPARE(msgs->unexpected(), QStringList{QStringLiteral("ask: 请确认是否删除")});
        QEXPECT_FAIL("", "the question has no scripted answer, so the service fails this test", Continue);
        msgs.reset();
    }

    void scriptedMessagesFailOnAnAnswerNobodyAskedFor() {
        auto msgs = std::make_unique<ScriptedMessages>();
        msgs->answer(true);
        Msg::info(QStringLiteral("删除记录成功!"));
        QVERIFY(msgs->unexpected().isEmpty());
        QEXPECT_FAIL("", "the scripted answer was never used, so the service fails this test", Continue);
        msgs.reset();
    }

    void scriptedMessagesPassWhenEverythingWasScripted() {
        ScriptedMessages msgs;
        msgs.answer(true);
        QVERIFY(Msg::ask(QStringLiteral("请确认是否删除")));
        Msg::info(QStringLiteral("删除记录成功!"));
        QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("请确认是否删除"), QStringLiteral("删除记录成功!")}));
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
