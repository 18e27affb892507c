#include "Tour.h"

#include "MainCommands.h"
#include "Photos.h"
#include "Tfm_BaseList.h"
#include "Tfm_BaseOperate.h"
#include "Tfm_BaseSingleEdit.h"
#include "Tfm_Connet.h"
#include "Tfm_Login.h"
#include "Tfm_MainNew.h"
#include "Tfm_Note.h"
#include "WindowRegistry.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFrame>
#include <QLineEdit>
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
// Windows opened by other modules in a mode of their own (properties set before showing),
// on the record the query finds.
struct Look {
    const char* className;
    const char* mode;
    QVariantMap properties;
    const char* keyQuery;
};
const QList<Look>& looks() {
    static const QList<Look> l = {
        {"Tfm_UseDJ", "查看 (审批模式10: 状态图双击, 只读)", {{"EditMode", 0}, {"ApprovalMode", 10}},
         "SELECT FIRST 1 AUTOID FROM TUSEQUESTION WHERE DDCHECK=1 ORDER BY AUTOID"},
        {"Tfm_CCGLEditSC", "回车登记 (出车记录的\"回车\": 未回车的出车)", {{"EditMode", 2}},
         "SELECT FIRST 1 AUTOID FROM TCCGL WHERE SCDATE IS NULL ORDER BY AUTOID"},
        {"Tfm_CCGLEditSC", "修改回车 (已回车的出车)", {{"EditMode", 2}},
         "SELECT FIRST 1 AUTOID FROM TCCGL WHERE SCDATE IS NOT NULL ORDER BY AUTOID DESC"},
        {"Tfm_WXGLEditQC", "维保取车 (维修保养的\"维保取车\": 未取车的维保)", {{"EditMode", 2}},
         "SELECT FIRST 1 AUTOID FROM TWXGL WHERE QCDATE IS NULL ORDER BY AUTOID"},
        {"Tfm_WXGLEditQC", "修改取车 (已取车的保养, 有配件明细)", {{"EditMode", 2}},
         "SELECT FIRST 1 V.AUTOID FROM TWXGL V WHERE V.QCDATE IS NOT NULL AND V.FLAG=1 "
         "AND EXISTS (SELECT 1 FROM TWXMX M WHERE M.PCODE=V.PCODE) ORDER BY V.AUTOID DESC"},
        {"Tfm_WXGLView", "查看 (已取车, 有配件明细)", {{"EditMode", 0}},
         "SELECT FIRST 1 V.AUTOID FROM TWXGL V WHERE V.QCDATE IS NOT NULL "
         "AND EXISTS (SELECT 1 FROM TWXMX M WHERE M.PCODE=V.PCODE) ORDER BY V.AUTOID DESC"},
    };
    return l;
}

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
    m_messages.collectInto(nullptr);
}

bool Tour::wanted(const QString& className) const {
    return m_only.isEmpty() || m_only.contains(className);
}

Shot& Tour::begin(const Shot& s) {
    Shot& added = m_sheet.add(s);
    m_current = &added;
    m_messages.collectInto(&added.messages);
    return added;
}

void Tour::settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void Tour::shoot(Shot& s, QWidget* window) {
    settle();
    if (s.title.isEmpty())
        s.title = window->windowTitle();
    m_sheet.save(s, window->grab());
}

void Tour::shootPages(const Shot& first, QWidget* window) {
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (!tabs->isVisible())
            continue;
        const int start = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == start || !tabs->isTabVisible(i) || !tabs->isTabEnabled(i))
                continue;
            Shot& page = m_sheet.add(shot(first.group, first.title, first.className,
                                          first.mode + QStringLiteral(" · 页「") + tabs->tabText(i) + QStringLiteral("」"),
                                          first.tag + QStringLiteral("_page") + QString::number(i + 1)));
            tabs->setCurrentIndex(i);
            shoot(page, window);
        }
        tabs->setCurrentIndex(start);
    }
}

void Tour::finish(Shot& s) {
    if (s.file.isEmpty() && s.error.isEmpty())
        s.error = QStringLiteral("没有打开窗口");
    m_sheet.write();
}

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

void Tour::expectDialog(Shot& s, const std::function<void()>& open) {
    m_pending = &s;
    guarded(s, open);
    settle(100);  // a dialog that opens a moment later
    m_pending = nullptr;
}

void Tour::onModal(QWidget* dialog) {
    Shot* s = m_pending;
    m_pending = nullptr;
    if (!s) {
        // A dialog nobody asked for: it goes on the sheet beside the window that opened it.
        const Shot* by = m_current;
        s = &m_sheet.add(shot(by ? by->group : kOthers, QString(), QString(),
                              QStringLiteral("由 ") + (by ? by->className : QStringLiteral("?")) + QStringLiteral(" 打开"),
                              QStringLiteral("opened")));
    }
    s->className = QString::fromLatin1(dialog->metaObject()->className());
    if (s->title.isEmpty())
        s->title = dialog->windowTitle();
    shoot(*s, dialog);
    shootPages(*s, dialog);
    if (auto* note = qobject_cast<Tfm_Note*>(dialog))
        shootKinds(*s, note);
}

void Tour::shootKinds(const Shot& first, Tfm_Note* note) {
    // The reminder centre on each kind that has items, the first item ticked.
    const QStringList types = note->types();
    for (int i = 0; i < types.size(); ++i) {
        if (note->countOf(types[i]) <= 0)
            continue;
        Shot& k = m_sheet.add(shot(first.group, first.title, first.className,
                                   first.mode + QStringLiteral(" · 「") + types[i] + QStringLiteral("」"),
                                   first.tag + QStringLiteral("_kind") + QString::number(i + 1)));
        note->focusType(types[i]);
        note->setTick(types[i], 0, true);
        shoot(k, note);
    }
}

