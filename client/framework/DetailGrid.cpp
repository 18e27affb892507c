/*
 * Shows a master record's lines in a table whose model reads each cell straight from the
 * DetailLines it was given, so the grid holds no copy of the values. Typed text goes from the
 * delegate's line edit to the model's setData, which parses and stores it, emits cellCommitted and
 * refreshes the grid. Chooser buttons take another path: the editor closes without storing, and
 * cellButton leaves the value to the listener. Lines added or removed here must go through the
 * model so the view hears of it. Call setColumns before restoreLayout, which works by the declared
 * field names and would otherwise have its widths overwritten.
 */
#include "client/framework/DetailGrid.h"

#include "client/framework/DetailLines.h"
#include "client/framework/Formats.h"
#include "client/framework/GridLayoutStore.h"
#include "common/Msg.h"
#include "client/framework/TextWidth.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// ---- model: the lines through the declared columns

class DetailGrid::Model : public QAbstractTableModel {
public:
    explicit Model(DetailGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

    QList<ListColumn> columns;
    QStringList readOnly;

    void reset() {
        beginResetModel();
        endResetModel();
    }
    DetailLines* lines() const { return m_grid->m_lines; }
    // The new row number must be announced before the line exists: with 3 lines, row 3 is
    // announced and DetailLines then appends at index 3. The caller must have checked that lines
    // are set.
    void append() {
        const int n = rowCount();
        beginInsertRows(QModelIndex(), n, n);
        lines()->append();
        endInsertRows();
    }
    void remove(int line) {
        beginRemoveRows(QModelIndex(), line, line);
        lines()->remove(line);
        endRemoveRows();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !lines() ? 0 : lines()->count();
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(columns.size()); }
    // Goes by the column type of the loaded result, not by the cell's value, so empty cells of a
    // number column are still aligned and parsed as numbers. A declared column that the result
    // lacks counts as text.
    bool isNumber(int column) const {
        if (!lines())
            return false;
        for (const db::Column& c : lines()->columns())
            if (c.name.compare(columns[column].field, Qt::CaseInsensitive) == 0)
                return c.type == db::ColumnType::Decimal || c.type == db::ColumnType::Integer ||
                       c.type == db::ColumnType::BigInt || c.type == db::ColumnType::SmallInt ||
                       c.type == db::ColumnType::Double;
        return false;
    }
    // The declared length of a text column, used to limit typing; 0 for other types and unknown
    // columns.
    int textWidth(int column) const {
        if (!lines())
            return 0;
        for (const db::Column& c : lines()->columns())
            if (c.name.compare(columns[column].field, Qt::CaseInsensitive) == 0 && c.type == db::ColumnType::Text)
                return c.length;
        return 0;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || !lines())
            return QVariant();
        const ListColumn& c = columns[index.column()];
        const QVariant v = lines()->value(index.row(), c.field);
        switch (role) {
        case Qt::DisplayRole:
            return Formats::display(v, c.format);
        case Qt::EditRole:
            // The editor gets the plain number without the column's display format, so that the
            // text can be parsed again in setData.
            if (Formats::isNumber(v))
                return Formats::toDecimal(v).normalized().toString();
            return v.toString();
        case Qt::TextAlignmentRole:
            // An alignment declared for the column wins; without one, numbers go right and
            // everything else left.
            if (c.align)
                return int(c.align | Qt::AlignVCenter);
            return isNumber(index.column()) ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return QVariant();
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < columns.size())
            return columns[section].caption;
        if (orientation == Qt::Vertical && role == Qt::DisplayRole)
            return section + 1;
        return QVariant();
    }
    // The only place that decides whether a cell can be typed into: the grid must be editable and
    // the column not read-only. setData and goTo ask here too, so setCell cannot get round it.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        if (index.isValid() && m_grid->m_editable && !readOnly.contains(columns[index.column()].field, Qt::CaseInsensitive))
            f |= Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
            return false;
        const QString field = columns[index.column()].field;
        const QString typed = value.toString();
        // v stays null when nothing was typed, and that is how a cell is emptied. For number
        // columns blanks alone count as nothing, while in text columns they are kept as text.
        QVariant v;
        if (isNumber(index.column())) {
            if (!typed.trimmed().isEmpty()) {
                const auto d = db::Decimal::parse(typed);
                // A number that does not parse leaves the stored value untouched and emits no
                // signal.
                if (!d)
                    return false;
                v = QVariant::fromValue(*d);
            }
        } else if (!typed.isEmpty()) {
            v = typed;
        }
        // A cell left as it was sets nothing (its rules do not run again).
        const QVariant before = lines()->value(index.row(), field);
        const bool wasEmpty = !before.isValid() || before.isNull();
        // An empty cell is unchanged only if it stays empty. Otherwise numbers are compared as
        // decimals, not by their spelling, and everything else as text. An unchanged cell returns
        // true, since leaving it is no error.
        const bool unchanged = wasEmpty ? v.isNull()
                                        : !v.isNull() && (Formats::isNumber(before) ? Formats::toDecimal(before) == Formats::toDecimal(v)
                                                                                    : before.toString() == v.toString());
        if (unchanged)
            return true;
        // The value is stored before cellCommitted, so a listener reads the new value and may set
        // other cells of the line directly in DetailLines. The refresh afterwards shows those
        // cells and brings the sums up to date.
        lines()->setValue(index.row(), field, v);
        emit dataChanged(index, index);
        emit m_grid->cellCommitted(index.row(), field);
        m_grid->refresh();
        return true;
    }

