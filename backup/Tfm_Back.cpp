/*
 * Runs the backup program's main window, with its log, its notification-area icon and the timer
 * that drives the backups. Each tick asks the schedule for a decision; a Run leads to backupNow(),
 * which pauses the timer and hands a job to the runner, and runFinished() logs the outcome and
 * starts the timer again. Schedule and connection are read once in the constructor, so changed
 * settings take effect at the next start. Closing the window only hides it; endProgram() sets the
 * flag that lets it really close.
 */
#include "backup/Tfm_Back.h"

#include "common/AppIcons.h"

#include "backup/Autostart.h"
#include "common/ConnectSettings.h"
#include "common/IniFile.h"
#include "common/Msg.h"
#include "backup/Tfm_AutoBackSet.h"
#include "common/Tfm_Connet.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

const QString Tfm_Back::Caption = QStringLiteral("景辕车辆软件自动备份程序");

namespace {
const QString kTail = QStringLiteral("!.......");
}

Tfm_Back::Tfm_Back(Options options, QWidget* parent) : QMainWindow(parent), m_opt(std::move(options)) {
    // Empty options get their defaults in this order because the later ones build on the program
    // folder: with /opt/app the settings file becomes /opt/app/Config.ini.
    if (m_opt.programDir.isEmpty())
        m_opt.programDir = QCoreApplication::applicationDirPath();
    if (m_opt.iniPath.isEmpty())
        m_opt.iniPath = QDir(m_opt.programDir).filePath(QStringLiteral("Config.ini"));
    if (m_opt.tools.isEmpty())
        m_opt.tools = BackupRunner::defaultTools(m_opt.programDir);
    if (m_opt.program.isEmpty())
        m_opt.program = QCoreApplication::applicationFilePath();
    // The schedule checks, the file dates and the log stamps all take their time from this
    // function, so a caller can supply another clock. It must be set before the first stamp() call
    // below.
    if (!m_opt.now)
        m_opt.now = [] { return QDateTime::currentDateTime(); };

    setObjectName(QStringLiteral("fm_Back"));
    setWindowTitle(Caption);

    // The window: the log, the hint and the two settings buttons.
    auto* central = new QWidget(this);
    auto* logBox = new QGroupBox(QStringLiteral("备份日志"), central);
    mm_Log = new QPlainTextEdit(logBox);
    mm_Log->setObjectName(QStringLiteral("mm_Log"));
    mm_Log->setReadOnly(true);
    mm_Log->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* logLayout = new QVBoxLayout(logBox);
    logLayout->addWidget(mm_Log);
    lbl_Hint = new QLabel(QStringLiteral("提示：请正确设置连接参数和备\n份参数，定期查看是否备份成功"), central);
    lbl_Hint->setObjectName(QStringLiteral("lbl_Hint"));
    btn_AutoBack = new QPushButton(QStringLiteral("自动备份设置"), central);
    btn_AutoBack->setObjectName(QStringLiteral("btn_AutoBack"));
    btn_Connect = new QPushButton(QStringLiteral("连接参数设置"), central);
    btn_Connect->setObjectName(QStringLiteral("btn_Connect"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lbl_Hint, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btn_AutoBack);
    buttons->addWidget(btn_Connect);
    bottom->addLayout(buttons);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(logBox, 1);
    layout->addLayout(bottom);
    setCentralWidget(central);
    resize(560, 360);
    // Fixes the window at the size just set, so the user cannot resize it.
    setFixedSize(size());

    // The icon in the notification area and its menu.
    tray = new QSystemTrayIcon(AppIcons::application(), this);
    tray->setObjectName(QStringLiteral("tray"));
    tray->setToolTip(Caption);
    auto* menu = new QMenu(this);
    act_Show = menu->addAction(QStringLiteral("显示窗体"), this, &Tfm_Back::showWindow);
    act_Show->setObjectName(QStringLiteral("act_Show"));
    act_Hide = menu->addAction(QStringLiteral("隐藏窗体"), this, &Tfm_Back::hideWindow);
    act_Hide->setObjectName(QStringLiteral("act_Hide"));
    menu->addSeparator();
    act_Exit = menu->addAction(QStringLiteral("退出程序"), this, &Tfm_Back::exitProgram);
    act_Exit->setObjectName(QStringLiteral("act_Exit"));
    tray->setContextMenu(menu);
    connect(tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            showWindow();
    });

    connect(btn_AutoBack, &QPushButton::clicked, this, &Tfm_Back::autoBackSettings);
    connect(btn_Connect, &QPushButton::clicked, this, &Tfm_Back::connectSettings);

    m_runner = new BackupRunner(m_opt.tools, this);
    connect(m_runner, &BackupRunner::finished, this, &Tfm_Back::runFinished);

    // Start-up: empty log, autostart entry, settings.
    mm_Log->clear();
    Autostart autostart(m_opt.autostartMachineDir, m_opt.autostartUserDir);
    // A failure is logged and nothing more: backups still run in this session, the program just
    // may not start with the next one.
    if (autostart.ensure(m_opt.program) == Autostart::Result::Failed)
        log(QStringLiteral("对不起,写入开机自动运行项失败") + kTail + stamp());

    const IniFile ini(m_opt.iniPath);
    m_schedule = BackupSchedule(AutoBackSettings::load(ini));
    // The connection is never opened here: its values only feed the backup tool.
    const ConnectSettings connection = ConnectSettings::load(ini);
    // These three values are the template for each job; backupNow() copies it and adds the folder
    // and the file.
    m_connection.database = connection.params(m_opt.iniPath).connectionString();
    m_connection.user = connection.userName;
    m_connection.password = connection.password;

    tmr_Check = new QTimer(this);
    tmr_Check->setObjectName(QStringLiteral("tmr_Check"));
    tmr_Check->setInterval(CheckIntervalMs);
    connect(tmr_Check, &QTimer::timeout, this, &Tfm_Back::checkSchedule);
    // Started last, when the schedule, the connection and the runner that a tick uses are all in
    // place.
    tmr_Check->start();
}

