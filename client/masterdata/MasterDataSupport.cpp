/*
 * Small helpers that format numbers, fetch an editor's line edit, and add a second select button
 * or centred cells to a list window. They keep no state and work on the editor or list passed in.
 */
#include "client/masterdata/MasterDataSupport.h"

#include "db/Decimal.h"
#include "client/framework/Formats.h"
#include "common/Msg.h"
#include "client/framework/Tfm_BaseList.h"
#include "client/framework/Tfm_BaseSingleEdit.h"
#include "client/framework/Tfm_DM.h"

#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>

namespace masterdata {

QString plainNumber(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QString();
    return Formats::toDecimal(value).normalized().toString();
}

// Gives null when the named field is some other kind of control, so callers must know the field's
// type or test the result.
QLineEdit* lineEdit(Tfm_BaseSingleEdit* editor, const QString& name) {
    return qobject_cast<QLineEdit*>(editor->field(name));
}

namespace {
class CentredDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // The base call fills the whole option, alignment included, so the override has to come
        // after it.
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignCenter;
    }
};
}  // namespace

QToolButton* addSecondSelectButton(Tfm_BaseList* list) {
    QToolButton* b = list->insertToolButton(QStringLiteral("btn_Select2"), QStringLiteral("选择"), -1);
    QObject::connect(b, &QToolButton::clicked, list, &Tfm_BaseList::choose);
    list->showWhileChoosing(b);
    return b;
}

void centreColumn(Tfm_BaseList* list, int column) {
    // A view does not own its delegates; the grid is made the parent so that the delegate is
    // deleted with it.
    list->gd_List->setItemDelegateForColumn(column, new CentredDelegate(list->gd_List));
}

}  // namespace masterdata
