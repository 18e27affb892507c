/*
 * Runs the window in which one record is viewed, added or edited, building its boxes from the
 * field declarations of the derived window. The record in memory is the centre: a change in a box
 * goes through readField() into it, and setValue() and showField() bring its values back to the
 * boxes. The options must be set before the first show, which loads the record, builds the fields,
 * applies the mode and fills the boxes. Saving reads pending input, runs the checks, writes, and
 * then closes or starts the next new record.
 */
#include "client/framework/Tfm_BaseSingleEdit.h"

#include "client/framework/DataEvents.h"
#include "db/Transaction.h"

#include "common/AppIcons.h"

#include "client/framework/DateBox.h"
#include "client/framework/Formats.h"
#include "common/Gbk.h"
#include "client/framework/ImageBox.h"
#include "client/framework/ListPrinting.h"
#include "common/Log.h"
#include "common/Msg.h"
#include "codes/NextCode.h"
#include "codes/Pinyin.h"
#include "client/framework/TRefer.h"
#include "client/framework/TextWidth.h"
#include "client/framework/Tfm_DM.h"
#include "client/framework/WindowRegistry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTimeEdit>

#include "client/framework/TimeBox.h"
#include "client/framework/RecordStore.h"
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Numbers other than plain integers get a pattern with one "#" for each decimal place, "0.##" for
// two; integers and other values take the general display form. Null shows as an empty text.
QString displayText(const QVariant& v, int places) {
    if (!v.isValid() || v.isNull())
        return QString();
    if (Formats::isNumber(v) && v.metaType().id() != QMetaType::Int && v.metaType().id() != QMetaType::LongLong)
        return Formats::number(Formats::toDecimal(v), QStringLiteral("0.") + QString(places, u'#'));
    return Formats::display(v);
}

}  // namespace

