#include "tour/ModalCatcher.h"

#include <QApplication>
#include <QDialog>

ModalCatcher::ModalCatcher(Handler handler, QObject* parent) : QObject(parent), m_handler(std::move(handler)) {
    m_timer.setInterval(40);
    connect(&m_timer, &QTimer::timeout, this, &ModalCatcher::poll);
    m_timer.start();
}

void ModalCatcher::poll() {
    if (m_busy)
        return;
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible() || m_ignored.contains(w))
        return;
    m_busy = true;
    QPointer<QWidget> guard(w);
    if (!m_handled.contains(w)) {
        m_handled << guard;
        m_handler(w);
    }
    // Closed the way its own cancel button would; one that stays open after that (a question
    // answered No) is hidden, which ends its event loop all the same.
    if (guard && guard->isVisible()) {
        if (auto* dlg = qobject_cast<QDialog*>(guard.data()))
            dlg->reject();
        else
            guard->close();
    }
    if (guard && guard->isVisible())
        guard->hide();
    m_busy = false;
}