private:
    DetailGrid* m_grid;
};

// ---- delegate: text boxes within the column's width; a chooser button in chooser cells

class DetailGrid::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(DetailGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    QStringList choosers;

    // Plain cells get a bare line edit; chooser cells get a holder with the line edit and a
    // button, so code that handles an editor must go through box() to find the text.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const QString field = m_grid->m_model->columns[index.column()].field;
        auto* e = new QLineEdit;
        e->setFrame(false);
        TextWidth::limit(e, m_grid->m_model->textWidth(index.column()));
        if (!choosers.contains(field, Qt::CaseInsensitive)) {
            e->setParent(parent);
            return e;
        }
        auto* holder = new QWidget(parent);
        holder->setAutoFillBackground(true);
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        auto* b = new QToolButton(holder);
        b->setObjectName(QStringLiteral("btn_Cell"));
        b->setText(QStringLiteral("…"));
        // Without focus of its own, the button leaves the cursor in the box when clicked, so the
        // click does not end the edit by a focus change first.
        b->setFocusPolicy(Qt::NoFocus);
        h->addWidget(e);
        h->addWidget(b);
        holder->setFocusProxy(e);
        // Enter in the box ends the cell like Enter in a plain cell (the view's key handling
        // sees the holder, not the box inside it).
        connect(e, &QLineEdit::returnPressed, holder, [this, holder] {
            // createEditor is const while the signals are not, hence the cast. commitData must
            // come before closeEditor, or the typed text would be lost.
            emit const_cast<Delegate*>(this)->commitData(holder);
            emit const_cast<Delegate*>(this)->closeEditor(holder, QAbstractItemDelegate::SubmitModelCache);
        });
        // The index reference is good only during this call, so the row number is copied for the
        // later click.
        const int line = index.row();
        connect(b, &QToolButton::clicked, m_grid, [this, holder, line, field] {
            // The chooser decides the cell: what was typed is dropped.
            emit const_cast<Delegate*>(this)->closeEditor(holder, QAbstractItemDelegate::NoHint);
            m_grid->pressButton(line, field);
        });
        return holder;
    }
    // The editor is either the line edit itself or the holder around it. The two methods below
    // need this because the holder has no text property the base class could use.
    static QLineEdit* box(QWidget* editor) {
        if (auto* e = qobject_cast<QLineEdit*>(editor))
            return e;
        return editor->findChild<QLineEdit*>();
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (QLineEdit* e = box(editor))
            e->setText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (QLineEdit* e = box(editor))
            model->setData(index, e->text(), Qt::EditRole);
    }

