#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The operation log (TAUDITLOG): which tables log their changes, the log trigger of each (made
// from the table's columns, so a column added later is logged once the upgrade has run), and
// the text in which a change's columns are kept.
//
// CHANGES (or CHANGESLONG, when the text is longer than 2000 characters) holds, for each
// column, one item
//     COLUMN=<old>|            (delete: the row as it was)
//     COLUMN=<old>><new>|      (update: the columns that changed)
// where a value is "-" for NULL; a number, date or time "#" and its text ("#12.50000000",
// "#2024-03-01"), which never holds '|' or '>'; any other value its length in characters, ':'
// and the value itself ("5:京A123"), so it may hold any character. An insert keeps no columns.
namespace schema::audit {

inline constexpr auto kTable = "TAUDITLOG";
// The change text of a TAUDITLOG row (alias A) in a statement.
inline constexpr auto kChangesExpr = "COALESCE(A.CHANGESLONG, A.CHANGES)";
// Context variables (namespace USER_SESSION) that name the signed-in user and the workstation;
// without them the log names the database account and the client's address.
inline constexpr auto kUserVariable = "JY_USER";
inline constexpr auto kHostVariable = "JY_HOST";
// The dictionary parameter holding how many months the log keeps (0: everything).
inline constexpr auto kRetentionParameter = "B901";

struct LoggedTable {
    QString name;
    QString caption;  // what the log window calls the table ("车辆档案")
    // The readable identity: expressions over the row, written with "R." for the row
    // (NEW on insert and update, OLD on delete), joined by a space.
    QStringList identity;
    // Columns the rules keep (figures, balances): their changes alone make no entry.
    QStringList derived;
    // Columns whose values are never written to the log (a change is shown as "***").
    QStringList secret;
};

const QList<LoggedTable>& tables();
const LoggedTable* find(const QString& table);
QString triggerName(const QString& table);

// A column as the database declares it.
struct Column {
    enum Kind { Text, Number, Date, Time, Timestamp, Binary, TextBlob };
    QString name;
    Kind kind = Text;
    int length = 0;  // characters of a text column
};
// Kind from RDB$FIELDS.RDB$FIELD_TYPE and RDB$FIELD_SUB_TYPE.
Column::Kind kindOf(int fieldType, int subType);

// CREATE OR ALTER TRIGGER <TABLE>_LOG for the table with these columns (the key is AUTOID).
QString triggerStatement(const LoggedTable& table, const QList<Column>& columns);

struct Change {
    QString column;
    std::optional<QString> oldValue;  // nullopt: NULL
    std::optional<QString> newValue;
    bool hasNew = false;  // false for a delete's columns
};
// The items of a CHANGES text; `ok` false when it is not in the form above (what could be
// read is returned).
QList<Change> parseChanges(const QString& text, bool* ok = nullptr);

}  // namespace schema::audit
