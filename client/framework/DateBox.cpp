/*
 * Combines a text box with a calendar popup into one date field. The text is the only state:
 * date() parses it on every call, and both typing and the popup end in dateChanged. Typing is
 * checked when editing finishes, while the popup goes through setDate.
 */
#include "client/framework/DateBox.h"

#include "client/framework/Tfm_DM.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

DateBox::DateBox(QWidget* parent) : QWidget(parent) {
    m_edit = new QLineEdit(this);
    m_edit->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    // The validator only limits characters and length, because half-typed dates must be possible;
    // whether the text is a real date is decided in editingFinished.
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]{0,10}")), m_edit));
    m_button = new QToolButton(this);
    m_button->setText(QStringLiteral("▾"));
    m_button->setFocusPolicy(Qt::NoFocus);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    h->addWidget(m_edit);
    h->addWidget(m_button);
    setFocusProxy(m_edit);
    connect(m_button, &QToolButton::clicked, this, &DateBox::popup);
    connect(m_edit, &QLineEdit::editingFinished, this, [this] {
        // Typing "2024-3-5" becomes "2024-03-05", while "2024-13-40" parses in neither format and
        // is cleared. The signal follows even when the date is the same as before, so listeners
        // must accept repeats.
        const QDate d = date();
        if (!m_edit->text().trimmed().isEmpty() && !d.isValid())
            m_edit->clear();  // not a date: the box stays empty
        else if (d.isValid())
            m_edit->setText(d.toString(QStringLiteral("yyyy-MM-dd")));
        emit dateChanged(date());
    });
}

QDate DateBox::date() const {
    const QString t = m_edit->text().trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("yyyy-M-d"));
    return d;
}

// Text that is not yet a full date, such as "2024-1", also counts as empty.
bool DateBox::isEmpty() const {
    return !date().isValid();
}

void DateBox::setDate(const QDate& d) {
    const QString text = d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    // Setting the text already shown emits nothing, which stops a listener that sets the date back
    // from looping.
    if (text == m_edit->text())
        return;
    m_edit->setText(text);
    emit dateChanged(d);
}

void DateBox::setReadOnly(bool ro) {
    m_edit->setReadOnly(ro);
    m_button->setEnabled(!ro);
}

void DateBox::popup() {
    QDialog dlg(this, Qt::Popup);
    auto* cal = new QCalendarWidget(&dlg);
    cal->setSelectedDate(date().isValid() ? date() : (Tfm_DM::exists() ? Tfm_DM::instance().today() : QDate::currentDate()));
    auto* today = new QPushButton(QStringLiteral("今天"), &dlg);
    auto* clearBtn = new QPushButton(QStringLiteral("清除"), &dlg);
    auto* v = new QVBoxLayout(&dlg);
    v->setContentsMargins(2, 2, 2, 2);
    v->addWidget(cal);
    auto* h = new QHBoxLayout;
    h->addWidget(today);
    h->addWidget(clearBtn);
    v->addLayout(h);
    // Capturing by reference works because exec() below blocks until the dialog closes, so dlg
    // outlives every click. Closing the popup without a choice leaves the date alone.
    connect(cal, &QCalendarWidget::clicked, &dlg, [&](const QDate& d) {
        setDate(d);
        dlg.accept();
    });
    connect(today, &QPushButton::clicked, &dlg, [&] {
        setDate(Tfm_DM::exists() ? Tfm_DM::instance().today() : QDate::currentDate());
        dlg.accept();
    });
    connect(clearBtn, &QPushButton::clicked, &dlg, [&] {
        clear();
        dlg.accept();
    });
    dlg.move(mapToGlobal(QPoint(0, height())));
    dlg.exec();
}
