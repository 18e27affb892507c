#pragma once
#include "common/Msg.h"

#include <QStringList>

// The message service of the tour: nothing waits for a user. Every text is written into the
// list the tour points it at (the window being shown); questions are answered No, input boxes
// and file dialogs are cancelled.
class TourMessages : public MessageService {
public:
    TourMessages();            // installs itself
    ~TourMessages() override;  // restores the previous service

    // Where the texts go from now on; nullptr drops them.
    void collectInto(QStringList* texts) { m_texts = texts; }

    void info(const QString& text, const QString& title) override;
    bool ask(const QString& text, const QString& title) override;
    std::optional<QString> input(const QString& title, const QString& label, const QString& value,
                                 bool password) override;
    QString openFile(const QString& caption, const QString& dir, const QString& filter) override;
    QStringList openFiles(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& path, const QString& filter) override;
    QString folder(const QString& caption, const QString& dir) override;

private:
    void note(const QString& kind, const QString& title, const QString& text);
    MessageService* m_previous;
    QStringList* m_texts = nullptr;
};