// Makes only the frame: the empty field grid, the walk buttons and the command buttons. The fields
// follow in buildFields(), at the first show.
Tfm_BaseSingleEdit::Tfm_BaseSingleEdit(QWidget* parent) : Tfm_BaseForm(parent) {
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(6);

    pnl_Navigate = new QWidget(this);
    pnl_Navigate->setObjectName(QStringLiteral("pnl_Navigate"));
    auto* nav = new QHBoxLayout(pnl_Navigate);
    nav->setContentsMargins(0, 0, 0, 0);
    const QList<QPair<QString, QString>> walks = {{QStringLiteral("btn_First"), QStringLiteral("首页")},
                                                  {QStringLiteral("btn_Prior"), QStringLiteral("上一页")},
                                                  {QStringLiteral("btn_Next"), QStringLiteral("下一页")},
                                                  {QStringLiteral("btn_Last"), QStringLiteral("末页")}};
    for (int i = 0; i < walks.size(); ++i) {
        auto* b = new QPushButton(walks[i].second, pnl_Navigate);
        b->setObjectName(walks[i].first);
        b->setFocusPolicy(Qt::NoFocus);
        // The position in the list above is cast to RecordWalker::Step in navigate(), so the four
        // entries must stay in that enum's order.
        connect(b, &QPushButton::clicked, this, [this, i] { navigate(i); });
        nav->addWidget(b);
    }
    nav->addStretch();

    btn_Save = new QPushButton(QStringLiteral("保存(&S)"), this);
    btn_Save->setObjectName(QStringLiteral("btn_Save"));
    btn_Continue = new QPushButton(QStringLiteral("保存并添加"), this);
    btn_Continue->setObjectName(QStringLiteral("btn_Continue"));
    btn_Exit = new QPushButton(QStringLiteral("退出(&X)"), this);
    btn_Exit->setObjectName(QStringLiteral("btn_Exit"));
    // Push buttons in a dialog are auto-default, and Enter in a text box would press one of them.
    for (QPushButton* b : {btn_Save, btn_Continue, btn_Exit})
        b->setAutoDefault(false);
    QList<QPushButton*> withIcons = pnl_Navigate->findChildren<QPushButton*>();
    withIcons << btn_Save << btn_Continue << btn_Exit;
    for (QPushButton* b : std::as_const(withIcons))
        b->setIcon(AppIcons::command(b->objectName()));
    connect(btn_Save, &QPushButton::clicked, this, [this] { save(SaveAndClose); });
    connect(btn_Continue, &QPushButton::clicked, this, [this] { save(SaveAndAdd); });
    // After "save and add" the window may be left with an unsaved new record on screen; the caller
    // must still learn that something was written.
    connect(btn_Exit, &QPushButton::clicked, this, [this] { done(SavedOnce ? QDialog::Accepted : QDialog::Rejected); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pnl_Navigate);
    buttons->addStretch();
    buttons->addWidget(btn_Save);
    buttons->addWidget(btn_Continue);
    buttons->addWidget(btn_Exit);

    auto* v = new QVBoxLayout(this);
    v->addLayout(m_grid);
    v->addStretch();
    v->addLayout(buttons);
}

// The limit counts GBK bytes, not characters: 10 leaves room for ten Latin letters or five Chinese
// characters. 0 stands for no limit and is returned for an unknown column or one that does not
// hold text.
int Tfm_BaseSingleEdit::gbkLimit(const QString& column) const {
    const db::Column* c = m_record.column(column);
    if (!c || c->type != db::ColumnType::Text)
        return 0;
    return c->length;
}

QString Tfm_BaseSingleEdit::fitted(const QString& column, const QString& text) const {
    const int limit = gbkLimit(column);
    return limit > 0 ? gbk::truncated(text, limit) : text;
}

// Makes label and box for each declared field and lays them out in two pairs per row: pair 0 uses
// grid columns 0 and 1, pair 1 uses 2 and 3. The handlers capture their own copy of the
// declaration, so they do not depend on m_fields staying in place.
void Tfm_BaseSingleEdit::buildFields() {
    m_fields = fields();
    int row = 0, col = 0;
    for (const FieldDef& f : m_fields) {
        auto* label = new QLabel(f.label, this);
        label->setObjectName(QStringLiteral("lbl_") + f.objectName().section(u'_', 1));
        if (f.required)
            label->setStyleSheet(QStringLiteral("color: maroon;"));
        QWidget* w = nullptr;
        switch (f.kind) {
        case FieldDef::Memo: {
            auto* m = new QPlainTextEdit(this);
            // Tab moves on to the next field instead of being typed into the memo.
            m->setTabChangesFocus(true);
            m->setMaximumHeight(72);
            connect(m, &QPlainTextEdit::textChanged, this, [this, f] { readField(f); });
            w = m;
            break;
        }
        case FieldDef::Check: {
            auto* c = new QCheckBox(f.label, this);
            // The tick box carries the caption itself. showFieldRow() relies on the label being
            // empty to keep it hidden.
            label->setText(QString());
            connect(c, &QCheckBox::toggled, this, [this, f] { readField(f); });
            w = c;
            break;
        }
        case FieldDef::FixedList: {
            auto* c = new QComboBox(this);
            // Filled before the signal is connected: the first item becomes current at once, and
            // readField() would write it into the record as if the user had chosen it.
            c->addItems(f.items);
            connect(c, &QComboBox::currentIndexChanged, this, [this, f] { readField(f); });
            w = c;
            break;
        }
        case FieldDef::Radio: {
            auto* holder = new QWidget(this);
            auto* h = new QHBoxLayout(holder);
            h->setContentsMargins(0, 0, 0, 0);
            // A child of the holder, because showField() and readField() find the group by
            // searching the registered widget's children.
            auto* group = new QButtonGroup(holder);
            group->setObjectName(QStringLiteral("grp_") + f.objectName().section(u'_', 1));
            for (int i = 0; i < f.items.size(); ++i) {
                auto* r = new QRadioButton(f.items[i], holder);
                r->setObjectName(f.objectName() + QString::number(i));
                // The button's position is its id and also the value stored in the record: the
                // third item is saved as 2.
                group->addButton(r, i);
                h->addWidget(r);
            }
            h->addStretch();
            connect(group, &QButtonGroup::idClicked, this, [this, f] { readField(f); });
            w = holder;
            break;
        }
        case FieldDef::Date: {
            auto* d = new DateBox(this);
            connect(d, &DateBox::dateChanged, this, [this, f] { readField(f); });
            w = d;
            break;
        }
        case FieldDef::Image: {
            auto* box = new ImageBox(this);
            connect(box, &ImageBox::changed, this, [this, f] { readField(f); });
            w = box;
            break;
        }
        case FieldDef::Time: {
            auto* t = new TimeBox(this);
            connect(t, &QTimeEdit::timeChanged, this, [this, f] { readField(f); });
            w = t;
            break;
        }
        // A text box and a button share a holder here, so this case does its own naming,
        // registering and placing and skips the common part below the switch.
        case FieldDef::Chooser: {
            auto* holder = new QWidget(this);
            auto* h = new QHBoxLayout(holder);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(0);
            auto* e = new QLineEdit(holder);
            e->setObjectName(f.objectName());
            TextWidth::limit(e, gbkLimit(f.column));
            auto* b = new QToolButton(holder);
            b->setObjectName(QStringLiteral("btn_") + f.objectName().section(u'_', 1));
            b->setText(f.mustPick ? QStringLiteral("◎") : QStringLiteral("…"));
            // Keeps the button out of the tab order, and a click on it leaves the focus in the
            // box, so no lookup of half-typed text starts before the chooser opens.
            b->setFocusPolicy(Qt::NoFocus);
            h->addWidget(e);
            h->addWidget(b);
            connect(b, &QToolButton::clicked, this, [this, f] { chooseFor(f); });
            connect(e, &QLineEdit::editingFinished, this, [this, f, e] {
                // editingFinished also comes when the box is merely left; only typed text is
                // looked up. The mark is cleared first so that a further signal during the lookup
                // finds nothing to do.
                if (e->isModified() && !e->isReadOnly()) {
                    e->setModified(false);
                    lookupFor(f);
                }
            });
            holder->setFocusProxy(e);
            if (f.readOnly) {
                e->setReadOnly(true);
                b->setVisible(false);
            }
            // The text box is registered, not its holder. Code that hides or deletes the whole
            // field has to go through parentWidget().
            m_widgets.insert(f.objectName(), e);
            m_labels.insert(f.objectName(), label);
            if (!f.tabStop)
                e->setFocusPolicy(Qt::ClickFocus);
            holder->setVisible(!f.hidden);
            label->setVisible(!f.hidden);
            // With the left pair of the row taken, a wide chooser or one that may not stand beside
            // another field starts a new row.
            if (col == 1 && (f.wide || !f.besideAllowed)) {
                ++row;
                col = 0;
            }
            m_grid->addWidget(label, row, col * 2, Qt::AlignRight | Qt::AlignVCenter);
            m_grid->addWidget(holder, row, col * 2 + 1, 1, f.wide ? 3 : 1);
            if (f.wide || ++col > 1) {
                ++row;
                col = 0;
            }
            continue;
        }
        default: {
            auto* e = new QLineEdit(this);
            if (f.kind == FieldDef::Password)
                e->setEchoMode(QLineEdit::Password);
            // Nine digits at most keep the value within an int (999999999 is below 2147483647), so
            // toInt() in readField() cannot overflow.
            if (f.kind == FieldDef::Integer)
                e->setValidator(new QRegularExpressionValidator(
                    QRegularExpression(f.unsignedOnly ? QStringLiteral("[0-9]{0,9}") : QStringLiteral("-?[0-9]{0,9}")), e));
            // With two places this accepts up to 13 digits, a point and up to two more. Unfinished
            // input such as "-" passes too, and readField() stores it as null.
            if (f.kind == FieldDef::Decimal)
                e->setValidator(new QRegularExpressionValidator(
                    QRegularExpression(QStringLiteral("-?[0-9]{0,13}(\\.[0-9]{0,%1})?").arg(f.places)), e));
            // textEdited comes from typing only, not from setText(), so values shown by the
            // program do not run back into the record.
            connect(e, &QLineEdit::textEdited, this, [this, f] { readField(f); });
            // A typed value is committed when the field is left.
            connect(e, &QLineEdit::editingFinished, this, [this, f, e] {
                if (!e->isModified() || m_showing || EditMode == View || f.column.isEmpty() || f.readOnly)
                    return;
                e->setModified(false);
                fieldCommitted(f.column);
            });
            w = e;
            break;
        }
        }
        w->setObjectName(f.objectName());
        // Out of the tab order, but still reachable with the mouse.
        if (!f.tabStop)
            w->setFocusPolicy(Qt::ClickFocus);
        if (!f.tip.isEmpty()) {
            w->setToolTip(f.tip);
            if (auto* e = qobject_cast<QLineEdit*>(w))
                e->setPlaceholderText(f.tip);
        }
        if (f.readOnly)
            makeReadOnly(w);
        w->setVisible(!f.hidden);
        label->setVisible(!f.hidden);
        m_widgets.insert(f.objectName(), w);
        m_labels.insert(f.objectName(), label);
        // Memos and pictures take the full width whether or not the declaration says wide.
        const bool wide = f.wide || f.kind == FieldDef::Memo || f.kind == FieldDef::Image;
        if (wide && col == 1) {
            ++row;
            col = 0;
        }
        m_grid->addWidget(label, row, col * 2, Qt::AlignRight | (f.kind == FieldDef::Memo || f.kind == FieldDef::Image ? Qt::AlignTop : Qt::AlignVCenter));
        m_grid->addWidget(w, row, col * 2 + 1, 1, wide ? 3 : 1);
        // A narrow field in pair 0 only moves col to 1; one in pair 1 brings it to 2, which starts
        // the next row. A wide field ends its row at once.
        if (wide || ++col > 1) {
            ++row;
            col = 0;
        }
    }
    // Extra width goes to the boxes; the label columns keep the width of their texts.
    m_grid->setColumnStretch(1, 1);
    m_grid->setColumnStretch(3, 1);
}

// Text, memo, date and picture boxes are set read-only, which for text means that it can still be
// selected and copied. Other widgets, such as tick boxes, lists, radio groups and time boxes, are
// disabled. For a chooser only the text box is touched; chooseFor() tests that state before it
// opens anything.
void Tfm_BaseSingleEdit::makeReadOnly(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setReadOnly(true);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        m->setReadOnly(true);
    else if (auto* d = qobject_cast<DateBox*>(w))
        d->setReadOnly(true);
    else if (auto* i = qobject_cast<ImageBox*>(w))
        i->setReadOnly(true);
    else
        w->setEnabled(false);
}

// Makes the fields anew from fields(), for a window whose declarations have changed. The record is
// kept, so the values come back with showRecord(). The widgets are deleted immediately, so a
// signal handler of one of them must not call this.
void Tfm_BaseSingleEdit::rebuildFields() {
    for (QWidget* w : m_widgets)
        if (w->parentWidget() != this)
            delete w->parentWidget();
        else
            delete w;
    qDeleteAll(m_labels);
    m_widgets.clear();
    m_labels.clear();
    buildFields();
    showRecord();
}

// An object name wins over a column name. Columns are compared without regard to case, and the
// first field bound to the column is taken. For a chooser the result is its text box.
QWidget* Tfm_BaseSingleEdit::field(const QString& nameOrColumn) const {
    if (QWidget* w = m_widgets.value(nameOrColumn))
        return w;
    for (const FieldDef& f : m_fields)
        if (f.column.compare(nameOrColumn, Qt::CaseInsensitive) == 0)
            return m_widgets.value(f.objectName());
    return nullptr;
}

// Null gives an empty text and outer blanks are cut, so a field holding only blanks counts as
// empty in the checks.
QString Tfm_BaseSingleEdit::text(const QString& column) const {
    const QVariant v = m_record.value(column);
    if (v.metaType() == QMetaType::fromType<db::Decimal>())
        return v.value<db::Decimal>().normalized().toString();
    return v.toString().trimmed();
}

// Writes the record first and then refreshes the fields bound to the column, as showField() reads
// from the record. The hooks fieldEdited() and fieldCommitted() are not called from here;
// chooseFor() and lookupFor() call them once text and key are both set. Nothing is shortened
// either: callers use fitted() for text that may be too long.
void Tfm_BaseSingleEdit::setValue(const QString& column, const QVariant& v) {
    m_record.setValue(column, v);
    for (const FieldDef& f : m_fields)
        if (f.column.compare(column, Qt::CaseInsensitive) == 0)
            showField(f);
}

void Tfm_BaseSingleEdit::showField(const FieldDef& f) {
    QWidget* w = m_widgets.value(f.objectName());
    if (!w || f.column.isEmpty())
        return;
    // Together with the signal blockers this keeps a shown value from being read back as if the
    // user had entered it.
    m_showing = true;
    const QVariant v = m_record.value(f.column);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        const QSignalBlocker b(e);
        e->setText(f.kind == FieldDef::Decimal ? displayText(v, f.places) : Formats::display(v));
        // A shown text does not count as typed, so leaving the box triggers neither a commit nor a
        // lookup.
        e->setModified(false);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        const QSignalBlocker b(m);
        m->setPlainText(v.toString());
    } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
        const QSignalBlocker b(c);
        c->setChecked(v.toInt() == 1);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        const QSignalBlocker b(c);
        // A value missing from the list gives index -1: the box is blank, while the record keeps
        // its value because the signal is blocked.
        c->setCurrentIndex(c->findText(v.toString().trimmed()));
    } else if (auto* d = qobject_cast<DateBox*>(w)) {
        const QSignalBlocker b(d);
        // A date with a time is reduced to its date for the box.
        d->setDate(v.metaType().id() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate());
    } else if (auto* t = qobject_cast<QTimeEdit*>(w)) {
        const QSignalBlocker b(t);
        t->setTime(v.toTime());
    } else if (auto* i = qobject_cast<ImageBox*>(w)) {
        const QSignalBlocker b(i);
        i->setBytes(v.toByteArray());
    } else if (auto* g = w->findChild<QButtonGroup*>()) {
        if (f.noneWhenEmpty && (v.isNull() || !v.isValid())) {
            // An exclusive group does not let its checked button be cleared, so exclusiveness is
            // lifted for a moment. Without noneWhenEmpty a null reads as 0 and the first item is
            // checked.
            g->setExclusive(false);
            for (QAbstractButton* r : g->buttons())
                r->setChecked(false);
            g->setExclusive(true);
        } else if (QAbstractButton* r = g->button(v.toInt())) {
            r->setChecked(true);
        }
    }
    m_showing = false;
}

