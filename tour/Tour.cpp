/*
 * Drives the client through its windows in a signed-in session and puts their pictures on the
 * contact sheet. run() fixes the order: sign-in, then the main window, which the later stages use
 * as host and parent, then tabs, dialogs and imports, and last the windows that still have no
 * picture. An entry usually starts with begin(), which also directs message boxes to it, gets its
 * picture from shoot() and ends with finish(), which rewrites the page. Dialogs that block their
 * opener arrive through the ModalCatcher in onModal(), which matches them to the entry waiting in
 * m_pending.
 */
#include "tour/Tour.h"

#include "client/imports/ImportJob.h"
#include "import/ImportScheme.h"
#include "client/shell/MainCommands.h"
#include "client/fleet/Photos.h"
#include "client/framework/Tfm_BaseList.h"
#include "client/framework/Tfm_BaseOperate.h"
#include "client/framework/Tfm_BaseSingleEdit.h"
#include "common/Tfm_Connet.h"
#include "client/shell/Tfm_Login.h"
#include "client/shell/Tfm_MainNew.h"
#include "client/boards/Tfm_Analytics.h"
#include "client/boards/Tfm_Navigate.h"
#include "client/boards/Tfm_Note.h"
#include "client/imports/Tfm_BaseInport.h"
#include "import/Workbook.h"
#include "client/framework/WindowRegistry.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFrame>
#include <QLineEdit>
#include <QComboBox>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {
const QString kLogin = QStringLiteral("登录");
const QString kMain = QStringLiteral("主窗口");
const QString kLists = QStringLiteral("列表窗口 (主窗口的标签页) 及其编辑窗口、打印预览");
const QString kDialogs = QStringLiteral("主窗口命令打开的对话框");
const QString kOthers = QStringLiteral("其他窗口 (由别的窗口打开, 此处单独打开)");
// The tour test compares the main window's picture with this size, so both have to change
// together.
const QSize kMainSize(1600, 1000);

// Boxes ticked on a list before its pictures, so that every kind of row shows.
const QHash<QString, QStringList>& listTicks() {
    static const QHash<QString, QStringList> t = {
        {QStringLiteral("Tfm_UseDJList"), {QStringLiteral("chk_ShowClosed")}},
    };
    return t;
}
// Commands of a list's drop-down menus pictured besides edit and add (action object names).
const QHash<QString, QStringList>& listCommands() {
    static const QHash<QString, QStringList> c = {
        {QStringLiteral("Tfm_UseDJList"), {QStringLiteral("act_Approve")}},
        {QStringLiteral("Tfm_WXGL"), {QStringLiteral("act_VoucherPrint")}},
    };
    return c;
}
// Windows opened by other modules in a mode of their own (options given before showing),
// on the record the query finds.
struct Look {
    // Read as Latin-1, so plain ASCII only; the mode below is read as UTF-8 and may hold Chinese.
    const char* className;
    const char* mode;
    EditorOptions options;
    // Has to return the record's key as a single value. When it finds nothing, the entry gets an
    // error instead of a picture.
    const char* keyQuery;
};
const QList<Look>& looks() {
    // Each query sorts before taking one row, so the same data gives the same record on every run.
    // DESC picks the highest AUTOID that fits.
    static const QList<Look> l = {
        {"Tfm_UseDJ", "查看 (审批模式10: 状态图双击, 只读)", {.mode = EditorOptions::View, .approval = 10},
         "SELECT FIRST 1 AUTOID FROM TUSEQUESTION WHERE DDCHECK=1 ORDER BY AUTOID"},
        {"Tfm_CCGLEditSC", "回车登记 (出车记录的\"回车\": 未回车的出车)", {.mode = EditorOptions::Edit},
         "SELECT FIRST 1 AUTOID FROM TCCGL WHERE SCDATE IS NULL ORDER BY AUTOID"},
        {"Tfm_CCGLEditSC", "修改回车 (已回车的出车)", {.mode = EditorOptions::Edit},
         "SELECT FIRST 1 AUTOID FROM TCCGL WHERE SCDATE IS NOT NULL ORDER BY AUTOID DESC"},
        {"Tfm_WXGLEditQC", "维保取车 (维修保养的\"维保取车\": 未取车的维保)", {.mode = EditorOptions::Edit},
         "SELECT FIRST 1 AUTOID FROM TWXGL WHERE QCDATE IS NULL ORDER BY AUTOID"},
        {"Tfm_WXGLEditQC", "修改取车 (已取车的保养, 有配件明细)", {.mode = EditorOptions::Edit},
         "SELECT FIRST 1 V.AUTOID FROM TWXGL V WHERE V.QCDATE IS NOT NULL AND V.FLAG=1 "
         "AND EXISTS (SELECT 1 FROM TWXMX M WHERE M.PCODE=V.PCODE) ORDER BY V.AUTOID DESC"},
        {"Tfm_WXGLView", "查看 (已取车, 有配件明细)", {.mode = EditorOptions::View},
         "SELECT FIRST 1 V.AUTOID FROM TWXGL V WHERE V.QCDATE IS NOT NULL "
         "AND EXISTS (SELECT 1 FROM TWXMX M WHERE M.PCODE=V.PCODE) ORDER BY V.AUTOID DESC"},
    };
    return l;
}

