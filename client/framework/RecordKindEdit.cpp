#include "client/framework/RecordKindEdit.h"

#include "client/framework/Tfm_DM.h"

#include <QLineEdit>

RecordKindEdit::RecordKindEdit(const QString& name, const QString& caption, QWidget* parent) : Tfm_BaseSingleEdit(parent) {
    setObjectName(name);
    setWindowTitle(caption);
}

FieldDef RecordKindEdit::vehicleField(const QString& label) {
    return FieldDef::chooserField(QStringLiteral("CARNO"), label, QStringLiteral("fm_Car"), true, QStringLiteral("CARID"),
                                  QString(), QStringLiteral("edt_Code"))
        .must();
}

FieldDef RecordKindEdit::dateField(const QString& label, const QString& column, const QString& name) {
    return FieldDef::of(FieldDef::Date, column, label, name).must();
}

// The flag after the chooser name is set exactly when a key column is given; staffField() follows
// the same rule.
FieldDef RecordKindEdit::dictionaryField(const QString& column, const QString& label, const QString& category,
                                         const QString& keyColumn, const QString& name) {
    return FieldDef::chooserField(column, label, QStringLiteral("fm_Dictionary"), !keyColumn.isEmpty(), keyColumn, category,
                                  name);
}

FieldDef RecordKindEdit::staffField(const QString& column, const QString& label, const QString& kind,
                                    const QString& keyColumn, const QString& name) {
    return FieldDef::chooserField(column, label, QStringLiteral("fm_Driver"), !keyColumn.isEmpty(), keyColumn, kind, name);
}

FieldDef RecordKindEdit::partnerField(const QString& column, const QString& label, const QString& type) {
    FieldDef f = FieldDef::chooserField(column, label, QStringLiteral("fm_Units"), false);
    f.partnerType = type;
    return f;
}

void RecordKindEdit::onNewRecord() {
    setValue(QStringLiteral("DTDATE"), Tfm_DM::instance().today());
}

void RecordKindEdit::afterShow() {
    if (EditMode == Add) {
        focusField(QStringLiteral("edt_Code"));
        return;
    }
    lockField(QStringLiteral("edt_Code"));
    focusField(firstField());
}

void RecordKindEdit::afterSave() {
    focusField(QStringLiteral("edt_Code"));
}

void RecordKindEdit::applyPeriod(const QString& modeColumn, const QString& periodic, const QString& periodColumn) {
    // A column without a field, or whose field is not a line edit, is left alone.
    auto* e = qobject_cast<QLineEdit*>(field(periodColumn));
    if (!e)
        return;
    const bool on = text(modeColumn) == periodic && EditMode != View;
    // A viewed record keeps its stored period even when the mode is not periodic. While editing, a
    // period that is already null is not set again.
    if (!on && EditMode != View && !value(periodColumn).isNull())
        setValue(periodColumn, QVariant());
    e->setReadOnly(!on);
    // ClickFocus still lets the mouse enter the field, for example to copy its text.
    e->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}
