#pragma once
#include "RightsTree.h"
#include "Tfm_BaseSingle.h"

class QCheckBox;
class QListWidget;

// "用户设置": the staff members who may sign in, and the built-in "ADMIN".
class Tfm_User : public Tfm_BaseSingle {
    Q_OBJECT
public:
    explicit Tfm_User(QWidget* parent = nullptr);

    QToolButton* btn_Rights;
    // "权限": the current user's rights tab alone.
    void editRights();

protected:
    QString datasetName() const override { return QStringLiteral("dst_User"); }
    QList<ListColumn> listColumns() const override;
    QString editorClass() const override { return QStringLiteral("Tfm_UserEdit"); }
    db::SqlWhere searchCondition() const override;
    bool beforeEdit() override;
    bool CheckBeforeDelete(const QList<int>& rows) override;
    void prepareEditor(Tfm_BaseSingleEdit* editor) override;
    void applyListMode() override;

private:
    bool m_rightsOnly = false;
};

class Tfm_UserEdit : public Tfm_AuthEdit {
    Q_OBJECT
public:
    explicit Tfm_UserEdit(QWidget* parent = nullptr);

    // The password a new or reset user signs in with: Config.ini [SysSet] InitPWD, "123456"
    // when it is not set.
    static QString initialPassword();

    QListWidget* lst_Role;
    QListWidget* lst_Fleet;
    QCheckBox* chk_ResetPWD() const;

protected:
    QString datasetName() const override { return QStringLiteral("dst_UserEdit"); }
    QList<FieldDef> fields() const override;
    void onNewRecord() override;
    void afterShow() override;
    bool validate() override;
    void fieldEdited(const QString& column) override;
    void afterSave() override;
    void loadRights() override;
    void saveRights() override;
    void walked() override { rememberCode(); }

private:
    bool ensureLists();
    void rememberCode();
    QString m_code;       // the user code as stored (rights are kept under it)
    QString m_typedCode;  // the code last taken from a staff record
    bool m_listsBuilt = false;
};
