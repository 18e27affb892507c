#pragma once
#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (a desktop session logging out, a terminal closing, an
// administrator's kill) into a Qt signal delivered by the event loop, so that a program can
// end the way its own exit command does, without questions. The handler itself only writes
// one byte to a pipe; everything else runs in the main thread.
class ShutdownSignals : public QObject {
    Q_OBJECT
public:
    explicit ShutdownSignals(QObject* parent = nullptr);
    ~ShutdownSignals() override;

    // Installs the handlers (again: a library may have put its own in place meanwhile).
    void install();
    // The number of the first signal received; 0 when none came.
    static int received();

signals:
    void requested(int signalNumber);

private:
    void onReadable();
    QSocketNotifier* m_notifier = nullptr;
};
