/*
 * Runs the frameless main window: a left column of large buttons, a bar of quick links, a tab area
 * for the working windows and a status bar. Buttons, links and the floating group panel lead to
 * runCommand(), which checks the user's rights and then opens a tab or a modal dialog or runs an
 * action such as backup or restore. setUp() has to follow the sign-in, because it takes the user
 * from the session, loads the rights, opens the home page and starts the timers. Closing passes
 * through closeEvent(), which asks the user unless the program ends by itself.
 */
#include "client/shell/Tfm_MainNew.h"

#include "common/ConnectSettings.h"
#include "platform/Gbak.h"
#include "common/IniFile.h"
#include "common/Msg.h"
#include "platform/PrivateFiles.h"
#include "platform/Sound.h"
#include "client/framework/Tfm_BaseForm.h"
#include "client/framework/Tfm_DM.h"
#include "common/Log.h"
#include "client/shell/SignInBook.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QOpenGLWidget>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QString kSysSet = QStringLiteral("SysSet");
const QString kRefused = QStringLiteral("对不起,您无该项操作权限!");

// The panel selectors go by object name, so renaming pnl_Left, pnl_Top or pnl_Group in the code
// below drops their look without any error. The last rule greys the commands the user may not run;
// it matches the granted property that showGroupPanel() sets.
const char* kMainStyle =
    "QMainWindow { background: rgb(250,250,250); }"
    "QWidget#pnl_Left { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #1d4f91, stop:1 #2f6db5); }"
    "QWidget#pnl_Left QPushButton { color: white; background: transparent; border: 1px solid rgba(255,255,255,60);"
    "  border-radius: 4px; padding: 10px 6px; font-size: 15px; text-align: center; }"
    "QWidget#pnl_Left QPushButton:hover { background: rgba(255,255,255,40); }"
    "QWidget#pnl_Top { background: qlineargradient(x1:0,y1:0,x2:1,y2:0, stop:0 #e8f0fb, stop:1 #ffffff);"
    "  border-bottom: 1px solid #c8d4e6; }"
    "QWidget#pnl_Top QToolButton { border: none; color: #1d4f91; padding: 2px; }"
    "QWidget#pnl_Top QToolButton:hover { color: #c00000; text-decoration: underline; }"
    "QFrame#pnl_Group { background: #ffffff; border: 1px solid #8aa6d8; border-radius: 4px; }"
    "QFrame#pnl_Group QToolButton { border: none; padding: 6px 10px; color: #1d3d6b; text-align: left; }"
    "QFrame#pnl_Group QToolButton:hover { background: #e8f0fb; }"
    "QFrame#pnl_Group QToolButton[granted=\"false\"] { color: #a0a0a0; }";

QLabel* statusLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}
}  // namespace

Tfm_MainNew::Tfm_MainNew(Tfm_DM& dm, const QString& iniPath, QWidget* parent)
    : QMainWindow(parent), m_dm(dm), m_iniPath(iniPath) {
    setObjectName(QStringLiteral("fm_MainNew"));
    setWindowTitle(QStringLiteral("景辕车辆管理系统"));
    setWindowFlag(Qt::FramelessWindowHint, true);
    setStyleSheet(QString::fromLatin1(kMainStyle));
    // The usable area of the primary screen leaves a task bar visible. If no screen is reported,
    // the default geometry stays.
    if (QScreen* s = QApplication::primaryScreen())
        setGeometry(s->availableGeometry());

    IniFile ini(m_iniPath);
    m_dm.changeSession([&](Session& s) {
        s.PrintDispatchSlip = ini.readBool(kSysSet, QStringLiteral("OutBill"), false);
        s.PrintReceipt = ini.readBool(kSysSet, QStringLiteral("PRSKD"), false);
    });

    // Fires once and is started again at the end of checkNewRequests(), so the pause runs from the
    // end of one count to the start of the next, however slow the query is.
    m_requestTimer = new QTimer(this);
    m_requestTimer->setSingleShot(true);
    connect(m_requestTimer, &QTimer::timeout, this, &Tfm_MainNew::checkNewRequests);
    m_leaveTimer = new QTimer(this);
    m_leaveTimer->setInterval(40000);
    connect(m_leaveTimer, &QTimer::timeout, this, &Tfm_MainNew::cleanUpLeave);
    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    m_scrollTimer = new QTimer(this);
    m_scrollTimer->setInterval(150);
    connect(m_scrollTimer, &QTimer::timeout, this, &Tfm_MainNew::scrollNotice);

    // The timers must exist by now, because buildStatusBar() connects m_clockTimer. None of them
    // runs yet: setUp() starts the clock, leave and request timers, and checkNewRequests() starts
    // the scrolling one when there is a notice.
    buildUi();
    Windows::setHost(this);
}

Tfm_MainNew::~Tfm_MainNew() {
    // Clears the registration just if it still points here, so another main window registered in
    // the meantime stays the host.
    if (Windows::host() == this)
        Windows::setHost(nullptr);
}

