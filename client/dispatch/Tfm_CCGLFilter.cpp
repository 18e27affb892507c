/*
 * Builds the search dialog for trips and turns its entries into SQL conditions. The constructor
 * extends the grid the base filter has already laid out: times beside the dispatch dates, further
 * rows below and chooser buttons next to some text boxes. addConditions later reads these controls
 * and appends to the base's conditions, leaving out whatever is empty. The return range and the
 * box for vehicles not yet back exclude each other, both on screen and in the SQL.
 */
#include "client/dispatch/Tfm_CCGLFilter.h"

#include "client/framework/DateBox.h"
#include "client/framework/TRefer.h"
#include "client/framework/Tfm_DM.h"
#include "client/framework/TimeBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>
#include <QToolButton>

namespace {

using Criterion = Tfm_BaseFilter::Criterion;

// A and B are table aliases that the query receiving the conditions must define. The edt_ names
// are looked up again by addChooser.
QList<Criterion> queryCriteria() {
    return {
        {QStringLiteral("车 牌 号："), Criterion::Plate, QStringLiteral("B.CODE"), QStringLiteral("edt_CarNo"), {}, {}},
        {QStringLiteral("车    队："), Criterion::ChooserKey, QStringLiteral("B.SSCD"), QStringLiteral("edt_Fleet"),
         QStringLiteral("fm_Dictionary"), QStringLiteral("020")},
        {QStringLiteral("用车部门："), Criterion::Contains, QStringLiteral("A.DEPTNAME"), QStringLiteral("edt_DeptName"), {}, {}},
        {QStringLiteral("用 车 人："), Criterion::Contains, QStringLiteral("A.USENAME"), QStringLiteral("edt_UseName"), {}, {}},
        {QStringLiteral("驾 驶 员："), Criterion::Contains, QStringLiteral("A.DRIVERNAME"), QStringLiteral("edt_DriverName"), {},
         {}},
        {QStringLiteral("ETC 卡号："), Criterion::Contains, QStringLiteral("A.ETC"), QStringLiteral("edt_ETC"), {}, {}},
    };
}

QTimeEdit* timeBox(QWidget* parent, const char* name, const QTime& t) {
    auto* e = new TimeBox(t, parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// The date decides: without one the result is invalid and the time is ignored. The preset 23:59:59
// alone thus sets no limit.
QDateTime moment(const DateBox* d, const QTimeEdit* t) {
    if (!d->date().isValid())
        return {};
    return QDateTime(d->date(), t->time());
}

}  // namespace

Tfm_CCGLFilter::Tfm_CCGLFilter(QWidget* parent)
    : Tfm_BaseFilter(QStringLiteral("出车记录"), queryCriteria(), QStringLiteral("A.DTDATE"), parent) {
    setObjectName(QStringLiteral("fm_CCGLFilter"));
    QGridLayout* g = layoutGrid();
    // The first row: dispatch time, dates with times.
    if (auto* l = qobject_cast<QLabel*>(g->itemAtPosition(0, 0)->widget()))
        l->setText(QStringLiteral("出车时间："));
    tm_Begin = timeBox(this, "tm_Begin", QTime(0, 0));
    tm_End = timeBox(this, "tm_End", QTime(23, 59, 59));
    // Position 1 puts the start time right behind the first date box; the end time goes to the end
    // of the row.
    if (auto* dates = qobject_cast<QHBoxLayout*>(g->itemAtPosition(0, 1)->layout())) {
        dates->insertWidget(1, tm_Begin);
        dates->addWidget(tm_End);
    }
    // Starts below the rows of the base. Label and control share a row, and the counter moves on
    // only after the control is placed.
    int row = g->rowCount();
    chk_NotBack = new QCheckBox(this);
    chk_NotBack->setObjectName(QStringLiteral("chk_NotBack"));
    g->addWidget(new QLabel(QStringLiteral("出车未回车："), this), row, 0, Qt::AlignRight);
    g->addWidget(chk_NotBack, row++, 1);
    dt_BackBegin = new DateBox(this);
    dt_BackBegin->setObjectName(QStringLiteral("dt_BackBegin"));
    dt_BackEnd = new DateBox(this);
    dt_BackEnd->setObjectName(QStringLiteral("dt_BackEnd"));
    tm_BackBegin = timeBox(this, "tm_BackBegin", QTime(0, 0));
    tm_BackEnd = timeBox(this, "tm_BackEnd", QTime(23, 59, 59));
    auto* back = new QHBoxLayout;
    back->addWidget(dt_BackBegin);
    back->addWidget(tm_BackBegin);
    back->addWidget(new QLabel(QStringLiteral("至"), this));
    back->addWidget(dt_BackEnd);
    back->addWidget(tm_BackEnd);
    g->addWidget(new QLabel(QStringLiteral("回车时间："), this), row, 0, Qt::AlignRight);
    g->addLayout(back, row++, 1);
    cmb_YCType = new QComboBox(this);
    cmb_YCType->setObjectName(QStringLiteral("cmb_YCType"));
    // The blank first entry stands for no restriction; addConditions tests for index 0, so it has
    // to stay first.
    cmb_YCType->addItems({QString(), QStringLiteral("贵宾"), QStringLiteral("职员")});
    g->addWidget(new QLabel(QStringLiteral("用车人类别："), this), row, 0, Qt::AlignRight);
    g->addWidget(cmb_YCType, row++, 1);
    setMinimumWidth(560);
    Tfm_DM& dm = Tfm_DM::instance();
    dt_Begin->setDate(dm.DefaultStartDate(dm.today()));
    dt_End->setDate(dm.today());

    // A trip without a return has no return time to search by, so the dates are cleared as well as
    // locked. Unticking unlocks the boxes but does not bring the old dates back.
    connect(chk_NotBack, &QCheckBox::toggled, this, [this](bool on) {
        for (DateBox* d : {dt_BackBegin, dt_BackEnd}) {
            if (on)
                d->clear();
            d->setEnabled(!on);
        }
        tm_BackBegin->setEnabled(!on);
        tm_BackEnd->setEnabled(!on);
    });

    // The choosers of this dialog fill their box with the chosen name only.
    addChooser(QStringLiteral("edt_UseName"), [this](QString& list, QString& kind) {
        // Evaluated at each click, so it follows the current category: 贵宾 opens fm_GBXX, while 职员
        // and the blank entry open fm_Driver.
        list = cmb_YCType->currentText() == QStringLiteral("贵宾") ? QStringLiteral("fm_GBXX") : QStringLiteral("fm_Driver");
        kind.clear();
    });
    addChooser(QStringLiteral("edt_DriverName"), [](QString& list, QString& kind) {
        list = QStringLiteral("fm_Driver");
        kind = QStringLiteral("驾驶员");
    });
    addChooser(QStringLiteral("edt_ETC"), [](QString& list, QString& kind) {
        list = QStringLiteral("fm_ETC");
        kind.clear();
    });
}

// Adds a button beside an existing criterion box. The callback supplies list name and kind at
// click time, and the click handler keeps its own copy because the parameter is gone by then.
void Tfm_CCGLFilter::addChooser(const QString& fieldName, const std::function<void(QString&, QString&)>& list) {
    QLineEdit* e = criterionField(fieldName);
    if (!e)
        return;
    QGridLayout* g = layoutGrid();
    int row = 0, col = 0, rs = 0, cs = 0;
    // Takes the row from the box's own grid position, so the box must sit directly in this grid.
    // The button goes into column 2 of that row.
    g->getItemPosition(g->indexOf(e), &row, &col, &rs, &cs);
    auto* b = new QToolButton(this);
    // Takes the part after the first underscore: edt_UseName gives btn_UseName.
    b->setObjectName(QStringLiteral("btn_") + fieldName.section(u'_', 1));
    b->setText(QStringLiteral("…"));
    b->setFocusPolicy(Qt::NoFocus);
    g->addWidget(b, row, 2);
    connect(b, &QToolButton::clicked, this, [e, list] {
        QString name, kind;
        list(name, kind);
        TRefer refer;
        // Cancelling keeps the text already in the box. The release below runs in both cases.
        if (refer.Choose(name, kind) == QDialog::Accepted)
            e->setText(refer.Text);
        TRefer::Release(name);
    });
}

// Both limits are inclusive, and one alone gives an open range. With neither, the result is empty
// and adds no condition. The moments are bound as parameters, but the column goes into the SQL
// text as it is, so pass only names fixed in code.
db::SqlWhere Tfm_CCGLFilter::timeRange(const QString& column, const QDateTime& from, const QDateTime& to) {
    db::SqlWhere w;
    if (from.isValid() && to.isValid())
        w.add(QStringLiteral(" AND ") + column + QStringLiteral(" BETWEEN ? AND ?"), {from, to});
    else if (from.isValid())
        w.add(QStringLiteral(" AND ") + column + QStringLiteral(" >= ?"), {from});
    else if (to.isValid())
        w.add(QStringLiteral(" AND ") + column + QStringLiteral(" <= ?"), {to});
    return w;
}

void Tfm_CCGLFilter::addConditions(db::SqlWhere& where) {
    // The base limits the dispatch to whole days; the times narrow it within them.
    where.add(timeRange(QStringLiteral("A.DTDATE"), moment(dt_Begin, tm_Begin), moment(dt_End, tm_End)));
    // The tick box takes precedence: the return range is not read at all while it is set.
    if (chk_NotBack->isChecked())
        where.add(QStringLiteral(" AND A.SCDATE IS NULL"));
    else
        where.add(timeRange(QStringLiteral("A.SCDATE"), moment(dt_BackBegin, tm_BackBegin), moment(dt_BackEnd, tm_BackEnd)));
    if (cmb_YCType->currentIndex() > 0)
        where.add(db::SqlWhere::equalsText(QStringLiteral("A.YCTYPE"), cmb_YCType->currentText()));
}
