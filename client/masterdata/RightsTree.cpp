/*
 * Shows the catalogue of rights as a tree of check boxes and lets a list window open an editor
 * whose second tab grants them. The tree is built once per editor, on first need; after that,
 * loading clears the ticks and reads the record's grants, and saving walks the tree and writes
 * what is ticked. The list passes its wish for the rights tab alone to the editor through a flag
 * that must be set before the editor opens.
 */
#include "client/masterdata/RightsTree.h"

#include "db/Connection.h"
#include "client/framework/DataEvents.h"
#include "client/masterdata/MasterDataSupport.h"
#include "common/Msg.h"
#include "client/framework/Tfm_DM.h"
#include "common/Log.h"
#include "db/Transaction.h"
#include "client/masterdata/UserBook.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// With auto-tristate, a branch shows a state worked out from its children, and ticking or clearing
// it does the same to everything below.
constexpr Qt::ItemFlags kNodeFlags = Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate;
}

RightsTree::RightsTree(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("tv_Auth"));
    setHeaderHidden(true);
    setColumnCount(1);
}

// The catalogue is read before anything is cleared, and the built mark is set last, so a failed
// query leaves the tree unbuilt and the next call tries again.
void RightsTree::build(db::Connection& con) {
    if (m_built)
        return;
    const db::RowSet rows = Users::rightsCatalogue(con);
    clear();
    m_nodes.clear();
    m_root = new QTreeWidgetItem(this, QStringList{QStringLiteral("权限列表")});
    m_root->setData(0, Qt::UserRole, QStringLiteral("00"));
    m_root->setFlags(kNodeFlags);
    m_root->setCheckState(0, Qt::Unchecked);
    m_nodes.insert(QStringLiteral("00"), m_root);
    // Parents are looked up among the nodes made so far, so a parent's row must come before its
    // children's; a row whose parent is not found hangs under the root.
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString code = rows.value(r, QStringLiteral("CODE")).toString().trimmed();
        // The first row of a code wins. "00" is already taken by the root, so a catalogue row with
        // that code is skipped too.
        if (code.isEmpty() || m_nodes.contains(code))
            continue;
        const QString pcode = rows.value(r, QStringLiteral("PCODE")).toString().trimmed();
        QTreeWidgetItem* parent = m_root;
        if (pcode != QStringLiteral("00")) {
            // The path names the chain of codes down to the parent; its last code is the parent.
            const QStringList path =
                rows.value(r, QStringLiteral("PATH")).toString().trimmed().split(u'\\', Qt::SkipEmptyParts);
            // A path of 01\0103 puts the item under 0103; PCODE is tried only when that node does
            // not exist.
            if (!path.isEmpty() && m_nodes.contains(path.last().trimmed()))
                parent = m_nodes.value(path.last().trimmed());
            else if (m_nodes.contains(pcode))
                parent = m_nodes.value(pcode);
        }
        auto* item = new QTreeWidgetItem(parent, QStringList{rows.value(r, QStringLiteral("NAME")).toString()});
        item->setData(0, Qt::UserRole, code);
        item->setFlags(kNodeFlags);
        item->setCheckState(0, Qt::Unchecked);
        m_nodes.insert(code, item);
    }
    m_root->setExpanded(true);
    m_built = true;
}

void RightsTree::setRootCaption(const QString& caption) {
    if (m_root)
        m_root->setText(0, caption);
}

void RightsTree::uncheckAll() {
    // Clearing the root clears every branch below it.
    if (m_root)
        m_root->setCheckState(0, Qt::Unchecked);
}

// A code without a node is ignored, and therefore also absent from what grants() returns later.
// Checked on a branch ticks all its descendants, whereas PartlyChecked is not passed down.
void RightsTree::setState(const QString& code, int stateIndex) {
    QTreeWidgetItem* item = node(code.trimmed());
    if (!item)
        return;
    item->setCheckState(0, stateIndex == Checked         ? Qt::Checked
                           : stateIndex == PartlyChecked ? Qt::PartiallyChecked
                                                         : Qt::Unchecked);
}

int RightsTree::state(const QString& code) const {
    QTreeWidgetItem* item = node(code);
    if (!item)
        return Unchecked;
    switch (item->checkState(0)) {
    case Qt::Checked:
        return Checked;
    case Qt::PartiallyChecked:
        return PartlyChecked;
    default:
        return Unchecked;
    }
}

