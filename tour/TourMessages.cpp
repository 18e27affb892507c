/*
 * Answers the client's message calls without showing a box: each goes through note(), which
 * appends one entry to the list set by collectInto(), and any result returned is a refusal or
 * empty.
 */
#include "tour/TourMessages.h"

TourMessages::TourMessages() : m_previous(Msg::install(this)) {}

TourMessages::~TourMessages() {
    // Puts back what install() returned at construction, so overlapping instances must end in
    // reverse order.
    Msg::install(m_previous);
}

void TourMessages::note(const QString& kind, const QString& title, const QString& text) {
    if (!m_texts)
        return;
    // The texts use "\r" for line breaks, as the message boxes show them.
    QString t = text;
    // The pair goes first: "a\r\nb" gets one break, while replacing the lone "\r" first would
    // leave two.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    m_texts->append(kind + QStringLiteral(" 〔") + title + QStringLiteral("〕 ") + t);
}

void TourMessages::info(const QString& text, const QString& title) {
    note(QStringLiteral("info"), title, text);
}

bool TourMessages::ask(const QString& text, const QString& title) {
    note(QStringLiteral("ask → 否"), title, text);
    return false;
}

std::optional<QString> TourMessages::input(const QString& title, const QString& label, const QString& value, bool) {
    // A preset value follows in brackets: label "Name" with value "A" gives "Name [A]", an empty
    // value just "Name".
    note(QStringLiteral("input → 取消"), title, label + (value.isEmpty() ? QString() : QStringLiteral(" [") + value + u']'));
    return std::nullopt;
}

QString TourMessages::openFile(const QString& caption, const QString&, const QString& filter) {
    note(QStringLiteral("openFile → 取消"), caption, filter);
    return {};
}

QStringList TourMessages::openFiles(const QString& caption, const QString&, const QString& filter) {
    note(QStringLiteral("openFiles → 取消"), caption, filter);
    return {};
}

QString TourMessages::saveFile(const QString& caption, const QString& path, const QString&) {
    // Records the proposed path, where the open dialogs record their filter.
    note(QStringLiteral("saveFile → 取消"), caption, path);
    return {};
}

QString TourMessages::folder(const QString& caption, const QString& dir) {
    note(QStringLiteral("folder → 取消"), caption, dir);
    return {};
}
