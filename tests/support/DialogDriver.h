#pragma once
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

// Acts on the next modal dialog that opens (an editor opened by a list, a chooser opened by
// a field): polls until a modal widget other than `current` is active, then runs `action`.
// The action should close the dialog; if it returns with the dialog still open (for example
// after a failed check), the dialog is rejected so the test goes on and reports the failure
// instead of waiting for ever. The driver belongs to the test function (and data row) that
// made it: when that test has ended without the dialog, it stops instead of acting on a
// dialog of a later test.
inline void onNextDialog(std::function<void(QDialog*)> action, QWidget* current = nullptr) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto tries = std::make_shared<int>(0);
    const QByteArray owner = QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag();
    QObject::connect(timer, &QTimer::timeout, [timer, action, current, tries, owner] {
        if (QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag() != owner) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dlg && dlg != current && dlg->isVisible()) {
            timer->stop();
            timer->deleteLater();
            QPointer<QDialog> guard(dlg);
            action(dlg);
            if (guard && guard->isVisible())
                guard->reject();
        } else if (++*tries > 6000) {  // two minutes on a busy machine: give up
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}