bool Tour::signIn() {
    Tfm_Login login(m_dm, m_ini);
    m_catcher.ignore(&login);
    Shot& s = begin(shot(kLogin, QString(), QStringLiteral("Tfm_Login"), QStringLiteral("登录窗口"), QStringLiteral("login")));
    login.show();
    shoot(s, &login);
    m_sheet.write();

    // The connection parameters, as the login's "…" button opens them.
    if (wanted(QStringLiteral("Tfm_Connet"))) {
        Shot& c = begin(shot(kLogin, QString(), QStringLiteral("Tfm_Connet"), QStringLiteral("连接参数 (登录窗口的 …)"),
                             QStringLiteral("connect")));
        guarded(c, [&] {
            Tfm_Connet dlg(Tfm_Connet::Mode::Client, m_ini, &login);
            m_catcher.ignore(&dlg);
            dlg.show();
            shoot(c, &dlg);
            dlg.reject();
        });
        finish(c);
    }

    m_current = &s;
    m_messages.collectInto(&s.messages);
    login.edt_Code->setText(QStringLiteral("ADMIN"));
    login.edt_PWD->clear();
    login.login();
    if (login.result() != QDialog::Accepted) {
        s.error = QStringLiteral("以 ADMIN 登录失败");
        m_sheet.write();
        return false;
    }
    return true;
}

void Tour::mainWindow() {
    Shot& s = begin(shot(kMain, QString(), QStringLiteral("Tfm_MainNew"), QStringLiteral("登录后"), QStringLiteral("main")));
    m_main = std::make_unique<Tfm_MainNew>(m_dm, m_ini);
    m_main->resize(kMainSize);
    m_main->show();
    m_main->resize(kMainSize);
    m_main->setUp();
    shoot(s, m_main.get());
    m_mainPicture = m_main->grab();
    finish(s);

    // The group panels of the left column.
    for (const char* name : {"btn_Daily", "btn_Basic", "btn_System", "btn_Tools"}) {
        auto* b = m_main->findChild<QPushButton*>(QString::fromLatin1(name));
        if (!b)
            continue;
        Shot& g = begin(shot(kMain, QString(), QStringLiteral("Tfm_MainNew"), QStringLiteral("菜单 ") + b->text(),
                             QStringLiteral("menu_") + QString::fromLatin1(name).mid(4)));
        b->click();
        shoot(g, m_main.get());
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
        guarded(s, [&] { form = m_main->openTab(c.tabName, c.tabCaption, c.className); });
        if (!form) {
            if (s.error.isEmpty())
                s.error = QStringLiteral("窗口未能创建");
            finish(s);
            continue;
        }
        shoot(s, m_main.get());
        finish(s);
        if (auto* list = qobject_cast<Tfm_BaseList*>(form))
            listExtras(list, c);
        // Closed as its tab's close button does, so the next picture shows one list tab.
        QTabWidget* tabs = m_main->page_Main;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->objectName() == c.tabName)
                emit tabs->tabCloseRequested(i);
        settle(50);
    }
}

void Tour::listExtras(Tfm_BaseList* list, const MainCommand& c) {
    // What the list's tool bar offers: edit, add and print, each as its button runs it.
    const QString from = QStringLiteral(" (") + c.tabCaption + QStringLiteral(")");
    const QStringList ticks = listTicks().value(c.className);
    if (!ticks.isEmpty()) {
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
        list->walk(Tfm_BaseList::First);
        expectDialog(v, [list] { list->viewRecord(); });
        finish(v);
    }
    for (const QString& name : listCommands().value(c.className)) {
        auto* action = list->findChild<QAction*>(name);
        if (!action || list->rowCount() == 0)
            continue;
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
    if (list->isButtonShown(list->btn_Add)) {
        Shot& a = begin(shot(kLists, QString(), c.className, list->btn_Add->text() + from, QStringLiteral("add")));
        expectDialog(a, [list] { list->addRecord(); });
        finish(a);
    }
    if (auto* operate = qobject_cast<Tfm_BaseOperate*>(list); operate && list->isButtonShown(list->btn_Query)) {
        Shot& q = begin(shot(kLists, QString(), c.className, QStringLiteral("查询对话框") + from, QStringLiteral("query")));
        expectDialog(q, [operate] { operate->openQueryDialog(); });
        finish(q);
    }
    if (!list->ReportCode.isEmpty() && list->isButtonShown(list->btn_Print)) {
        Shot& p = begin(shot(kLists, QString(), c.className,
                             QStringLiteral("打印预览 报表 ") + list->ReportCode + from, QStringLiteral("preview")));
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
            const QVariant key = m_dm.sql_Con.scalar(QString::fromLatin1(look.keyQuery));
            if (!key.isValid() || key.isNull()) {
                s.error = QStringLiteral("演示数据中没有合适的记录");
                return;
            }
            std::unique_ptr<Tfm_BaseForm> w(Windows::create(cls, m_main.get()));
            for (auto it = look.properties.begin(); it != look.properties.end(); ++it)
                w->setProperty(it.key().toLatin1().constData(), it.value());
            w->setProperty("RecordKey", key.toString());
            m_catcher.ignore(w.get());
            w->show();
            shoot(s, w.get());
            w->close();
        });
        finish(s);
    }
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

bool Tour::run() {
    if (!signIn())
        return false;
    mainWindow();
    tabs();
    dialogs();
    others();
    m_current = nullptr;
    m_messages.collectInto(nullptr);
    m_sheet.write();
    return true;
}
