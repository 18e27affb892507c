/*
 * Builds the operation log's search panel and detail grid, and turns the panel into SQL
 * conditions. Moving to another row or resetting the model leads to showChanges, which reads that
 * entry through AuditBook and fills the grid. m_table decides between two modes: while it is empty
 * the boxes filter the log, and once showRecordHistory sets it the record's table and key take
 * their place beside the dates.
 */
#include "client/audit/Tfm_OperLog.h"

#include "client/audit/AuditBook.h"
#include "client/framework/DateBox.h"
#include "client/framework/Tfm_BaseFilter.h"
#include "client/framework/Tfm_DM.h"
#include "common/Log.h"
#include "common/Msg.h"
#include "schema/AuditLog.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A decimal without its trailing zeros ("120.50000000" → "120.5"); other text as it is.
QString shownValue(const std::optional<QString>& v) {
    // Only a missing value becomes (空); an empty string passes through as it is, so the two stay
    // distinguishable in the grid.
    if (!v)
        return QStringLiteral("(空)");
    static const QRegularExpression decimal(QStringLiteral(R"(^-?\d+\.\d+$)"));
    // The point is required: without this test an integer such as 1200 would lose its zeros in the
    // loop below and show as 12.
    if (!decimal.match(*v).hasMatch())
        return *v;
    QString s = *v;
    while (s.endsWith(u'0'))
        s.chop(1);
    // 5.00 has been cut to "5." by now, so the point goes too. The point also stops the loop
    // before the whole part, so 100.00 gives 100.
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

}  // namespace

Tfm_OperLog::Tfm_OperLog(QWidget* parent) : Tfm_BaseOperate(parent) {
    setObjectName(QStringLiteral("fm_OperLog"));
    setWindowTitle(QStringLiteral("操作日志"));
    RightCode = QStringLiteral("0605");
    ReportCode = QStringLiteral("06005");
    setDateLabel(QStringLiteral("操作时间："));
    // The log grows by every change of every workstation: it opens on the last seven days.
    dt_Begin->setDate(Tfm_DM::instance().today().addDays(-6));
    setSearchBox(QStringLiteral("记录："), QStringLiteral("A.IDENT"));
    edt_CarNo->setToolTip(QStringLiteral("车牌号、申请单号、卡号、编码或名称"));

    edt_User = new QLineEdit(pnl_Search);
    edt_User->setObjectName(QStringLiteral("edt_User"));
    edt_User->setMaximumWidth(120);
    addSearchItem(QStringLiteral("用户："), edt_User);
    onEnter(edt_User, [this] { searchPlate(); });

    cmb_Table = new QComboBox(pnl_Search);
    cmb_Table->setObjectName(QStringLiteral("cmb_Table"));
    // The caption is for the user and the item data for the query; empty data means no condition
    // in panelConditions.
    cmb_Table->addItem(QStringLiteral("全部"), QString());
    for (const schema::audit::LoggedTable& t : schema::audit::tables())
        cmb_Table->addItem(t.caption, t.name);
    addQuickBox(QStringLiteral("数据："), cmb_Table);

    cmb_Action = new QComboBox(pnl_Search);
    cmb_Action->setObjectName(QStringLiteral("cmb_Action"));
    cmb_Action->addItem(QStringLiteral("全部"), QString());
    cmb_Action->addItem(QStringLiteral("新增"), QStringLiteral("I"));
    cmb_Action->addItem(QStringLiteral("修改"), QStringLiteral("U"));
    cmb_Action->addItem(QStringLiteral("删除"), QStringLiteral("D"));
    addQuickBox(QStringLiteral("操作："), cmb_Action);

    gd_Changes = new QTableWidget(0, 3, this);
    gd_Changes->setObjectName(QStringLiteral("gd_Changes"));
    gd_Changes->setHorizontalHeaderLabels({QStringLiteral("字段"), QStringLiteral("原值"), QStringLiteral("新值")});
    gd_Changes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gd_Changes->verticalHeader()->hide();
    gd_Changes->horizontalHeader()->setStretchLastSection(true);
    gd_Changes->setColumnWidth(0, 140);
    gd_Changes->setColumnWidth(1, 320);
    gd_Changes->setMaximumHeight(180);
    // Relies on the base form's layout being a QVBoxLayout, as the cast does no check.
    static_cast<QVBoxLayout*>(layout())->addWidget(gd_Changes);

    for (QWidget* b : {static_cast<QWidget*>(btn_Add), static_cast<QWidget*>(btn_Edit), static_cast<QWidget*>(btn_Delete),
                       static_cast<QWidget*>(btn_View), static_cast<QWidget*>(btn_Query)})
        showButton(b, false);
    connect(gd_List->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showChanges(); });
    // A reset clears the selection model without emitting currentRowChanged, so without this the
    // grid would keep the columns of an entry from the former list.
    connect(model(), &QAbstractItemModel::modelReset, this, [this] { showChanges(); });
}

