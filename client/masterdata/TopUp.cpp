#include "client/masterdata/TopUp.h"

#include "client/framework/DataEvents.h"

#include "client/framework/DateBox.h"
#include "client/framework/Formats.h"
#include "client/masterdata/MasterDataSupport.h"
#include "common/Msg.h"
#include "client/framework/TRefer.h"
#include "client/framework/TextWidth.h"
#include "client/framework/Tfm_DM.h"
#include "client/framework/WindowRegistry.h"
#include "common/Log.h"
#include "client/masterdata/CardBook.h"
#include "client/framework/RecordStore.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QComboBox>
#include <QCheckBox>

Tfm_TopUpList::Tfm_TopUpList(QWidget* parent) : Tfm_BaseSingle(parent) {
    btn_Add->setText(QStringLiteral("充值"));
    auto* h = qobject_cast<QHBoxLayout*>(pnl_Search->layout());
    dt_Start = new DateBox(pnl_Search);
    dt_Start->setObjectName(QStringLiteral("dt_Start"));
    dt_End = new DateBox(pnl_Search);
    dt_End->setObjectName(QStringLiteral("dt_End"));
    const QDate today = Tfm_DM::instance().today();
    dt_End->setDate(today);
    dt_Start->setDate(Tfm_DM::instance().DefaultStartDate(today));
    // Each insertion pushes cmb_Query one place to the right and `at` moves with it. If cmb_Query
    // stood at 1, the start box, the "至" label and the end box take 1, 2 and 3, and m_filterAt is
    // left at 4, directly before cmb_Query.
    int at = h->indexOf(cmb_Query);
    h->insertWidget(at++, dt_Start);
    h->insertWidget(at++, new QLabel(QStringLiteral("至"), pnl_Search));
    h->insertWidget(at++, dt_End);
    m_filterAt = at;
    h->insertWidget(h->indexOf(edt_Value), new QLabel(QStringLiteral("卡号："), pnl_Search));
    cmb_Query->setVisible(false);
    chk_ShowStop->setVisible(false);
    // Top-ups are not viewed: a double click does nothing.
    disconnect(gd_List, &QTableView::doubleClicked, this, nullptr);
}

// The label and the widget take one place each, so m_filterAt advances by two and the filters
// appear in the order of the calls. With m_filterAt at 4, the first filter fills 4 and 5 and the
// next one starts at 6.
void Tfm_TopUpList::addFilter(const QString& label, QWidget* filter) {
    auto* h = qobject_cast<QHBoxLayout*>(pnl_Search->layout());
    h->insertWidget(m_filterAt++, new QLabel(label, pnl_Search));
    h->insertWidget(m_filterAt++, filter);
}

// The base class goes first so that the hiding below has the last word on these widgets.
void Tfm_TopUpList::applyListMode() {
    Tfm_BaseSingle::applyListMode();
    for (QWidget* b : std::initializer_list<QWidget*>{btn_Edit, btn_View})
        showButton(b, false);  // tool bar buttons hide through their actions
    for (QWidget* w : std::initializer_list<QWidget*>{cmb_Query, chk_ShowStop})
        w->setVisible(false);
}

// Both bounds are inclusive, and a date box without a valid date drops its bound; with neither
// date the condition is empty and the list is not limited by date. A start later than the end
// matches no row, as BETWEEN does not swap its bounds. The text begins with " AND", so it has to
// follow an existing condition in a statement that aliases the top-up table as A.
db::SqlWhere Tfm_TopUpList::dateCondition() const {
    const QDate from = dt_Start->date(), to = dt_End->date();
    if (from.isValid() && to.isValid())
        return db::SqlWhere(QStringLiteral(" AND A.OPTDATE BETWEEN ? AND ?"), {from, to});
    if (from.isValid())
        return db::SqlWhere(QStringLiteral(" AND A.OPTDATE >=?"), {from});
    if (to.isValid())
        return db::SqlWhere(QStringLiteral(" AND A.OPTDATE <=?"), {to});
    return {};
}

// EditResult stays Rejected on every path, even after a top-up was booked, so a caller cannot tell
// from it whether anything changed; the refresh is done here instead.
void Tfm_TopUpList::OpenEditor(int mode, const QString&) {
    // Only "充值" opens a window; however it closes, the list is read again and shows its
    // last row.
    EditResult = QDialog::Rejected;
    if (mode != 1)
        return;
    Tfm_BaseForm* form = Windows::create(topUpClass(), this);
    if (!form) {
        Msg::info(QStringLiteral("对不起,该功能暂不可用!"));
        return;
    }
    form->exec();
    delete form;
    LoadList();
    walk(Last);
}

