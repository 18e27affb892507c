#pragma once
#include "Tfm_BaseSingleEdit.h"

// The editor shape every kind of operating record shares: a vehicle picked with the vehicle
// chooser (edt_Code, fixed once the record exists or when it is entered for one vehicle), the
// record's date in dt_JFDate (today for a new record), the cursor on the kind's first own
// field when an existing record opens and back on the vehicle after a save.
class RecordKindEdit : public Tfm_BaseSingleEdit {
    Q_OBJECT
public:
    // The vehicle field: CARNO shown, CARID chosen, a pick required.
    static FieldDef vehicleField(const QString& label = QStringLiteral("车 牌 号："));
    static FieldDef dateField(const QString& label, const QString& column = QStringLiteral("DTDATE"),
                              const QString& name = QStringLiteral("dt_JFDate"));
    // Chooser fields of the kinds: a dictionary category, staff (of a kind), partners (of a type).
    static FieldDef dictionaryField(const QString& column, const QString& label, const QString& category,
                                    const QString& keyColumn = QString(), const QString& name = QString());
    static FieldDef staffField(const QString& column, const QString& label, const QString& kind = QString(),
                               const QString& keyColumn = QString(), const QString& name = QString());
    static FieldDef partnerField(const QString& column, const QString& label, const QString& type = QString());

protected:
    RecordKindEdit(const QString& name, const QString& caption, QWidget* parent);

    // Where the cursor goes when an existing record opens.
    virtual QString firstField() const = 0;

    void onNewRecord() override;
    void afterShow() override;
    void afterSave() override;

    // A periodic mode and its period: for `periodic` the period can be typed and is a tab
    // stop; otherwise it is emptied, read-only and no tab stop.
    void applyPeriod(const QString& modeColumn, const QString& periodic, const QString& periodColumn);
};
