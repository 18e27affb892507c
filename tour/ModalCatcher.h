#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Watches for modal dialogs while the tour drives the client (an editor opened by a list, the
// report preview, a dialog of the main window): each one that opens is handed to the handler,
// which takes its picture, and is then closed, so that no dialog waits for a user.
class ModalCatcher : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(QWidget* dialog)>;
    explicit ModalCatcher(Handler handler, QObject* parent = nullptr);

    // A window the tour shows and closes itself: never handled here, even when modal.
    void ignore(QWidget* window) { m_ignored << window; }

private:
    void poll();

    Handler m_handler;
    QTimer m_timer;
    bool m_busy = false;
    QList<QPointer<QWidget>> m_handled;
    QList<QPointer<QWidget>> m_ignored;
};
