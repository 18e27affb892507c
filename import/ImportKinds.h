#pragma once
// The ten kinds of spreadsheet import, each declared as data: target table, mapping rows,
// required mappings, defaults, key-code rule, look-ups, row checks and log words. The run
// (ImportRun) and the window read these declarations; no kind has code of its own.

#include "import/ImportValues.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace imp {

// Where a value is looked up, and the record made when nothing is found.
enum class Lookup {
    None,
    Car,            // plate → TCAR.AUTOID; a missing vehicle is created as '可用'
    Dictionary,     // name → TDICTIONARY.AUTOID of `category`; created with the category's next code
    DictionaryPy,   // the same, the new entry also gets its pinyin initials
    Department,     // name → TDEPARTMENT.AUTOID; created with the next department code
    Driver,         // name → TDRIVER.AUTOID of a driver; created as a driver with the next staff code
    Requester,      // name → TDRIVER.CODE of any staff member; created with the next staff code
    FuelCard,       // vehicle's card numbers: the card is made when missing, the number stays text
    ChargeCard,
    EtcCard,
    RowCard,        // fuel row's card: its kind must match the row's flag; made with that flag
    CategoryName,   // one of the dictionary's category names → its category code
};

// What an empty value becomes.
enum class Empty { Null, MinusOne, Zero, Today, Now, Operator };

struct Field {
    QString label;   // the mapping grid's label; empty for columns that only take defaults
    QString column;  // target column
    ValueType type = ValueType::Text;
    Lookup lookup = Lookup::None;
    QString category;         // dictionary category of the look-up; empty: from the row's flag (maintenance)
    QString into;             // the look-up's result goes to this column (this one when empty)
    QString copyTextTo;       // the text before the look-up is also written here
    Empty empty = Empty::Null;
    QString requiredMessage;  // the mapping must have an expression, else this message
    QString emptyEndsRun;     // an empty value ends the run with this message
    // Numbers: a negative value is refused unless the record takes one (a fee, a premium).
    bool negativeAllowed = false;

    Field& lookUp(Lookup l, const QString& cat = QString()) { lookup = l; category = cat; return *this; }
};

struct Default {
    QString column;
    enum Kind { Fixed, Today, Now, Operator } kind = Fixed;
    QString text;  // for Fixed
};

// A row check of the record kinds: `column` must not be empty, and when `allowed` is given its
// value must be one of them. A failing row is skipped with the log line (%1 = row).
struct RowCheck {
    QString column;
    QStringList allowed;
    QString line;
};

// The key code of the master-data kinds (the first mapping row).
struct KeyRule {
    QString column;
    QString word;              // 车牌号 / 职员编码 / 编码, in the log lines
    QString table;
    bool byCategory = false;   // the dictionary: codes are unique within a category
    enum Codes { NoCodes, NextCode, MaxPlusOne } codes = NoCodes;
    QString firstCode;
    // the window's option and radio group
    QString generateCaption;
    bool generateShown = true;
    QString duplicateCaption;
    QStringList duplicateEntries;
    // messages of the settings check
    QString mappedAndGenerated;
    QString noDuplicateChoice;
    QString notMapped;
};

struct KindDef {
    QString kind;        // tDRFA.ccode
    QString cliName;     // jy_dbadmin import --kind
    QString windowClass;
    QString caption;
    QString rightNew, rightSave, rightDelete, rightImport;
    QString table;
    QString gridHeader;
    QList<Field> fields;  // mapping rows in grid order, then columns that only take defaults
    QList<Default> defaults;
    QList<RowCheck> checks;
    bool hasKey = false;
    KeyRule key;
    QString recordWord;  // record kinds: 加油充电记录 …
    bool fuelRules = false;       // card kind decides JYFS; consumption per 100 km
    bool visitMark = false;       // maintenance visits: the vehicle state rule stays out of the import

    // The mapping rows (fields with a label).
    QList<const Field*> mappingRows() const;
    const Field* field(const QString& column) const;
    // The mapping row whose label equals `label`, letter case ignored.
    const Field* fieldByLabel(const QString& label) const;
};

const QList<KindDef>& allKinds();
const KindDef* kindByName(const QString& kindOrCliNameOrClass);

}  // namespace imp
