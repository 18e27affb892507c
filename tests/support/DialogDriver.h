#pragma once
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

// Acts on the next modal dialog that opens (an editor opened by a list, a chooser opened by
// a field): polls until a modal widget other than `current` is active, then runs `action`.
// The action must close the dialog (accept, reject, or a button that closes it).
inline void onNextDialog(std::function<void(QDialog*)> action, QWidget* current = nullptr) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, action, current, tries] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dlg && dlg != current && dlg->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(dlg);
        } else if (++*tries > 500) {  // ten seconds: give up and let the test fail on its checks
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}
