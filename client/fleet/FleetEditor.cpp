/*
 * Rebuilds the single-record editor into a window with two tabs, one for the fields and one for
 * the record's photos. The constructor takes the field grid and buttons out of the base layout and
 * places them anew; groupFields can later move fields from that grid into titled boxes. Photos are
 * read from the database only while their tab is showing: on opening it, on walking to another
 * record, and after a photo is added or deleted. Photo changes are written at once, apart from
 * saving the fields.
 */
#include "client/fleet/FleetEditor.h"

#include "client/framework/DateBox.h"
#include "common/Msg.h"
#include "client/framework/Tfm_DM.h"
#include "common/Log.h"
#include "client/fleet/FleetBook.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Turns letters to upper case as they are typed.
class UpperCase : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the text in place and accepts everything, so it converts but never rejects: "ab12"
    // becomes "AB12".
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};
}  // namespace

FleetEditor::FleetEditor(const PhotoKind& kind, QWidget* parent) : Tfm_BaseSingleEdit(parent), m_kind(kind) {
    // The base editor lays out the fields with the buttons under them; here the fields and
    // their buttons go onto the first of two tabs, the walk buttons above the tabs.
    QLayout* base = layout();
    QGridLayout* grid = formLayout();
    // The grid has to be detached before `base` is deleted, because a layout deletes the layouts
    // inside it and this grid is still used below and by groupFields. `base` itself must go
    // because a widget holds only one layout and a new one is set on this window further down.
    base->removeItem(grid);
    grid->setParent(nullptr);
    delete base;  // its button row goes with it; the buttons themselves stay

    lbl_Caption = new QLabel(this);
    lbl_Caption->setObjectName(QStringLiteral("lbl_Caption"));
    QFont f = lbl_Caption->font();
    f.setBold(true);
    lbl_Caption->setFont(f);
    lbl_Caption->setVisible(false);

    tab_Edit = new QTabWidget(this);
    tab_Edit->setObjectName(QStringLiteral("pgc_Edit"));
    tab_Base = new QWidget;
    tab_Base->setObjectName(QStringLiteral("tab_Base"));
    tab_Photo = new QWidget;
    tab_Photo->setObjectName(QStringLiteral("tab_Photo"));
    tab_Edit->addTab(tab_Base, QStringLiteral("基本信息"));
    tab_Edit->addTab(tab_Photo, QStringLiteral("图片资料"));

    m_basePage = new QVBoxLayout(tab_Base);
    m_basePage->addLayout(grid);
    lbl_Hint = new QLabel(tab_Base);
    lbl_Hint->setObjectName(QStringLiteral("lbl_Hint"));
    lbl_Hint->setStyleSheet(QStringLiteral("color: #0000a0;"));
    lbl_Hint->setVisible(false);
    m_basePage->addWidget(lbl_Hint);
    // The slot right after the grid and the hint, 2 at this point. groupFields inserts at it and
    // advances it, so boxes keep the order of the calls and stay above the stretch and the save
    // row.
    m_groupAt = m_basePage->count();
    m_basePage->addStretch();
    auto* saveRow = new QHBoxLayout;
    saveRow->addStretch();
    saveRow->addWidget(btn_Save);
    saveRow->addWidget(btn_Continue);
    saveRow->addWidget(btn_Exit);
    m_basePage->addLayout(saveRow);

    pnl_Photo = new PhotoStrip(m_kind, tab_Photo);
    btn_AddPic = new QPushButton(QStringLiteral("添加"), tab_Photo);
    btn_AddPic->setObjectName(QStringLiteral("btn_AddPic"));
    btn_DelPic = new QPushButton(QStringLiteral("删除"), tab_Photo);
    btn_DelPic->setObjectName(QStringLiteral("btn_DelPic"));
    btn_ExitPic = new QPushButton(QStringLiteral("退出"), tab_Photo);
    btn_ExitPic->setObjectName(QStringLiteral("btn_ExitPic"));
    // An auto-default button in a dialog can be triggered by Enter; these should act only when
    // pressed themselves.
    for (QPushButton* b : {btn_AddPic, btn_DelPic, btn_ExitPic})
        b->setAutoDefault(false);
    auto* photoPage = new QVBoxLayout(tab_Photo);
    photoPage->addWidget(pnl_Photo, 1);
    auto* photoRow = new QHBoxLayout;
    photoRow->addStretch();
    photoRow->addWidget(btn_AddPic);
    photoRow->addWidget(btn_DelPic);
    photoRow->addWidget(btn_ExitPic);
    photoPage->addLayout(photoRow);

    auto* top = new QHBoxLayout;
    top->addWidget(pnl_Navigate);
    top->addWidget(lbl_Caption, 1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(tab_Edit, 1);

    connect(btn_AddPic, &QPushButton::clicked, this, &FleetEditor::addPhoto);
    connect(btn_DelPic, &QPushButton::clicked, this, &FleetEditor::deletePhoto);
    // Forwards to the first tab's exit button, so leaving takes the same path from both tabs.
    connect(btn_ExitPic, &QPushButton::clicked, btn_Exit, &QPushButton::click);
    // Connected last, since adding the first tab already emits currentChanged and would call
    // tabChanged on a half-built window.
    connect(tab_Edit, &QTabWidget::currentChanged, this, &FleetEditor::tabChanged);
}

void FleetEditor::afterShow() {
    {
        // Keeps the switch back to the first tab from running tabChanged; the caption is cleared
        // below instead.
        const QSignalBlocker block(tab_Edit);
        tab_Edit->setCurrentIndex(0);
    }
    // A record being added has no key yet for photos to refer to. The first tab is selected
    // beforehand, so the tab being hidden is not the current one.
    tab_Edit->setTabVisible(1, EditMode != Add);
    btn_AddPic->setVisible(EditMode != View);
    btn_DelPic->setVisible(EditMode != View);
    showCaption(QString());
}

// Needed only while the photo tab is showing, as its pictures still belong to the record just
// left. On the first tab nothing is read; tabChanged loads the photos when the user switches.
void FleetEditor::afterWalk() {
    if (tab_Edit->currentWidget() == tab_Photo) {
        showCaption(ownerName());
        reloadPhotos();
    }
}

void FleetEditor::tabChanged(int index) {
    if (tab_Edit->widget(index) == tab_Photo) {
        showCaption(ownerName());
        reloadPhotos();
    } else {
        showCaption(QString());
    }
}

void FleetEditor::showCaption(const QString& text) {
    lbl_Caption->setText(text);
    lbl_Caption->setVisible(!text.isEmpty());
}

void FleetEditor::reloadPhotos() {
    const QVariant key = record().key();
    // Without a stored key the strip is emptied, so that pictures of the record shown before do
    // not linger.
    if (!key.isValid() || record().isNew())
        pnl_Photo->clear();
    else
        pnl_Photo->load(key);
}

void FleetEditor::addPhoto() {
    // The buttons are hidden when viewing, but a new record is stopped here as well: a photo row
    // needs its owner's key.
    if (EditMode == View || record().isNew())
        return;
    if (Photos::addFromFile(m_kind, record().key(), ownerName()))
        reloadPhotos();
}

void FleetEditor::deletePhoto() {
    if (EditMode == View)
        return;
    // Comes before the question because currentKey() below relies on a selected picture.
    if (pnl_Photo->current() < 0) {
        Msg::info(QStringLiteral("对不起,请先选择待删除的图片!"));
        return;
    }
    if (!Msg::ask(QStringLiteral("请确认是否删除〖") + ownerName() + QStringLiteral("〗的当前图片")))
        return;
    try {
        FleetBook::removePhoto(Tfm_DM::instance().connection(), m_kind.table, pnl_Photo->currentKey());
    } catch (const db::DbError& e) {
        // On failure the strip is left as it was and the success message is skipped.
        Log::dbFailure(lcUi(), e);
        Msg::info(QStringLiteral("对不起,删除") + m_kind.what + QStringLiteral("图片资料失败!"));
        return;
    }
    Msg::info(QStringLiteral("删除成功!"));
    reloadPhotos();
}

// The work waits for the event loop, so the window still has its old size when this returns.
// Passing `this` as context drops the call if the window is destroyed first.
void FleetEditor::fitToFields() {
    // The fields are built while the window is being shown and become visible only after
    // that; then the window takes the size they need (the tab widget keeps an older size
    // until it is told to drop it).
    QTimer::singleShot(0, this, [this] {
        tab_Base->layout()->activate();
        tab_Edit->updateGeometry();
        layout()->invalidate();
        layout()->activate();
        const QRect before = geometry();
        // At least 760 wide and never under the minimum size: a hint of 600 × 400 becomes 760 ×
        // 400 when the minimum is smaller. The move then spreads the growth around the old centre.
        resize(sizeHint().expandedTo(QSize(760, 0)).expandedTo(minimumSize()));
        move(before.center() - rect().center());
    });
}

void FleetEditor::setHint(const QString& text) {
    lbl_Hint->setText(text);
    lbl_Hint->setVisible(!text.isEmpty());
}

// Does nothing when the column has no field or the field is not a line edit. The edit is the
// validator's parent and frees it.
void FleetEditor::upperCaseField(const QString& column) {
    if (auto* e = qobject_cast<QLineEdit*>(field(column)))
        e->setValidator(new UpperCase(e));
}

// Copies the dates from the boxes into the record; an empty or invalid box stores null. Columns
// whose field is not a DateBox are skipped.
void FleetEditor::takeDates(const QStringList& columns) {
    for (const QString& column : columns)
        if (auto* box = qobject_cast<DateBox*>(field(column)))
            setValue(column, box->date().isValid() ? QVariant(box->date()) : QVariant());
}

// Moves existing fields and their labels from the form grid into a titled box, two fields to a
// row. Columns without a field are skipped and leave no gap.
QGroupBox* FleetEditor::groupFields(const QString& title, const QString& name, const QStringList& columns) {
    auto* box = new QGroupBox(title, tab_Base);
    box->setObjectName(name);
    auto* g = new QGridLayout(box);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(6);
    QGridLayout* grid = formLayout();
    int row = 0, col = 0;
    for (const QString& column : columns) {
        QWidget* w = field(column);
        if (!w)
            continue;
        // The widget the form holds: a chooser's text sits inside its holder.
        QWidget* cell = w;
        // Climbs to the direct child of the tab, since moving only the inner text would tear a
        // chooser apart.
        while (cell->parentWidget() && cell->parentWidget() != tab_Base)
            cell = cell->parentWidget();
        // The label is found by name: the part after the first underscore is kept, so "edt_A_B"
        // looks for "lbl_A_B". Without a match the field moves alone.
        auto* label = tab_Base->findChild<QLabel*>(QStringLiteral("lbl_") + w->objectName().section(u'_', 1),
                                                    Qt::FindDirectChildrenOnly);
        grid->removeWidget(cell);
        if (label)
            grid->removeWidget(label);
        const bool wide = qobject_cast<QPlainTextEdit*>(w) != nullptr;
        // A multi-line field needs a whole row, so a half-filled row is closed first.
        if (wide && col == 1) {
            ++row;
            col = 0;
        }
        if (label)
            g->addWidget(label, row, col * 2, Qt::AlignRight | (wide ? Qt::AlignTop : Qt::AlignVCenter));
        g->addWidget(cell, row, col * 2 + 1, 1, wide ? 3 : 1);
        // Fields A, B and a multi-line M land as A and B in row 0 and M across row 1; a field
        // after them starts row 2.
        if (wide || ++col > 1) {
            ++row;
            col = 0;
        }
    }
    // Columns 1 and 3 hold the fields, so extra width goes to them and not to the labels.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    m_basePage->insertWidget(m_groupAt++, box);
    return box;
}