private:
    DetailGrid* m_grid;
};

// ---- grid

DetailGrid::DetailGrid(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name + QStringLiteral("_box"));
    m_model = new Model(this);
    m_view = new QTableView(this);
    m_view->setObjectName(name);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new Delegate(this));
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_view->verticalHeader()->setDefaultSectionSize(23);
    m_view->verticalHeader()->setFixedWidth(30);
    m_view->horizontalHeader()->setSectionsMovable(true);
    m_view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // Any resize or move sets the flag, also one made by code. That is why setColumns and
    // restoreLayout clear it at their end; otherwise a layout would be saved that the user never
    // touched.
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { m_layoutChanged = true; });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { m_layoutChanged = true; });

    auto* menu = new QMenu(this);
    menu->setObjectName(name + QStringLiteral("_menu"));
    menu->addAction(QStringLiteral("增加行"), this, &DetailGrid::appendLine)->setObjectName(QStringLiteral("act_AddLine"));
    menu->addAction(QStringLiteral("删除行"), this, &DetailGrid::removeCurrentLine)->setObjectName(QStringLiteral("act_DeleteLine"));
    connect(m_view, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint& at) {
        // The menu is always connected, so this check is what keeps it closed while the grid is
        // only shown.
        if (m_editable)
            menu->popup(m_view->viewport()->mapToGlobal(at));
    });

    m_footer = new QLabel(this);
    m_footer->setObjectName(name + QStringLiteral("_footer"));
    m_footer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(1);
    v->addWidget(m_view, 1);
    v->addWidget(m_footer);
    updateFooter();
}

DetailGrid::~DetailGrid() = default;

void DetailGrid::setColumns(const QList<ListColumn>& columns) {
    m_model->columns = columns;
    // The reset tells the view how many columns there are; widths and visibility can only be set
    // on columns it knows.
    m_model->reset();
    for (int i = 0; i < columns.size(); ++i) {
        m_view->setColumnWidth(i, columns[i].width);
        m_view->setColumnHidden(i, !columns[i].visible);
    }
    m_layoutChanged = false;
    updateFooter();
}

void DetailGrid::setReadOnlyColumns(const QStringList& fields) {
    m_model->readOnly = fields;
}

void DetailGrid::setChooserColumns(const QStringList& fields) {
    static_cast<Delegate*>(m_view->itemDelegate())->choosers = fields;
}

// A null pointer is allowed and gives an empty grid with a count of 0. The reset also drops the
// current cell, so currentLine() is -1 afterwards.
void DetailGrid::setLines(DetailLines* lines) {
    m_lines = lines;
    m_model->reset();
    updateFooter();
}

void DetailGrid::refresh() {
    if (!m_lines)
        return;
    const int rows = m_model->rowCount();
    // Announces changed values only, not a changed number of rows; that is done by the model's
    // append, remove and reset. With no rows or columns there are no corner cells to name, so only
    // the footer is updated.
    if (rows > 0 && m_model->columnCount() > 0)
        emit m_model->dataChanged(m_model->index(0, 0), m_model->index(rows - 1, m_model->columnCount() - 1));
    updateFooter();
}

void DetailGrid::setEditable(bool on) {
    m_editable = on;
    m_view->setToolTip(on ? QStringLiteral("右键: 增加行 / 删除行") : QString());
    // The reset makes the view ask for the flags again; it also closes an open editor and loses
    // the current cell.
    m_model->reset();
}

QStringList DetailGrid::fieldNames() const {
    QStringList names;
    for (const ListColumn& c : m_model->columns)
        names << c.field;
    return names;
}

QString DetailGrid::footerText() const {
    return m_footer->text();
}