// A few rows for each import window's picture: the scheme's mappings (target column = column
// letters) and the rows of the sheet, row 1 being the header.
struct ImportSample {
    // Must be a name that imp::kindByName() knows, because imports() dereferences the result.
    const char* kind;
    // Pairs separated by "|", each a field of the kind and a column letter: "NAME=A|CCODE=B" takes
    // NAME from the first column and CCODE from the second.
    const char* mappings;
    // Copied into the scheme; when it is true, the scheme's duplicate setting is also forced to
    // -1.
    bool generate;
    QList<QStringList> rows;
};
const QList<ImportSample>& importSamples() {
    // The rows are not all plain ones: the vehicles repeat a plate, one fee has no plate, and the
    // dates come in several notations. Changing them changes what the import pictures and messages
    // show.
    static const QList<ImportSample> s = {
        {"vehicle", "CODE=A|PPNAME=B|LXID=C|DEPTID=D|SEAT=E", false,
         {{"车牌号", "品牌", "类型", "部门", "座位"}, {"京Q0001", "丰田", "轿车", "行政部", "5"}, {"京Q0002", "大众", "轿车", "行政部", "5"},
          {"京Q0001", "丰田", "轿车", "行政部", "5"}, {"京Q0003", "宇通", "客车", "车队", "45"}}},
        {"staff", "NAME=A|DEPTID=B|MOBILE=C|SJFLAG=D", true,
         {{"姓名", "部门", "手机", "驾驶员"}, {"周一", "行政部", "13800000001", "1"}, {"吴二", "车队", "13800000002", "1"},
          {"郑三", "财务部", "13800000003", "0"}}},
        {"dictionary", "NAME=A|CCODE=B", true,
         {{"名称", "分类"}, {"机场", "目的地"}, {"火车站", "目的地"}, {"壮族", "民族"}, {"橙色", "车辆颜色"}}},
        {"request", "USENAME=A|DTDATE=B|CAUSE=C|DESTINATION=D", true,
         {{"用车人", "时间", "事由", "目的地"}, {"周一", "2024-06-20 08:30", "接待客户", "机场"}, {"吴二", "2024/6/21 14:00", "送文件", "市政府"}}},
        {"fuel", "YDFLAG=A|CARID=B|DTDATE=C|MONEY=D|ACOUNT=E|BCXC=F", false,
         {{"标识", "车牌", "日期", "金额", "升数", "行程"}, {"0", "京Q0001", "2024-06-01", "300", "40", "520"},
          {"2", "京Q0002", "2024-06-02", "200", "25", "300"}, {"1", "京Q0003", "2024年6月3日", "80", "60", "310"}}},
        {"fee", "CARID=A|TYPEID=B|DTDATE=C|MONEY=D", false,
         {{"车牌", "费用", "日期", "金额"}, {"京Q0001", "停车费", "2024-06-01", "20"}, {"", "过路费", "2024-06-02", "35"},
          {"京Q0002", "过路费", "2024-06-02", "35"}}},
        {"inspection", "CARID=A|DTDATE=B|YXQX=C|MONEY=D", false,
         {{"车牌", "年检日期", "到期", "费用"}, {"京Q0001", "2024-05-10", "2025-05-10", "300"}, {"京Q0002", "2024-05-11", "", "300"}}},
        {"insurance", "CARID=A|DTDATE=B|XZNAME=C|UNITNAME=D|YXQX=E|MONEY=F", false,
         {{"车牌", "投保日期", "险种", "公司", "到期", "金额"}, {"京Q0001", "2024-01-01", "交强险", "人保", "2025-01-01", "950"},
          {"京Q0002", "2024-01-02", "商业险", "平安", "2025-01-02", "3200"}}},
        {"maintenance", "CARID=A|FLAG=B|TYPEID=C|DTDATE=D|MONEY=E", false,
         {{"车牌", "标志", "类别", "日期", "费用"}, {"京Q0001", "1", "换机油", "2024-06-05", "450"}, {"京Q0002", "0", "补胎", "2024-06-06", "50"},
          {"京Q0003", "3", "补胎", "2024-06-06", "50"}}},
        {"income", "CARID=A|TYPEID=B|DTDATE=C|MONEY=D", false,
         {{"车牌", "项目", "日期", "金额"}, {"京Q0001", "租车收入", "2024-06-07", "1200"}, {"京Q0003", "广告收入", "2024-06-08", "600"}}},
    };
    return s;
}

