/*
 * Fits the shared register and editor forms to vehicles by overriding their hooks, which the base
 * classes call. The register names its dataset and its editor by string, so the class Tfm_CarEdit
 * has to keep that name.
 */
#pragma once
#include "client/fleet/FleetEditor.h"
#include "client/fleet/FleetRegister.h"
#include "schema/Columns.h"

// "车辆档案": the vehicle register, also the vehicle chooser ("fm_Car").
class Tfm_Car : public FleetRegister {
    Q_OBJECT
public:
    explicit Tfm_Car(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_Car"); }
    QList<ListColumn> listColumns() const override;
    QString editorClass() const override { return QStringLiteral("Tfm_CarEdit"); }
    bool CheckBeforeDelete(const QList<int>& rows) override;
    void addExtraFieldSets(QList<ListPrintJob::FieldSet>& sets) override;
};

// "车辆档案": one vehicle, with its photos.
class Tfm_CarEdit : public FleetEditor {
    Q_OBJECT
public:
    explicit Tfm_CarEdit(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_CarEdit"); }
    QList<FieldDef> fields() const override;
    QString ownerName() const override { return text(col::TCAR::CODE); }
    void onNewRecord() override;
    void afterShow() override;
    bool validate() override;
    void afterSave() override { focusField(col::TCAR::CODE); }

private:
    // Set once afterShow has grouped the fields, so that later showings leave the layout alone.
    bool m_arranged = false;
};