// Lists ticked and partly ticked nodes, root included, parents before children. If 01 holds 0101
// and 0102 and only 0101 is ticked, the result is 00 partly, 01 partly, 0101 checked.
QList<QPair<QString, int>> RightsTree::grants() const {
    QList<QPair<QString, int>> out;
    if (!m_root)
        return out;
    QList<QTreeWidgetItem*> stack{m_root};
    while (!stack.isEmpty()) {
        QTreeWidgetItem* item = stack.takeFirst();
        const QString code = item->data(0, Qt::UserRole).toString();
        const int s = state(code);
        if (s == Checked || s == PartlyChecked)
            out << qMakePair(code, s);
        QList<QTreeWidgetItem*> children;
        for (int i = 0; i < item->childCount(); ++i)
            children << item->child(i);
        // Putting the children ahead of the waiting siblings finishes one branch before the next
        // begins.
        stack = children + stack;
    }
    return out;
}

// Only sets the states it reads and clears nothing, so uncheckAll() must run first when the tree
// has shown another record.
void RightsTree::readGrants(db::Connection& con, const QString& key, int flag) {
    for (const auto& [code, state] : Users::grantsOf(con, key, flag))
        setState(code, state);
}

void RightsTree::writeGrants(db::Connection& con, const QString& key, int flag) const {
    Users::writeGrants(con, key, flag, grants());
}

Tfm_AuthList::Tfm_AuthList(QWidget* parent) : Tfm_BaseSingle(parent) {
    btn_Rights = insertToolButton(QStringLiteral("btn_Rights"), QStringLiteral("权限"), 4);
    connect(btn_Rights, &QToolButton::clicked, this, &Tfm_AuthList::editRights);
}

void Tfm_AuthList::applyListMode() {
    Tfm_BaseSingle::applyListMode();
    showButton(btn_Rights, ListMode == Browse);
}

void Tfm_AuthList::editRights() {
    if (!checkRight(QStringLiteral("08")))
        return;
    if (rowCount() == 0) {
        Msg::info(QStringLiteral("对不起,当前无数据!"));
        return;
    }
    // The key is kept from before the editor opens, because a reload may leave another row
    // current.
    const QVariant key = keyOf(currentRow());
    // prepareEditor() copies this flag into the editor. It has to be dropped again afterwards, or
    // the next ordinary edit would open with the rights tab alone.
    m_rightsOnly = true;
    OpenEditor(2, key.toString());
    m_rightsOnly = false;
    if (isStale()) {
        LoadList();
        selectKey(key);
    }
}

void Tfm_AuthList::prepareEditor(Tfm_BaseSingleEdit* editor) {
    if (auto* e = qobject_cast<Tfm_AuthEdit*>(editor))
        e->RightsOnly = m_rightsOnly;
}

Tfm_AuthEdit::Tfm_AuthEdit(const Rights& rights, QWidget* parent) : Tfm_BaseSingleEdit(parent), m_rights(rights) {
    // The framework's form (fields, stretch, buttons) becomes the record tab; the walk buttons
    // move above the tabs.
    auto* top = qobject_cast<QVBoxLayout*>(layout());
    page_Edit = new QTabWidget(this);
    page_Edit->setObjectName(QStringLiteral("page_Edit"));
    tab_Info = new QWidget;
    tab_Info->setObjectName(QStringLiteral("tab_Info"));
    tab_Auth = new QWidget;
    tab_Auth->setObjectName(QStringLiteral("tab_Auth"));
    page_Edit->addTab(tab_Info, m_rights.infoCaption);
    page_Edit->addTab(tab_Auth, m_rights.caption);
    auto* info = new QVBoxLayout(tab_Info);
    // The walk buttons leave their old row first, since that row moves into the record tab while
    // they stay above both tabs.
    for (int i = 0; i < top->count(); ++i)
        if (QLayout* l = top->itemAt(i)->layout())
            l->removeWidget(pnl_Navigate);
    QList<QLayoutItem*> items;
    while (top->count() > 0)
        items << top->takeAt(0);
    for (QLayoutItem* item : items) {
        if (QLayout* l = item->layout()) {
            // addLayout() refuses a layout that still has a parent.
            l->setParent(nullptr);
            info->addLayout(l);
        } else {
            info->addItem(item);
        }
    }
    top->addWidget(pnl_Navigate);
    top->addWidget(page_Edit, 1);

    tv_Auth = new RightsTree(tab_Auth);
    btn_Auth = new QPushButton(QStringLiteral("保存(&S)"), tab_Auth);
    btn_Auth->setObjectName(QStringLiteral("btn_Auth"));
    btn_AuthExit = new QPushButton(QStringLiteral("退出(&X)"), tab_Auth);
    btn_AuthExit->setObjectName(QStringLiteral("btn_AuthExit"));
    // Otherwise Enter in the dialog could press one of these buttons.
    for (QPushButton* b : {btn_Auth, btn_AuthExit})
        b->setAutoDefault(false);
    auto* body = new QHBoxLayout;
    body->addWidget(tv_Auth, 1);
    m_authSide = new QVBoxLayout;
    body->addLayout(m_authSide);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_Auth);
    buttons->addWidget(btn_AuthExit);
    auto* auth = new QVBoxLayout(tab_Auth);
    auth->addLayout(body, 1);
    auth->addLayout(buttons);
    resize(640, 520);

    connect(btn_Auth, &QPushButton::clicked, this, [this] { saveRights(); });
    // Leaving from the rights tab goes through the ordinary exit button, so both take the same
    // path.
    connect(btn_AuthExit, &QPushButton::clicked, btn_Exit, &QPushButton::click);
    // Showing and hiding tabs in afterShow() can change the current page; until m_ready is set
    // such changes load nothing, and afterShow() does the first load itself.
    connect(page_Edit, &QTabWidget::currentChanged, this, [this] {
        if (m_ready && rightsTabActive())
            loadRights();
    });
}

