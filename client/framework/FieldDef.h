#pragma once
#include <QString>
#include <QStringList>

// One field of an edit window, declared by the window and built by the framework.
struct FieldDef {
    // Radio: one radio button per entry of `items`; the column holds the entry's index (an
    // empty value shows the first entry).
    // Image: a picture kept in a binary column (an image box with its own load, paste and clear
    // commands; a double click shows it at full size).
    enum Kind { Text, Memo, Integer, Decimal, Date, Time, Check, FixedList, Chooser, Password, Radio, Image };
    QString column;  // the record's column ("NAME"); empty for a field not bound to the record
    QString label;   // "部门名称："
    Kind kind = Text;
    QString name;    // object name ("edt_Name"); default "edt_" + column
    int places = 2;  // Decimal: places shown and kept
    QStringList items;  // FixedList entries (the text is stored); Radio buttons (the index is stored)
    bool tabStop = true;
    bool readOnly = false;  // shown only: never typed into, never read back
    bool hidden = false;
    bool required = false;  // label drawn in maroon
    // Chooser fields: the chooser's list window ("fm_Driver"), its kind, whether free text is
    // allowed ("…") or a pick is required ("◎"), and the column that takes the chosen key.
    QString chooser;
    QString chooserKind;
    bool mustPick = false;
    QString keyColumn;
    QString partnerType;
    bool wide = false;  // spans both columns of the form
    bool besideAllowed = false;  // Chooser: may take the right-hand column
    bool unsignedOnly = false;  // Integer: digits only (no sign)
    QString tip;        // the field's hint (tool tip and, in an empty text field, its placeholder)
    bool noneWhenEmpty = false;  // Radio: an empty value checks no button (instead of the first)
    bool negativeAllowed = false;  // Decimal: a negative number is saved (else refused on saving)

    static FieldDef text(const QString& column, const QString& label, const QString& name = QString()) {
        FieldDef f;
        f.column = column;
        f.label = label;
        f.name = name;
        return f;
    }
    static FieldDef of(Kind kind, const QString& column, const QString& label, const QString& name = QString()) {
        FieldDef f = text(column, label, name);
        f.kind = kind;
        return f;
    }
    static FieldDef chooserField(const QString& column, const QString& label, const QString& chooser, bool mustPick,
                                 const QString& keyColumn = QString(), const QString& kind = QString(),
                                 const QString& name = QString()) {
        FieldDef f = text(column, label, name);
        f.kind = Chooser;
        f.chooser = chooser;
        f.mustPick = mustPick;
        f.keyColumn = keyColumn;
        f.chooserKind = kind;
        return f;
    }
    FieldDef& noTab() {
        tabStop = false;
        return *this;
    }
    FieldDef& readonly() {
        readOnly = true;
        return *this;
    }
    FieldDef& hide() {
        hidden = true;
        return *this;
    }
    FieldDef& must() {
        required = true;
        return *this;
    }
    FieldDef& decimals(int n) {
        places = n;
        return *this;
    }
    FieldDef& entries(const QStringList& list) {
        items = list;
        return *this;
    }
    FieldDef& hint(const QString& text) {
        tip = text;
        return *this;
    }
    // An Integer field that takes digits only (a count of months, of points).
    FieldDef& digitsOnly() {
        unsignedOnly = true;
        return *this;
    }
    // A Radio field whose empty value shows no button checked (a choice still to be made).
    FieldDef& emptyShowsNone() {
        noneWhenEmpty = true;
        return *this;
    }
    // A Decimal field that takes a negative number: a refund or a correction. Amounts,
    // quantities, prices and readings are otherwise refused below zero when the record is saved.
    FieldDef& signedValue() {
        negativeAllowed = true;
        return *this;
    }
    FieldDef& spanning() {
        wide = true;
        return *this;
    }
    // A chooser that may stand in the right-hand column; by default a chooser starts a row.
    FieldDef& beside() {
        besideAllowed = true;
        return *this;
    }
    QString objectName() const { return name.isEmpty() ? QStringLiteral("edt_") + column : name; }
};
