#pragma once
#include "client/framework/Tfm_BaseSingleEdit.h"

#include <QDate>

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
    // A validity that runs one year from a date, to the day before (2024-03-15 → 2025-03-14;
    // 29 February → 27 February, one year later being clamped to the 28th).
    static QDate validUntil(const QDate& date) { return date.addYears(1).addDays(-1); }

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
