#pragma once
#include "client/framework/DatasetDef.h"
#include "client/framework/ListModel.h"
#include "client/framework/ListPrinting.h"
#include "client/framework/RecordWalker.h"
#include "client/framework/Tfm_BaseForm.h"

#include <QMap>

class QLabel;
class QMenu;
class QTableView;
class QToolBar;
class QToolButton;
class FooterBar;
class Tfm_BaseSingleEdit;

// What every list window shares: the grid with its columns and footers, the tool bar with
// add, edit, delete, view, refresh, un-sort and print, the selection mode of choosers, the
// grid layout file and the print path. Master-data lists (Tfm_BaseSingle) and business-record
// lists (Tfm_BaseOperate) add their search panels.
class Tfm_BaseList : public Tfm_BaseForm, public RecordWalker {
    Q_OBJECT
public:
    enum Mode { Browse = 0, ChooseInUse = 1, ChooseAll = 2 };

    explicit Tfm_BaseList(QWidget* parent = nullptr);

    QString RightCode;
    QString ReportCode;
    int ListMode = Browse;
    int EditResult = QDialog::Rejected;
    bool LayoutChanged = false;

    // Chooser kinds (staff "职员"/"驾驶员", dictionary category, card kind, partner type).
    virtual void applyChooserKind(const QString& kind, const QString& partnerType) {
        Q_UNUSED(kind);
        Q_UNUSED(partnerType);
    }

    // Data.
    void LoadList();
    // The statement the next load runs (the window's conditions as they stand).
    db::SqlWhere statement() const { return listStatement(conditions()); }
    bool isOpen() const { return m_open; }
    int rowCount() const;
    // The model row of the focused grid row; -1 when none.
    int currentRow() const;
    // Moves the focus to the row whose key is `key`; false when it is not listed.
    bool selectKey(const QVariant& key);
    void selectModelRow(int row);
    QList<int> selectedRows() const;  // model rows, focused row when nothing is selected
    // What a row shows first (its code and name, a plate and a date): the confirmation of a
    // deletion names the records that go.
    QString identityOf(int row) const;
    QString deleteQuestion(const QList<int>& rows) const;
    // Reads the rows again with the same record current and the view scrolled where it was.
    void reloadKeepingPlace();
    // Whether a record was saved or deleted at this workstation since the rows were read.
    bool isStale() const;
    // Reads them again when a record was saved or deleted elsewhere since they were read.
    void reloadIfStale();
    QVariant currentValue(const QString& field) const;
    QVariant keyOf(int row) const;
    // Rows in grid (sorted) order.
    db::RowSet rowsInGridOrder() const;

    // Commands of the tool bar.
    void addRecord();
    void editRecord();
    void viewRecord();
    void deleteRecords();
    void printList();
    // The print of the list with another template (a voucher of the current row).
    void printWith(const QString& reportCode);
    void downloadReport();
    // "数据导出": the rows as shown (visible columns in the grid's order, rows in its sort
    // order) to one Excel sheet with typed cells; `path` empty asks for the file.
    bool exportData(QString path = QString());
    void refresh();
    void unsort();
    void choose();
    // "历史": the operation log's window, modal, with the current record's history. Whether the
    // list offers it (a browsing list of a logged table).
    void showHistory();
    bool offersHistory() const;
    // The grid's context menu as it pops up at the current row (made anew each time; the caller
    // owns it).
    QMenu* makeListMenu();

    // Walk for the edit windows' navigation bar: -1 before the first, +1 beyond the last.
    enum Walk { First, Prior, Next, Last };
    int walk(Walk w);
    // The editors it opens walk its rows.
    Outcome step(Step s) override;
    QString currentKey() const override;