// Takes a box's content into the record and then tells the window through the hooks. Fields
// without a column, declared read-only, or in view mode are left alone. An unparseable number, an
// empty date, no list entry, no radio button and no picture are stored as null; cleared text is
// stored as an empty string.
void Tfm_BaseSingleEdit::readField(const FieldDef& f) {
    if (m_showing || EditMode == View || f.column.isEmpty() || f.readOnly)
        return;
    QWidget* w = m_widgets.value(f.objectName());
    QVariant v;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        QString t = e->text();
        const int limit = gbkLimit(f.column);
        // Measured in GBK bytes at each keystroke: with a limit of 4, a third Chinese character
        // makes 6 bytes and is cut off again. The blocker keeps the correction from coming back as
        // another change.
        if (limit > 0 && gbk::byteLength(t) > limit) {
            t = gbk::truncated(t, limit);
            const QSignalBlocker b(e);
            e->setText(t);
        }
        if (f.kind == FieldDef::Decimal) {
            const auto d = db::Decimal::parse(t);
            // Brought to the declared number of places, so the record holds the same scale however
            // many digits were typed.
            v = d ? QVariant::fromValue(d->rescaled(f.places)) : QVariant();
        } else if (f.kind == FieldDef::Integer) {
            bool ok = false;
            const int n = t.trimmed().toInt(&ok);
            v = ok ? QVariant(n) : QVariant();
        } else {
            v = t;
        }
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        QString t = m->toPlainText();
        const int limit = gbkLimit(f.column);
        if (limit > 0 && gbk::byteLength(t) > limit) {
            t = gbk::truncated(t, limit);
            const QSignalBlocker b(m);
            m->setPlainText(t);
            // setPlainText() puts the cursor at the start; typing must go on at the end.
            m->moveCursor(QTextCursor::End);
        }
        v = t;
    } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
        v = c->isChecked() ? 1 : 0;
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // A fixed list stores the entry's text, unlike the radio group, which stores the position.
        v = c->currentIndex() < 0 ? QVariant() : QVariant(c->currentText());
    } else if (auto* d = qobject_cast<DateBox*>(w)) {
        v = d->date().isValid() ? QVariant(d->date()) : QVariant();  // an empty box is saved as null
    } else if (auto* t = qobject_cast<QTimeEdit*>(w)) {
        v = t->time();
    } else if (auto* i = qobject_cast<ImageBox*>(w)) {
        v = i->hasPicture() ? QVariant(i->bytes()) : QVariant();
    } else if (auto* g = w->findChild<QButtonGroup*>()) {
        v = g->checkedId() < 0 ? QVariant() : QVariant(g->checkedId());
    }
    m_record.setValue(f.column, v);
    // The mnemonic follows the name while the record is added or edited.
    if (f.column.compare(QStringLiteral("NAME"), Qt::CaseInsensitive) == 0 && m_record.hasColumn(QStringLiteral("PY")))
        setValue(QStringLiteral("PY"), PinyinInitials(v.toString().trimmed()));
    // Follows every change, keystrokes included, whereas fieldCommitted() waits for a finished
    // value. The record is already up to date when either hook runs.
    fieldEdited(f.column);
    // Lists, dates, ticks and pictures are set at once; typed text when the field is left.
    if (f.kind != FieldDef::Text && f.kind != FieldDef::Integer && f.kind != FieldDef::Decimal &&
        f.kind != FieldDef::Password && f.kind != FieldDef::Memo)
        fieldCommitted(f.column);
}