Tfm_TopUpEdit::Tfm_TopUpEdit(const QString& table, const QString& chooser, QWidget* parent)
    : Tfm_BaseForm(parent), m_table(table), m_chooser(chooser) {
    m_grid = new QGridLayout;
    edt_Code = cardField(QStringLiteral("edt_Code"), &btn_Code);
    dt_JYDate = new DateBox(this);
    dt_JYDate->setObjectName(QStringLiteral("dt_JYDate"));
    dt_JYDate->setDate(Tfm_DM::instance().today());
    edt_YE = new QLineEdit(this);
    edt_YE->setObjectName(QStringLiteral("edt_YE"));
    edt_YE->setReadOnly(true);
    // The balance is display only: Tab skips the box, but a click still reaches it so that the
    // figure can be selected and copied.
    edt_YE->setFocusPolicy(Qt::ClickFocus);
    edt_FSE = new QLineEdit(this);
    edt_FSE->setObjectName(QStringLiteral("edt_FSE"));
    edt_MEMO = new QLineEdit(this);
    edt_MEMO->setObjectName(QStringLiteral("edt_MEMO"));
    btn_Save = new QPushButton(QStringLiteral("充值(&S)"), this);
    btn_Save->setObjectName(QStringLiteral("btn_Save"));
    btn_Exit = new QPushButton(QStringLiteral("退出(&X)"), this);
    btn_Exit->setObjectName(QStringLiteral("btn_Exit"));
    // In a dialog an auto-default button is pressed by Enter, so without this Enter in an entry
    // field could start a top-up or close the window.
    for (QPushButton* b : {btn_Save, btn_Exit})
        b->setAutoDefault(false);
    connect(btn_Save, &QPushButton::clicked, this, [this] { topUp(); });
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    // editingFinished also fires when the box is left without typing, and setText resets the
    // modified flag, so only text typed by the user is looked up. The flag is cleared before
    // resolveCard because the look-up may take the focus and raise the signal a second time. When
    // no card is found the balance is cleared too, so that an earlier card's figure does not stay
    // on show.
    connect(edt_Code, &QLineEdit::editingFinished, this, [this] {
        if (!edt_Code->isModified())
            return;
        edt_Code->setModified(false);
        if (resolveCard(edt_Code))
            checkCard();
        else
            edt_YE->clear();
    });
    connect(btn_Code, &QToolButton::clicked, this, [this] {
        if (chooseCard(edt_Code))
            checkCard();
    });
}

// The button's name is the box's name with its prefix replaced: "edt_Code" gives "btn_Code".
// addRow finds the button by that same rule, so a box must be made here, under such a name, before
// its row is added. The text length is limited by the CODE column of the card table.
QLineEdit* Tfm_TopUpEdit::cardField(const QString& name, QToolButton** button) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    TextWidth::limit(e, TextWidth::ofColumn(m_table, QStringLiteral("CODE")));
    auto* b = new QToolButton(this);
    b->setObjectName(QStringLiteral("btn_") + name.section(u'_', 1));
    b->setText(QStringLiteral("◎"));
    // A click on the chooser leaves the focus in the box, so it does not raise editingFinished and
    // start a look-up of half-typed text.
    b->setFocusPolicy(Qt::NoFocus);
    *button = b;
    return e;
}

void Tfm_TopUpEdit::addRow(const QString& label, QWidget* field, bool required) {
    auto* l = new QLabel(label, this);
    if (required)
        l->setStyleSheet(QStringLiteral("color: maroon;"));
    m_grid->addWidget(l, m_row, 0, Qt::AlignRight | Qt::AlignVCenter);
    QWidget* holder = field;
    // A card box carries its chooser button.
    if (auto* e = qobject_cast<QLineEdit*>(field)) {
        // A line edit without a matching button, such as edt_MEMO, is placed in the grid as it is.
        if (auto* b = findChild<QToolButton*>(QStringLiteral("btn_") + e->objectName().section(u'_', 1))) {
            holder = new QWidget(this);
            auto* h = new QHBoxLayout(holder);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(0);
            h->addWidget(e);
            h->addWidget(b);
            // Focus given to the holder passes on to the entry box.
            holder->setFocusProxy(e);
        }
    }
    m_grid->addWidget(holder, m_row, 1);
    ++m_row;
}

// To be called once, as it installs the dialog's layout, which also takes over m_grid. The fixed
// size constraint ties the window to its size hint, so the minimum of 220 for the field column is
// what keeps the entries wide enough.
void Tfm_TopUpEdit::finishLayout() {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_Save);
    buttons->addWidget(btn_Exit);
    auto* v = new QVBoxLayout(this);
    v->addLayout(m_grid);
    v->addLayout(buttons);
    v->setSizeConstraint(QLayout::SetFixedSize);
    m_grid->setColumnMinimumWidth(1, 220);
}

bool Tfm_TopUpEdit::resolveCard(QLineEdit* box) {
    const QString typed = box->text().trimmed();
    if (typed.isEmpty()) {
        box->clear();
        return false;
    }
    try {
        if (RecordStore::codeTaken(Tfm_DM::instance().connection(), m_table, typed, QString(), {})) {
            box->setText(typed);
            return true;
        }
    } catch (const db::DbError& e) {
        Log::dbFailure(lcUi(), e);
        // the look-up below reads the table again and settles it
    }
    TRefer refer;
    const int r = refer.Lookup(m_chooser, typed, {}, 1);
    TRefer::Release(m_chooser);
    if (r == QDialog::Accepted && !refer.Text.trimmed().isEmpty()) {
        box->setText(refer.Text.trimmed());
        return true;
    }
    box->clear();
    box->setFocus();
    return false;
}

