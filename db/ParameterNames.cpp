/*
 * Pairs the '?' marks of an SQL text with column names by looking at neighbouring tokens, without
 * parsing the grammar. The text is cut into a flat token list; an INSERT with VALUES is matched by
 * position in its column list, and a statement that does not fit that shape is scanned mark by
 * mark, looking backwards from each one. Both ways add names in the order of the marks, so an
 * index in the result is the index of the parameter.
 */
#include "db/ParameterNames.h"

#include <QList>

namespace db {
namespace {

struct Token {
    enum Kind { Word, Mark, Symbol, Open, Close, Comma } kind;
    QString text;  // words upper-cased (quoted identifiers as written)
};

// The dot counts as part of a word, so T.CODE stays one token, and parameterNames can tell by the
// dot that a name is already qualified.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'.';
}

// Words, parameter marks and symbols; string literals and comments are left out.
QList<Token> tokenize(const QString& sql) {
    QList<Token> out;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            // A comment that is not closed swallows the rest of the text and ends the loop.
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'') {
            // a literal; a doubled quote stays inside it
            for (++i; i < n; ++i) {
                if (sql.at(i) == u'\'') {
                    if (i + 1 < n && sql.at(i + 1) == u'\'') {
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
            }
            // The literal's content is dropped, so a '?' inside it is not taken for a mark, but a
            // symbol stays in its place. Without it the tokens on either side would look adjacent
            // and a mark could pick up the wrong neighbour.
            out.append({Token::Symbol, QStringLiteral("'")});
        } else if (c == u'"') {
            const qsizetype end = sql.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out.append({Token::Word, sql.mid(i + 1, stop - i - 1)});
            i = stop + 1;
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(sql.at(j)))
                ++j;
            out.append({Token::Word, sql.mid(i, j - i).toUpper()});
            i = j;
        } else if (const qsizetype k = QStringView(u"?(),").indexOf(c); k >= 0) {
            // The order must match the characters of the search string above, since k indexes
            // both.
            static constexpr Token::Kind kinds[] = {Token::Mark, Token::Open, Token::Close, Token::Comma};
            out.append({kinds[k], QString(c)});
            ++i;
        } else {
            // operators of one or two characters
            QString op(c);
            if (i + 1 < n && QStringLiteral("=>").contains(sql.at(i + 1)) && QStringLiteral("<>!").contains(c))
                op += sql.at(++i);
            out.append({Token::Symbol, op});
            ++i;
        }
    }
    return out;
}

bool isComparison(const Token& t) {
    static const QStringList ops{QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<"),
                                 QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("LIKE"),
                                 QStringLiteral("CONTAINING"), QStringLiteral("STARTING")};
    return (t.kind == Token::Symbol || t.kind == Token::Word) && ops.contains(t.text);
}

// INSERT INTO T [(columns)] VALUES (expressions): the column of each mark in the values.
bool insertNames(const QList<Token>& t, QStringList* names) {
    // Nothing is added to names before the last false return, so parameterNames can go on to its
    // own scan with an empty list, as for INSERT ... SELECT.
    if (t.size() < 4 || t[0].text != u"INSERT" || t[1].text != u"INTO" || t[2].kind != Token::Word)
        return false;
    const QString table = t[2].text;
    qsizetype i = 3;
    QStringList columns;
    if (i < t.size() && t[i].kind == Token::Open) {
        for (++i; i < t.size() && t[i].kind != Token::Close; ++i)
            if (t[i].kind == Token::Word)
                columns << table + u'.' + t[i].text;
        ++i;
    }
    if (i + 1 >= t.size() || t[i].text != u"VALUES" || t[i + 1].kind != Token::Open)
        return false;
    // Only commas at depth 1 separate values. In INSERT INTO TCAR (ID, CODE) VALUES (F(1, 2), ?)
    // the comma inside F is at depth 2 and is skipped, so the mark has position 1 and is named
    // TCAR.CODE. Without a column list the names are empty.
    int depth = 0, position = 0;
    for (i += 1; i < t.size(); ++i) {
        const Token& k = t[i];
        if (k.kind == Token::Open) {
            ++depth;
        } else if (k.kind == Token::Close) {
            if (--depth == 0)
                break;
        } else if (k.kind == Token::Comma && depth == 1) {
            ++position;
        } else if (k.kind == Token::Mark) {
            *names << (position < columns.size() ? columns.at(position) : QString());
        }
    }
    // marks after the values (RETURNING ... cannot have any; a WHERE of a MATCHING form can)
    for (++i; i < t.size(); ++i)
        if (t[i].kind == Token::Mark)
            *names << QString();
    return true;
}

}  // namespace

QStringList parameterNames(const QString& sql) {
    const QList<Token> t = tokenize(sql);
    QStringList names;
    if (insertNames(t, &names))
        return names;
    QString table;
    // The first word after UPDATE or FROM qualifies bare names from there on; a later FROM, as in
    // a subquery, does not replace it. UPDATE TCAR SET CODE = ? WHERE ID = ? gives TCAR.CODE and
    // TCAR.ID.
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (i > 0 && t[i].kind == Token::Word && (t[i - 1].text == u"UPDATE" || t[i - 1].text == u"FROM"))
            if (table.isEmpty())
                table = t[i].text;
        if (t[i].kind != Token::Mark)
            continue;
        QString name;
        // Expects column, comparison, mark in a row. For CODE STARTING WITH ? j first lands on
        // WITH, moves to STARTING, and the column is the word before that.
        qsizetype j = i - 1;
        if (j >= 0 && t[j].text == u"WITH")  // STARTING WITH
            --j;
        if (j >= 1 && isComparison(t[j]) && t[j - 1].kind == Token::Word) {
            name = t[j - 1].text;
            if (!name.contains(u'.') && !table.isEmpty())
                name = table + u'.' + name;
        }
        // Unrecognised marks, such as those right after an opening parenthesis, still add an empty
        // name; skipping them would shift the names of later parameters.
        names << name;
    }
    return names;
}

}  // namespace db
