/*
 * Declares the list, query dialog and editor for vehicle fees. The list refers to its editor by
 * class name only, and the editor's overrides tie the period to the payment method from the start
 * of a record until it is saved.
 */
#pragma once
#include "client/framework/RecordKindEdit.h"
#include "client/framework/Tfm_BaseFilter.h"
#include "client/framework/Tfm_BaseOperate.h"

// "费用管理": fees paid for a vehicle, once or every few months.
class Tfm_Fee : public Tfm_BaseOperate {
    Q_OBJECT
public:
    explicit Tfm_Fee(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_Fee"); }
    QList<ListColumn> listColumns() const override;
    // The text must equal the name of the editor class declared below; the compiler does not check
    // it, so rename both together.
    QString editorClass() const override { return QStringLiteral("Tfm_FeeEdit"); }
    Tfm_BaseFilter* createQueryDialog() override;
};

class Tfm_FeeFilter : public Tfm_BaseFilter {
public:
    explicit Tfm_FeeFilter(QWidget* parent = nullptr);
};

class Tfm_FeeEdit : public RecordKindEdit {
    Q_OBJECT
public:
    explicit Tfm_FeeEdit(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_FeeEdit"); }
    QList<FieldDef> fields() const override;
    // Names the displayed fee name, the same column the dictionary field in fields() is declared
    // with, not the key TYPEID.
    QString firstField() const override { return QStringLiteral("TYPENAME"); }
    void onNewRecord() override;
    void afterShow() override;
    void fieldCommitted(const QString& column) override;
    bool validate() override;
};
