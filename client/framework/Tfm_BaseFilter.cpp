/*
 * Builds a query dialog from declared criteria and turns what the user fills in into SQL
 * conditions with bound values. The constructor lays out the date range and one row per criterion;
 * addRange and addList append rows below them. m_fields and m_keys run parallel to m_criteria, so
 * one index links a box, its chosen key and its declaration. Chooser buttons get text and key from
 * TRefer, and typing over the text drops the key. ok() gathers the dates, criteria, further
 * ranges, lists and the window's own conditions in that order, stores them in FilterConditions and
 * accepts.
 */
#include "client/framework/Tfm_BaseFilter.h"

#include "common/AppIcons.h"

#include "client/framework/DateBox.h"
#include "client/framework/TRefer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

#include "client/framework/TimeBox.h"
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QTimeEdit* timeBox(QWidget* parent, const QString& name, const QTime& t) {
    auto* e = new TimeBox(t, parent);
    e->setObjectName(name);
    return e;
}
// Without a date the result is invalid whatever the time box says, and timeRange treats an invalid
// end as open.
QDateTime at(const DateBox* d, const QTimeEdit* t) {
    if (!d->date().isValid())
        return {};
    return QDateTime(d->date(), t ? t->time() : QTime(0, 0));
}
}  // namespace

Tfm_BaseFilter::Tfm_BaseFilter(const QString& caption, const QList<Criterion>& criteria, const QString& dateColumn, QWidget* parent)
    : Tfm_BaseForm(parent), m_criteria(criteria), m_dateColumn(dateColumn) {
    setObjectName(QStringLiteral("fm_Filter"));
    setWindowTitle(caption + QStringLiteral("『查询』"));
    m_grid = new QGridLayout;
    dt_Begin = new DateBox(this);
    dt_Begin->setObjectName(QStringLiteral("dt_Begin"));
    dt_End = new DateBox(this);
    dt_End->setObjectName(QStringLiteral("dt_End"));
    auto* dates = new QHBoxLayout;
    dates->setObjectName(QStringLiteral("lay_Dates"));
    dates->addWidget(dt_Begin);
    dates->addWidget(new QLabel(QStringLiteral("至"), this));
    dates->addWidget(dt_End);
    m_dateLabel = new QLabel(QStringLiteral("日　　期："), this);
    m_dateLabel->setObjectName(QStringLiteral("lbl_Date"));
    m_grid->addWidget(m_dateLabel, 0, 0, Qt::AlignRight);
    m_grid->addLayout(dates, 0, 1);
    int row = 1;
    for (int i = 0; i < m_criteria.size(); ++i) {
        const Criterion& c = m_criteria[i];
        auto* e = new QLineEdit(this);
        // An unnamed criterion is named by its index, so the third one becomes edt_Q2.
        e->setObjectName(c.name.isEmpty() ? QStringLiteral("edt_Q%1").arg(i) : c.name);
        m_fields << e;
        // Every field gets a key slot, even one without a chooser, because the two lists share
        // their index.
        m_keys << QString();
        m_grid->addWidget(new QLabel(c.label, this), row, 0, Qt::AlignRight);
        // Plate needs no listName, since its chooser is always fm_Car; a text criterion gets a
        // button only when it names a list.
        const bool chooses = c.kind == Criterion::Plate || c.kind == Criterion::ChooserKey || !c.listName.isEmpty();
        if (chooses) {
            auto* holder = new QHBoxLayout;
            holder->setSpacing(0);
            holder->addWidget(e);
            auto* b = new QToolButton(this);
            // Takes everything after the first underscore, so edt_CarNo gets the button btn_CarNo.
            b->setObjectName(QStringLiteral("btn_") + e->objectName().section(u'_', 1));
            b->setText(QStringLiteral("…"));
            // The button takes no focus, so the keyboard stays where it was when the button is
            // clicked.
            b->setFocusPolicy(Qt::NoFocus);
            holder->addWidget(b);
            const QString list = c.kind == Criterion::Plate ? QStringLiteral("fm_Car") : c.listName;
            // Guard and kind are looked up at each click, so functions set after construction
            // still take effect. The guard comes first and can stop the chooser from opening.
            connect(b, &QToolButton::clicked, this, [this, i, e, list, kind = c.chooserKind] {
                if (m_chooserGuards.contains(i) && !m_chooserGuards.value(i)())
                    return;
                TRefer refer;
                const QString k = m_chooserKinds.contains(i) ? m_chooserKinds.value(i)() : kind;
                // The non-empty third argument makes the chooser list stopped records too, so
                // older entries can still be queried.
                if (refer.Choose(list, k, QStringLiteral("2")) == QDialog::Accepted) {
                    e->setText(refer.Text);
                    m_keys[i] = refer.Key;
                }
                // Text and Key are already copied out, so the dialog can go after either outcome.
                TRefer::Release(list);
            });
            // A key belongs to the text it was chosen with, so editing by hand drops it. The
            // setText above does not fire textEdited, so a fresh pick keeps its key.
            connect(e, &QLineEdit::textEdited, this, [this, i] { m_keys[i].clear(); });
            if (c.pickOnly) {
                e->setReadOnly(true);
                // A read-only box ignores Delete and Backspace, so eventFilter has to handle them.
                e->installEventFilter(this);
            }
            m_grid->addLayout(holder, row, 1);
        } else {
            m_grid->addWidget(e, row, 1);
        }
        ++row;
    }
    // addRange and addList continue from this grid row.
    m_nextRow = row;
    btn_OK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btn_OK->setObjectName(QStringLiteral("btn_OK"));
    btn_Exit = new QPushButton(QStringLiteral("退出(&X)"), this);
    btn_Exit->setObjectName(QStringLiteral("btn_Exit"));
    btn_OK->setAutoDefault(false);
    btn_Exit->setAutoDefault(false);
    btn_OK->setIcon(AppIcons::command(btn_OK->objectName()));
    btn_Exit->setIcon(AppIcons::command(btn_Exit->objectName()));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_OK);
    buttons->addWidget(btn_Exit);
    auto* v = new QVBoxLayout(this);
    v->addLayout(m_grid);
    v->addStretch();
    v->addLayout(buttons);
    setMinimumWidth(420);
    connect(btn_OK, &QPushButton::clicked, this, &Tfm_BaseFilter::ok);
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

