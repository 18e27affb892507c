#pragma once
#include <QString>

#include <functional>

class QApplication;
class Tfm_DM;
class Tfm_MainNew;

// The client from its single-instance lock to its way out: the body of main(), which the
// program runs as it is and the clean-exit test runs in a child process with its own lock,
// settings and sign-in.
struct ClientStart {
    QString lockName = QStringLiteral("景辕车辆管理系统客户端");
    QString lockDir;  // empty: the user's runtime folder
    QString ini;      // empty: Config.ini beside the program
    QString logFile;  // empty: the user's log file of the client (Log::defaultPath)
    // Signs the data module in; false ends the program. Unset: the login dialog.
    std::function<bool(Tfm_DM& dm, const QString& ini)> signIn;
    // Once the main window is shown and set up.
    std::function<void(Tfm_MainNew& main)> started;
    // After the connection and the lock are let go, while the process still runs (also when the
    // display went away and the process is about to end from inside the event loop).
    std::function<void(const Tfm_DM* dm)> released;
};

int runClient(QApplication& app, const ClientStart& start = ClientStart());