void Tfm_MainNew::buildUi() {
    auto* central = new QWidget(this);
    auto* h = new QHBoxLayout(central);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    h->addWidget(buildLeftColumn());
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(buildTopBar());
    page_Main = new QTabWidget(central);
    page_Main->setObjectName(QStringLiteral("page_Main"));
    page_Main->setTabsClosable(true);
    page_Main->setDocumentMode(true);
    // Connected before any tab exists, so the first tab added already reaches onTabChanged().
    connect(page_Main, &QTabWidget::currentChanged, this, &Tfm_MainNew::onTabChanged);
    connect(page_Main, &QTabWidget::tabCloseRequested, this, &Tfm_MainNew::closeTab);
    right->addWidget(page_Main, 1);
    h->addLayout(right, 1);
    setCentralWidget(central);
    buildStatusBar();

    // The home page's charts are web views, which draw through OpenGL. A window that takes
    // its first such child after it is on screen is made anew and stays black for a moment;
    // a hidden OpenGL child makes the window that way from the start. Screens only (not the
    // offscreen platform of the tests and the tour).
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"))) {
        auto* gl = new QOpenGLWidget(this);
        gl->setObjectName(QStringLiteral("gl_Compose"));
        gl->setFixedSize(1, 1);
        gl->hide();
    }
    // A window of its own above the main window, so that it draws above the home page's
    // charts (web views); it never takes the focus from the window below.
    m_groupPanel = new QFrame(this, Qt::ToolTip | Qt::FramelessWindowHint);
    m_groupPanel->setObjectName(QStringLiteral("pnl_Group"));
    m_groupPanel->setAttribute(Qt::WA_ShowWithoutActivating);
    m_groupPanel->hide();
    // Brings the panel's Enter and Leave events to eventFilter(), which stops or starts the
    // closing timer.
    m_groupPanel->installEventFilter(this);
    // The pointer left the group's button or its panel: closed unless it is over one of them.
    m_panelCloser = new QTimer(this);
    m_panelCloser->setSingleShot(true);
    // The 300 ms give the pointer time to cross the gap between button and panel. What decides is
    // where the pointer is when the time is up, not the Leave event that started the timer.
    m_panelCloser->setInterval(300);
    connect(m_panelCloser, &QTimer::timeout, this, [this] {
        const QPoint p = QCursor::pos();
        const bool overAnchor = m_panelAnchor && QRect(m_panelAnchor->mapToGlobal(QPoint(0, 0)), m_panelAnchor->size()).contains(p);
        if (!overAnchor && !m_groupPanel->frameGeometry().contains(p))
            hideGroupPanel();
    });
}

// May be called with no panel open, as runCommand() does for each command. The application-wide
// filter goes with the panel, since it sees the events of the whole program and is needed just
// while the panel is open. The panel's buttons are hidden and not deleted, so this can run inside
// the click of one of them.
void Tfm_MainNew::hideGroupPanel() {
    m_panelCloser->stop();
    if (!m_groupPanel->isVisible())
        return;
    m_groupPanel->hide();
    qApp->removeEventFilter(this);
}

QWidget* Tfm_MainNew::buildLeftColumn() {
    auto* left = new QWidget(this);
    left->setObjectName(QStringLiteral("pnl_Left"));
    left->setAttribute(Qt::WA_StyledBackground, true);
    left->setFixedWidth(120);
    auto* v = new QVBoxLayout(left);
    v->setContentsMargins(8, 16, 8, 16);
    v->setSpacing(10);
    // Tag 0 marks a button that runs its command directly and so needs a command id. Another tag
    // is the number of a command group, and command stays null.
    struct Big {
        const char* name;
        QString caption;
        int tag;
        const char* command;
    };
    const QList<Big> buttons = {{"btn_CarStatus", QStringLiteral("车辆状态"), 0, "act_CarStatus"},
                                {"btn_Daily", QStringLiteral("日常处理"), 1, nullptr},
                                {"btn_Note", QStringLiteral("到期提醒"), 0, "act_Note"},
                                {"btn_ReportCenter", QStringLiteral("报表中心"), 5, nullptr},
                                {"btn_Basic", QStringLiteral("基础设置"), 2, nullptr},
                                {"btn_System", QStringLiteral("系统设置"), 3, nullptr},
                                {"btn_Tools", QStringLiteral("辅助工具"), 4, nullptr}};
    for (const Big& b : buttons) {
        auto* btn = new QPushButton(b.caption, left);
        btn->setObjectName(QString::fromLatin1(b.name));
        // eventFilter() reads this property to find the group of the button under the pointer.
        btn->setProperty("tag", b.tag);
        btn->setMinimumHeight(52);
        btn->setCursor(Qt::PointingHandCursor);
        if (b.tag) {
            btn->installEventFilter(this);
            // Group 1 as a whole needs the right of act_Daily. A click without it gets the refusal
            // message, while eventFilter() ignores the hover silently. The tag is copied into the
            // lambda because b refers to a local list that is gone when the click comes.
            connect(btn, &QPushButton::clicked, this, [this, btn, tag = b.tag] {
                if (tag == 1 && !isCommandEnabled(QStringLiteral("act_Daily"))) {
                    Msg::info(kRefused);
                    return;
                }
                showGroupPanel(tag, btn);
            });
        } else {
            const QString id = QString::fromLatin1(b.command);
            connect(btn, &QPushButton::clicked, this, [this, id] { runCommand(id); });
        }
        v->addWidget(btn);
    }
    v->addStretch();
    return left;
}