bool Tfm_BaseFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // An object that is not one of the fields gives index -1 and goes on to the base class.
        const int i = int(m_fields.indexOf(qobject_cast<QLineEdit*>(watched)));
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (i >= 0 && (key == Qt::Key_Delete || key == Qt::Key_Backspace)) {
            m_fields[i]->clear();
            m_keys[i].clear();
            return true;
        }
    }
    return Tfm_BaseForm::eventFilter(watched, event);
}

QLineEdit* Tfm_BaseFilter::criterionField(const QString& name) const {
    for (QLineEdit* e : m_fields)
        if (e->objectName() == name)
            return e;
    return nullptr;
}

void Tfm_BaseFilter::setDateLabel(const QString& text) {
    m_dateLabel->setText(text);
}

void Tfm_BaseFilter::withTimes() {
    // A second call must not add another pair of boxes. Once tm_Begin exists, ok() compares
    // instants instead of whole days.
    if (tm_Begin)
        return;
    auto* dates = findChild<QHBoxLayout*>(QStringLiteral("lay_Dates"));
    tm_Begin = timeBox(this, QStringLiteral("tm_Begin"), QTime(0, 0));
    tm_End = timeBox(this, QStringLiteral("tm_End"), QTime(23, 59, 59));
    // Position 1 lies between the start date and the "至" label; the end time goes last, after the
    // end date.
    dates->insertWidget(1, tm_Begin);
    dates->addWidget(tm_End);
}

