#pragma once
#include <QString>
#include <QVariant>

#include <optional>

class QLineEdit;
class QToolButton;
class QWidget;
class Tfm_BaseList;
class Tfm_BaseSingleEdit;

// Small pieces the master-data windows share.
namespace masterdata {
// A number as plain text: "150", "50.5", "-20"; empty for NULL.
QString plainNumber(const QVariant& value);

// The line edit of an editor field by object name.
QLineEdit* lineEdit(Tfm_BaseSingleEdit* editor, const QString& name);

// Adds a second "选择" button ("btn_Select2") at the end of a list's tool bar, bound to the
// select command and shown, as the framework's one, only while the list is a chooser.
QToolButton* addSecondSelectButton(Tfm_BaseList* list);

// Draws a grid column's cells centred.
void centreColumn(Tfm_BaseList* list, int column);

}  // namespace masterdata
