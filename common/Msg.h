#pragma once
#include <QString>
#include <QStringList>

#include <optional>

class QLoggingCategory;
class QWidget;
namespace db {
class DbError;
}

// Every message box, input box and file or folder dialog of the system goes through this
// service, so that tests can script the answers and read every text that was shown.
class MessageService {
public:
    virtual ~MessageService() = default;
    // A notice or error: information icon, one OK button.
    virtual void info(const QString& text, const QString& title) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool ask(const QString& text, const QString& title) = 0;
    // An input box; nullopt when cancelled.
    virtual std::optional<QString> input(const QString& title, const QString& label, const QString& value,
                                         bool password) = 0;
    // File and folder dialogs; an empty result means cancelled.
    virtual QString openFile(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QStringList openFiles(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString saveFile(const QString& caption, const QString& path, const QString& filter) = 0;
    virtual QString folder(const QString& caption, const QString& dir) = 0;
};

namespace Msg {
inline const QString TitleNotice = QStringLiteral("提示");
inline const QString TitleConfirm = QStringLiteral("确认");

void info(const QString& text, const QString& title = TitleNotice);
// A failure of the database: `text` (the system's own message) to the user, the server's
// message, its codes and the statement's text to the log under `category`.
void failed(const QString& text, const db::DbError& error, const QLoggingCategory& category);
bool ask(const QString& text, const QString& title = TitleConfirm);
std::optional<QString> input(const QString& title, const QString& label, const QString& value = QString(),
                             bool password = false);
QString openFile(const QString& caption, const QString& dir = QString(), const QString& filter = QString());
QStringList openFiles(const QString& caption, const QString& dir = QString(), const QString& filter = QString());
QString saveFile(const QString& caption, const QString& path = QString(), const QString& filter = QString());
QString folder(const QString& caption, const QString& dir = QString());

// Where a file or folder dialog opens: the folder (or the file's folder) a window asks for; for
// an empty one or a bare file name, the folder of the last file chosen in this program, else the
// user's documents, never the program's working folder. A bare file name keeps its name there.
QString dialogStart(const QString& requested);
// The folder of a chosen file, or a chosen folder itself, becomes the one dialogs start in next.
void rememberChoice(const QString& chosen);

// Replaces the service (tests); nullptr restores the dialogs. Returns the previous one.
MessageService* install(MessageService* service);
MessageService& service();
}  // namespace Msg