Tfm_BaseFilter::Range Tfm_BaseFilter::addRange(const QString& label, const QString& column, const QString& name,
                                               const QString& prefix, bool timed) {
    Range r;
    r.begin = new DateBox(this);
    r.begin->setObjectName(QStringLiteral("dt_") + name + QStringLiteral("Begin"));
    r.end = new DateBox(this);
    r.end->setObjectName(QStringLiteral("dt_") + name + QStringLiteral("End"));
    r.beginTime = timed ? timeBox(this, QStringLiteral("tm_") + name + QStringLiteral("Begin"), QTime(0, 0)) : nullptr;
    r.endTime = timed ? timeBox(this, QStringLiteral("tm_") + name + QStringLiteral("End"), QTime(23, 59, 59)) : nullptr;
    auto* h = new QHBoxLayout;
    h->addWidget(r.begin);
    if (r.beginTime)
        h->addWidget(r.beginTime);
    h->addWidget(new QLabel(QStringLiteral("至"), this));
    h->addWidget(r.end);
    if (r.endTime)
        h->addWidget(r.endTime);
    m_grid->addWidget(new QLabel(label, this), m_nextRow, 0, Qt::AlignRight);
    m_grid->addLayout(h, m_nextRow++, 1);
    // The stored and the returned Range point to the same boxes, which lets addRangeTick find the
    // entry again by its begin box.
    m_ranges << RangeItem{r, column, prefix, h, nullptr, QString()};
    return r;
}

// Expects a Range returned by addRange of this dialog; one whose begin box is not found here
// yields nullptr and adds nothing.
QCheckBox* Tfm_BaseFilter::addRangeTick(const Range& range, const QString& text, const QString& name, const QString& condition) {
    for (RangeItem& item : m_ranges) {
        if (item.range.begin != range.begin)
            continue;
        auto* tick = new QCheckBox(text, this);
        tick->setObjectName(name);
        item.row->addWidget(tick);
        item.tick = tick;
        item.tickCondition = condition;
        QList<QWidget*> boxes = {range.begin, range.end};
        if (range.beginTime)
            boxes << range.beginTime << range.endTime;
        connect(tick, &QCheckBox::toggled, this, [boxes](bool on) {
            // Ticking clears the dates but leaves the times as they are. Unticking enables the
            // boxes again with the dates still empty.
            for (QWidget* w : boxes) {
                if (on)
                    if (auto* d = qobject_cast<DateBox*>(w))
                        d->clear();
                w->setEnabled(!on);
            }
        });
        return tick;
    }
    return nullptr;
}

void Tfm_BaseFilter::setChooserKind(const QString& criterionName, std::function<QString()> kind) {
    // The function is kept under the field's index and called at each button press; a name without
    // a field changes nothing.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i]->objectName() == criterionName)
            m_chooserKinds.insert(i, std::move(kind));
}

void Tfm_BaseFilter::setChooserGuard(const QString& criterionName, std::function<bool()> ready) {
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i]->objectName() == criterionName)
            m_chooserGuards.insert(i, std::move(ready));
}

void Tfm_BaseFilter::clearCriterion(const QString& criterionName) {
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i]->objectName() == criterionName) {
            m_fields[i]->clear();
            m_keys[i].clear();
        }
}

QComboBox* Tfm_BaseFilter::addList(const QString& label, const QString& column, const QString& name,
                                   const QStringList& entries, ListValue value) {
    auto* box = new QComboBox(this);
    box->setObjectName(name);
    // The blank entry keeps index 0 for "no condition" and moves the given entries to positions
    // from 1 on.
    box->addItem(QString());
    box->addItems(entries);
    m_grid->addWidget(new QLabel(label, this), m_nextRow, 0, Qt::AlignRight);
    m_grid->addWidget(box, m_nextRow++, 1);
    m_lists << ListItem{box, column, value};
    return box;
}