// A sheet held in memory. It keeps its own row list, so it stays usable after the book that made
// it is gone.
class SampleSheet : public sheets::Sheet {
public:
    explicit SampleSheet(QList<QStringList> rows) : m_rows(std::move(rows)) {}
    QString name() const override { return QStringLiteral("Sheet1"); }
    int rowCount() const override { return int(m_rows.size()); }
    // The header row sets the width; a shorter row below is covered by the range check in cell().
    int columnCount() const override { return m_rows.isEmpty() ? 0 : int(m_rows.first().size()); }
    // Rows and columns count from 1, so cell(1, 1) is the first heading. A position outside the
    // data and an empty text both give an invalid QVariant, which makes a missing cell and a blank
    // one look the same to the reader.
    QVariant cell(int row, int column) const override {
        if (row < 1 || row > m_rows.size() || column < 1 || column > m_rows.at(row - 1).size())
            return QVariant();
        const QString& t = m_rows.at(row - 1).at(column - 1);
        return t.isEmpty() ? QVariant() : QVariant(t);
    }

private:
    QList<QStringList> m_rows;
};

class SampleBook : public sheets::Workbook {
public:
    explicit SampleBook(QList<QStringList> rows) : m_rows(std::move(rows)) {}
    QStringList sheetNames() const override { return {QStringLiteral("Sheet1")}; }
    // Any index gives the one sheet there is, as a new object owned by the caller; the error text
    // is left untouched.
    std::unique_ptr<sheets::Sheet> sheet(int, QString*) override { return std::make_unique<SampleSheet>(m_rows); }

private:
    QList<QStringList> m_rows;
};

// The tour's messages, except that questions are answered Yes (the import asks before it runs).
class AnswerYes : public MessageService {
public:
    // The service in force is fetched in the initialiser, before this object replaces it. Fetching
    // it after install() would make the object forward to itself without end. The destructor puts
    // the old service back, so questions are answered Yes only while the object lives.
    AnswerYes() : m_tour(&Msg::service()) { Msg::install(this); }
    ~AnswerYes() override { Msg::install(m_tour); }
    void info(const QString& t, const QString& title) override { m_tour->info(t, title); }
    bool ask(const QString& t, const QString& title) override {
        // The question is passed on as information, so its text reaches the tour's service while
        // the answer is decided here.
        m_tour->info(t, title);
        return true;
    }
    std::optional<QString> input(const QString& a, const QString& b, const QString& c, bool d) override {
        return m_tour->input(a, b, c, d);
    }
    QString openFile(const QString& a, const QString& b, const QString& c) override { return m_tour->openFile(a, b, c); }
    QStringList openFiles(const QString& a, const QString& b, const QString& c) override { return m_tour->openFiles(a, b, c); }
    QString saveFile(const QString& a, const QString& b, const QString& c) override { return m_tour->saveFile(a, b, c); }
    QString folder(const QString& a, const QString& b) override { return m_tour->folder(a, b); }

private:
    MessageService* m_tour;
};

// File, thumbnail, size and error stay empty, which is the state of an entry that has no result
// yet.
Shot shot(const QString& group, const QString& title, const QString& cls, const QString& mode, const QString& tag) {
    Shot s;
    s.group = group;
    s.title = title;
    s.className = cls;
    s.mode = mode;
    s.tag = tag;
    return s;
}
}  // namespace

Tour::Tour(ContactSheet& sheet, QString iniPath, QStringList only)
    : m_sheet(sheet), m_ini(std::move(iniPath)), m_only(std::move(only)),
      m_catcher([this](QWidget* w) { onModal(w); }) {}

Tour::~Tour() {
    // The last target was the message list of an entry on the sheet, which belongs to the caller,
    // so collecting is detached before the tour goes.
    m_messages.collectInto(nullptr);
}

// An empty list means every class. Otherwise the name must match exactly, and stages call this
// before they create an entry, so an unwanted class leaves no trace.
bool Tour::wanted(const QString& className) const {
    return m_only.isEmpty() || m_only.contains(className);
}

// Returns the sheet's own copy, and later changes have to go to that one, not to the argument.
// Until the next begin(), messages are added to this entry and unexpected dialogs are named after
// it.
Shot& Tour::begin(const Shot& s) {
    Shot& added = m_sheet.add(s);
    m_current = &added;
    m_messages.collectInto(&added.messages);
    return added;
}