// Opens the chooser window for a field and takes over text and key together. chooserOf() is asked
// at each click, so the window can vary the chooser at run time. Cancelling leaves the record as
// it was.
void Tfm_BaseSingleEdit::chooseFor(const FieldDef& declared) {
    const FieldDef f = chooserOf(declared);
    if (EditMode == View)
        return;
    auto* e = qobject_cast<QLineEdit*>(m_widgets.value(f.objectName()));
    if (e && e->isReadOnly())
        return;
    TRefer refer;
    if (refer.Choose(f.chooser, f.chooserKind, QString(), f.partnerType) == QDialog::Accepted) {
        setValue(f.column, fitted(f.column, chosenText(f.column, refer.Text)));
        // The key goes to a column of its own; a choice without a key sets it to null, so the key
        // of an earlier choice does not stay beside the new text.
        if (!f.keyColumn.isEmpty())
            setValue(f.keyColumn, refer.Key.isEmpty() ? QVariant() : QVariant(refer.Key.toLongLong()));
        fieldEdited(f.column);
        fieldCommitted(f.column);
    }
    TRefer::Release(f.chooser);
}

// Settles a text typed into a chooser box. Typing there is not connected to readField(), so the
// record learns of it only here.
void Tfm_BaseSingleEdit::lookupFor(const FieldDef& declared) {
    const FieldDef f = chooserOf(declared);
    if (EditMode == View)
        return;
    auto* e = qobject_cast<QLineEdit*>(m_widgets.value(f.objectName()));
    // For a column that is not looked up the text stands as typed, shortened to the column's
    // limit, and the key column is left alone.
    if (!looksUp(f.column)) {
        const QString typed = e->text().trimmed();
        setValue(f.column, typed.isEmpty() ? QVariant() : QVariant(fitted(f.column, typed)));
        fieldEdited(f.column);
        fieldCommitted(f.column);
        return;
    }
    TRefer refer;
    const int r = refer.Lookup(f.chooser, e->text(), {}, f.mustPick ? 1 : 0,
                               f.chooser == QStringLiteral("fm_Units") ? f.partnerType : f.chooserKind);
    TRefer::Release(f.chooser);
    if (r != QDialog::Accepted) {
        // The record still has the former value, which replaces the rejected text in the box.
        showField(f);
        e->setFocus();
        lookupCancelled(f.column);
        return;
    }
    setValue(f.column, refer.Text.isEmpty() ? QVariant() : QVariant(fitted(f.column, refer.Text)));
    // Text accepted without a matching entry carries no key, so the key column becomes null with
    // it.
    if (!f.keyColumn.isEmpty())
        setValue(f.keyColumn, refer.Key.isEmpty() ? QVariant() : QVariant(refer.Key.toLongLong()));
    fieldEdited(f.column);
    fieldCommitted(f.column);
}