QList<ListColumn> Tfm_OperLog::listColumns() const {
    using C = ListColumn;
    return {C::text(QStringLiteral("LOGTIME"), QStringLiteral("操作时间")).width(150).count(),
            C::text(QStringLiteral("USERCODE"), QStringLiteral("用户")).width(90),
            C::text(QStringLiteral("HOSTNAME"), QStringLiteral("工作站")).width(110),
            C::text(QStringLiteral("TABLECAPTION"), QStringLiteral("数据")).width(90),
            C::text(QStringLiteral("IDENT"), QStringLiteral("记录")).width(160),
            C::text(QStringLiteral("ACTIONNAME"), QStringLiteral("操作")).width(50),
            C::text(QStringLiteral("CHANGETEXT"), QStringLiteral("变更内容")).width(420),
            C::text(QStringLiteral("TABLENAME"), QStringLiteral("表名")).hidden(),
            C::text(QStringLiteral("RECKEY"), QStringLiteral("记录编号")).hidden()};
}

db::SqlWhere Tfm_OperLog::panelConditions() const {
    db::SqlWhere w = Tfm_BaseFilter::dateRange(dateColumn(), dt_Begin->date(), dt_End->date());
    // For one record's history only the dates, table and key count. The identity shown in
    // edt_CarNo is not a condition, so entries of the record logged under another identity are
    // found too.
    if (!m_table.isEmpty()) {
        w.add(QStringLiteral(" AND A.TABLENAME = ?"), {m_table});
        w.add(db::SqlWhere::equalsText(QStringLiteral("A.RECKEY"), m_key));
        return w;
    }
    const QString ident = edt_CarNo->text().trimmed();
    if (!ident.isEmpty())
        w.add(db::SqlWhere::containing(QStringLiteral("A.IDENT"), ident));
    const QString user = edt_User->text().trimmed();
    if (!user.isEmpty())
        w.add(db::SqlWhere::containing(QStringLiteral("A.USERCODE"), user));
    const QString table = cmb_Table->currentData().toString();
    if (!table.isEmpty())
        w.add(QStringLiteral(" AND A.TABLENAME = ?"), {table});
    const QString action = cmb_Action->currentData().toString();
    if (!action.isEmpty())
        w.add(QStringLiteral(" AND A.ACTION = ?"), {action});
    return w;
}

void Tfm_OperLog::applyListMode() {
    // The base goes first so that hiding the buttons has the last word.
    Tfm_BaseOperate::applyListMode();
    for (QWidget* b : {static_cast<QWidget*>(btn_Add), static_cast<QWidget*>(btn_Edit), static_cast<QWidget*>(btn_Delete),
                       static_cast<QWidget*>(btn_View), static_cast<QWidget*>(btn_Query)})
        showButton(b, false);
}

void Tfm_OperLog::showRecordHistory(const QString& table, const QString& key, const QString& identity) {
    // Only this method sets m_table, and from here on panelConditions follows the record instead
    // of the boxes. The upper-cased name also serves the findData lookup below.
    m_table = table.toUpper();
    m_key = key;
    dt_Begin->clear();
    dt_End->clear();
    edt_CarNo->setText(identity);
    const int at = cmb_Table->findData(m_table);
    // Signals are held back so that nothing listening to the box reacts to this change; the list
    // is loaded once, at the end. A table missing from the box falls back to index 0, 全部.
    cmb_Table->blockSignals(true);
    cmb_Table->setCurrentIndex(at < 0 ? 0 : at);
    cmb_Table->blockSignals(false);
    for (QWidget* w : {static_cast<QWidget*>(edt_CarNo), static_cast<QWidget*>(btn_CarNo), static_cast<QWidget*>(edt_User),
                       static_cast<QWidget*>(cmb_Table), static_cast<QWidget*>(dt_Begin), static_cast<QWidget*>(dt_End)})
        w->setEnabled(false);
    if (isOpen())
        LoadList();
}

void Tfm_OperLog::showChanges() {
    // Emptied before anything can return, so a missing current row or a failed read leaves an
    // empty grid, not the former entry's values.
    gd_Changes->setRowCount(0);
    const int row = currentRow();
    if (row < 0)
        return;
    QList<schema::audit::Change> changes;
    try {
        changes = AuditBook::changes(Tfm_DM::instance().connection(), keyOf(row));
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcUi());
        return;
    }
    // For a deleted record the new-value column stays blank, where shownValue would print (空) for
    // a missing value.
    const bool deleted = model()->value(row, QStringLiteral("ACTION")).toString() == QLatin1String("D");
    gd_Changes->setRowCount(int(changes.size()));
    for (int i = 0; i < changes.size(); ++i) {
        const schema::audit::Change& c = changes[i];
        gd_Changes->setItem(i, 0, new QTableWidgetItem(c.column));
        gd_Changes->setItem(i, 1, new QTableWidgetItem(shownValue(c.oldValue)));
        gd_Changes->setItem(i, 2, new QTableWidgetItem(deleted ? QString() : shownValue(c.newValue)));
    }
}
