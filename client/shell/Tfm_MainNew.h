#pragma once
#include "client/shell/MainCommands.h"
#include "client/framework/WindowRegistry.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSet>

class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;
class Tfm_DM;

// The main window: commands by group with their rights, list windows as tabs, the status bar
// with clock and notices, the new-request notice and the leave clean-up timers, and the
// manual backup and restore.
class Tfm_MainNew : public QMainWindow, public Windows::Host {
    Q_OBJECT
public:
    explicit Tfm_MainNew(Tfm_DM& dm, const QString& iniPath, QWidget* parent = nullptr);
    ~Tfm_MainNew() override;

    // Sets up rights, opens the home tab and starts the timers (the steps run when shown).
    void setUp();

    // Runs a command by id ("act_Car"): refused when its right is not held.
    void runCommand(const QString& id) override;
    bool isCommandEnabled(const QString& id) const;

    // Windows::Host
    Tfm_BaseForm* openTab(const QString& tabName, const QString& caption, const QString& className) override;
    Tfm_BaseForm* findTabWindow(const QString& tabName, const QString& formName) override;

    QTabWidget* page_Main;
    QLabel* lbl_User;
    QLabel* lbl_Notice;
    QLabel* lbl_Company;
    QLabel* lbl_Clock;

    // Checks for new requests now (the timer's work); exposed for tests.
    void checkNewRequests();
    void cleanUpLeave();
    // The notice the status bar scrolls; empty when there is none.
    QString noticeText() const { return m_noticeText; }
    // Closes the main window without the question (the session ends the program).
    void endWithoutAsking();
    int newRequestInterval() const { return m_requestSeconds; }
    bool approvalNotices() const { return m_approve; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    QWidget* buildLeftColumn();
    QWidget* buildTopBar();
    void buildStatusBar();
    void showGroupPanel(int tag, QWidget* anchor);
    void hideGroupPanel();
    bool loadRights();
    void openHome();
    void openDialog(const QString& className);
    void backup();
    void restore();
    void offerRestored(const QString& target);
    void chooseThemePicture();
    void openGps();
    void openHelp();
    void scrollNotice();
    void onTabChanged(int index);
    void closeTab(int index);

    Tfm_DM& m_dm;
    QString m_iniPath;
    QSet<QString> m_granted;  // right codes held (administrators: all)
    bool m_allRights = false;
    bool m_approve = false;
    int m_requestSeconds = 60;
    QFrame* m_groupPanel = nullptr;
    QPointer<QWidget> m_panelAnchor;  // the group button the panel belongs to
    QTimer* m_panelCloser = nullptr;
    QTimer* m_requestTimer;
    QTimer* m_leaveTimer;
    QTimer* m_clockTimer;
    QTimer* m_scrollTimer;
    QString m_noticeText;
    int m_noticeOffset = 0;
    QLabel* m_sexIcon = nullptr;
    bool m_endingQuietly = false;
};