void Tfm_BaseSingleEdit::focusField(const QString& column) {
    if (QWidget* w = field(column))
        w->setFocus();
}

// Suggests the code that follows the newest one in the table. A database error is only logged and
// gives an empty text, so adding goes on and the user types a code. checkCodeAndName() still asks
// the table whether the code is taken.
QString Tfm_BaseSingleEdit::proposeCode(const QString& table, const QString& extraWhere, const QVariantList& params) {
    try {
        const QVariant last = RecordStore::newestCode(Tfm_DM::instance().connection(), table, extraWhere, params);
        return NextCode(last.toString());
    } catch (const db::DbError& e) {
        Log::dbFailure(lcUi(), e);
        return QString();
    }
}

// Builds the two messages from the kind of record: "部门" gives "对不起,部门编码不能为空!".
bool Tfm_BaseSingleEdit::checkCodeAndName(const QString& kind, const QString& table, const QString& extraWhere,
                                          const QVariantList& extraParams) {
    return checkCodeAndName(QStringLiteral("对不起,") + kind + QStringLiteral("编码不能为空!"),
                            QStringLiteral("对不起,") + kind + QStringLiteral("名称不能为空!"), table, extraWhere, extraParams);
}

bool Tfm_BaseSingleEdit::checkCodeAndName(const QString& codeEmptyText, const QString& nameEmptyText, const QString& table,
                                          const QString& extraWhere, const QVariantList& extraParams) {
    const QString code = text(QStringLiteral("CODE"));
    if (code.isEmpty()) {
        Msg::info(codeEmptyText);
        focusField(QStringLiteral("CODE"));
        return false;
    }
    if (text(QStringLiteral("NAME")).isEmpty()) {
        Msg::info(nameEmptyText);
        focusField(QStringLiteral("NAME"));
        return false;
    }
    // No value means that the table could not be read; codeExists() has already told the user, so
    // the check just refuses.
    const std::optional<bool> exists = codeExists(table, code, extraWhere, extraParams);
    if (!exists)
        return false;
    // When an existing record is edited its own code is naturally found, so a taken code is
    // refused only while adding.
    if (EditMode == Add && *exists) {
        Msg::info(QStringLiteral("对不起,该编码已存在!"));
        return false;
    }
    return true;
}

std::optional<bool> Tfm_BaseSingleEdit::codeExists(const QString& table, const QString& code, const QString& extraWhere,
                                                   const QVariantList& extraParams) {
    try {
        return RecordStore::codeTaken(Tfm_DM::instance().connection(), table, code, extraWhere, extraParams);
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取系统表失败!"), e, lcUi());
        return std::nullopt;
    }
}

// The code of an existing record is fixed. While adding, a code that is already filled in stays
// editable, and the focus skips to the name.
void Tfm_BaseSingleEdit::lockCodeAndFocusName() {
    if (EditMode == Edit)
        if (auto* e = qobject_cast<QLineEdit*>(field(QStringLiteral("CODE"))))
            e->setReadOnly(true);
    if (!text(QStringLiteral("CODE")).isEmpty())
        focusField(QStringLiteral("NAME"));
}

