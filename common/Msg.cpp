#include "Msg.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

QWidget* activeParent() {
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
}

// The real dialogs.
class DialogService final : public MessageService {
public:
    void info(const QString& text, const QString& title) override {
        QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, activeParent());
        box.exec();
    }
    bool ask(const QString& text, const QString& title) override {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, activeParent());
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes;
    }
    std::optional<QString> input(const QString& title, const QString& label, const QString& value,
                                 bool password) override {
        bool ok = false;
        QString v = QInputDialog::getText(activeParent(), title, label,
                                          password ? QLineEdit::Password : QLineEdit::Normal, value, &ok);
        if (!ok)
            return std::nullopt;
        return v;
    }
    QString openFile(const QString& caption, const QString& dir, const QString& filter) override {
        return QFileDialog::getOpenFileName(activeParent(), caption, dir, filter);
    }
    QStringList openFiles(const QString& caption, const QString& dir, const QString& filter) override {
        return QFileDialog::getOpenFileNames(activeParent(), caption, dir, filter);
    }
    QString saveFile(const QString& caption, const QString& path, const QString& filter) override {
        return QFileDialog::getSaveFileName(activeParent(), caption, path, filter);
    }
    QString folder(const QString& caption, const QString& dir) override {
        return QFileDialog::getExistingDirectory(activeParent(), caption, dir);
    }
};

DialogService g_dialogs;
MessageService* g_service = nullptr;

}  // namespace

namespace Msg {

MessageService& service() {
    return g_service ? *g_service : g_dialogs;
}

MessageService* install(MessageService* s) {
    MessageService* old = g_service;
    g_service = s;
    return old;
}

void info(const QString& text, const QString& title) {
    service().info(text, title);
}
bool ask(const QString& text, const QString& title) {
    return service().ask(text, title);
}
std::optional<QString> input(const QString& title, const QString& label, const QString& value, bool password) {
    return service().input(title, label, value, password);
}
QString openFile(const QString& caption, const QString& dir, const QString& filter) {
    return service().openFile(caption, dir, filter);
}
QStringList openFiles(const QString& caption, const QString& dir, const QString& filter) {
    return service().openFiles(caption, dir, filter);
}
QString saveFile(const QString& caption, const QString& path, const QString& filter) {
    return service().saveFile(caption, path, filter);
}
QString folder(const QString& caption, const QString& dir) {
    return service().folder(caption, dir);
}

}  // namespace Msg