// Waits in an event loop instead of sleeping, so that painting, timers and the ModalCatcher's
// polling go on meanwhile. A modal dialog that opens during the wait runs a nested loop, and then
// the call returns later than ms.
void Tour::settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void Tour::shoot(Shot& s, QWidget* window) {
    settle();
    // A title given by the caller, such as a tab's caption, is kept.
    if (s.title.isEmpty())
        s.title = window->windowTitle();
    // grab() draws the widget and its children but not separate windows, so floating panels are
    // missing until they are painted on below.
    QPixmap picture = window->grab();
    // Panels floating above the window (windows of their own) as the user sees them.
    QPainter painter(&picture);
    // Each panel's corner is mapped to the screen and back into the window: with the window at
    // (100, 50) and a panel at (300, 250), it is drawn at (200, 200).
    for (QWidget* child : window->findChildren<QWidget*>())
        if (child->isWindow() && child->isVisible() && child->windowType() == Qt::ToolTip)
            painter.drawPixmap(window->mapFromGlobal(child->mapToGlobal(QPoint(0, 0))), child->grab());
    // Painting has to end before save() reads the pixmap.
    painter.end();
    m_sheet.save(s, picture);
}

// Adds an entry for each further page of the visible tab widgets; the page already showing is in
// the first picture. With within set, tab widgets are searched only there, while the pictures
// still show the whole window.
void Tour::shootPages(const Shot& first, QWidget* window, QWidget* within) {
    for (QTabWidget* tabs : (within ? within : window)->findChildren<QTabWidget*>()) {
        if (!tabs->isVisible())
            continue;
        const int start = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == start || !tabs->isTabVisible(i) || !tabs->isTabEnabled(i))
                continue;
            // Uses add() and not begin(), so messages keep going to the entry that opened the
            // window. Page numbers count from 1: i = 2 on an entry tagged "preview" gives
            // "preview_page3". The tab widget's object name joins the tag only when within is set.
            Shot& page = m_sheet.add(shot(first.group, first.title, first.className,
                                          first.mode + QStringLiteral(" · 页「") + tabs->tabText(i) + QStringLiteral("」"),
                                          first.tag + (within ? QStringLiteral("_") + tabs->objectName().mid(4) : QString()) +
                                              QStringLiteral("_page") + QString::number(i + 1)));
            tabs->setCurrentIndex(i);
            shoot(page, window);
        }
        // Put back before the next tab widget is looked at, because a nested one counts as visible
        // only while its page is showing.
        tabs->setCurrentIndex(start);
    }
}

// An entry with neither picture nor error means that nothing opened, so it gets a text saying so.
// An error noted earlier is kept.
void Tour::finish(Shot& s) {
    if (s.file.isEmpty() && s.error.isEmpty())
        s.error = QStringLiteral("没有打开窗口");
    m_sheet.write();
}

// Turns an exception into the entry's error, so one failing window does not end the tour. An
// exception thrown after the picture was saved leaves an entry with both a picture and an error.
void Tour::guarded(Shot& s, const std::function<void()>& work) {
    try {
        work();
    } catch (const db::DbError& e) {
        s.error = QStringLiteral("数据库错误: ") + e.message();
    } catch (const std::exception& e) {
        s.error = QStringLiteral("异常: ") + QString::fromLocal8Bit(e.what());
    } catch (...) {
        s.error = QStringLiteral("未知异常");
    }
}

// A modal dialog blocks inside open(), and the catcher calls onModal() from the dialog's own event
// loop. The entry therefore has to be waiting in m_pending before open() runs. It is cleared
// afterwards so that a later dialog is not taken for this one.
void Tour::expectDialog(Shot& s, const std::function<void()>& open) {
    m_pending = &s;
    guarded(s, open);
    settle(100);  // a dialog that opens a moment later
    m_pending = nullptr;
}

void Tour::onModal(QWidget* dialog) {
    Shot* s = m_pending;
    // The entry is used once: a second dialog from the same command gets an entry of its own.
    m_pending = nullptr;
    if (!s) {
        // A dialog nobody asked for: it goes on the sheet beside the window that opened it.
        const Shot* by = m_current;
        s = &m_sheet.add(shot(by ? by->group : kOthers, QString(), QString(),
                              QStringLiteral("由 ") + (by ? by->className : QStringLiteral("?")) + QStringLiteral(" 打开"),
                              QStringLiteral("opened")));
    }
    // The class comes from the dialog that really opened, not from the one that was expected. An
    // entry begun for a list thus ends up as its editor or as report::PreviewDialog, which the
    // tour test looks for.
    s->className = QString::fromLatin1(dialog->metaObject()->className());
    if (s->title.isEmpty())
        s->title = dialog->windowTitle();
    shoot(*s, dialog);
    // Follows shoot() because the page entries copy the title and class that were filled in above.
    shootPages(*s, dialog);
    if (auto* note = qobject_cast<Tfm_Note*>(dialog))
        shootKinds(*s, note);
}

