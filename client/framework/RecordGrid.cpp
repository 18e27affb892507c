#include "client/framework/RecordGrid.h"

#include <QKeyEvent>

#include <algorithm>

RecordGrid::RecordGrid(QWidget* parent) : QTableView(parent) {}

QItemSelectionModel::SelectionFlags RecordGrid::selectionCommand(const QModelIndex& index, const QEvent* event) const {
    if (event && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Left:
        case Qt::Key_Right:
            // Without Shift a move selects the row it reaches, Ctrl or not; Shift extends.
            if ((key->modifiers() & Qt::ControlModifier) && !(key->modifiers() & Qt::ShiftModifier))
                return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
            break;
        default:
            break;
        }
    }
    return QTableView::selectionCommand(index, event);
}

void RecordGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTableView::selectionChanged(selected, deselected);
    QItemSelectionModel* sm = selectionModel();
    if (!sm || !sm->hasSelection())
        return;
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && sm->isRowSelected(cur.row(), cur.parent()))
        return;
    const QModelIndexList rows = sm->selectedRows();
    // selectedRows() lists only rows selected in full, so it can be empty although something is
    // selected.
    if (rows.isEmpty())
        return;
    const QModelIndex first = *std::min_element(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) {
        return a.row() < b.row();
    });
    // NoUpdate moves the focus without changing the selection, so this does not trigger
    // selectionChanged() again. With the focus on row 5 and rows 7 and 3 left, it goes to row 3.
    sm->setCurrentIndex(model()->index(first.row(), cur.isValid() ? cur.column() : 0), QItemSelectionModel::NoUpdate);
}
