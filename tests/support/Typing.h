#pragma once
#include <QLineEdit>
#include <QtTest>

// Typing into a line edit as a user would (textEdited, the modified flag, the validator).
namespace typing {

inline void type(QWidget* w, const QString& text) {
    auto* e = qobject_cast<QLineEdit*>(w);
    QVERIFY2(e, "not a line edit");
    e->setFocus();
    e->selectAll();
    if (text.isEmpty())
        e->del();
    else
        e->insert(text);
}

// Types and leaves the box (its commit hook runs).
inline void typeAndLeave(QWidget* w, const QString& text) {
    type(w, text);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        emit e->editingFinished();
}

}  // namespace typing
