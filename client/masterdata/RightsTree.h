#pragma once
#include "client/framework/Tfm_BaseSingle.h"
#include "client/framework/Tfm_BaseSingleEdit.h"

#include <QHash>
#include <QTreeWidget>

class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace db {
class Connection;
}

// The check tree of rights under the root "权限列表" (code "00"), built from TAUTHLIST. A node
// with sub-rights is checked when all of them are, unchecked when none is, and partly checked
// otherwise; ticking it ticks or clears the whole branch.
class RightsTree : public QTreeWidget {
    Q_OBJECT
public:
    enum State { Unchecked = 1, Checked = 2, PartlyChecked = 3 };

    explicit RightsTree(QWidget* parent = nullptr);

    // Builds the tree from the catalogue (once). Throws db::DbError when it cannot be read.
    void build(db::Connection& con);
    bool isBuilt() const { return m_built; }

    QTreeWidgetItem* root() const { return m_root; }
    QTreeWidgetItem* node(const QString& code) const { return m_nodes.value(code); }
    void setRootCaption(const QString& caption);

    void uncheckAll();
    // A stored state (STATEINDEX): 2 checked, 3 partly checked, anything else unchecked.
    void setState(const QString& code, int stateIndex);
    int state(const QString& code) const;
    // Every node in state 2 or 3, the root included, in tree order: (right code, state).
    QList<QPair<QString, int>> grants() const;

    // The stored rights of a role (flag 1, key its AUTOID) or a user (flag 2, key its code):
    // the rows of TRUAUTH set the tree (after uncheckAll), or the tree's grants replace them.
    // Both throw db::DbError.
    void readGrants(db::Connection& con, const QString& key, int flag);
    void writeGrants(db::Connection& con, const QString& key, int flag) const;

private:
    QTreeWidgetItem* m_root = nullptr;
    QHash<QString, QTreeWidgetItem*> m_nodes;
    bool m_built = false;
};

// The role and user lists: "权限" (btn_Rights) opens the current row's editor on its rights
// tab alone.
class Tfm_AuthList : public Tfm_BaseSingle {
    Q_OBJECT
public:
    QToolButton* btn_Rights;
    // "权限": right RightCode + "08" and a current row; an accepted editor reloads the list,
    // which returns to the row.
    void editRights();

protected:
    explicit Tfm_AuthList(QWidget* parent = nullptr);
    void prepareEditor(Tfm_BaseSingleEdit* editor) override;
    void applyListMode() override;

private:
    bool m_rightsOnly = false;
};

// The role and user editors: a record tab with the framework's fields and buttons, and a
// rights tab with the tree, its own "保存(&S)" (btn_Auth) and "退出(&X)". The walk buttons sit
// above the tabs.
class Tfm_AuthEdit : public Tfm_BaseSingleEdit {
    Q_OBJECT
public:
    // Set by the list's "权限" command: only the rights tab is shown.
    bool RightsOnly = false;

    QTabWidget* page_Edit;
    QWidget* tab_Info;
    QWidget* tab_Auth;
    RightsTree* tv_Auth;
    QPushButton* btn_Auth;
    QPushButton* btn_AuthExit;

protected:
    // What the rights of a role or a user are. The rights caption ("角色权限") names the tab,
    // the tree's root ("角色权限〖name〗") and the messages "对不起,读取角色权限表失败!",
    // "对不起,设置角色权限失败!" and "设置角色权限成功!".
    struct Rights {
        QString infoCaption;  // "角色信息"
        QString caption;      // "角色权限"
        QString saveRight;    // the right that saves them ("060108")
        int flag;             // TRUAUTH.FLAG: 1 role, 2 user
    };
    Tfm_AuthEdit(const Rights& rights, QWidget* parent);

    void afterShow() override;
    void afterWalk() override;
    // The key the record's rights are stored under (TRUAUTH.PID).
    virtual QString rightsKey() const = 0;
    // What an editor keeps beside the tree (the user's roles and fleets): built once (false
    // after its message), cleared and read with the tree (reads throw db::DbError), and
    // written in the same transaction as the tree.
    virtual bool buildSide() { return true; }
    virtual void clearSide() {}
    virtual void readSide(db::Connection& con) { Q_UNUSED(con); }
    virtual void writeSide(db::Connection& con) { Q_UNUSED(con); }
    // After a walk to another record, before the rights tab is filled for it.
    virtual void walked() {}
    bool rightsTabActive() const;
    // The layout beside the tree (the user editor puts its check lists there).
    QVBoxLayout* authSide() const { return m_authSide; }

private:
    // Fills the rights tab for the current record; runs whenever the tab is shown.
    void loadRights();
    // "保存(&S)" of the rights tab.
    void saveRights();
    // Builds the tree once; false after "对不起,读取权限列表失败!".
    bool ensureTree();

    Rights m_rights;
    QVBoxLayout* m_authSide;
    bool m_ready = false;
};