void Tfm_Back::showAtStart() {
    tray->show();
    if (QSystemTrayIcon::isSystemTrayAvailable())
        setWindowState(Qt::WindowMinimized);  // in the notification area until asked for
    else
        showMinimized();  // no notification area: the window must stay reachable
}

QString Tfm_Back::stamp() const {
    return m_opt.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void Tfm_Back::log(const QString& line) {
    mm_Log->appendPlainText(line);
}

void Tfm_Back::checkSchedule() {
    switch (m_schedule.check(m_opt.now())) {
    case BackupSchedule::Decision::Stop:
        // No run is pending in this case, so nothing starts the timer again and the checks end for
        // this session.
        tmr_Check->stop();
        break;
    case BackupSchedule::Decision::Run:
        backupNow();
        break;
    case BackupSchedule::Decision::Wait:
        break;
    }
}

void Tfm_Back::backupNow() {
    if (m_runner->isRunning())
        return;
    // The timer must stop before the runner starts. When the tool is missing or the folder cannot
    // be made, finished() arrives inside start() and runFinished() restarts the timer; a stop
    // placed after that call would end the checks for good.
    tmr_Check->stop();
    BackupRunner::Job job = m_connection;
    const QDate today = m_opt.now().date();
    job.folder = m_schedule.folder(m_opt.programDir);
    job.target = m_schedule.targetFile(today, m_opt.programDir);
    if (job.target.isEmpty())
        job.target = m_schedule.fileName(today);  // no folder set: the run fails under this name
    m_runner->start(job);
}

void Tfm_Back::runFinished(BackupRunner::Outcome outcome, const QString& target) {
    switch (outcome) {
    case BackupRunner::Outcome::Written:
        log(QDir::toNativeSeparators(target) + QStringLiteral("备份成功") + kTail + stamp());
        break;
    case BackupRunner::Outcome::Failed:
        log(QDir::toNativeSeparators(target) + QStringLiteral("备份失败") + kTail + stamp());
        break;
    case BackupRunner::Outcome::ToolMissing:
        log(QStringLiteral("对不起,备份工具gbak不存在") + kTail + stamp());
        break;
    }
    // The checks resume after a failure too. If the scheduled minute is still running, the
    // schedule remembers it and answers Wait, so the next attempt comes at the next scheduled
    // time. During shutdown the timer has to stay stopped.
    if (!m_exiting)
        tmr_Check->start();
}

void Tfm_Back::showWindow() {
    // showNormal() also undoes the minimized state set at start; show() alone would bring the
    // window back minimized.
    showNormal();
    raise();
    activateWindow();
}

void Tfm_Back::hideWindow() {
    hide();
}

void Tfm_Back::exitProgram() {
    if (!Msg::ask(QStringLiteral("请确认是否退出备份程序"), Msg::TitleConfirm))
        return;
    endProgram();
}

void Tfm_Back::endProgram() {
    // Set first, because closeEvent() and runFinished() both read it: from here on a close is
    // accepted and a finishing backup no longer restarts the timer.
    m_exiting = true;
    tmr_Check->stop();
    tray->hide();
    QCoreApplication::exit(0);
}

void Tfm_Back::closeEvent(QCloseEvent* event) {
    if (m_exiting) {
        event->accept();
        return;
    }
    // Closing only puts the window away; the program keeps to the notification area.
    event->ignore();
    // The timer and a running backup are not touched by this, so the work goes on while the window
    // is hidden.
    hide();
}

void Tfm_Back::autoBackSettings() {
    Tfm_AutoBackSet dialog(m_opt.iniPath, m_opt.programDir, this);
    // The dialog runs its own event loop, so the timer keeps ticking and a backup can start while
    // it is open. Nothing is reloaded afterwards, since a successful save ends the program.
    dialog.exec();
}

void Tfm_Back::connectSettings() {
    Tfm_Connet dialog(Tfm_Connet::Mode::Backup, m_opt.iniPath, this);
    // The connection values in memory stay the old ones until a restart, hence the message; a
    // cancelled dialog gives none.
    if (dialog.exec() == QDialog::Accepted)
        Msg::info(QStringLiteral("请退出后重新运行备份程序!"));
}
