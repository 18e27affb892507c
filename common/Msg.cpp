/*
 * Sends each message, question and file dialog to one replaceable service. The free functions of
 * Msg only forward to service(), which picks the installed replacement or, without one, the real
 * Qt dialogs. Those file dialogs open where dialogStart() says and report what was chosen to
 * rememberChoice(), so the next one starts in the same folder. A replacement service bypasses both
 * unless it calls them itself.
 */
#include "common/Msg.h"

#include "db/DbError.h"
#include "common/Log.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// An open modal dialog comes first, so that a new box belongs to it and not to a window it blocks;
// null when no window is active.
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
        // Enter answers Yes, the default button; Escape or closing the box counts as No, so it
        // returns false.
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, activeParent());
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes;
    }
    std::optional<QString> input(const QString& title, const QString& label, const QString& value,
                                 bool password) override {
        // Tells a cancelled box from an empty text that was confirmed: both give an empty string,
        // but only the second sets ok.
        bool ok = false;
        QString v = QInputDialog::getText(activeParent(), title, label,
                                          password ? QLineEdit::Password : QLineEdit::Normal, value, &ok);
        if (!ok)
            return std::nullopt;
        return v;
    }
    QString openFile(const QString& caption, const QString& dir, const QString& filter) override {
        return remembered(QFileDialog::getOpenFileName(activeParent(), caption, Msg::dialogStart(dir), filter));
    }
    QStringList openFiles(const QString& caption, const QString& dir, const QString& filter) override {
        const QStringList files = QFileDialog::getOpenFileNames(activeParent(), caption, Msg::dialogStart(dir), filter);
        // One dialog picks its files from one folder, so the first is enough to remember it.
        if (!files.isEmpty())
            Msg::rememberChoice(files.first());
        return files;
    }
    QString saveFile(const QString& caption, const QString& path, const QString& filter) override {
        return remembered(QFileDialog::getSaveFileName(activeParent(), caption, Msg::dialogStart(path), filter));
    }
    QString folder(const QString& caption, const QString& dir) override {
        return remembered(QFileDialog::getExistingDirectory(activeParent(), caption, Msg::dialogStart(dir)));
    }

private:
    static QString remembered(const QString& chosen) {
        if (!chosen.isEmpty())
            Msg::rememberChoice(chosen);
        return chosen;
    }
};

DialogService g_dialogs;
// Not owned; null means g_dialogs answers.
MessageService* g_service = nullptr;

}  // namespace

namespace Msg {

namespace {
// Shared by dialogStart() and rememberChoice(); kept in memory only, so it is empty at each
// program start.
QString& lastFolder() {
    static QString folder;
    return folder;
}
}  // namespace

// A path with a folder part is used as it stands, even if that folder does not exist. With
// /data/out remembered, "list.xls" gives /data/out/list.xls and an empty request gives /data/out.
QString dialogStart(const QString& requested) {
    const QFileInfo info(requested);
    if (!requested.isEmpty() && (info.isAbsolute() || requested.contains(u'/')))
        return requested;
    QString base = lastFolder();
    // The remembered folder may have been deleted or unmounted since, so it is tested again at
    // each use.
    if (base.isEmpty() || !QFileInfo(base).isDir())
        base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (base.isEmpty() || !QFileInfo(base).isDir())
        base = QDir::homePath();
    return requested.isEmpty() ? base : QDir(base).filePath(requested);
}

void rememberChoice(const QString& chosen) {
    if (chosen.isEmpty())
        return;
    // A file still to be saved is not a folder on disk, so /data/out/list.xls gives /data/out. The
    // absolute form stays valid if the working folder changes.
    const QFileInfo info(chosen);
    lastFolder() = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

MessageService& service() {
    return g_service ? *g_service : g_dialogs;
}

// The caller keeps ownership, and the service must live until it is replaced. The result is null
// if the real dialogs were in use; passing it back restores that state.
MessageService* install(MessageService* s) {
    MessageService* old = g_service;
    g_service = s;
    return old;
}

void failed(const QString& text, const db::DbError& error, const QLoggingCategory& category) {
    // Logged first, because the message box blocks until the user closes it.
    Log::dbFailure(category, error);
    info(text);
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
