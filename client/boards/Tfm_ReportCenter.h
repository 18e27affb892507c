#pragma once
#include "client/framework/Tfm_BaseForm.h"

#include <QIcon>
#include <QPoint>

class QAbstractItemView;
class QAction;
class QActionGroup;
class QLabel;
class QListView;
class QMenu;
class QMenuBar;
class QStackedWidget;
class QStandardItemModel;
class QToolBar;
class QTreeView;
class Tfm_DM;

// " 报表中心": the free-standing reports of TREPORT (FLAG 99), each a template with its own
// queries. Runs them with the report variables of the login, adds new ones through
// "报表上传" (Tfm_UpReport) and deletes them. The main window opens it modally.
class Tfm_ReportCenter : public Tfm_BaseForm {
    Q_OBJECT
public:
    explicit Tfm_ReportCenter(QWidget* parent = nullptr);
    ~Tfm_ReportCenter() override;

    enum ViewStyle { LargeIcons, SmallIcons, ListStyle, Details };

    // Menus "文件", "查看", "帮助" and the tool bar.
    QMenuBar* mnu_Main;
    QMenu* mnu_File;
    QMenu* mnu_View;
    QMenu* mnu_Help;
    QToolBar* tb_View;
    QAction* act_Print;     // "报表打印"
    QAction* act_Design;    // "报表设计"
    QAction* act_Upload;    // "报表上传"
    QAction* act_Download;  // "报表下载"
    QAction* act_Add;       // "新增报表"
    QAction* act_Delete;    // "删除报表"
    QAction* act_Exit;      // "退出中心"
    QAction* act_LargeIcon;
    QAction* act_SmallIcon;
    QAction* act_List;
    QAction* act_Details;
    QAction* act_Refresh;
    QAction* act_About;
    // The list of reports: an icon/list view and a detail view over the same items.
    QListView* lv_Report;
    QTreeView* lv_ReportDetail;
    QLabel* lbl_Empty;  // the hint shown while the centre holds no report

    ViewStyle viewStyle() const { return m_style; }
    // The view of the current style.
    QAbstractItemView* currentView() const;

    // The items: one per report, with its key, code and name.
    int reportCount() const;
    qint64 keyAt(int row) const;
    QString codeAt(int row) const;
    QString nameAt(int row) const;
    // The text of column `column` (0 报表名称 … 5 备注) of row `row`.
    QString cellText(int row, int column) const;
    // The selected report's row, or -1.
    int selectedRow() const;

    // The menu a right-click at `pos` (in the current view's viewport) shows: the report menu
    // on a report, the view menu on empty space.
    QMenu* contextMenuAt(const QPoint& pos) const;

public slots:
    // "刷新列表" (also on show).
    void LoadList();
    // "报表打印" and a double click: runs the selected report in the preview.
    void printReport();
    // "新增报表".
    void addReport();
    // "删除报表".
    void deleteReport();
    void setViewStyle(ViewStyle style);

protected:
    void showEvent(QShowEvent* event) override;

private:
    class PressWatcher;
    void pressed(QAbstractItemView* view, const QPoint& pos);
    void showContextMenu(QAbstractItemView* view, const QPoint& pos);
    QAction* addAction(QMenu* menu, const char* name, const QString& text);

    Tfm_DM& m_dm;
    QStandardItemModel* m_model;
    QStackedWidget* m_stack;
    QActionGroup* m_styles;
    PressWatcher* m_watcher;
    ViewStyle m_style = Details;
    QIcon m_icon;
};
