#include "client/fleet/FleetRegister.h"

#include "common/Msg.h"
#include "client/framework/SmsQueue.h"
#include "client/framework/Tfm_DM.h"
#include "client/framework/WindowRegistry.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

FleetRegister::FleetRegister(const Setup& setup, QWidget* parent) : Tfm_BaseSingle(parent), m_setup(setup) {
    QMenu* add = addMenu();
    add->addAction(QStringLiteral("基本信息"), this, &FleetRegister::addRecord)->setObjectName(QStringLiteral("act_AddBase"));
    add->addAction(QStringLiteral("图片资料"), this, &FleetRegister::addPhoto)->setObjectName(QStringLiteral("act_AddPhoto"));
    addImportCommand(m_setup.importClass);

    btn_SMS = new QToolButton(this);
    btn_SMS->setObjectName(QStringLiteral("btn_SMS"));
    btn_SMS->setText(QStringLiteral("群发"));
    btn_SMS->setAutoRaise(true);
    btn_SMS->setMinimumWidth(56);
    auto* sms = new QMenu(btn_SMS);
    sms->addAction(QStringLiteral("群 发"), this, &FleetRegister::sendGroupMessage)->setObjectName(QStringLiteral("act_SMS"));
    sms->addAction(QStringLiteral("全 选"), this, &FleetRegister::selectAllMarks)->setObjectName(QStringLiteral("act_SelectAll"));
    sms->addAction(QStringLiteral("全 消"), this, &FleetRegister::clearAllMarks)->setObjectName(QStringLiteral("act_SelectNone"));
    btn_SMS->setMenu(sms);
    // The face of the button sends at once; only the arrow beside it opens the menu.
    btn_SMS->setPopupMode(QToolButton::MenuButtonPopup);
    connect(btn_SMS, &QToolButton::clicked, this, &FleetRegister::sendGroupMessage);

    btn_Select2 = new QToolButton(this);
    btn_Select2->setObjectName(QStringLiteral("btn_Select2"));
    btn_Select2->setText(QStringLiteral("选择"));
    btn_Select2->setAutoRaise(true);
    btn_Select2->setMinimumWidth(56);
    connect(btn_Select2, &QToolButton::clicked, this, &FleetRegister::choose);
    showWhileChoosing(btn_Select2);

    // After "打印", before the framework's "选择".
    QAction* before = nullptr;
    // A tool bar wraps each widget in an action, and inserting needs that action rather than the
    // button. If btn_Select is not on the bar, before stays null and insertWidget appends at the
    // end.
    for (QAction* a : tb_List->actions())
        if (tb_List->widgetForAction(a) == btn_Select) {
            before = a;
            break;
        }
    tb_List->insertWidget(before, btn_SMS);
    // Both go before the same action, so the one inserted last stands nearer to btn_Select.
    tb_List->insertWidget(before, btn_Select2);
}

QComboBox* FleetRegister::addSearchBox(const QString& name, const QString& label, const QStringList& items) {
    auto* h = qobject_cast<QHBoxLayout*>(pnl_Search->layout());
    auto* box = new QComboBox(pnl_Search);
    box->setObjectName(name);
    box->addItems(items);
    box->setMinimumWidth(80);
    // Relies on the panel having a QHBoxLayout that ends in a stretch. With 3 items the label goes
    // to 2, the box to 3, and the stretch moves to 4.
    const int at = h->count() - 1;  // before the closing stretch
    h->insertWidget(at, new QLabel(label, pnl_Search));
    h->insertWidget(at + 1, box);
    // Connected after addItems, because filling an empty combo box changes its index and would
    // already ask for a reload. Changes made before the list is open are ignored.
    connect(box, &QComboBox::currentIndexChanged, this, [this] {
        if (isOpen())
            LoadList();
    });
    return box;
}

void FleetRegister::applyListMode() {
    Tfm_BaseSingle::applyListMode();
    showButton(btn_SMS, ListMode == Browse);
}

// The status is passed as a bound value beside its question mark, never pasted into the SQL. The
// conditions name the alias A, which the list's query therefore has to use.
db::SqlWhere FleetRegister::conditions() const {
    db::SqlWhere w = searchCondition();
    w.add(filterConditions());
    if (cmb_Status && !cmb_Status->currentText().isEmpty())
        w.add(QStringLiteral(" AND A.STATUS=?"), {cmb_Status->currentText()});
    w.add(Tfm_DM::instance().FleetCondition(QStringLiteral("A.SSCD")));
    if (hidesStopped())
        w.add(stopCondition());
    return w;
}

int FleetRegister::markedCount() const {
    int n = 0;
    for (int r = 0; r < rowCount(); ++r)
        if (model()->value(r, QStringLiteral("SMS")).toInt() == 1)
            ++n;
    return n;
}

void FleetRegister::setAllMarks(int mark) {
    // Painting is held back so that the view is redrawn once and not for each changed row.
    gd_List->setUpdatesEnabled(false);
    model()->setAllMarks(QStringLiteral("SMS"), mark);
    gd_List->setUpdatesEnabled(true);
    // An empty list has no first row to go to, so the current row is moved only when there is one.
    if (rowCount() > 0) {
        const QModelIndex first = gd_List->model()->index(0, 0);
        gd_List->clearSelection();
        gd_List->setCurrentIndex(first);
        gd_List->scrollTo(first);
    }
}

void FleetRegister::sendGroupMessage() {
    if (!checkRight(QStringLiteral("08")))
        return;
    if (markedCount() == 0) {
        Msg::info(m_setup.noMarkText);
        return;
    }
    Tfm_BaseForm* form = Windows::create(m_setup.smsClass, this);
    // RowsInput is a separate base class, so only a dynamic_cast gets there from the form. A null
    // form casts to null as well, and deleting null does nothing, so one branch covers both cases.
    auto* rows = dynamic_cast<SmsQueue::RowsInput*>(form);
    if (!rows) {
        delete form;
        Msg::info(QStringLiteral("对不起,短信群发功能暂不可用!"));
        return;
    }
    // The rows must be in place before exec, which returns only once the window is closed.
    rows->setRows(model()->rowsWithMarks());
    form->exec();
    delete form;
}

void FleetRegister::addPhoto() {
    if (!checkRight(QStringLiteral("01")))
        return;
    if (rowCount() == 0) {
        Msg::info(QStringLiteral("对不起,当前无数据!"));
        return;
    }
    // The outcome is not looked at because addFromFile tells the user of success or failure
    // itself.
    Photos::addFromFile(m_setup.photo, currentValue(QStringLiteral("AUTOID")),
                        currentValue(m_setup.nameColumn).toString().trimmed());
}