void Tour::shootKinds(const Shot& first, Tfm_Note* note) {
    // The reminder centre on each kind that has items, the first item ticked.
    const QStringList types = note->types();
    // The number in the tag is the kind's position in the list, so if the first two kinds are
    // empty, the first picture is tagged "_kind3".
    for (int i = 0; i < types.size(); ++i) {
        if (note->countOf(types[i]) <= 0)
            continue;
        Shot& k = m_sheet.add(shot(first.group, first.title, first.className,
                                   first.mode + QStringLiteral(" · 「") + types[i] + QStringLiteral("」"),
                                   first.tag + QStringLiteral("_kind") + QString::number(i + 1)));
        note->focusType(types[i]);
        // Item 0 exists here, since kinds with no items were skipped.
        note->setTick(types[i], 0, true);
        shoot(k, note);
    }
}

bool Tour::signIn() {
    // The login entry is made even when a list of wanted classes leaves it out, because everything
    // after it needs the session.
    Tfm_Login login(m_dm, m_ini);
    // Comes before show(): a modal window that is not on the ignore list would be photographed and
    // closed by the catcher at its next poll.
    m_catcher.ignore(&login);
    Shot& s = begin(shot(kLogin, QString(), QStringLiteral("Tfm_Login"), QStringLiteral("登录窗口"), QStringLiteral("login")));
    login.show();
    shoot(s, &login);
    m_sheet.write();

    // The connection parameters, as the login's "…" button opens them.
    if (wanted(QStringLiteral("Tfm_Connet"))) {
        Shot& c = begin(shot(kLogin, QString(), QStringLiteral("Tfm_Connet"), QStringLiteral("连接参数 (登录窗口的 …)"),
                             QStringLiteral("connect")));
        // The dialog lives inside the function, so it is gone before the entry is finished and the
        // sign-in goes on.
        guarded(c, [&] {
            Tfm_Connet dlg(Tfm_Connet::Mode::Client, m_ini, &login);
            m_catcher.ignore(&dlg);
            dlg.show();
            shoot(c, &dlg);
            dlg.reject();
        });
        finish(c);
    }

    // The parameters dialog may have become the current entry. Switching back by hand sends the
    // sign-in messages to the login entry without adding a second one.
    m_current = &s;
    m_messages.collectInto(&s.messages);
    login.edt_Code->setText(QStringLiteral("ADMIN"));
    login.edt_PWD->clear();
    login.login();
    // A failure here ends the tour. The entry keeps its picture and gets the error beside it, and
    // the page is written so that the reason can be read.
    if (login.result() != QDialog::Accepted) {
        s.error = QStringLiteral("以 ADMIN 登录失败");
        m_sheet.write();
        return false;
    }
    return true;
}

void Tour::mainWindow() {
    Shot& s = begin(shot(kMain, QString(), QStringLiteral("Tfm_MainNew"), QStringLiteral("登录后"), QStringLiteral("main")));
    // Kept as a member because tabs and commands run in it and later windows are created with it
    // as parent.
    m_main = std::make_unique<Tfm_MainNew>(m_dm, m_ini);
    m_main->resize(kMainSize);
    m_main->show();
    // Repeated in case showing the window changed the size set before.
    m_main->resize(kMainSize);
    m_main->setUp();
    shoot(s, m_main.get());
    // Kept for others(), which needs some picture to put into the picture viewer.
    m_mainPicture = m_main->grab();
    finish(s);

    // The home tab with its charts: they are drawn in web views, so the picture waits for them
    // (and for their opening animation).
    if (auto* home = qobject_cast<Tfm_Navigate*>(
            m_main->findTabWindow(QStringLiteral("tab_Navigate"), QStringLiteral("fm_Navigate_tblst")));
        home && home->isBoardShown() && wanted(QStringLiteral("Tfm_Navigate"))) {
        Shot& h = begin(shot(kMain, QString(), QStringLiteral("Tfm_Navigate"), QStringLiteral("首页 (统计与图表)"),
                             QStringLiteral("home")));
        QTabWidget* tabs = m_main->page_Main;
        // The tab is found by its page's object name, so its position does not matter.
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->objectName() == QStringLiteral("tab_Navigate"))
                tabs->setCurrentIndex(i);
        QElapsedTimer waited;
        waited.start();
        // Polls every 100 ms for up to 30 seconds, in steps that keep the event loop running for
        // the web views to draw. Running out of time is not fatal: the error is noted and the
        // picture is taken all the same.
        while (!home->chartsReady() && waited.elapsed() < 30000)
            settle(100);
        if (!home->chartsReady())
            h.error = QStringLiteral("图表未能在 30 秒内画出");
        settle(1500);
        shoot(h, m_main.get());
        finish(h);
    }

    // The group panels of the left column.
    for (const char* name : {"btn_Daily", "btn_ReportCenter", "btn_Basic", "btn_System", "btn_Tools"}) {
        auto* b = m_main->findChild<QPushButton*>(QString::fromLatin1(name));
        if (!b)
            continue;
        // The tag drops the "btn_" prefix, so btn_Daily gives "menu_Daily". All these entries
        // share one class, and the tag tells their files apart.
        Shot& g = begin(shot(kMain, QString(), QStringLiteral("Tfm_MainNew"), QStringLiteral("菜单 ") + b->text(),
                             QStringLiteral("menu_") + QString::fromLatin1(name).mid(4)));
        b->click();
        shoot(g, m_main.get());
        // Hidden again so that it does not cover part of the next picture.
        if (auto* panel = m_main->findChild<QFrame*>(QStringLiteral("pnl_Group")))
            panel->hide();
        finish(g);
    }
}

