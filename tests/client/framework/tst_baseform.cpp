#include "client/framework/DateBox.h"
#include "client/framework/Tfm_BaseForm.h"
#include "client/framework/TimeBox.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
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
    void enterAnswersDialogsOpenedFromAForm_data();
    void enterAnswersDialogsOpenedFromAForm();
    void typingATimeTakes();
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

namespace {
// A form with a text field, a time box and a last text field, in that tab order.
class TimeWindow : public Tfm_BaseForm {
public:
    TimeWindow() {
        edt_First = new QLineEdit(this);
        tm_Back = new TimeBox(QTime(8, 30), this);
        edt_Last = new QLineEdit(this);
        edt_First->move(0, 0);
        tm_Back->move(0, 40);
        tm_Back->resize(160, 30);
        edt_Last->move(0, 80);
        resize(200, 130);
    }
    QLineEdit* edt_First;
    TimeBox* tm_Back;
    QLineEdit* edt_Last;
};
}  // namespace

// Enter belongs to the message boxes and input dialogs a form opens: it presses their default
// button, while in the form itself it still moves to the next field.
void TestBaseForm::enterAnswersDialogsOpenedFromAForm_data() {
    QTest::addColumn<QString>("dialog");
    QTest::newRow("message box") << QStringLiteral("message");
    QTest::newRow("question") << QStringLiteral("question");
    QTest::newRow("input box") << QStringLiteral("input");
}

void TestBaseForm::enterAnswersDialogsOpenedFromAForm() {
    QFETCH(QString, dialog);
    int finished = 0;
    EditingWindow form(&finished);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.edt_Text->setFocus();
    QTest::keyClick(form.edt_Text, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), form.dt_Date->lineEdit());  // the form's own rule

    QDialog* box = nullptr;
    QMessageBox* message = nullptr;
    QInputDialog* input = nullptr;
    if (dialog == u"input") {
        input = new QInputDialog(&form);
        input->setLabelText(QStringLiteral("新建方案"));
        input->setTextValue(QStringLiteral("方案一"));
        box = input;
    } else {
        message = new QMessageBox(QMessageBox::Question, QStringLiteral("确认"), QStringLiteral("请确认是否充值"),
                                  dialog == u"question" ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, &form);
        message->setDefaultButton(dialog == u"question" ? QMessageBox::Yes : QMessageBox::Ok);
        box = message;
    }
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->open();
    QVERIFY(QTest::qWaitForWindowActive(box));
    // the focus where the user finds it: on the default button, in the input line
    QWidget* focused = message ? static_cast<QWidget*>(message->defaultButton()) : input->findChild<QLineEdit*>();
    QVERIFY(focused);
    focused->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), focused);
    QTest::keyClick(focused, Qt::Key_Return);
    QTRY_VERIFY(!box->isVisible());
    if (message)
        QCOMPARE(message->standardButton(message->clickedButton()), dialog == u"question" ? QMessageBox::Yes : QMessageBox::Ok);
    else
        QCOMPARE(input->result(), int(QDialog::Accepted));
    delete box;
}

// A time is typed into its box: a click on the hour and "21" takes, and Enter then goes on.
void TestBaseForm::typingATimeTakes() {
    TimeWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::mouseClick(form.tm_Back, Qt::LeftButton, Qt::NoModifier, QPoint(8, form.tm_Back->height() / 2));
    QTRY_COMPARE(QApplication::focusWidget(), form.tm_Back);
    QTest::keyClicks(form.tm_Back, "21");
    QTest::keyClick(form.tm_Back, Qt::Key_Return);
    QCOMPARE(form.tm_Back->time(), QTime(21, 30));
    QCOMPARE(QApplication::focusWidget(), form.edt_Last);
    // reached with Enter from the field before, the hour is typed over as well
    form.edt_First->setFocus();
    QTest::keyClick(form.edt_First, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), form.tm_Back);
    QTest::keyClicks(form.tm_Back, "07");
    QTest::keyClick(form.tm_Back, Qt::Key_Return);
    QCOMPARE(form.tm_Back->time(), QTime(7, 30));
}

QTEST_MAIN(TestBaseForm)
#include "tst_baseform.moc"
