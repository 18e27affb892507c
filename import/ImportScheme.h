#pragma once
// Import schemes: the settings and column mappings of one kind of import, kept by name in
// tDRFA (settings) and tDRDetail (one row per mapped label). Names are unique over all kinds.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace db {
class Connection;
}

namespace imp {

struct KindDef;

struct Scheme {
    QString name;
    QString kind;  // tDRFA.ccode
    QString sheet = QStringLiteral("1");
    int firstRow = 2;
    int lastRow = 0;  // 0: up to the end-detection rule
    bool generate = false;
    int duplicate = -1;  // 0 skip, 1 import with a new code, -1 not set
    QString endColumn = QStringLiteral("A");
    // label → expression, in the order they were stored (labels compared without letter case)
    QList<std::pair<QString, QString>> mappings;

    QString expression(const QString& label) const;
    void setExpression(const QString& label, const QString& expr);
};

// Reading and writing schemes; every name and value is a bound parameter. Writes of more than
// one statement run in one transaction of `con` and throw db::DbError after rolling back.
class SchemeStore {
public:
    explicit SchemeStore(db::Connection& con) : m_con(con) {}

    QStringList names(const QString& kind);
    bool exists(const QString& name);
    // nullopt when there is no scheme of that name.
    std::optional<Scheme> load(const QString& name);
    // A new scheme with the settings of a new scheme and no mappings.
    void create(const QString& name, const QString& kind);
    // Settings and mappings (only mappings with a non-empty trimmed expression are stored).
    void save(const Scheme& scheme);
    void remove(const QString& name);

private:
    db::Connection& m_con;
};

// The checks before a scheme is saved or run, in the window's order: sheet, first and last
// row, end-detection column, the key-code rule, the required mappings, and every expression
// must parse. Returns the first message, or an empty text; may clear or set `duplicate` as the
// key rule demands. `firstRowText` / `lastRowText` are the settings as typed (empty = missing).
QString checkSettings(const KindDef& kind, Scheme& scheme, const QString& firstRowText = QStringLiteral("2"),
                      const QString& lastRowText = QStringLiteral("0"));

}  // namespace imp