QWidget* Tfm_MainNew::buildTopBar() {
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("pnl_Top"));
    top->setAttribute(Qt::WA_StyledBackground, true);
    auto* h = new QHBoxLayout(top);
    h->setContentsMargins(10, 4, 10, 4);
    h->setSpacing(2);
    lbl_User = new QLabel(top);
    lbl_User->setObjectName(QStringLiteral("lbl_User"));
    h->addWidget(lbl_User);
    m_sexIcon = new QLabel(QStringLiteral("♂"), top);
    m_sexIcon->setObjectName(QStringLiteral("img_Sex"));
    m_sexIcon->setStyleSheet(QStringLiteral("color:#1d6fd0; font-size:16px;"));
    h->addWidget(m_sexIcon);
    h->addSpacing(16);
    for (const auto& [id, text] : MainCommands::quickLinks()) {
        auto* link = new QToolButton(top);
        // mid(4) cuts the prefix, so act_GPS gives lnk_GPS.
        link->setObjectName(QStringLiteral("lnk_") + id.mid(4));
        link->setText(text);
        link->setCursor(Qt::PointingHandCursor);
        // The form id = id is needed because C++17 does not let a lambda capture a structured
        // binding by its plain name.
        connect(link, &QToolButton::clicked, this, [this, id = id] { runCommand(id); });
        h->addWidget(link);
    }
    h->addStretch();
    auto* minimise = new QToolButton(top);
    minimise->setObjectName(QStringLiteral("btn_Min"));
    minimise->setText(QStringLiteral("—"));
    minimise->setToolTip(QStringLiteral("最小化"));
    connect(minimise, &QToolButton::clicked, this, &QWidget::showMinimized);
    auto* exit = new QToolButton(top);
    exit->setObjectName(QStringLiteral("btn_Exit"));
    exit->setText(QStringLiteral("退出系统 "));
    // close() leads to closeEvent(), so the user is asked before the window goes.
    connect(exit, &QToolButton::clicked, this, &QWidget::close);
    h->addWidget(minimise);
    h->addWidget(exit);
    return top;
}

