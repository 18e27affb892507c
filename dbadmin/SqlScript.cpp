/*
 * Cuts a script into statements in one pass over its characters, collecting text until the current
 * terminator turns up outside quotes and comments. Each piece then goes through one closing step,
 * which drops it when blank, takes it as a change of terminator, or stores it with its starting
 * line. That step looks past leading comments with the same function that is offered for
 * classifying statements.
 */
#include "dbadmin/SqlScript.h"

#include <QRegularExpression>

namespace {

bool isBlankOrComments(const QString& s) {
    return SqlScript::withoutLeadingComments(s).isEmpty();
}

}  // namespace

QString SqlScript::withoutLeadingComments(const QString& statement) {
    int i = 0;
    const int n = statement.size();
    for (;;) {
        while (i < n && statement[i].isSpace())
            ++i;
        if (i + 1 < n && statement[i] == u'-' && statement[i + 1] == u'-') {
            while (i < n && statement[i] != u'\n')
                ++i;
        } else if (i + 1 < n && statement[i] == u'/' && statement[i + 1] == u'*') {
            const int end = statement.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    return statement.mid(i).trimmed();
}

QList<SqlScript::Statement> SqlScript::split(const QString& script) {
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QList<Statement> out;
    QString term = QStringLiteral(";");
    QString current;
    int line = 1;
    int startLine = 1;
    bool startSet = false;
    const int n = script.size();
    int i = 0;

    auto finish = [&]() {
        const QString text = current.trimmed();
        current.clear();
        if (isBlankOrComments(text)) {
            startSet = false;
            return;
        }
        // Comments may stand before SET TERM, so the match runs on the bare text. The terminator
        // is already cut off: "SET TERM ^ ;" arrives here as "SET TERM ^".
        const QString bare = withoutLeadingComments(text);
        const auto m = setTerm.match(bare);
        if (m.hasMatch())
            term = m.captured(1);
        else
            out.append({text, startLine});
        startSet = false;
    };

    while (i < n) {
        const QChar c = script[i];
        const bool comment = i + 1 < n && ((c == u'-' && script[i + 1] == u'-') || (c == u'/' && script[i + 1] == u'*'));
        // A statement is reported at its first character outside comments: with two comment lines
        // above CREATE, the text holds all three lines but startLine is that of CREATE.
        if (!startSet && !c.isSpace() && !comment) {
            startLine = line;
            startSet = true;
        }
        if (c == u'\'' || c == u'"') {
            // String literal or quoted identifier; a doubled quote stays inside.
            const int from = i++;
            while (i < n) {
                if (script[i] == c) {
                    if (i + 1 < n && script[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (script[i] == u'\n')
                    ++line;
                ++i;
            }
            current += QStringView(script).mid(from, i - from);
            continue;
        }
        if (c == u'-' && i + 1 < n && script[i + 1] == u'-') {
            const int from = i;
            while (i < n && script[i] != u'\n')
                ++i;
            current += QStringView(script).mid(from, i - from);
            continue;
        }
        if (c == u'/' && i + 1 < n && script[i + 1] == u'*') {
            const int end = script.indexOf(QStringLiteral("*/"), i + 2);
            const int to = end < 0 ? n : end + 2;
            for (int k = i; k < to; ++k)
                if (script[k] == u'\n')
                    ++line;
            current += QStringView(script).mid(i, to - i);
            i = to;
            continue;
        }
        if (QStringView(script).mid(i).startsWith(term)) {
            // Step over the terminator before finish(), which may replace term by one of another
            // length.
            i += term.size();
            finish();
            continue;
        }
        if (c == u'\n')
            ++line;
        current += c;
        ++i;
    }
    // The last statement may end without a terminator.
    finish();
    return out;
}
