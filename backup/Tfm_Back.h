#pragma once
#include "backup/BackupRunner.h"
#include "backup/BackupSchedule.h"

#include <QDateTime>
#include <QMainWindow>

#include <functional>

class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSystemTrayIcon;
class QTimer;

// The backup program's window: the log of the runs, the two settings buttons, the icon in
// the notification area and the timer that checks the schedule.
class Tfm_Back : public QMainWindow {
    Q_OBJECT
public:
    static const QString Caption;  // "景辕车辆软件自动备份程序"
    static constexpr int CheckIntervalMs = 50 * 1000;

    struct Options {
        QString iniPath;        // Config.ini; default: beside the program
        QString programDir;     // default: the program's folder
        QStringList tools;      // where gbak is looked for; default: BackupRunner::defaultTools
        QString autostartMachineDir;  // default: the XDG locations
        QString autostartUserDir;
        QString program;        // the program the autostart entry starts; default: this one
        std::function<QDateTime()> now;  // default: the system clock
    };

    explicit Tfm_Back(Options options = {}, QWidget* parent = nullptr);

    QPlainTextEdit* mm_Log;
    QLabel* lbl_Hint;
    QPushButton* btn_AutoBack;
    QPushButton* btn_Connect;
    QTimer* tmr_Check;
    QSystemTrayIcon* tray;
    QAction* act_Show;
    QAction* act_Hide;
    QAction* act_Exit;

    const BackupSchedule& schedule() const { return m_schedule; }
    bool isBackingUp() const { return m_runner->isRunning(); }

    // Shows the window as the program starts: minimised, in the notification area when there is one.
    void showAtStart();

public slots:
    void checkSchedule();   // the timer's work, every 50 seconds
    void backupNow();       // one backup run (the timer is stopped meanwhile)
    void showWindow();
    void hideWindow();
    void exitProgram();     // asks, then ends the program
    void endProgram();      // ends the program without asking (also on SIGTERM, SIGINT, SIGHUP)
    void autoBackSettings();
    void connectSettings();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void log(const QString& line);
    void runFinished(BackupRunner::Outcome outcome, const QString& target);
    QString stamp() const;

    Options m_opt;
    BackupSchedule m_schedule;
    BackupRunner* m_runner;
    BackupRunner::Job m_connection;  // database and account; folder and file set per run
    bool m_exiting = false;
};
