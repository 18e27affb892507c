#pragma once
// Shared set-up of the master-data window tests: a private database copy, the data module
// signed in as the administrator, the program folder in a temporary directory, and typing
// helpers.
#include "tests/support/DialogDriver.h"
#include "client/masterdata/MasterDataWindows.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/SignIn.h"
#include "tests/support/Typing.h"
#include "tests/support/TestDb.h"
#include "client/framework/Tfm_BaseSingle.h"
#include "client/framework/Tfm_BaseSingleEdit.h"
#include "client/framework/Tfm_DM.h"
#include "client/framework/WindowRegistry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace fixture {

inline std::unique_ptr<Tfm_DM> signIn(TestDb& db) {
    return signInAdmin(db.params());
}

using typing::type;
using typing::typeAndLeave;

inline QString textOf(QWidget* w) {
    auto* e = qobject_cast<QLineEdit*>(w);
    return e ? e->text() : QString();
}

inline QStringList column(Tfm_BaseList& list, const QString& field) {
    QStringList out;
    for (int r = 0; r < list.rowCount(); ++r)
        out << list.model()->value(r, field).toString();
    return out;
}

// Chooses `editor` through a list's add/edit command and runs `fill` on it.
template <typename Editor>
void withEditor(Tfm_BaseList& list, void (Tfm_BaseList::*command)(), std::function<void(Editor*)> fill) {
    ExpectDialog editor([fill](QDialog* d) {
        auto* e = qobject_cast<Editor*>(d);
        QVERIFY2(e, "unexpected dialog");
        fill(e);
        if (e->isVisible())
            e->reject();
    }, &list);
    (list.*command)();
}

// A small staff list standing in for the staff register's window as the staff chooser.
class StaffList : public Tfm_BaseSingle {
public:
    using Tfm_BaseSingle::Tfm_BaseSingle;

protected:
    QString datasetName() const override { return QStringLiteral("dst_Driver"); }
    QList<ListColumn> listColumns() const override {
        return {ListColumn::text(QStringLiteral("CODE"), QStringLiteral("编码")),
                ListColumn::text(QStringLiteral("NAME"), QStringLiteral("姓名"))};
    }
};

inline void registerStaffStandIn() {
    if (!Windows::isAvailable(QStringLiteral("Tfm_Driver")))
        Windows::registerWindow(QStringLiteral("Tfm_Driver"), [](QWidget* p) -> Tfm_BaseForm* { return new StaffList(p); });
}

// Picks the row whose `field` is `value` in the chooser dialog that opens next; the caller
// keeps the catcher for the step that opens the chooser.
[[nodiscard]] inline ExpectDialog pickInNextChooser(const QString& field, const QString& value, QWidget* current = nullptr,
                                                    std::source_location where = std::source_location::current()) {
    return ExpectDialog([field, value](QDialog* d) {
        auto* list = qobject_cast<Tfm_BaseList*>(d);
        if (!list) {
            d->reject();
            return;
        }
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->model()->value(r, field).toString() == value) {
                list->selectModelRow(r);
                list->choose();
                return;
            }
        d->reject();
    }, current, where);
}

// Cancels the chooser dialog that opens next, noting the values of `field` it offered.
[[nodiscard]] inline ExpectDialog cancelNextChooser(QStringList* shown = nullptr, const QString& field = QString(),
                                                    QWidget* current = nullptr,
                                                    std::source_location where = std::source_location::current()) {
    return ExpectDialog([shown, field](QDialog* d) {
        if (auto* list = qobject_cast<Tfm_BaseList*>(d); list && shown)
            *shown = column(*list, field);
        d->reject();
    }, current, where);
}

}  // namespace fixture