// The key has changed with the record. Without a reload the tree would still show the previous
// record's ticks, and saving would store them under the new key.
void Tfm_AuthEdit::afterWalk() {
    walked();
    if (rightsTabActive())
        loadRights();
}

bool Tfm_AuthEdit::rightsTabActive() const {
    return page_Edit->currentWidget() == tab_Auth;
}

bool Tfm_AuthEdit::ensureTree() {
    if (tv_Auth->isBuilt())
        return true;
    try {
        tv_Auth->build(Tfm_DM::instance().connection());
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取权限列表失败!"), e, lcUi());
        return false;
    }
    return true;
}

void Tfm_AuthEdit::afterShow() {
    btn_Auth->setVisible(EditMode != View);
    // Adding hides the rights tab. A rights-only opening of an existing record hides the record
    // tab instead, and an ordinary edit shows both, starting with the record.
    page_Edit->setTabVisible(page_Edit->indexOf(tab_Auth), EditMode != Add);
    page_Edit->setTabVisible(page_Edit->indexOf(tab_Info), !(RightsOnly && EditMode != Add));
    if (RightsOnly && EditMode != Add)
        page_Edit->setCurrentWidget(tab_Auth);
    else
        page_Edit->setCurrentWidget(tab_Info);
    m_ready = true;
    if (rightsTabActive())
        loadRights();
    else if (!text(QStringLiteral("CODE")).isEmpty())
        focusField(QStringLiteral("NAME"));
}

// Runs at each entry to the tab and rereads the stored grants, so unsaved ticks do not survive a
// change of tab.
void Tfm_AuthEdit::loadRights() {
    if (!ensureTree() || !buildSide())
        return;
    tv_Auth->setRootCaption(m_rights.caption + QStringLiteral("〖") + text(QStringLiteral("NAME")) + QStringLiteral("〗"));
    tv_Auth->uncheckAll();
    clearSide();
    db::Connection& con = Tfm_DM::instance().connection();
    try {
        tv_Auth->readGrants(con, rightsKey(), m_rights.flag);
        readSide(con);
    } catch (const db::DbError& e) {
        Log::dbFailure(lcUi(), e);
        Msg::info(QStringLiteral("对不起,读取") + m_rights.caption + QStringLiteral("表失败!"));
    }
}

void Tfm_AuthEdit::saveRights() {
    Tfm_DM& dm = Tfm_DM::instance();
    // The right to save is tested here as well, apart from the one the list asks for before
    // opening the editor.
    if (!dm.HasRight(dm.session().UserCode, m_rights.saveRight)) {
        Msg::info(QStringLiteral("对不起,您无该项操作权限!"));
        return;
    }
    const QString key = rightsKey();
    db::Connection& con = dm.connection();
    try {
        // The side values and the grants belong together, so they share one transaction and the
        // commit follows both writes.
        db::Transaction tx(con);
        writeSide(con);
        tv_Auth->writeGrants(con, key, m_rights.flag);
        tx.commit();
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,设置") + m_rights.caption + QStringLiteral("失败!"), e, lcUi());
        // The window stays open with the ticks as set, so the user can try again.
        return;
    }
    // Announced only after the commit, so that listeners who reread find the new grants.
    DataEvents::announce(QStringLiteral("TRUAUTH"), key);
    Msg::info(QStringLiteral("设置") + m_rights.caption + QStringLiteral("成功!"));
    done(QDialog::Accepted);
}
