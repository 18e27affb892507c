/*
 * Stands in for the user's side of message boxes, input boxes and file dialogs while a test runs.
 * The constructor installs the object as the message service. From then on a dialog call records
 * what it would have shown and takes the next entry from the matching queue, so answers must be
 * queued before the code under test asks. The destructor puts the previous service back and fails
 * the running test if dialogs and answers did not match up.
 */
#include "tests/support/ScriptedMessages.h"

#include <QTest>

// The replaced service is kept for the destructor, so nested instances must end in reverse order
// of creation.
ScriptedMessages::ScriptedMessages() : m_previous(Msg::install(this)) {}

ScriptedMessages::~ScriptedMessages() {
    Msg::install(m_previous);
    // A dialog nobody scripted, or an answer nobody asked for, is a failure of the test that
    // made this service (once: a test that failed already keeps its first reason).
    if (!QTest::currentTestFunction() || QTest::currentTestFailed())
        return;
    // Unexpected dialogs are reported ahead of unused answers, and only one of the two is.
    if (!m_unexpected.isEmpty())
        QTest::qFail(qPrintable(QStringLiteral("unexpected dialog: ") + m_unexpected.join(QStringLiteral(" | "))), __FILE__, __LINE__);
    else if (!allAnswersUsed())
        QTest::qFail("a scripted answer was never asked for", __FILE__, __LINE__);
}

QStringList ScriptedMessages::texts() const {
    QStringList out;
    for (const Shown& s : m_shown)
        out << s.text;
    return out;
}

QString ScriptedMessages::last() const {
    return m_shown.isEmpty() ? QString() : m_shown.back().text;
}

// Drops unused answers along with the record, so the destructor's check starts afresh.
void ScriptedMessages::clear() {
    m_shown.clear();
    m_unexpected.clear();
    m_answers.clear();
    m_inputs.clear();
    m_files.clear();
}

void ScriptedMessages::info(const QString& text, const QString& title) {
    m_shown.append({QStringLiteral("info"), title, text});
}

bool ScriptedMessages::ask(const QString& text, const QString& title) {
    m_shown.append({QStringLiteral("ask"), title, text});
    if (m_answers.isEmpty()) {
        m_unexpected << QStringLiteral("ask: ") + text;
        return false;
    }
    return m_answers.dequeue();
}

std::optional<QString> ScriptedMessages::input(const QString& title, const QString& label, const QString&, bool) {
    m_shown.append({QStringLiteral("input"), title, label});
    if (m_inputs.isEmpty()) {
        m_unexpected << QStringLiteral("input: ") + label;
        return std::nullopt;
    }
    // A queued nullopt is a scripted cancel and, unlike an empty queue, does not count as
    // unexpected.
    return m_inputs.dequeue();
}

QStringList ScriptedMessages::nextFiles(const QString& kind, const QString& caption) {
    // File dialogs have no message text, so the caption fills both fields and shows up in texts().
    // All four kinds share one queue.
    m_shown.append({kind, caption, caption});
    if (m_files.isEmpty()) {
        m_unexpected << kind + QStringLiteral(": ") + caption;
        return {};
    }
    return m_files.dequeue();
}

QString ScriptedMessages::openFile(const QString& caption, const QString&, const QString& filter) {
    m_filters << filter;
    // value(0) turns an empty list, the cancel case, into an empty string; of several queued paths
    // only the first is used.
    return nextFiles(QStringLiteral("openFile"), caption).value(0);
}
QStringList ScriptedMessages::openFiles(const QString& caption, const QString&, const QString& filter) {
    m_filters << filter;
    return nextFiles(QStringLiteral("openFiles"), caption);
}
QString ScriptedMessages::saveFile(const QString& caption, const QString&, const QString& filter) {
    m_filters << filter;
    return nextFiles(QStringLiteral("saveFile"), caption).value(0);
}
QString ScriptedMessages::folder(const QString& caption, const QString&) {
    return nextFiles(QStringLiteral("folder"), caption).value(0);
}
