#include "DateBox.h"
#include "Tfm_BaseForm.h"

#include <QLineEdit>
#include <QPointer>
#include <QtTest>

namespace {
// A window whose fields report finished edits to it, as editors do.
class EditingWindow : public Tfm_BaseForm {
public:
    explicit EditingWindow(int* finished) {
        edt_Text = new QLineEdit(this);
        dt_Date = new DateBox(this);
        connect(edt_Text, &QLineEdit::editingFinished, this, [this, finished] {
            ++*finished;
            m_seen << edt_Text->text();
        });
        connect(dt_Date, &DateBox::dateChanged, this, [this, finished] {
            ++*finished;
            m_seen << dt_Date->lineEdit()->text();
        });
    }
    QLineEdit* edt_Text;
    DateBox* dt_Date;

private:
    QStringList m_seen;  // gone before the widgets are deleted
};
}  // namespace

// The base form's life: a window being deleted is no longer reached by its own widgets.
class TestBaseForm : public QObject {
    Q_OBJECT

private slots:
    void fieldsLosingTheFocusOnDeletionDoNotReachTheWindow_data() {
        QTest::addColumn<bool>("dateBox");
        QTest::newRow("line edit") << false;
        QTest::newRow("date box") << true;
    }
    void fieldsLosingTheFocusOnDeletionDoNotReachTheWindow() {
        QFETCH(bool, dateBox);
        int finished = 0;
        auto* w = new EditingWindow(&finished);
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QLineEdit* box = dateBox ? w->dt_Date->lineEdit() : w->edt_Text;
        box->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), box);
        QTest::keyClicks(box, "2024-05-15");
        // While the window lives, leaving the field finishes its edit.
        QLineEdit* other = dateBox ? w->edt_Text : w->dt_Date->lineEdit();
        other->setFocus();
        QTRY_COMPARE(finished, 1);
        box->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), box);
        box->selectAll();
        QTest::keyClicks(box, "2024-05-16");
        QCOMPARE(QApplication::focusWidget(), box);  // deleting the window takes the focus from it
        const int before = finished;
        delete w;
        QCOMPARE(finished, before);
    }
};

QTEST_MAIN(TestBaseForm)
#include "tst_baseform.moc"