void Tfm_BaseSingleEdit::showEvent(QShowEvent* e) {
    Tfm_BaseForm::showEvent(e);
    if (m_shownOnce)
        return;
    // Loading and building belong to the first show only; a window shown again keeps its record
    // and what was typed.
    m_shownOnce = true;
    m_record = EditRecord(Datasets::get(datasetName()));
    SavedOnce = false;
    openRecord();
    // The fields are built while the window is being shown, after it took the size of the
    // empty form: it grows to the size they ask for, keeping its centre.
    QTimer::singleShot(0, this, [this] {
        // expandedTo() takes the larger of both sizes in each direction, so the window grows but
        // does not shrink.
        const QSize wanted = size().expandedTo(sizeHint());
        if (wanted == size())
            return;
        const QPoint centre = geometry().center();
        resize(wanted);
        // For example, a window at x = 300 and 400 wide has its centre at 499; grown to 600 it
        // moves to 499 - 299 = 200 and so gains 100 on either side.
        move(centre - rect().center());
    });
}

// Loads first and builds afterwards, because buildFields() asks the record for column lengths. If
// the load fails, the fields are still made, so that the window is not left blank behind the
// message.
void Tfm_BaseSingleEdit::openRecord() {
    try {
        // While adding, RecordKey may be the key of a vehicle, so it must not be used to load a
        // record here.
        m_record.load(Tfm_DM::instance().connection(), EditMode == Add ? QStringLiteral("-1") : RecordKey);
    } catch (const db::DbError& e) {
        if (m_widgets.isEmpty())
            buildFields();
        Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcUi());
        return;
    }
    if (m_widgets.isEmpty())
        buildFields();
    pnl_Navigate->setVisible(false);
    applyMode();
    // The new record gets its starting values before showRecord() puts them into the boxes;
    // afterShow() then finds a filled window.
    if (EditMode == Add)
        newRecord();
    showRecord();
    afterShow();
}

// "Save and add" remains enabled only when adding without a given vehicle. The walk buttons appear
// in view mode only.
void Tfm_BaseSingleEdit::applyMode() {
    switch (EditMode) {
    case View:
        btn_Save->setEnabled(false);
        btn_Continue->setEnabled(false);
        pnl_Navigate->setVisible(true);
        for (QWidget* w : m_widgets)
            makeReadOnly(w);
        break;
    case Add:
        if (ForVehicle)
            btn_Continue->setEnabled(false);
        break;
    default:
        // Any mode other than View and Add is turned into Edit, so later comparisons have just
        // these three values to deal with.
        EditMode = Edit;
        btn_Continue->setEnabled(false);
        break;
    }
}

// Starts an empty record, at opening and again after each "save and add". With a given vehicle,
// RecordKey holds that vehicle's key: it is written into the record and its box is locked. The
// window's own defaults come last and can build on it.
void Tfm_BaseSingleEdit::newRecord() {
    m_record.startNew();
    if (ForVehicle && fillsVehicle() && m_record.hasColumn(QStringLiteral("CARID"))) {
        m_record.setValue(QStringLiteral("CARID"), RecordKey.toLongLong());
        m_record.setValue(QStringLiteral("CARNO"), VehiclePlate);
        if (auto* e = qobject_cast<QLineEdit*>(m_widgets.value(QStringLiteral("edt_Code")))) {
            e->setReadOnly(true);
            if (auto* b = findChild<QToolButton*>(QStringLiteral("btn_Code")))
                b->setVisible(false);
        }
    }
    onNewRecord();
}

void Tfm_BaseSingleEdit::showRecord() {
    for (const FieldDef& f : m_fields)
        showField(f);
}

namespace {
// A field's label as a message names it: "罚    款：" → "罚款".
QString plainLabel(QString label) {
    return label.remove(u'：').remove(u':').remove(u' ').remove(u'\n');
}
}  // namespace

// Stops at the first missing column, so the user gets one message with the focus on that field.
// The columns come from the data set's definition, not from the fields.
bool Tfm_BaseSingleEdit::checkRequired() {
    const DatasetDef& def = m_record.definition();
    for (const QString& col : def.required) {
        // text(): decimals as their digits (a decimal value has no toString()).
        if (text(col).isEmpty()) {
            // A required column without a field on the window is named by its column name.
            QString label = col;
            for (const FieldDef& f : m_fields)
                if (f.column.compare(col, Qt::CaseInsensitive) == 0)
                    label = f.label;
            Msg::info(QStringLiteral("对不起,") + plainLabel(label) + QStringLiteral("不能为空!"));
            focusField(col);
            return false;
        }
    }
    return true;
}

// Concerns editable decimal fields only; integers are limited through their validator. An empty
// amount and zero pass, -0.01 is refused unless the field allows negative values.
bool Tfm_BaseSingleEdit::checkSigns() {
    for (const FieldDef& f : m_fields) {
        if (f.kind != FieldDef::Decimal || f.negativeAllowed || f.readOnly || f.column.isEmpty())
            continue;
        const auto d = db::Decimal::parse(text(f.column));
        if (!d || !(*d < db::Decimal()))
            continue;
        Msg::info(QStringLiteral("对不起,") + plainLabel(f.label) + QStringLiteral("不能为负数!"));
        focusField(f.column);
        return false;
    }
    return true;
}

// What this throws is dealt with in save(): a SaveRefusal shows its message and keeps the window
// open, a DbError is sorted by its cause.
void Tfm_BaseSingleEdit::writeRecord(db::Connection& con) {
    RecordStore::saveRetrying(con, m_record);
}

