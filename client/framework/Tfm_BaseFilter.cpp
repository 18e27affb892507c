#include "Tfm_BaseFilter.h"

#include "DateBox.h"
#include "TRefer.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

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
    dates->addWidget(dt_Begin);
    dates->addWidget(new QLabel(QStringLiteral("至"), this));
    dates->addWidget(dt_End);
    m_grid->addWidget(new QLabel(QStringLiteral("日　　期："), this), 0, 0, Qt::AlignRight);
    m_grid->addLayout(dates, 0, 1);
    int row = 1;
    for (int i = 0; i < m_criteria.size(); ++i) {
        const Criterion& c = m_criteria[i];
        auto* e = new QLineEdit(this);
        e->setObjectName(c.name.isEmpty() ? QStringLiteral("edt_Q%1").arg(i) : c.name);
        m_fields << e;
        m_keys << QString();
        m_grid->addWidget(new QLabel(c.label, this), row, 0, Qt::AlignRight);
        if (c.kind == Criterion::Plate || c.kind == Criterion::ChooserKey) {
            auto* holder = new QHBoxLayout;
            holder->setSpacing(0);
            holder->addWidget(e);
            auto* b = new QToolButton(this);
            b->setText(QStringLiteral("…"));
            b->setFocusPolicy(Qt::NoFocus);
            holder->addWidget(b);
            const QString list = c.kind == Criterion::Plate ? QStringLiteral("fm_Car") : c.listName;
            connect(b, &QToolButton::clicked, this, [this, i, e, list, kind = c.chooserKind] {
                TRefer refer;
                if (refer.Choose(list, kind, QStringLiteral("2")) == QDialog::Accepted) {
                    e->setText(refer.Text);
                    m_keys[i] = refer.Key;
                }
                TRefer::Release(list);
            });
            connect(e, &QLineEdit::textEdited, this, [this, i] { m_keys[i].clear(); });
            m_grid->addLayout(holder, row, 1);
        } else {
            m_grid->addWidget(e, row, 1);
        }
        ++row;
    }
    btn_OK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btn_OK->setObjectName(QStringLiteral("btn_OK"));
    btn_Exit = new QPushButton(QStringLiteral("退出(&X)"), this);
    btn_Exit->setObjectName(QStringLiteral("btn_Exit"));
    btn_OK->setAutoDefault(false);
    btn_Exit->setAutoDefault(false);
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

QLineEdit* Tfm_BaseFilter::criterionField(const QString& name) const {
    for (QLineEdit* e : m_fields)
        if (e->objectName() == name)
            return e;
    return nullptr;
}

db::SqlWhere Tfm_BaseFilter::dateRange(const QString& column, const QDate& begin, const QDate& end) {
    db::SqlWhere w;
    if (begin.isValid())
        w.add(QStringLiteral(" AND ") + column + QStringLiteral(" >= ?"), {begin});
    if (end.isValid())
        w.add(QStringLiteral(" AND ") + column + QStringLiteral(" < ?"), {end.addDays(1)});
    return w;
}

void Tfm_BaseFilter::ok() {
    db::SqlWhere w = dateRange(m_dateColumn, dt_Begin->date(), dt_End->date());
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
            w.add(db::SqlWhere::containing(QStringLiteral("B.CODE"), text));
            break;
        case Criterion::ChooserKey:
            if (!m_keys[i].isEmpty())
                w.add(QStringLiteral(" AND coalesce(") + c.column + QStringLiteral(",0) = ?"), {m_keys[i].toLongLong()});
            break;
        }
    }
    addConditions(w);
    FilterConditions = w;
    accept();
}