bool Tfm_TopUpEdit::chooseCard(QLineEdit* box) {
    TRefer refer;
    const int r = refer.Choose(m_chooser);
    TRefer::Release(m_chooser);
    if (r != QDialog::Accepted || refer.Text.trimmed().isEmpty())
        return false;
    box->setText(refer.Text.trimmed());
    box->setModified(false);
    return true;
}

void Tfm_TopUpEdit::checkCard() {
    const QString code = edt_Code->text().trimmed();
    if (code.isEmpty())
        return;
    auto refuse = [this](const QString& text) {
        if (!text.isEmpty())
            Msg::info(text);
        edt_Code->clear();
        edt_YE->clear();
        edt_Code->setFocus();
    };
    db::RowSet rows;
    try {
        rows = CardBook::row(Tfm_DM::instance().connection(), m_table, QStringLiteral("YE,STOP"), code);
    } catch (const db::DbError& e) {
        Log::dbFailure(lcUi(), e);
        refuse(QStringLiteral("对不起,读取数据表失败!"));
        return;
    }
    if (rows.isEmpty()) {
        refuse(QStringLiteral("对不起,该卡号不存在!"));
        return;
    }
    if (rows.value(0, QStringLiteral("STOP")).toInt() == 1) {
        refuse(QStringLiteral("对不起,该卡号已停用!"));
        return;
    }
    edt_YE->setText(Formats::number(Formats::toDecimal(rows.value(0, QStringLiteral("YE"))), QStringLiteral("0.##")));
}

// Text that is not a number becomes zero here rather than an error, which leaves checkedAmount
// with a single case to refuse.
db::Decimal Tfm_TopUpEdit::amount() const {
    return Tfm_DM::RoundTo(2, db::Decimal::parse(edt_FSE->text().trimmed()).value_or(db::Decimal()));
}

void Tfm_TopUpEdit::finishTopUp(const QString& code) {
    DataEvents::announce(m_table, code);  // the card lists show the new balance when next seen
    QVariant balance;
    try {
        balance = CardBook::balance(Tfm_DM::instance().connection(), m_table, code);
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcUi());
    }
    if (balance.isValid())
        Msg::info(QStringLiteral("充值成功,该卡充值后余额为(") + masterdata::plainNumber(balance) + QStringLiteral(")"));
    for (QLineEdit* e : {edt_Code, edt_YE, edt_FSE, edt_MEMO})
        e->clear();
    edt_Code->setFocus();
}

// Needed when saving starts while the cursor is still in the card box and editingFinished has not
// fired. It returns nothing: a number that cannot be settled leaves the box empty, which
// checkCodeAndDate then reports, so this step must come before that one.
void Tfm_TopUpEdit::settleCode() {
    if (!edt_Code->isModified())
        return;
    edt_Code->setModified(false);
    if (resolveCard(edt_Code))
        checkCard();
}

bool Tfm_TopUpEdit::checkCodeAndDate(const QString& emptyText) {
    if (edt_Code->text().trimmed().isEmpty()) {
        Msg::info(emptyText);
        edt_Code->setFocus();
        return false;
    }
    if (!dt_JYDate->date().isValid()) {
        Msg::info(QStringLiteral("对不起,充值日期不能为空!"));
        dt_JYDate->setFocus();
        return false;
    }
    return true;
}

std::optional<db::Decimal> Tfm_TopUpEdit::checkedAmount() {
    const db::Decimal fse = amount();
    if (fse.isZero()) {
        Msg::info(QStringLiteral("对不起,充值金额不能为空或零!"));
        edt_FSE->setFocus();
        return std::nullopt;
    }
    return fse;
}

std::optional<db::RowSet> Tfm_TopUpEdit::readCard(const QString& columns, const QString& code, const QString& missingText,
                                                  const QString& stoppedText) {
    db::RowSet card;
    try {
        card = CardBook::row(Tfm_DM::instance().connection(), m_table, columns, code);
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcUi());
        return std::nullopt;
    }
    if (card.isEmpty()) {
        Msg::info(missingText);
        return std::nullopt;
    }
    if (card.value(0, QStringLiteral("STOP")).toInt() == 1) {
        Msg::info(stoppedText);
        return std::nullopt;
    }
    return card;
}

void Tfm_TopUpEdit::recordTopUp(const std::function<void(db::Connection&)>& write, const QString& code) {
    if (!Msg::ask(QStringLiteral("请确认是否充值")))
        return;
    try {
        write(Tfm_DM::instance().connection());
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,充值失败!"), e, lcUi());
        return;
    }
    finishTopUp(code);
}
