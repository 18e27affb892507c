#pragma once
#include "client/framework/Tfm_BaseOperate.h"

class QComboBox;
class QLineEdit;
class QTableWidget;

// "操作日志": the changes the database logged, newest first, found by date, user, table,
// action and the record's identity; the current entry's columns below the list, old value
// beside new. Opened from a list's "历史" it shows that one record's history.
class Tfm_OperLog : public Tfm_BaseOperate {
    Q_OBJECT
public:
    explicit Tfm_OperLog(QWidget* parent = nullptr);

    void showRecordHistory(const QString& table, const QString& key, const QString& identity) override;

    QLineEdit* edt_User;
    QComboBox* cmb_Table;
    QComboBox* cmb_Action;
    QTableWidget* gd_Changes;

protected:
    QString datasetName() const override { return QStringLiteral("dst_OperLog"); }
    QList<ListColumn> listColumns() const override;
    db::SqlWhere panelConditions() const override;
    QString dateColumn() const override { return QStringLiteral("A.LOGTIME"); }
    bool hasVehicle() const override { return false; }
    void applyListMode() override;

private:
    void showChanges();

    QString m_table;  // the one record whose history is shown (empty: all)
    QString m_key;
};
