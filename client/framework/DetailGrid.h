#pragma once
#include "client/framework/ListModel.h"

#include <QStringList>
#include <QWidget>

class DetailLines;
class QLabel;
class QTableView;

// The grid of a master record's lines in an editor: columns declared like list columns
// (caption, format, width, hidden, footer sum), some only shown, some with a chooser button in
// the cell; while editable, the context menu "增加行" appends a line and "删除行" removes the
// current one after asking. The footer shows the line count ("合计:N条") and the sums. The column
// layout is kept in the folder "GridStorage" like the layouts of the lists.
class DetailGrid : public QWidget {
    Q_OBJECT
public:
    // `name`: the grid's object name ("gd_PJMX"), also the view name of its layout file.
    explicit DetailGrid(const QString& name, QWidget* parent = nullptr);
    ~DetailGrid() override;

    void setColumns(const QList<ListColumn>& columns);
    // Only shown (computed) columns, and columns whose cell has a chooser button.
    void setReadOnlyColumns(const QStringList& fields);
    void setChooserColumns(const QStringList& fields);
    // The lines shown (not owned); call refresh() after changing them from outside.
    void setLines(DetailLines* lines);
    DetailLines* lines() const { return m_lines; }
    void refresh();
    // Lines can be added, removed and typed into.
    void setEditable(bool on);
    bool isEditable() const { return m_editable; }

    QTableView* view() const { return m_view; }
    QString footerText() const;
    int currentLine() const;
    // Puts the cursor on a cell (and opens its editor when `edit`).
    void goTo(int line, const QString& field, bool edit = false);
    // Stores what is being typed into a cell.
    void commitEditing();
    // "增加行" and "删除行" (the latter asks "是否删除当前行").
    void appendLine();
    void removeCurrentLine();
    // The value typed into a cell, as a user leaving the cell sets it (numbers parsed;
    // false for a number that does not parse or a cell that is only shown).
    bool setCell(int line, const QString& field, const QString& text);
    // The chooser button of a cell.
    void pressButton(int line, const QString& field);

    // Column layout of the window `windowName` (read when it opens, written when it closes
    // after the user moved or resized a column).
    void restoreLayout(const QString& windowName);
    void saveLayout(const QString& windowName);

signals:
    // A cell's value was set by typing (not by the window's own setValue).
    void cellCommitted(int line, const QString& field);
    // A cell's chooser button was pressed.
    void cellButton(int line, const QString& field);

private:
    class Model;
    class Delegate;
    void updateFooter();
    QStringList fieldNames() const;

    DetailLines* m_lines = nullptr;
    Model* m_model;
    QTableView* m_view;
    QLabel* m_footer;
    bool m_editable = false;
    bool m_layoutChanged = false;
};
