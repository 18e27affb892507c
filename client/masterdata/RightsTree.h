#pragma once
#include "Tfm_BaseSingleEdit.h"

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

private:
    QTreeWidgetItem* m_root = nullptr;
    QHash<QString, QTreeWidgetItem*> m_nodes;
    bool m_built = false;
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
    Tfm_AuthEdit(const QString& infoCaption, const QString& authCaption, QWidget* parent);

    void afterShow() override;
    void afterWalk() override;
    // Fills the rights tab for the current record; runs whenever the tab is shown.
    virtual void loadRights() = 0;
    virtual void saveRights() = 0;
    // After a walk to another record, before the rights tab is filled for it.
    virtual void walked() {}
    // Builds the tree once; false after "对不起,读取权限列表失败!".
    bool ensureTree();
    bool rightsTabActive() const;
    // The layout beside the tree (the user editor puts its check lists there).
    QVBoxLayout* authSide() const { return m_authSide; }

private:
    QVBoxLayout* m_authSide;
    bool m_ready = false;
};