void Tour::tabs() {
    for (const MainCommand& c : MainCommands::all()) {
        if (c.kind != MainCommand::Tab || !Windows::isAvailable(c.className) || !wanted(c.className))
            continue;
        Shot& s = begin(shot(kLists, c.tabCaption, c.className, QStringLiteral("标签页"), QStringLiteral("tab")));
        Tfm_BaseForm* form = nullptr;
        // form stays null both when the window cannot be created and when opening throws. The
        // check below adds its general text only if no exception has left a better one.
        guarded(s, [&] { form = m_main->openTab(c.tabName, c.tabCaption, c.className); });
        if (!form) {
            if (s.error.isEmpty())
                s.error = QStringLiteral("窗口未能创建");
            finish(s);
            continue;
        }
        // The main window is photographed, not the form, so the list appears in its tab.
        shoot(s, m_main.get());
        finish(s);
        if (auto* list = qobject_cast<Tfm_BaseList*>(form))
            listExtras(list, c);
        else if (qobject_cast<Tfm_Analytics*>(form))
            shootPages(s, m_main.get(), form);  // each page of the analysis in its tab
        // Closed as its tab's close button does, so the next picture shows one list tab.
        QTabWidget* tabs = m_main->page_Main;
        // The list is not used after this point, as closing its tab may destroy it. The count is
        // read again on each pass because a close can remove a page.
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->objectName() == c.tabName)
                emit tabs->tabCloseRequested(i);
        // Lets the events queued by the close be handled before the next tab opens.
        settle(50);
    }
}

