#pragma once
#include "common/Msg.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

// A message service for tests: records every text shown and answers questions, input boxes
// and file dialogs from queues. A dialog that finds no scripted answer is recorded as
// unexpected and answered with No / cancel, so a test never hangs on it.
class ScriptedMessages : public MessageService {
public:
    struct Shown {
        QString kind;  // "info", "ask", "input", "openFile", "openFiles", "saveFile", "folder"
        QString title;
        QString text;
    };

    ScriptedMessages();   // installs itself
    ~ScriptedMessages() override;  // restores the previous service

    // Answers, consumed in order.
    void answer(bool yes) { m_answers.enqueue(yes); }
    void answerInput(const std::optional<QString>& v) { m_inputs.enqueue(v); }
    void answerFile(const QString& path) { m_files.enqueue(QStringList{path}); }
    void answerFiles(const QStringList& paths) { m_files.enqueue(paths); }

    const QList<Shown>& shown() const { return m_shown; }
    QStringList texts() const;        // every text, in order
    QString last() const;             // the last text, or empty
    const QStringList& unexpected() const { return m_unexpected; }
    // The file type filters the file dialogs offered, in order.
    const QStringList& filters() const { return m_filters; }
    bool allAnswersUsed() const { return m_answers.isEmpty() && m_inputs.isEmpty() && m_files.isEmpty(); }
    void clear();

    void info(const QString& text, const QString& title) override;
    bool ask(const QString& text, const QString& title) override;
    std::optional<QString> input(const QString& title, const QString& label, const QString& value,
                                 bool password) override;
    QString openFile(const QString& caption, const QString& dir, const QString& filter) override;
    QStringList openFiles(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& path, const QString& filter) override;
    QString folder(const QString& caption, const QString& dir) override;

private:
    QStringList nextFiles(const QString& kind, const QString& caption);
    MessageService* m_previous;
    QList<Shown> m_shown;
    QStringList m_unexpected;
    QStringList m_filters;
    QQueue<bool> m_answers;
    QQueue<std::optional<QString>> m_inputs;
    QQueue<QStringList> m_files;
};