// Carries out both save buttons. Each check that fails leaves the window open with its contents,
// and nothing is written before the last one has passed.
void Tfm_BaseSingleEdit::save(SaveCommand command) {
    if (EditMode == View)
        return;
    // Fields being typed into are read first (a typed chooser text is looked up); check boxes
    // are copied into their columns (1 or 0).
    for (const FieldDef& f : m_fields) {
        QWidget* w = m_widgets.value(f.objectName());
        if (!w)
            continue;
        if (f.kind == FieldDef::Chooser) {
            auto* e = qobject_cast<QLineEdit*>(w);
            if (e && e->isModified() && !e->isReadOnly()) {
                // Cleared before the lookup, so that the box's own editingFinished does not start
                // a second one.
                e->setModified(false);
                lookupFor(f);
            }
        } else if (w->hasFocus() || f.kind == FieldDef::Check) {
            readField(f);
        }
    }
    // The window's own checks run ahead of the general ones, so their more specific messages come
    // first.
    if (!validate())
        return;
    if (!checkRequired())
        return;
    if (!checkSigns())
        return;
    SaveOK = true;
    SaveMessage.clear();
    bool connectionLost = false;
    bool conflict = false;
    try {
        writeRecord(Tfm_DM::instance().connection());
    } catch (const SaveRefusal& refusal) {
        SaveOK = false;
        Msg::info(refusal.message);
        return;
    } catch (const db::DbError& e) {
        Log::dbFailure(lcUi(), e);
        SaveOK = false;
        SaveMessage = e.message();
        connectionLost = e.connectionLost();
        conflict = e.isConflict();
    }
    // A conflict is also a database error and must be singled out first, or the branch below would
    // close the window and lose the input.
    if (!SaveOK && conflict) {
        // Another workstation holds the record: nothing was written, the window keeps what was typed.
        Msg::info(QStringLiteral("对不起,该记录正在被其他用户修改,本次未保存,请稍后再试!"));
        return;
    }
    if (!SaveOK) {
        Msg::info(QStringLiteral("写数据表失败,\r") + SaveMessage);
        // Without the database nothing was written: the window stays open with what was typed,
        // so that saving again once the server is back works.
        if (!connectionLost)
            done(SavedOnce ? QDialog::Accepted : QDialog::Rejected);
        return;
    }
    // Lets open lists notice that their rows are out of date. It must come before newRecord(),
    // which replaces the record whose key is announced here.
    DataEvents::announce(m_record.definition().table, m_record.key());
    Msg::info(QStringLiteral("操作成功!"));
    afterSave();
    if (command == SaveAndClose) {
        done(QDialog::Accepted);
        return;
    }
    // From now on leaving the window reports Accepted, even if the next record is abandoned.
    SavedOnce = true;
    newRecord();
    showRecord();
}

// Has to be called before the first show: the mode and key are used there to load the record, and
// setting them later does not load it again.
void Tfm_BaseSingleEdit::applyOptions(const EditorOptions& options) {
    EditMode = options.mode;
    RecordKey = options.recordKey;
    ForVehicle = options.forVehicle;
    VehiclePlate = options.vehiclePlate;
}

// Moves the opening list's current row and shows that record here. At either end, or in an empty
// list, the record on screen stays. The bar is visible in view mode only, so no typed input can be
// lost by the reload.
void Tfm_BaseSingleEdit::navigate(int w) {
    if (!m_walker)
        return;
    switch (m_walker->step(static_cast<RecordWalker::Step>(w))) {
    case RecordWalker::Empty:
        return;
    case RecordWalker::AtFirst:
        Msg::info(QStringLiteral("当前已是第一条记录!"));
        return;
    case RecordWalker::AtLast:
        Msg::info(QStringLiteral("当前已是最后一条记录!"));
        return;
    case RecordWalker::Moved:
        break;
    }
    RecordKey = m_walker->currentKey();
    try {
        m_record.load(Tfm_DM::instance().connection(), RecordKey);
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcUi());
        return;
    }
    showRecord();
    afterWalk();
}

// ---- checks, run-time look, unbound boxes, printing

