#pragma once
#include "RightsTree.h"
#include "Tfm_BaseSingle.h"

// "角色设置": the roles and the rights granted to each.
class Tfm_Role : public Tfm_BaseSingle {
    Q_OBJECT
public:
    explicit Tfm_Role(QWidget* parent = nullptr);

    QToolButton* btn_Rights;
    // "权限": the current role's rights tab alone.
    void editRights();

protected:
    QString datasetName() const override { return QStringLiteral("dst_Role"); }
    QList<ListColumn> listColumns() const override;
    QString editorClass() const override { return QStringLiteral("Tfm_RoleEdit"); }
    bool CheckBeforeDelete(const QList<int>& rows) override;
    void prepareEditor(Tfm_BaseSingleEdit* editor) override;
    void applyListMode() override;

private:
    bool m_rightsOnly = false;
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
    void afterSave() override { focusField(QStringLiteral("NAME")); }
    void loadRights() override;
    void saveRights() override;
};
