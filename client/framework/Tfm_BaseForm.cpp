#include "client/framework/Tfm_BaseForm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const char* kStyle =
    "Tfm_BaseForm, QWidget#pnl_Form { background-color: rgb(250,250,250); }"
    "QPushButton, QToolButton[flatButton=\"true\"] { background-color: rgb(255,251,240); border: 1px solid #c8c0a8;"
    "  border-radius: 3px; padding: 3px 10px; }"
    "QPushButton:hover { border-color: #8aa6d8; }"
    "QPushButton:pressed { background-color: rgb(0,0,160); color: white; }"
    "QPushButton:disabled { color: #a0a0a0; }"
    "QLineEdit, QPlainTextEdit, QTextEdit, QDateEdit, QTimeEdit, QDateTimeEdit, QSpinBox, QDoubleSpinBox, QComboBox {"
    "  background-color: rgb(250,250,250); }"
    "QLineEdit:read-only { background-color: rgb(240,240,240); }"
    "QTableView { selection-background-color: rgb(179,210,254); selection-color: #0000c0;"
    "  alternate-background-color: rgb(246,249,255); gridline-color: #d8d8d8; }"
    "QHeaderView::section { padding: 2px; }";

// Controls where Up and Down keep their own meaning.
bool keepsArrows(QWidget* w) {
    return qobject_cast<QAbstractItemView*>(w) || qobject_cast<QComboBox*>(w) ||
           qobject_cast<QAbstractItemView*>(w->parentWidget());
}

// The editor of a grid cell: Enter and the arrows belong to the grid while a cell is typed into.
bool insideGrid(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<QAbstractItemView*>(p))
            return true;
    return false;
}

// Controls where Enter becomes a Tab.
bool takesTab(QWidget* w) {
    return qobject_cast<QAbstractItemView*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w);
}

}  // namespace

Tfm_BaseForm::Tfm_BaseForm(QWidget* parent) : QDialog(parent) {
    setStyleSheet(QString::fromLatin1(kStyle));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    qApp->installEventFilter(this);
}

Tfm_BaseForm::~Tfm_BaseForm() {
    qApp->removeEventFilter(this);
    for (const auto& c : m_enterWatch)
        disconnect(c);
    // Deleting the widgets moves the focus out of them, and a field that loses the focus
    // finishes its edit (editingFinished, a date box's dateChanged). By then the window's own
    // members are gone, so nothing of its widgets may reach it any more.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

const QColor& Tfm_BaseForm::formColor() {
    static const QColor c(250, 250, 250);
    return c;
}

void Tfm_BaseForm::embedIn(QWidget* tabPage) {
    m_embedded = true;
    setParent(tabPage);
    setWindowFlags(Qt::Widget);
    if (!tabPage->layout()) {
        auto* l = new QVBoxLayout(tabPage);
        l->setContentsMargins(0, 0, 0, 0);
    }
    tabPage->layout()->addWidget(this);
}

void Tfm_BaseForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_embedded && !parentWidget()) {
        // Centred on the screen.
        if (QScreen* s = screen()) {
            const QRect a = s->availableGeometry();
            move(a.center() - rect().center());
        }
    }
}

void Tfm_BaseForm::onEnter(QWidget* control, std::function<void()> action) {
    m_enterActions.insert(control, std::move(action));
    m_enterWatch << connect(control, &QObject::destroyed, this, [this, control] { m_enterActions.remove(control); });
}

bool Tfm_BaseForm::moveFocus(bool forward) {
    return focusNextPrevChild(forward);
}

bool Tfm_BaseForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w != QApplication::focusWidget())
        return false;
    // Only the innermost form containing the focused control handles the key.
    QWidget* p = w;
    Tfm_BaseForm* owner = nullptr;
    while (p) {
        if (auto* f = qobject_cast<Tfm_BaseForm*>(p)) {
            owner = f;
            break;
        }
        // A window of another kind opened from a form (a message box, a file or input dialog)
        // keeps its keys: Enter presses its default button.
        if (p->isWindow())
            return false;
        p = p->parentWidget();
    }
    if (owner != this)
        return false;
    if (!m_keyNavigation) {
        auto* k = static_cast<QKeyEvent*>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && m_enterActions.contains(w)) {
            const auto action = m_enterActions.value(w);
            action();
            return true;
        }
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_enterActions.contains(w)) {
        const auto action = m_enterActions.value(w);
        action();
        return true;
    }
    if (insideGrid(w))
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (takesTab(w)) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(w, &tab);
            return true;
        }
        moveFocus(true);
        return true;
    case Qt::Key_Up:
        if (keepsArrows(w))
            return false;
        moveFocus(false);
        return true;
    case Qt::Key_Down:
        if (keepsArrows(w))
            return false;
        moveFocus(true);
        return true;
    default:
        return false;
    }
}
