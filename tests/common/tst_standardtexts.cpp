// Qt's own dialogs speak Chinese once the programs have loaded Qt's translations: the buttons
// of a message box and of a file dialog, and the file dialog's labels.
#include "common/Msg.h"
#include "common/StandardTexts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestStandardTexts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(StandardTexts::install(*qApp)); }

    void messageBoxButtons() {
        QMessageBox box(QMessageBox::Question, QStringLiteral("确认"), QStringLiteral("请确认是否充值"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
        QVERIFY2(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("是")), qPrintable(box.button(QMessageBox::Yes)->text()));
        QVERIFY2(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("否")), qPrintable(box.button(QMessageBox::No)->text()));
    }

    void fileDialogLabels() {
        QFileDialog dialog(nullptr, QStringLiteral("导出"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        QStringList labels;
        for (QLabel* l : dialog.findChildren<QLabel*>())
            labels << l->text();
        QVERIFY2(!labels.filter(QStringLiteral("文件名")).isEmpty(), qPrintable(labels.join(u'|')));
        QVERIFY2(labels.filter(QStringLiteral("Look in")).isEmpty(), qPrintable(labels.join(u'|')));
        const auto* buttons = dialog.findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        QStringList captions;
        for (QAbstractButton* b : buttons->buttons())
            captions << b->text();
        QVERIFY2(captions.contains(QStringLiteral("保存(&S)")) || captions.contains(QStringLiteral("保存")), qPrintable(captions.join(u'|')));
    }

    // File dialogs never open in the program's working folder: a folder a window names is kept,
    // otherwise the folder last chosen in this program, else the user's documents.
    void fileDialogsStartWhereTheUserWas() {
        QTemporaryDir chosen;
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString first = Msg::dialogStart(QString());
        QVERIFY2(first == documents || first == QDir::homePath(), qPrintable(first));
        QCOMPARE(Msg::dialogStart(QStringLiteral("/srv/bak/a.fbk")), QStringLiteral("/srv/bak/a.fbk"));
        Msg::rememberChoice(QDir(chosen.path()).filePath(QStringLiteral("加油.xlsx")));
        QCOMPARE(Msg::dialogStart(QString()), chosen.path());
        QCOMPARE(Msg::dialogStart(QStringLiteral("车辆清单.pdf")), QDir(chosen.path()).filePath(QStringLiteral("车辆清单.pdf")));
    }
};

QTEST_MAIN(TestStandardTexts)
#include "tst_standardtexts.moc"
