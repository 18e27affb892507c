#pragma once
#include "client/masterdata/RightsTree.h"

class QCheckBox;
class QListWidget;

// "用户设置": the staff members who may sign in, and the built-in "ADMIN".
class Tfm_User : public Tfm_AuthList {
    Q_OBJECT
public:
    explicit Tfm_User(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_User"); }
    QList<ListColumn> listColumns() const override;
    QString editorClass() const override { return QStringLiteral("Tfm_UserEdit"); }
    bool beforeEdit() override;
    bool CheckBeforeDelete(const QList<int>& rows) override;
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
    // Rights are kept under the user code as stored.
    QString rightsKey() const override { return m_code; }
    // The roles and fleets beside the tree.
    bool buildSide() override;
    void clearSide() override;
    void readSide(db::Connection& con) override;
    void writeSide(db::Connection& con) override;
    void walked() override { rememberCode(); }

private:
    void rememberCode();
    QString m_code;       // the user code as stored (rights are kept under it)
    QString m_typedCode;  // the code last taken from a staff record
    bool m_listsBuilt = false;
};
