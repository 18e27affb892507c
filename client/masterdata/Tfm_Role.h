/*
 * Declares the role list and the role editor on top of the shared rights classes. The editor tells
 * its base through rightsKey() which record the rights belong to.
 */
#pragma once
#include "client/masterdata/RightsTree.h"
#include "schema/Columns.h"

// "角色设置": the roles and the rights granted to each.
class Tfm_Role : public Tfm_AuthList {
    Q_OBJECT
public:
    explicit Tfm_Role(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_Role"); }
    QList<ListColumn> listColumns() const override;
    QString editorClass() const override { return QStringLiteral("Tfm_RoleEdit"); }
    bool CheckBeforeDelete(const QList<int>& rows) override;
};

class Tfm_RoleEdit : public Tfm_AuthEdit {
    Q_OBJECT
public:
    explicit Tfm_RoleEdit(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_RoleEdit"); }
    QList<FieldDef> fields() const override;
    void onNewRecord() override;
    void afterShow() override;
    bool validate() override;
    void afterSave() override { focusField(col::TROLE::NAME); }
    // The key is AUTOID and not CODE. It is read from the current record at each call, so a change
    // of record is picked up at once.
    QString rightsKey() const override { return value(col::TROLE::AUTOID).toString(); }
};