// Adds up the lines anew each time instead of keeping running totals. Empty cells are skipped:
// values 2, empty and 3.5 give a count of 3 and a sum of 5.5. Hidden columns with a sum are
// included too.
void DetailGrid::updateFooter() {
    const int n = m_lines ? m_lines->count() : 0;
    QStringList parts{QStringLiteral("合计:%1条").arg(n)};
    for (const ListColumn& c : std::as_const(m_model->columns)) {
        if (c.footer != ListColumn::Sum)
            continue;
        db::Decimal sum;
        for (int i = 0; i < n; ++i) {
            const QVariant v = m_lines->value(i, c.field);
            if (v.isValid() && !v.isNull())
                sum = sum + Formats::toDecimal(v);
        }
        parts << c.caption + u':' + Formats::number(sum, c.footerFormat.isEmpty() ? QStringLiteral("0.####") : c.footerFormat);
    }
    m_footer->setText(parts.join(QStringLiteral("    ")));
}

// The view shows the model without sorting or filtering in between, so its row is the line number
// in DetailLines.
int DetailGrid::currentLine() const {
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void DetailGrid::goTo(int line, const QString& field, bool edit) {
    // The field must be spelled as in the column declaration, upper and lower case included; an
    // unknown field or line does nothing.
    const int column = int(fieldNames().indexOf(field));
    if (line < 0 || line >= m_model->rowCount() || column < 0)
        return;
    const QModelIndex i = m_model->index(line, column);
    m_view->setCurrentIndex(i);
    m_view->setFocus();
    // A cell that is only shown still gets the cursor, but no editor.
    if (edit && (m_model->flags(i) & Qt::ItemIsEditable))
        m_view->edit(i);
}

void DetailGrid::commitEditing() {
    // The open editor of the current cell (a view hands it out as the cell's index widget).
    const QModelIndex i = m_view->currentIndex();
    QWidget* editor = i.isValid() ? m_view->indexWidget(i) : nullptr;
    if (!editor)
        return;
    // Stores through the delegate like leaving the cell, so cellCommitted may be emitted here. The
    // editor closes even if setData refuses the text, and that text is then dropped.
    m_view->itemDelegate()->setModelData(editor, m_model, i);
    emit m_view->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DetailGrid::appendLine() {
    if (!m_editable || !m_lines)
        return;
    // What is being typed must reach its own line before the new row takes the cursor. n is read
    // before appending and is therefore the new line's index.
    commitEditing();
    const int n = m_model->rowCount();
    m_model->append();
    updateFooter();
    // Goes by declaration order, not by the order the user dragged the columns into. If all
    // columns are hidden, the cursor stays where it was.
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (!m_view->isColumnHidden(c)) {
            goTo(n, m_model->columns[c].field);
            break;
        }
}

void DetailGrid::removeCurrentLine() {
    const int line = currentLine();
    if (!m_editable || !m_lines || line < 0)
        return;
    if (!Msg::ask(QStringLiteral("是否删除当前行"), Msg::TitleConfirm))
        return;
    m_model->remove(line);
    updateFooter();
}

bool DetailGrid::setCell(int line, const QString& field, const QString& text) {
    const int column = int(fieldNames().indexOf(field));
    if (column < 0)
        return false;
    // A line out of range gives an invalid index, which setData answers with false.
    return m_model->setData(m_model->index(line, column), text, Qt::EditRole);
}

void DetailGrid::pressButton(int line, const QString& field) {
    if (!m_editable || line < 0 || line >= m_model->rowCount())
        return;
    // The listener sets the value in the lines itself; the refresh then shows it, and
    // cellCommitted is not emitted by this path.
    emit cellButton(line, field);
    refresh();
}

void DetailGrid::restoreLayout(const QString& windowName) {
    const QString view = m_view->objectName();
    GridLayoutStore::restore(m_view, windowName, view, fieldNames());
    m_layoutChanged = false;
}

// An untouched layout is not written, so an existing one stays as it is. Clearing the flag keeps a
// second call from writing again.
void DetailGrid::saveLayout(const QString& windowName) {
    if (m_layoutChanged)
        GridLayoutStore::save(m_view, windowName, m_view->objectName(), fieldNames());
    m_layoutChanged = false;
}