// Runs while the list's tab is open and makes an entry per command that the list offers. The ticks
// come first because they change the rows that the later steps work on.
void Tour::listExtras(Tfm_BaseList* list, const MainCommand& c) {
    // What the list's tool bar offers: edit, add and print, each as its button runs it.
    const QString from = QStringLiteral(" (") + c.tabCaption + QStringLiteral(")");
    const QStringList ticks = listTicks().value(c.className);
    if (!ticks.isEmpty()) {
        // Only boxes that are off are clicked, so one already ticked is not turned off. click()
        // also emits the button's signals as a user's click would.
        for (const QString& name : ticks)
            if (auto* b = list->findChild<QAbstractButton*>(name); b && !b->isChecked())
                b->click();
        Shot& t = begin(shot(kLists, QString(), c.className, QStringLiteral("勾选 ") + ticks.join(u',') + from,
                             QStringLiteral("ticked")));
        shoot(t, m_main.get());
        finish(t);
    }
    if (list->rowCount() > 0 && list->isButtonShown(list->btn_View)) {
        Shot& v = begin(shot(kLists, QString(), c.className, QStringLiteral("查看 第1行") + from, QStringLiteral("view")));
        // Earlier steps may have left the list on another row, so each command on a record first
        // goes back to the first one.
        list->walk(Tfm_BaseList::First);
        expectDialog(v, [list] { list->viewRecord(); });
        finish(v);
    }
    for (const QString& name : listCommands().value(c.className)) {
        auto* action = list->findChild<QAction*>(name);
        if (!action || list->rowCount() == 0)
            continue;
        // The tag replaces "act_" with "cmd_": act_Approve gives "cmd_Approve".
        Shot& m = begin(shot(kLists, QString(), c.className, action->text() + QStringLiteral(" 第1行") + from,
                             QStringLiteral("cmd_") + name.mid(4)));
        list->walk(Tfm_BaseList::First);
        expectDialog(m, [action] { action->trigger(); });
        finish(m);
    }
    if (list->rowCount() > 0 && list->isButtonShown(list->btn_Edit)) {
        // The first row; when a window refuses to edit it (the administrator's own user), the
        // next ones.
        Shot& e = begin(shot(kLists, QString(), c.className, QString(), QStringLiteral("edit")));
        // At most three rows are tried, and the loop ends as soon as a dialog has given the entry
        // a picture. On the second pass row is 1: the list goes to the first row, moves on once,
        // and the mode says row 2. Messages from refused rows all stay on this one entry.
        const int tries = std::min(list->rowCount(), 3);
        for (int row = 0; row < tries && e.file.isEmpty(); ++row) {
            list->walk(Tfm_BaseList::First);
            for (int i = 0; i < row; ++i)
                list->walk(Tfm_BaseList::Next);
            e.mode = QStringLiteral("编辑 第%1行").arg(row + 1) + from;
            expectDialog(e, [list] { list->editRecord(); });
        }
        finish(e);
    }
    // Adding needs no current record, so this runs for an empty list too.
    if (list->isButtonShown(list->btn_Add)) {
        Shot& a = begin(shot(kLists, QString(), c.className, list->btn_Add->text() + from, QStringLiteral("add")));
        expectDialog(a, [list] { list->addRecord(); });
        finish(a);
    }
    // Only lists derived from Tfm_BaseOperate have a query dialog; for others the cast gives null
    // and the step is skipped.
    if (auto* operate = qobject_cast<Tfm_BaseOperate*>(list); operate && list->isButtonShown(list->btn_Query)) {
        Shot& q = begin(shot(kLists, QString(), c.className, QStringLiteral("查询对话框") + from, QStringLiteral("query")));
        expectDialog(q, [operate] { operate->openQueryDialog(); });
        finish(q);
    }
    if (!list->ReportCode.isEmpty() && list->isButtonShown(list->btn_Print)) {
        Shot& p = begin(shot(kLists, QString(), c.className,
                             QStringLiteral("打印预览 报表 ") + list->ReportCode + from, QStringLiteral("preview")));
        // Unlike viewing and editing, an empty list still gets an entry here, with the reason why
        // there is no preview.
        if (list->rowCount() > 0) {
            list->walk(Tfm_BaseList::First);
            expectDialog(p, [list] { list->printList(); });
        } else {
            p.error = QStringLiteral("列表没有数据, 无法预览");
        }
        finish(p);
    }
}

void Tour::dialogs() {
    for (const MainCommand& c : MainCommands::all()) {
        if (c.kind != MainCommand::Dialog || !Windows::isAvailable(c.className) || !wanted(c.className))
            continue;
        Shot& s = begin(shot(kDialogs, QString(), c.className, QStringLiteral("对话框 (") + c.caption + u')',
                             QStringLiteral("dialog")));
        // The command runs as if chosen in the main window. The title is filled in by onModal()
        // from the dialog that opens.
        expectDialog(s, [&] { m_main->runCommand(c.id); });
        finish(s);
    }
}

void Tour::others() {
    for (const Look& look : looks()) {
        const QString cls = QString::fromLatin1(look.className);
        if (!wanted(cls) || !Windows::isAvailable(cls))
            continue;
        Shot& s = begin(shot(kOthers, QString(), cls, QString::fromUtf8(look.mode), QStringLiteral("look")));
        guarded(s, [&] {
            // Fetched inside guarded(), so a failing query becomes this entry's error and the next
            // window still gets its turn.
            const QVariant key = m_dm.connection().scalar(QString::fromLatin1(look.keyQuery));
            if (!key.isValid() || key.isNull()) {
                s.error = QStringLiteral("演示数据中没有合适的记录");
                return;
            }
            // The window has a parent and an owner here. Deleting it first is fine for Qt, since a
            // destroyed child removes itself from its parent.
            std::unique_ptr<Tfm_BaseForm> w(Windows::create(cls, m_main.get()));
            // A copy, because the shared list is constant and the record key differs with the
            // data.
            EditorOptions options = look.options;
            options.recordKey = key.toString();
            w->applyOptions(options);
            m_catcher.ignore(w.get());
            w->show();
            shoot(s, w.get());
            w->close();
        });
        finish(s);
    }
    // Read after the special modes above, so their classes are not opened again. Only classes with
    // a picture count, which gives a window that failed earlier another try on its own.
    const QStringList shown = m_sheet.classesShown();
    for (const QString& cls : Windows::registeredClasses()) {
        if (shown.contains(cls) || !wanted(cls))
            continue;
        Shot& s = begin(shot(kOthers, QString(), cls, QStringLiteral("单独打开"), QStringLiteral("window")));
        guarded(s, [&] {
            Tfm_BaseForm* w = Windows::create(cls, m_main.get());
            if (!w) {
                s.error = QStringLiteral("窗口未能创建");
                return;
            }
            if (auto* editor = qobject_cast<Tfm_BaseSingleEdit*>(w)) {
                // No record has been chosen for an editor opened on its own, so it is set to add
                // before it is shown, and mode and tag are changed to say so.
                editor->EditMode = Tfm_BaseSingleEdit::Add;
                s.mode = QStringLiteral("添加 (单独打开)");
                s.tag = QStringLiteral("add");
            }
            if (auto* viewer = qobject_cast<Tfm_ShowPic*>(w)) {
                viewer->setPicture(m_mainPicture);
                s.mode = QStringLiteral("单独打开 (图片: 主窗口的截图)");
            }
            m_catcher.ignore(w);
            w->show();
            shoot(s, w);
            shootPages(s, w);
            w->close();
            delete w;
        });
        finish(s);
    }
}

