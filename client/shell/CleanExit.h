#pragma once
#include <QObject>
#include <QPointer>

#include <functional>

class ShutdownSignals;
class SingleInstance;
class Tfm_DM;
class Tfm_MainNew;

// The client's way out when the session ends it (SIGTERM at log-out, SIGINT, SIGHUP): every
// event loop ends, open dialogs included, the main window closes without its question, the
// connection is detached, the engine shut down and the single-instance lock released; the
// exit status is 0. The same holds when the display goes away while this is under way (the
// display library then calls exit() from inside the event loop).
class CleanExit : public QObject {
    Q_OBJECT
public:
    explicit CleanExit(SingleInstance& lock, QObject* parent = nullptr);
    ~CleanExit() override;

    void watch(Tfm_DM& dm);
    void watch(Tfm_MainNew& mainWindow);
    // The program's last step: `status` is what the event loop returned.
    int finish(int status);

    static bool signalled();
    // Called once what the program holds is let go, while the process still runs.
    void onReleased(std::function<void(const Tfm_DM* dm)> released) { m_releasedHook = std::move(released); }

private:
    void onRequested();
    void release();
    static void atExit();
    static void hookExit();

    SingleInstance& m_lock;
    ShutdownSignals* m_signals;
    Tfm_DM* m_dm = nullptr;
    QPointer<Tfm_MainNew> m_main;
    bool m_released = false;
    std::function<void(const Tfm_DM*)> m_releasedHook;
};
