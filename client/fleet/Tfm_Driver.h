#pragma once
#include "client/fleet/FleetEditor.h"
#include "client/fleet/FleetRegister.h"
#include "schema/Columns.h"

class QComboBox;
class QGroupBox;

// "职员信息": the staff register (drivers among them), also the staff chooser ("fm_Driver")
// with the kinds "职员" (not drivers) and "驾驶员" (drivers).
class Tfm_Driver : public FleetRegister {
    Q_OBJECT
public:
    explicit Tfm_Driver(QWidget* parent = nullptr);

    QComboBox* cmb_Kind;

    void applyChooserKind(const QString& kind, const QString& partnerType) override;

protected:
    QString datasetName() const override { return QStringLiteral("dst_Driver"); }
    QList<ListColumn> listColumns() const override;
    QString editorClass() const override { return QStringLiteral("Tfm_DriversEdit"); }
    // "类别：" staff (not drivers) or drivers.
    db::SqlWhere filterConditions() const override;
    bool CheckBeforeDelete(const QList<int>& rows) override;
};

// "职员信息": one member of staff, with the driving licence of a driver and the photos.
class Tfm_DriversEdit : public FleetEditor {
    Q_OBJECT
public:
    explicit Tfm_DriversEdit(QWidget* parent = nullptr);

    QGroupBox* grp_Driver = nullptr;  // the licence, enabled for drivers only

protected:
    QString datasetName() const override { return QStringLiteral("dst_DriverEdit"); }
    QList<FieldDef> fields() const override;
    QString ownerName() const override { return text(col::TDRIVER::NAME); }
    void onNewRecord() override;
    void afterShow() override;
    void afterWalk() override;
    bool validate() override;
    void afterSave() override { focusField(col::TDRIVER::NAME); }
    void fieldEdited(const QString& column) override;

private:
    void updateDriverGroup();
};