void Tour::imports() {
    // Remembered because each sample replaces the opener for the whole program.
    const ImportJob::WorkbookOpener files = ImportJob::workbookOpener();
    for (const ImportSample& sample : importSamples()) {
        const imp::KindDef& kind = *imp::kindByName(QLatin1String(sample.kind));
        if (!wanted(kind.windowClass) || !Windows::isAvailable(kind.windowClass))
            continue;
        Shot& s = begin(shot(kOthers, QString(), kind.windowClass, QStringLiteral("方案「导览」导入后 (由列表的\"批量导入\"打开)"),
                             QStringLiteral("import")));
        // Stores a scheme, feeds the window rows from memory and runs the import, so what is
        // photographed is the window after its run.
        guarded(s, [&] {
            // the scheme, stored as the window saves it
            imp::Scheme scheme;
            scheme.name = QStringLiteral("导览") + kind.kind;
            scheme.kind = kind.kind;
            scheme.generate = sample.generate;
            // 0 is used only for a kind that has a key and a sample that does not generate; every
            // other combination gives -1.
            scheme.duplicate = kind.hasKey && !sample.generate ? 0 : -1;
            // For "CODE=A" the part before the sign finds the field, whose label is the name the
            // scheme uses, and "A" becomes its expression. A field name unknown to the kind would
            // give no label to read.
            for (const QString& m : QString::fromUtf8(sample.mappings).split(u'|'))
                scheme.setExpression(kind.field(m.section(u'=', 0, 0))->label, m.section(u'=', 1));
            imp::SchemeStore store(m_dm.connection());
            // The scheme may still be there from an earlier run on the same database; it is then
            // reused, and save() stores the current content either way.
            if (!store.exists(scheme.name))
                store.create(scheme.name, kind.kind);
            store.save(scheme);
            const QList<QStringList> rows = sample.rows;
            // The opener ignores the path, so the file named in the window does not have to exist.
            // The rows are captured by value because the opener is stored outside this function.
            ImportJob::setWorkbookOpener([rows](const QString&, QString*) { return std::make_unique<SampleBook>(rows); });

            std::unique_ptr<Tfm_BaseInport> w(qobject_cast<Tfm_BaseInport*>(Windows::create(kind.windowClass, m_main.get())));
            m_catcher.ignore(w.get());
            w->show();
            auto* box = w->findChild<QComboBox*>(QStringLiteral("cmb_FA"));
            // Works only because the scheme was stored before the window was created; findText()
            // gives -1 for a name that is not in the box.
            box->setCurrentIndex(box->findText(scheme.name));
            // Called directly, since changing the index in code does not emit activated() as a
            // user's choice would.
            w->chooseScheme();
            w->findChild<QLineEdit*>(QStringLiteral("edt_File"))->setText(QStringLiteral("/home/admin/导入/") + kind.caption + QStringLiteral(".xls"));
            {
                // Lives through the waiting loop as well, so questions asked while the import is
                // running are also answered Yes.
                AnswerYes yes;
                w->importData();
                // Waits at most 600 × 50 ms, about 30 seconds, and takes the picture even if the
                // import is still running then.
                for (int i = 0; i < 600 && w->isRunning(); ++i)
                    settle(50);
            }
            shoot(s, w.get());
            w->close();
        });
        // Outside guarded(), so the real opener comes back even after an exception.
        ImportJob::setWorkbookOpener(files);
        finish(s);
    }
}

// False means only that sign-in failed. Windows that could not be shown are recorded as errors on
// the sheet and do not change the result.
bool Tour::run() {
    if (!signIn())
        return false;
    mainWindow();
    tabs();
    dialogs();
    imports();
    others();
    // Both still refer to the last entry; after this a stray dialog or message is no longer
    // credited to it.
    m_current = nullptr;
    m_messages.collectInto(nullptr);
    m_sheet.write();
    return true;
}
