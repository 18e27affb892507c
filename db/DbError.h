#pragma once
#include <QString>

#include <exception>
#include <string>

namespace db {

// Every failure of the database layer: the server's message text, its SQLCODE and
// the first GDS code of the status vector.
class DbError : public std::exception {
public:
    explicit DbError(QString message, int sqlCode = 0, long gdsCode = 0, bool connectionLost = false);
    const QString& message() const { return m_message; }
    int sqlCode() const { return m_sqlCode; }
    long gdsCode() const { return m_gdsCode; }
    // The attachment is gone (network failure, server or database shut down, server away).
    bool connectionLost() const { return m_connectionLost; }
    // Another transaction changed or locked the same row (update conflict, lock conflict,
    // deadlock): the work may be tried again on what is committed now.
    bool isConflict() const;
    // The text of the statement that failed, when the failure came from one (for the log; the
    // values bound to it are never kept).
    const QString& statement() const { return m_statement; }
    void setStatement(const QString& sql) { m_statement = sql; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    int m_sqlCode;
    long m_gdsCode;
    bool m_connectionLost;
    std::string m_what;
    QString m_statement;
};

}  // namespace db