void Tfm_MainNew::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->addWidget(statusLabel(QStringLiteral("lbl_Version"), QStringLiteral("Ver 26.1"), bar));
    lbl_Clock = statusLabel(QStringLiteral("lbl_Clock"), QString(), bar);
    bar->addWidget(lbl_Clock);
    lbl_Notice = statusLabel(QStringLiteral("lbl_Notice"), QString(), bar);
    lbl_Notice->setStyleSheet(QStringLiteral("color:#c00000;"));
    lbl_Notice->setMinimumWidth(360);
    bar->addWidget(lbl_Notice, 1);
    lbl_Company = statusLabel(QStringLiteral("lbl_Company"), QStringLiteral("使用单位："), bar);
    bar->addPermanentWidget(lbl_Company);
    connect(m_clockTimer, &QTimer::timeout, this, [this] {
        lbl_Clock->setText(m_dm.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    });
    // Fills the label at once, since the clock timer does not run before setUp() and first fires a
    // second after that.
    lbl_Clock->setText(m_dm.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// Fills what isCommandEnabled() answers from. An administrator needs no query: m_allRights
// overrides the set, which stays empty. The set is cleared first, so a second call does not add to
// the rights of the first. A failed read returns false, on which setUp() stops.
bool Tfm_MainNew::loadRights() {
    m_granted.clear();
    m_allRights = m_dm.session().IsAdmin;
    if (m_allRights) {
        m_dm.changeSession([&](Session& s) { s.CanNotifyDispatch = true; });
        m_approve = true;
        return true;
    }
    try {
        for (const QString& code : SignIn::grantedRights(m_dm.connection(), m_dm.session().UserCode))
            m_granted.insert(code);
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起，读取数据表失败!"), e, lcUi());
        return false;
    }
    // Two codes also act as flags: 020114 goes into the session, and 021010 decides through
    // m_approve whether checkNewRequests() counts at all.
    m_dm.changeSession([&](Session& s) { s.CanNotifyDispatch = m_granted.contains(QStringLiteral("020114")); });
    m_approve = m_granted.contains(QStringLiteral("021010"));
    return true;
}

// An unknown id is refused. A command with an empty right code is open to everybody; otherwise the
// user must be an administrator or hold that code.
bool Tfm_MainNew::isCommandEnabled(const QString& id) const {
    const MainCommand* c = MainCommands::find(id);
    if (!c)
        return false;
    return c->code.isEmpty() || m_allRights || m_granted.contains(c->code);
}

// Call it once the session holds the signed-in user. If the rights cannot be read it ends early:
// no home page is opened and no timer starts.
void Tfm_MainNew::setUp() {
    lbl_User->setText(QStringLiteral("[ ") + m_dm.session().UserName + QStringLiteral(" ]"));
    // The icon starts as the male sign from buildTopBar(), and a value other than 女 leaves it so.
    if (m_dm.session().UserSex == QStringLiteral("女")) {
        m_sexIcon->setText(QStringLiteral("♀"));
        m_sexIcon->setStyleSheet(QStringLiteral("color:#d0358f; font-size:16px;"));
    }
    if (!loadRights())
        return;
    lbl_Company->setText(QStringLiteral("使用单位：") + m_dm.session().CompanyName);
    IniFile ini(m_iniPath);
    const bool showNote = ini.readBool(kSysSet, QStringLiteral("ShowNote"), false);
    const bool showCarStatus = ini.readBool(kSysSet, QStringLiteral("ShowCarStatus"), true);
    bool ok = false;
    // Seconds between two counts. The text 30 gives 30, while abc, 0 and -5 fall back to 60.
    const int xdpl = ini.readString(kSysSet, QStringLiteral("XDPL")).trimmed().toInt(&ok);
    m_requestSeconds = ok && xdpl > 0 ? xdpl : 60;
    m_dm.changeSession([&](Session& s) { s.SoundAlert = ini.readBool(kSysSet, QStringLiteral("XDSY"), true); });

    // The right is tested first to keep the refusal message of runCommand() from appearing at
    // start-up. openHome() follows and selects the home page, which is therefore in front even if
    // a tab was opened here.
    if (showNote && isCommandEnabled(QStringLiteral("act_Note")))
        runCommand(QStringLiteral("act_Note"));
    openHome();
    // The short delay lets setUp() return before the window opens. isAvailable() is asked because
    // runCommand() would otherwise greet the user with the message that the function is not
    // available.
    if (showCarStatus && isCommandEnabled(QStringLiteral("act_CarStatus")) && Windows::isAvailable(QStringLiteral("Tfm_CarStatus")))
        QTimer::singleShot(100, this, [this] { runCommand(QStringLiteral("act_CarStatus")); });
    m_clockTimer->start();
    m_leaveTimer->start();
    // The first count comes after one second; later ones follow at intervals of m_requestSeconds.
    m_requestTimer->start(1000);
}

void Tfm_MainNew::openHome() {
    Tfm_BaseForm* home = openTab(QStringLiteral("tab_Navigate"), QStringLiteral("首  页"), QStringLiteral("Tfm_Navigate"));
    if (!home) {
        // No dashboard module: a plain page with the organisation's name.
        auto* page = new QWidget(page_Main);
        // The same object name as the dashboard's page, so that the search below and closeTab()
        // treat both kinds of home page alike.
        page->setObjectName(QStringLiteral("tab_Navigate"));
        auto* l = new QVBoxLayout(page);
        auto* name = new QLabel(m_dm.session().CompanyName.isEmpty() ? QStringLiteral("景辕车辆管理系统网络版") : m_dm.session().CompanyName, page);
        QFont f = name->font();
        f.setPointSize(f.pointSize() + 12);
        name->setFont(f);
        name->setAlignment(Qt::AlignCenter);
        l->addWidget(name);
        page_Main->insertTab(0, page, QStringLiteral("首  页"));
    }
    const int i = page_Main->indexOf(page_Main->findChild<QWidget*>(QStringLiteral("tab_Navigate")));
    if (i >= 0) {
        // Takes the close button off the home page; closeTab() refuses that page by name as well.
        page_Main->tabBar()->setTabButton(i, QTabBar::RightSide, nullptr);
        page_Main->setCurrentIndex(i);
    }
}

// The tab name is the identity of a page: a second call with the same name brings the existing
// page to the front and returns its form instead of making another. When a new page is needed,
// null means that Windows::create() gave no window and that no tab was added.
Tfm_BaseForm* Tfm_MainNew::openTab(const QString& tabName, const QString& caption, const QString& className) {
    for (int i = 0; i < page_Main->count(); ++i) {
        if (page_Main->widget(i)->objectName() == tabName) {
            page_Main->setCurrentIndex(i);
            return page_Main->widget(i)->findChild<Tfm_BaseForm*>();
        }
    }
    auto* page = new QWidget;
    page->setObjectName(tabName);
    Tfm_BaseForm* form = Windows::create(className, page);
    if (!form) {
        // The page has no parent yet, so nothing else would free it.
        delete page;
        return nullptr;
    }
    // The form has to be inside the page before addTab(): the first tab becomes current at once,
    // and onTabChanged() then looks for the form in the page to activate it.
    form->embedIn(page);
    // Gives fm_Navigate_tblst for tab_Navigate, the name by which openDialog() and
    // chooseThemePicture() find the dashboard.
    form->setObjectName(QStringLiteral("fm_") + tabName.mid(4) + QStringLiteral("_tblst"));
    const int index = page_Main->addTab(page, caption);
    form->show();
    page_Main->setCurrentIndex(index);
    return form;
}

// Searches without changing the current tab, unlike openTab(). The result is null if the tab is
// not open or holds no form of that name, as with the plain home page, so callers have to test it.
Tfm_BaseForm* Tfm_MainNew::findTabWindow(const QString& tabName, const QString& formName) {
    for (int i = 0; i < page_Main->count(); ++i)
        if (page_Main->widget(i)->objectName() == tabName)
            return page_Main->widget(i)->findChild<Tfm_BaseForm*>(formName);
    return nullptr;
}

// An index without a page and the home page are ignored. The form is closed while it is still in
// its tab, and the tab goes afterwards. removeTab() does not delete the page, hence deleteLater(),
// which waits until the signal that led here has been handled.
void Tfm_MainNew::closeTab(int index) {
    QWidget* page = page_Main->widget(index);
    if (!page || page->objectName() == QStringLiteral("tab_Navigate"))
        return;
    if (auto* form = page->findChild<Tfm_BaseForm*>())
        form->close();
    page_Main->removeTab(index);
    page->deleteLater();
}

// The forms on all other tabs are told that they are not in front, also those that were not in
// front before, so tabDeactivated() must bear repeated calls. The index is -1 once no tab is left;
// widget() then returns null and nothing is activated.
void Tfm_MainNew::onTabChanged(int index) {
    for (int i = 0; i < page_Main->count(); ++i)
        if (i != index)
            if (auto* other = page_Main->widget(i)->findChild<Tfm_BaseForm*>())
                other->tabDeactivated();
    QWidget* page = page_Main->widget(index);
    if (!page)
        return;
    if (auto* form = page->findChild<Tfm_BaseForm*>())
        form->tabActivated();
}

// Common entry for buttons, links and start-up. The right is tested here because the greyed
// buttons of the group panel can still be clicked; such a click ends in the refusal message.
void Tfm_MainNew::runCommand(const QString& id) {
    hideGroupPanel();
    const MainCommand* c = MainCommands::find(id);
    if (!c)
        return;
    if (!isCommandEnabled(id)) {
        Msg::info(kRefused);
        return;
    }
    switch (c->kind) {
    case MainCommand::Tab:
        if (!openTab(c->tabName, c->tabCaption, c->className))
            Msg::info(QStringLiteral("对不起,〖") + c->tabCaption + QStringLiteral("〗功能暂不可用!"));
        return;
    case MainCommand::Dialog:
        openDialog(c->className);
        return;
    case MainCommand::Action:
        break;
    }
    // Actions have no window of their own in the command table and are told apart by id; an id
    // without a branch here does nothing.
    if (id == QStringLiteral("act_Backup"))
        backup();
    else if (id == QStringLiteral("act_Restore"))
        restore();
    else if (id == QStringLiteral("act_MainPic"))
        chooseThemePicture();
    else if (id == QStringLiteral("act_GPS"))
        openGps();
    else if (id == QStringLiteral("act_Help"))
        openHelp();
    else if (id == QStringLiteral("act_Exit"))
        close();
}

// Runs the window modally. The command table is searched by class name for the caption in the
// message; if several commands share a class, the last one supplies it, and without a match the
// class name is shown.
void Tfm_MainNew::openDialog(const QString& className) {
    Tfm_BaseForm* dlg = Windows::create(className, this);
    const MainCommand* cmd = nullptr;
    for (const MainCommand& c : MainCommands::all())
        if (c.className == className)
            cmd = &c;
    if (!dlg) {
        Msg::info(QStringLiteral("对不起,〖") + (cmd ? cmd->caption : className) + QStringLiteral("〗功能暂不可用!"));
        return;
    }
    // The dashboard's animation rests while the dialog is up. home is null when the plain page
    // stands in for it.
    Tfm_BaseForm* home = findTabWindow(QStringLiteral("tab_Navigate"), QStringLiteral("fm_Navigate_tblst"));
    if (home)
        home->pauseAnimation();
    dlg->exec();
    // exec() returns when the dialog closes but does not delete it; without this line each call
    // would leave one more hidden window behind.
    delete dlg;
    if (home)
        home->resumeAnimation();
}

void Tfm_MainNew::showGroupPanel(int tag, QWidget* anchor) {
    // Rebuild the floating panel with the group's commands. It is hidden while rebuilt: buttons
    // made inside a panel already on screen would stay hidden and leave it an empty frame (a
    // click on the group button comes right after the hover that showed it).
    hideGroupPanel();
    // The old buttons can be deleted at once because the calls come from the buttons of the left
    // column, not from those in the panel. The layout has to go too, as a widget that has a layout
    // does not accept another.
    qDeleteAll(m_groupPanel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    delete m_groupPanel->layout();
    auto* v = new QVBoxLayout(m_groupPanel);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(0);
    for (const QString& id : MainCommands::group(tag)) {
        // Precondition: every id that group() returns is also known to find().
        const MainCommand* c = MainCommands::find(id);
        auto* b = new QToolButton(m_groupPanel);
        b->setObjectName(QStringLiteral("grp_") + id.mid(4));
        b->setText(c->caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Sets a property instead of disabling the button, so a click still arrives and
        // runCommand() can explain the refusal. It is set before the panel is shown, because Qt
        // does not restyle a widget by itself when a property changes later.
        b->setProperty("granted", isCommandEnabled(id));
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QToolButton::clicked, this, [this, id] { runCommand(id); });
        v->addWidget(b);
    }
    // Sized first, then placed level with the button and 4 pixels to its right: beside a button
    // 104 wide the panel starts 108 from the button's left edge.
    m_groupPanel->adjustSize();
    m_groupPanel->move(anchor->mapToGlobal(QPoint(anchor->width() + 4, 0)));
    m_panelAnchor = anchor;
    m_panelCloser->stop();
    m_groupPanel->show();
    m_groupPanel->raise();
    // While it is open: a click elsewhere or Escape closes it.
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
}

// Called for the tagged buttons and the panel through their own filters, and for the objects of
// the whole program while a panel is open. Escape with an open panel is the one event swallowed
// here; the others go on to the base class.
bool Tfm_MainNew::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Enter:
        if (watched == m_groupPanel) {
            m_panelCloser->stop();
        } else if (auto* btn = qobject_cast<QPushButton*>(watched)) {
            // A push button without the property yields 0 and is ignored, which matters while the
            // application-wide filter also reports the buttons of other windows.
            const int tag = btn->property("tag").toInt();
            if (tag && (tag != 1 || isCommandEnabled(QStringLiteral("act_Daily"))))
                showGroupPanel(tag, btn);
        }
        break;
    case QEvent::Leave:
        // Leaving does not close the panel at once: the timer lets the pointer move from the
        // button to the panel, whose Enter event stops it again.
        if (m_groupPanel->isVisible() && (watched == m_groupPanel || watched == m_panelAnchor))
            m_panelCloser->start();
        break;
    case QEvent::MouseButtonPress:
        // A press outside the panel closes it and goes on to where it was made.
        if (m_groupPanel->isVisible() && watched->isWidgetType()) {
            // The type test comes before this cast because the application-wide filter also
            // reports presses on QWindow objects, which are no widgets. The anchor is left out
            // below, since its click rebuilds the panel anyway.
            auto* w = static_cast<QWidget*>(watched);
            if (w != m_groupPanel && !m_groupPanel->isAncestorOf(w) && w != m_panelAnchor)
                hideGroupPanel();
        }
        break;
    case QEvent::KeyPress:
        if (m_groupPanel->isVisible() && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            hideGroupPanel();
            return true;
        }
        break;
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
        // The main window has no filter on itself, so this arrives through the application-wide
        // one while a panel is open. The panel is a window of its own and would otherwise stay on
        // screen when the user switches to another program.
        if (watched == this)
            hideGroupPanel();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Tfm_MainNew::checkNewRequests() {
    // Returning here also leaves the timer unstarted, so for such a user the check is not
    // repeated.
    if (!m_approve)
        return;  // no counting for users who do not approve requests
    try {
        const int count = SignIn::waitingRequests(m_dm.connection(), m_dm.FleetCondition(QStringLiteral("B.SSCD")));
        m_dm.timerReadSucceeded();
        if (count > 0) {
            m_noticeText = QStringLiteral("提示：有待审批的用车申请 (共") + QString::number(count) + QStringLiteral("条)");
            // A notice already running keeps its place: the text is exchanged, and a new count
            // does not make it jump back to the right edge.
            if (!m_scrollTimer->isActive()) {
                m_noticeOffset = 0;
                m_scrollTimer->start();
            }
            scrollNotice();
            if (m_dm.session().SoundAlert)
                Sound::play(QDir(Tfm_DM::programDir()).filePath(QStringLiteral("ts.wav")));
        } else {
            m_noticeText.clear();
            m_scrollTimer->stop();
            lbl_Notice->clear();
        }
    } catch (const db::DbError& e) {
        // A failed count leaves the old notice standing, and the timer is started again below, so
        // the next round repeats the read.
        Log::dbFailure(lcUi(), e);
        m_dm.timerReadFailed();
    }
    // The timer counts in milliseconds: 60 seconds become 60000. It stays off once
    // endWithoutAsking() has begun to close the window.
    if (!m_endingQuietly)
        m_requestTimer->start(m_requestSeconds * 1000);
}

void Tfm_MainNew::scrollNotice() {
    if (m_noticeText.isEmpty())
        return;
    // The text enters from the right and moves left; blanks pad the way in.
    const int width = 60;
    const QString padded = QString(width, u' ') + m_noticeText;
    // The modulus wraps the text round and keeps the offset in range when a shorter text replaces
    // a longer one. A text of 18 characters makes padded 78 long, so the offset runs from 0 to 77:
    // at 1 the first character shows at the right edge, at 60 the text stands at the left, at 77
    // its last character is left. A pass takes 78 steps of 150 ms, or 11.7 seconds.
    m_noticeOffset = (m_noticeOffset + 1) % padded.size();
    // At offset 0 the 60 characters are all blanks, and the label gets an empty text instead.
    lbl_Notice->setText(padded.mid(m_noticeOffset, width).trimmed().isEmpty() ? QString() : padded.mid(m_noticeOffset, width));
}

// Runs every 40 seconds once setUp() has started the timer, whatever the user's rights.
void Tfm_MainNew::cleanUpLeave() {
    try {
        SignIn::endPassedLeave(m_dm.connection());
        m_dm.timerReadSucceeded();
    } catch (const db::DbError& e) {
        Log::dbFailure(lcUi(), e);
        // Ignored: the next run tries again.
    }
}

// Writes the backup in one of two ways and judges the result by whether the file exists at the
// end. For that reason an older file is removed first, and each failing branch deletes what it has
// written.
void Tfm_MainNew::backup() {
    const QString tool = Gbak::locate(Tfm_DM::programDir());
    if (tool.isEmpty()) {
        Msg::info(QStringLiteral("对不起,备份工具gbak不存在!"));
        return;
    }
    const QString dir = QDir(Tfm_DM::programDir()).filePath(QStringLiteral("bak"));
    QDir().mkpath(dir);
    QString file = Msg::saveFile(QStringLiteral("数据备份"),
                                 QDir(dir).filePath(QStringLiteral("jy_clgl_DJ_") + m_dm.today().toString(QStringLiteral("yyyyMMdd")) +
                                                    QStringLiteral(".fbk")),
                                 QStringLiteral("FB备份文件 (*.fbk)"));
    if (file.isEmpty())
        return;
    // Done before the existence test, so that the question about overwriting concerns the real
    // target: copy becomes copy.fbk.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".fbk");
    if (QFile::exists(file)) {
        if (!Msg::ask(QStringLiteral("该备份文件已存在,请确认是否覆盖")))
            return;
        QFile::remove(file);
    }
    const db::ConnectionParams p = m_dm.connection().params();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // An empty server name means the embedded engine; restore() makes the same distinction.
    if (p.server.trimmed().isEmpty()) {
        // The embedded engine holds the open file exclusively, so a second process cannot read
        // it: the engine of this process writes the backup itself.
        try {
            const privatefiles::CreationMask mask;  // the backup is the whole database
            m_dm.connection().backupTo(file);
        } catch (const db::DbError& e) {
            Log::dbFailure(lcUi(), e);
            QFile::remove(file);
        }
    } else {
        // Only a tool that ended well counts: a half-written file is not a backup.
        const Gbak::Result r = Gbak::run(tool, Gbak::backupArgs(p.connectionString(), file), p.user, p.password);
        if (!r.started || r.exitCode != 0)
            QFile::remove(file);
    }
    // The mask above does not span the gbak branch, so the finished file is restricted here for
    // both ways.
    if (QFile::exists(file))
        privatefiles::restrict(file);
    QApplication::restoreOverrideCursor();
    Msg::info(QFile::exists(file) ? QStringLiteral("备份完成!") : QStringLiteral("备份失败!"));
}

// Restores into a new database file; switching the program over to it is a separate step in
// offerRestored(). gbak does the work for the embedded engine too, because the target is not the
// file this process holds open.
void Tfm_MainNew::restore() {
    const QString tool = Gbak::locate(Tfm_DM::programDir());
    if (tool.isEmpty()) {
        Msg::info(QStringLiteral("对不起,备份工具gbak不存在!"));
        return;
    }
    const QString dir = QDir(Tfm_DM::programDir()).filePath(QStringLiteral("bak"));
    const QString source = Msg::openFile(QStringLiteral("选择备份文件"), dir, QStringLiteral("FB备份文件 (*.fbk);;所有文件 (*)"));
    if (source.isEmpty())
        return;
    const db::ConnectionParams p = m_dm.connection().params();
    const bool embedded = p.server.trimmed().isEmpty();
    QString target;
    // An embedded database is a local file and can be picked in a dialog. With a server the path
    // belongs to the server's disk, which a file dialog here does not show, so it is typed.
    // Cancelling either way leaves target empty and ends the restore.
    if (embedded) {
        target = Msg::saveFile(QStringLiteral("恢复为新的数据库文件"),
                               QFileInfo(p.database).absolutePath() + QStringLiteral("/restored_") +
                                   m_dm.today().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".fdb"),
                               QStringLiteral("FB数据库文件 (*.fdb)"));
    } else {
        const auto typed = Msg::input(QStringLiteral("数据恢复"), QStringLiteral("服务器上新数据库文件的路径："),
                                      QFileInfo(p.database).absolutePath() + QStringLiteral("/restored.fdb"));
        target = typed ? typed->trimmed() : QString();
    }
    if (target.isEmpty())
        return;
    const QString open = QFileInfo(p.database).absoluteFilePath();
    // Local paths are compared in absolute form, and an existing file is refused too. For a server
    // path just the text is compared, as a test for the file here would look at the wrong disk.
    if ((embedded && (QFileInfo(target).absoluteFilePath() == open || QFile::exists(target))) ||
        (!embedded && target == p.database)) {
        Msg::info(QStringLiteral("对不起,恢复只能写入新的数据库文件,不能覆盖已有的数据库!"));
        return;
    }
    if (!Msg::ask(QStringLiteral("请确认是否将备份文件恢复为新的数据库文件\r") + target))
        return;
    // A server target gets the host in front: srv and /data/new.fdb give srv:/data/new.fdb.
    const QString dest = embedded ? target : p.server + u':' + target;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Gbak::Result r = Gbak::run(tool, Gbak::restoreArgs(source, dest), p.user, p.password);
    QApplication::restoreOverrideCursor();
    // Both tests are needed, since a tool that did not start has no meaningful exit code. On
    // failure the message ends with the last three lines of the tool's output.
    if (r.started && r.exitCode == 0)
        offerRestored(target);
    else
        Msg::info(QStringLiteral("对不起,数据恢复失败!\r") + r.output.trimmed().section(u'\n', -3));
}

// After a restore the office usually wants to work on the restored file: the connection is
// switched to it (the server stays) and the program ends, to be started and signed in again.
void Tfm_MainNew::offerRestored(const QString& target) {
    if (!Msg::ask(QStringLiteral("数据恢复成功!新的数据库文件为:\r") + target +
                  QStringLiteral("\r是否改用该数据库?改用后请重新运行软件并登录。")))
        return;
    IniFile ini(m_iniPath);
    ConnectSettings s = ConnectSettings::load(ini);
    // Takes the bare path and not the host:path form given to gbak, since the settings hold the
    // server separately.
    s.dbAlias = target;
    // If the settings cannot be written, the program goes on with the old database instead of
    // ending.
    if (!s.save(ini)) {
        Msg::info(QStringLiteral("对不起,写配置文件失败!"));
        return;
    }
    Msg::info(QStringLiteral("已改用恢复后的数据库,请重新运行软件并登录。"));
    endWithoutAsking();
}

void Tfm_MainNew::chooseThemePicture() {
    const QString dir = QDir(Tfm_DM::programDir()).filePath(QStringLiteral("img"));
    QDir().mkpath(dir);
    const QString file = Msg::openFile(QStringLiteral("主题图片"), dir, QStringLiteral("图片文件 (*.gif *.jpg *.bmp *.png)"));
    if (file.isEmpty())
        return;
    // The choice is stored in either case and shown at once if the dashboard is open; with the
    // plain home page the search below gives null and nothing is redrawn.
    IniFile(m_iniPath).writeString(kSysSet, QStringLiteral("MainPic"), file);
    if (Tfm_BaseForm* home = findTabWindow(QStringLiteral("tab_Navigate"), QStringLiteral("fm_Navigate_tblst")))
        home->loadThemePicture(file);
}

void Tfm_MainNew::openGps() {
    if (m_dm.session().GPSWebAddress.trimmed().isEmpty()) {
        Msg::info(QStringLiteral("对不起,GPS定位平台网址未设置!"));
        return;
    }
    QString url = m_dm.session().GPSWebAddress.trimmed();
    // The URL needs a scheme to be opened as a web page. An address that already contains http,
    // and so also https, is left as it is.
    if (!url.contains(QStringLiteral("http")))
        url.prepend(QStringLiteral("http://"));
    QDesktopServices::openUrl(QUrl(url));
}

void Tfm_MainNew::openHelp() {
    const QString file = QDir(Tfm_DM::programDir()).filePath(QStringLiteral("景辕车辆管理系统操作说明.html"));
    if (!QFile::exists(file)) {
        Msg::info(QStringLiteral("对不起,帮助文件不存在!"));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void Tfm_MainNew::endWithoutAsking() {
    // Set before close(), because closeEvent() runs inside that call and reads the flag to leave
    // out the question.
    m_endingQuietly = true;
    close();
}

void Tfm_MainNew::closeEvent(QCloseEvent* event) {
    if (m_endingQuietly || Msg::ask(QStringLiteral("请确认是否退出系统"))) {
        // Stops the timers that query the database before the window goes. If the user declines,
        // they keep running and the window stays.
        m_requestTimer->stop();
        m_leaveTimer->stop();
        event->accept();
    } else {
        event->ignore();
    }
}