db::SqlWhere Tfm_BaseFilter::dateRange(const QString& column, const QDate& begin, const QDate& end) {
    db::SqlWhere w;
    if (begin.isValid())
        w.add(QStringLiteral(" AND ") + column + QStringLiteral(" >= ?"), {begin});
    // Comparing with the start of the next day takes in every time on the end date: an end of 31
    // May gives "< 1 June", so 31 May 18:00 matches.
    if (end.isValid())
        w.add(QStringLiteral(" AND ") + column + QStringLiteral(" < ?"), {end.addDays(1)});
    return w;
}

db::SqlWhere Tfm_BaseFilter::timeRange(const QString& column, const QDateTime& begin, const QDateTime& end) {
    db::SqlWhere w;
    if (begin.isValid())
        w.add(QStringLiteral(" AND ") + column + QStringLiteral(" >= ?"), {begin});
    if (end.isValid())
        w.add(QStringLiteral(" AND ") + column + QStringLiteral(" <= ?"), {end});
    return w;
}

void Tfm_BaseFilter::ok() {
    // Either end may be left open; with both empty the range adds no condition.
    db::SqlWhere w = tm_Begin ? timeRange(m_dateColumn, at(dt_Begin, tm_Begin), at(dt_End, tm_End))
                              : dateRange(m_dateColumn, dt_Begin->date(), dt_End->date());
    for (int i = 0; i < m_criteria.size(); ++i) {
        const Criterion& c = m_criteria[i];
        const QString text = m_fields[i]->text().trimmed();
        if (text.isEmpty())
            continue;
        switch (c.kind) {
        case Criterion::Contains:
            w.add(db::SqlWhere::containing(c.column, text));
            break;
        case Criterion::Equals:
            w.add(db::SqlWhere::equalsText(c.column, text));
            break;
        case Criterion::Plate:
            // The column is fixed, so the list's query must have a table under the alias B with a
            // CODE column.
            w.add(db::SqlWhere::containing(QStringLiteral("B.CODE"), text));
            break;
        case Criterion::ChooserKey:
            // The condition rests on the key, not on the shown text; an empty key or "0" adds
            // nothing.
            if (!m_keys[i].isEmpty() && m_keys[i] != QStringLiteral("0"))
                w.add(QStringLiteral(" AND coalesce(") + c.column + QStringLiteral(",0) = ?"), {m_keys[i].toLongLong()});
            break;
        }
    }
    for (const RangeItem& r : m_ranges) {
        // A tick's condition stands alone: neither the prefix nor the dates of that range are
        // added.
        if (r.tick && r.tick->isChecked()) {
            w.add(r.tickCondition);
            continue;
        }
        const db::SqlWhere range = r.range.beginTime
                                       ? timeRange(r.column, at(r.range.begin, r.range.beginTime), at(r.range.end, r.range.endTime))
                                       : dateRange(r.column, r.range.begin->date(), r.range.end->date());
        // Without this check the prefix of an unfilled range would narrow the result by itself.
        if (range.isEmpty())
            continue;
        w.add(r.prefix);
        w.add(range);
    }
    for (const ListItem& l : m_lists) {
        const int i = l.box->currentIndex();
        // Index 0 is the blank entry and -1 means no selection.
        if (i <= 0 || l.box->currentText().isEmpty())
            continue;
        // By position the blank entry is discounted: with entries "A" and "B", choosing "B" is
        // index 2 and compares with 1.
        if (l.value == ByText)
            w.add(db::SqlWhere::equalsText(l.column, l.box->currentText()));
        else
            w.add(QStringLiteral(" AND coalesce(") + l.column + QStringLiteral(",0) = ?"), {i - 1});
    }
    addConditions(w);
    // Set before accept(), so the conditions are ready when the dialog closes; leaving with
    // btn_Exit keeps the earlier value.
    FilterConditions = w;
    accept();
}
