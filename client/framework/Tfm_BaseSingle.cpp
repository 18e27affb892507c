/*
 * Adds the search panel of a master-data list and builds the list's conditions from it: the typed
 * text in the chosen item's columns, then the rule for stopped records. Enter, the button and the
 * tick box each load the list, which asks conditions() for the current state of the panel. The
 * tick is kept in the ini file under the window's object name.
 */
#include "client/framework/Tfm_BaseSingle.h"

#include "common/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

Tfm_BaseSingle::Tfm_BaseSingle(QWidget* parent) : Tfm_BaseList(parent) {
    pnl_Search = new QWidget(this);
    pnl_Search->setObjectName(QStringLiteral("pnl_Search"));
    auto* h = new QHBoxLayout(pnl_Search);
    h->setContentsMargins(4, 2, 4, 2);
    h->addWidget(new QLabel(QStringLiteral("查询："), pnl_Search));
    cmb_Query = new QComboBox(pnl_Search);
    cmb_Query->setObjectName(QStringLiteral("cmb_Query"));
    // The order matters: searchCondition() picks the columns by the index of the entry.
    cmb_Query->addItems({QStringLiteral("按编码名称助记码"), QStringLiteral("按编码"), QStringLiteral("按名称"), QStringLiteral("按助记码")});
    h->addWidget(cmb_Query);
    edt_Value = new QLineEdit(pnl_Search);
    edt_Value->setObjectName(QStringLiteral("edt_Value"));
    edt_Value->setMinimumWidth(180);
    h->addWidget(edt_Value);
    btn_Search = new QToolButton(pnl_Search);
    btn_Search->setObjectName(QStringLiteral("btn_Search"));
    btn_Search->setText(QStringLiteral("查询"));
    h->addWidget(btn_Search);
    chk_ShowStop = new QCheckBox(QStringLiteral(" 显示停用记录"), pnl_Search);
    chk_ShowStop->setObjectName(QStringLiteral("chk_ShowStop"));
    h->addWidget(chk_ShowStop);
    h->addStretch();
    setSearchPanel(pnl_Search);

    onEnter(edt_Value, [this] { LoadList(); });
    connect(btn_Search, &QToolButton::clicked, this, &Tfm_BaseSingle::LoadList);
    connect(chk_ShowStop, &QCheckBox::clicked, this, &Tfm_BaseSingle::LoadList);
}

// Both chooser modes hide the box, as hidesStopped() then answers from the mode without looking at
// it.
void Tfm_BaseSingle::applyListMode() {
    Tfm_BaseList::applyListMode();
    chk_ShowStop->setVisible(ListMode != ChooseInUse && ListMode != ChooseAll);
}

void Tfm_BaseSingle::beforeFirstLoad() {
    // Restoring the tick must not set off handlers before the first load.
    const QSignalBlocker block(chk_ShowStop);
    chk_ShowStop->setChecked(IniFile().readBool(QStringLiteral("ShowStop"), objectName(), false));
}

void Tfm_BaseSingle::saveWindowSettings() {
    IniFile().writeBool(QStringLiteral("ShowStop"), objectName(), chk_ShowStop->isChecked());
}

bool Tfm_BaseSingle::hidesStopped() const {
    if (ListMode == ChooseInUse)
        return true;
    if (ListMode == ChooseAll)
        return false;
    return !chk_ShowStop->isChecked();
}

// An empty list leaves the box without a current entry, and searchCondition() then adds nothing.
void Tfm_BaseSingle::setSearchItems(const QList<SearchItem>& items) {
    m_searchItems = items;
    cmb_Query->clear();
    for (const SearchItem& item : items)
        cmb_Query->addItem(item.caption);
}

db::SqlWhere Tfm_BaseSingle::searchCondition() const {
    const QString text = edt_Value->text().trimmed();
    if (text.isEmpty())
        return {};
    QList<SearchItem> items = m_searchItems;
    if (items.isEmpty()) {
        const QString p = searchPrefix();
        const QString code = p + QStringLiteral("CODE"), name = p + QStringLiteral("NAME"), py = p + QStringLiteral("PY");
        // Parallel to the constructor's four captions. With the prefix "A.", entry 2 searches
        // A.NAME only, while entry 0 accepts a hit in A.CODE, A.NAME or A.PY.
        items = {{QString(), {code, name, py}}, {QString(), {code}}, {QString(), {name}}, {QString(), {py}}};
    }
    const int i = cmb_Query->currentIndex();
    // Index -1 means an empty box; typed text is then ignored.
    if (i < 0 || i >= items.size())
        return {};
    const QStringList& columns = items[i].columns;
    if (columns.size() == 1)
        return db::SqlWhere::containing(columns.first(), text);
    return db::SqlWhere::containingAny(columns, text);
}

db::SqlWhere Tfm_BaseSingle::conditions() const {
    db::SqlWhere w = searchCondition();
    if (hidesStopped())
        w.add(stopCondition());
    return w;
}
