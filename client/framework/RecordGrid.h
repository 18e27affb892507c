#pragma once
// The grid of a list window. Its row with the focus frame is always one of its highlighted
// rows, so that every command of the list (edit, view, delete, print) acts on what the user
// sees: moving with Ctrl (Ctrl+Home, Ctrl+End, Ctrl+arrows) selects the row it reaches, and a
// Ctrl+click that takes a row out of the selection moves the focus to a row still in it.
#include <QTableView>

class RecordGrid : public QTableView {
    Q_OBJECT
public:
    explicit RecordGrid(QWidget* parent = nullptr);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
};