    // The widgets are made in the constructor; until then (the application-wide key filter sees
    // the first child events already) they are null.
    QTableView* gd_List = nullptr;
    QToolBar* tb_List = nullptr;
    QToolButton* btn_Add = nullptr;
    QToolButton* btn_Edit = nullptr;
    QToolButton* btn_Delete = nullptr;
    QToolButton* btn_View = nullptr;
    QToolButton* btn_Query = nullptr;
    QToolButton* btn_Show = nullptr;
    QToolButton* btn_Print = nullptr;
    QToolButton* btn_Select = nullptr;
    QToolButton* btn_Exit = nullptr;
    QMenu* addMenu();  // the add button's drop-down (created on first use)
    // "批量导入" in the add button's drop-down: opens the import window of that class modally
    // (it checks its own right; the list is not reloaded afterwards).
    void addImportCommand(const QString& importClass);
    // Shows or hides a button of the tool bar (a tool bar hides its widgets through their actions).
    void showButton(QWidget* button, bool visible);
    // A button of the window's own, placed before the tool bar's entry number `before`.
    QToolButton* insertToolButton(const QString& name, const QString& text, int before);
    // A button of the tool bar shown only while the list is a chooser (a second "选择").
    void showWhileChoosing(QWidget* button);
    bool isButtonShown(QWidget* button) const;

    ListModel* model() const { return m_model; }

protected:
    // What a window declares.
    virtual QString datasetName() const = 0;
    virtual QList<ListColumn> listColumns() const = 0;
    // Conditions after " WHERE 1=1 " (the window's search items, stop or date rules).
    virtual db::SqlWhere conditions() const = 0;
    // The class of the edit window ("Tfm_DepartmentEdit"); empty: none.
    virtual QString editorClass() const { return QString(); }
    virtual QString keyField() const { return QStringLiteral("AUTOID"); }
    // The base statement; by default the data set's list statement.
    virtual db::SqlWhere listStatement(const db::SqlWhere& conditions) const;

    // Hooks with the framework's defaults.
    virtual void OpenEditor(int mode, const QString& key);
    // Called with the editor after its mode and key are set, before it is shown.
    virtual void prepareEditor(Tfm_BaseSingleEdit* editor) { Q_UNUSED(editor); }
    virtual bool CheckBeforeDelete(const QList<int>& rows);
    // The usual deletion check: for each row in turn, the first table that still uses it shows
    // prefix + the row's CODE + the use's text, and the deletion is refused (true).
    struct Usage {
        QString table;
        QString column;
        QString text;          // "在〖职员信息〗中已被使用,不能删除!"
        bool byCode = false;  // the column holds the row's CODE, not its key
    };
    bool refuseIfUsed(const QList<int>& rows, const QString& prefix, const QList<Usage>& uses);
    virtual void SetReportVariables(QMap<QString, QString>& variables);
    virtual void addExtraFieldSets(QList<ListPrintJob::FieldSet>& sets) { Q_UNUSED(sets); }
    // Before add/edit: a window may refuse (return false) after telling the user why.
    virtual bool beforeAdd() { return true; }
    virtual bool beforeEdit() { return true; }
    // Called once when shown, before the first load.
    virtual void beforeFirstLoad() {}

    // The search panel of the derived family goes above the grid.
    void setSearchPanel(QWidget* panel);
    bool checkRight(const QString& suffix) const;
    // Hides or shows the tool bar buttons for the list mode.
    virtual void applyListMode();

    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void saveState();
    virtual void saveWindowSettings() {}

private:
    void updateFooter();
    QToolButton* toolButton(const QString& name, const QString& text);
    QToolButton* makeToolButton(const QString& name, const QString& text);

    ListModel* m_model;
    ListSortProxy* m_proxy;
    FooterBar* m_footer;
    QWidget* m_searchHolder;
    QMenu* m_addMenu = nullptr;
    QList<QWidget*> m_chooserButtons;
    bool m_open = false;
    bool m_shownOnce = false;
    quint64 m_seenChanges = 0;  // DataEvents::count() when the rows were read
    bool m_stateSaved = false;
};
