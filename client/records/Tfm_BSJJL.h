#pragma once
#include "client/framework/RecordKindEdit.h"
#include "client/framework/Tfm_BaseFilter.h"
#include "client/framework/Tfm_BaseOperate.h"
#include "schema/Columns.h"

// "请假记录": drivers' leave, found by the driver's name and on the driver's fleet; start and
// end carry times.
class Tfm_BSJJL : public Tfm_BaseOperate {
    Q_OBJECT
public:
    explicit Tfm_BSJJL(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_BSJ"); }
    QList<ListColumn> listColumns() const override;
    QString editorClass() const override { return QStringLiteral("Tfm_BSJJLEdit"); }
    Tfm_BaseFilter* createQueryDialog() override;
};

class Tfm_BSJJLFilter : public Tfm_BaseFilter {
public:
    explicit Tfm_BSJJLFilter(QWidget* parent = nullptr);
};

class Tfm_BSJJLEdit : public RecordKindEdit {
    Q_OBJECT
public:
    explicit Tfm_BSJJLEdit(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_BSJEdit"); }
    QList<FieldDef> fields() const override;
    QString firstField() const override { return col::TBSJ::TYPENAME; }
    void onNewRecord() override;
    void afterShow() override;
    void afterSave() override;
    void afterWalk() override { showTimes(); }
    void fieldCommitted(const QString& column) override;
    bool validate() override;

private:
    // The four boxes show the record's start and end.
    void showTimes();
    // The vehicle the driver drives: the first (lowest key) within the user's fleets.
    void takeDriversVehicle();
    // While adding, a named vehicle must be available; false after telling why.
    bool vehicleAvailable();
};
