#pragma once
#include <QList>
#include <QString>

// Splits a SQL script written for isql into its statements.
//
// Statements end with the current terminator (';' at first). "SET TERM x ;" (ended by the old
// terminator) switches it, so PSQL bodies written between "SET TERM ^ ;" and "SET TERM ; ^"
// keep their inner semicolons. Terminators inside '...' strings (with '' for a quote),
// "..." identifiers, -- line comments and /* */ block comments do not end a statement.
// Comments stay part of the statement text they are in; a part that holds nothing but
// comments and blanks is not a statement. The SET TERM commands themselves are not returned.
class SqlScript {
public:
    struct Statement {
        QString text;  // trimmed, without its terminator
        int line = 0;  // line of the script (1-based) where the statement starts
    };

    static QList<Statement> split(const QString& script);

    // The statement with leading comments and blanks removed (for classifying it).
    static QString withoutLeadingComments(const QString& statement);
};