const FieldDef* Tfm_BaseSingleEdit::defOf(const QString& nameOrColumn) const {
    // Object names are tried over all fields before any column, so a name wins over an equal
    // column of an earlier field. The pointer refers into m_fields and becomes invalid once
    // buildFields() fills that list again.
    for (const FieldDef& f : m_fields)
        if (f.objectName() == nameOrColumn)
            return &f;
    for (const FieldDef& f : m_fields)
        if (!f.column.isEmpty() && f.column.compare(nameOrColumn, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// Only describes the check: the condition is evaluated when passes() runs, with the values of that
// moment. A true result means refused. Without a focus of its own the message leads to the tested
// column.
Tfm_BaseSingleEdit::Check Tfm_BaseSingleEdit::emptyCheck(const QString& column, const QString& message,
                                                         const QString& focus) const {
    return {[this, column] { return text(column).isEmpty(); }, message, focus.isEmpty() ? column : focus};
}

Tfm_BaseSingleEdit::Check Tfm_BaseSingleEdit::zeroCheck(const QString& column, const QString& message,
                                                        const QString& focus) const {
    return {[this, column] {
                const QVariant v = value(column);
                if (!v.isValid() || v.isNull())
                    return true;
                const auto d = db::Decimal::parse(text(column));
                return !d || d->isZero();
            },
            message, focus.isEmpty() ? column : focus};
}

// Tests the box itself by its object name, so it also serves date boxes that have no column. A
// name that matches no date box counts as an invalid date and is refused.
Tfm_BaseSingleEdit::Check Tfm_BaseSingleEdit::dateCheck(const QString& dateBox, const QString& message) const {
    return {[this, dateBox] { return !boxDate(dateBox).isValid(); }, message, dateBox};
}

// The order of the list decides which message the user sees, as the first refusal ends the run.
bool Tfm_BaseSingleEdit::passes(const QList<Check>& checks) {
    for (const Check& c : checks)
        if (c.refused()) {
            Msg::info(c.message);
            focusField(c.focus);
            return false;
        }
    return true;
}

// Changes the label on screen only. The messages of checkRequired() and checkSigns() go on using
// the declared label.
void Tfm_BaseSingleEdit::setLabelText(const QString& nameOrColumn, const QString& text) {
    if (const FieldDef* f = defOf(nameOrColumn))
        if (QLabel* l = m_labels.value(f->objectName()))
            l->setText(text);
}

void Tfm_BaseSingleEdit::showFieldRow(const QString& nameOrColumn, bool shown) {
    const FieldDef* f = defOf(nameOrColumn);
    if (!f)
        return;
    QWidget* w = m_widgets.value(f->objectName());
    // Hiding the holder takes the chooser's button along with the box.
    if (f->kind == FieldDef::Chooser && w)
        w = w->parentWidget();
    if (w)
        w->setVisible(shown);
    // An empty label, as tick boxes have, stays hidden when the row is shown.
    if (QLabel* l = m_labels.value(f->objectName()))
        l->setVisible(shown && !l->text().isEmpty());
}

// Locks a field at run time against the user; setValue() can still change it. A chooser loses its
// button as well, found by name: "edt_Code" leads to "btn_Code".
void Tfm_BaseSingleEdit::lockField(const QString& nameOrColumn) {
    const FieldDef* f = defOf(nameOrColumn);
    if (!f)
        return;
    if (QWidget* w = m_widgets.value(f->objectName()))
        makeReadOnly(w);
    if (f->kind == FieldDef::Chooser)
        if (auto* b = findChild<QToolButton*>(QStringLiteral("btn_") + f->objectName().section(u'_', 1)))
            b->setVisible(false);
}

// Gives text boxes and choosers back after lockField(); other kinds of box are not enabled here.
// In view mode the request is ignored, so a window's own rules cannot open a field there.
void Tfm_BaseSingleEdit::unlockField(const QString& nameOrColumn) {
    const FieldDef* f = defOf(nameOrColumn);
    if (!f || EditMode == View)
        return;
    if (auto* e = qobject_cast<QLineEdit*>(m_widgets.value(f->objectName())))
        e->setReadOnly(false);
    if (f->kind == FieldDef::Chooser)
        if (auto* b = findChild<QToolButton*>(QStringLiteral("btn_") + f->objectName().section(u'_', 1)))
            b->setVisible(true);
}

// Meant for boxes without a column, which showField() and readField() pass over. The name is the
// object name, not a column; a name without a date box gives an invalid date.
QDate Tfm_BaseSingleEdit::boxDate(const QString& name) const {
    auto* d = qobject_cast<DateBox*>(m_widgets.value(name));
    return d ? d->date() : QDate();
}

void Tfm_BaseSingleEdit::setBoxDate(const QString& name, const QDate& date) {
    if (auto* d = qobject_cast<DateBox*>(m_widgets.value(name)))
        d->setDate(date);
}

QTime Tfm_BaseSingleEdit::boxTime(const QString& name) const {
    auto* t = qobject_cast<QTimeEdit*>(m_widgets.value(name));
    return t ? t->time() : QTime();
}

// Signals are not blocked, so for a field with a column a changed time passes through readField()
// into the record.
void Tfm_BaseSingleEdit::setBoxTime(const QString& name, const QTime& time) {
    if (auto* t = qobject_cast<QTimeEdit*>(m_widgets.value(name)))
        t->setTime(time);
}

// Prints the record as it stands in memory, including changes not yet saved, as a set of one row.
// The values are gathered in the order of the record's columns, because the row set matches them
// by position.
void Tfm_BaseSingleEdit::printRecord(const QString& reportCode, const QString& setName, const QList<ListColumn>& labels) {
    db::RowSet rows(m_record.columns());
    QVariantList values;
    for (const db::Column& c : m_record.columns())
        values << m_record.value(c.name);
    rows.appendRow(values);
    ListPrintJob job;
    job.action = ListPrintJob::Print;
    job.reportCode = reportCode;
    job.fieldSets << ListPrintJob::FieldSet{setName, rows, labels, 0};
    Tfm_DM& dm = Tfm_DM::instance();
    job.variables.insert(QStringLiteral("单位名称"), dm.session().CompanyName);
    job.variables.insert(QStringLiteral("操作员"), dm.session().UserName);
    ListPrinting::run(job, this);
}

// Needs neither rows nor variables, since only the template itself is fetched.
void Tfm_BaseSingleEdit::downloadTemplate(const QString& reportCode) {
    ListPrintJob job;
    job.action = ListPrintJob::Download;
    job.reportCode = reportCode;
    ListPrinting::run(job, this);
}

// The row of command buttons is not kept in a member, so it is recognised by the save button in
// it. The new button goes directly before that one; after adding A and then B the row reads A, B,
// save.
void Tfm_BaseSingleEdit::addCommandButton(QWidget* button) {
    for (QHBoxLayout* row : findChildren<QHBoxLayout*>())
        if (const int at = row->indexOf(btn_Save); at >= 0) {
            row->insertWidget(at, button);
            return;
        }
}
