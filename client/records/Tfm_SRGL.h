/*
 * Declares the list, query dialog and editor of the income records. The editor overrides more
 * hooks than a plain record editor needs, because the period depends on the charging mode and
 * because a receipt may be printed after saving.
 */
#pragma once
#include "client/framework/RecordKindEdit.h"
#include "client/framework/Tfm_BaseFilter.h"
#include "client/framework/Tfm_BaseOperate.h"

class QToolButton;

// "收入管理": money a vehicle earns, once or every few months; a receipt can be printed.
class Tfm_SRGL : public Tfm_BaseOperate {
    Q_OBJECT
public:
    explicit Tfm_SRGL(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_SRGL"); }
    QList<ListColumn> listColumns() const override;
    QString editorClass() const override { return QStringLiteral("Tfm_SRGLEdit"); }
    Tfm_BaseFilter* createQueryDialog() override;
};

class Tfm_SRGLFilter : public Tfm_BaseFilter {
public:
    explicit Tfm_SRGLFilter(QWidget* parent = nullptr);
};

class Tfm_SRGLEdit : public RecordKindEdit {
    Q_OBJECT
public:
    explicit Tfm_SRGLEdit(QWidget* parent = nullptr);

    // Created in the constructor with the editor as parent, so Qt deletes it; disabled while a
    // record is being added.
    QToolButton* btn_Print;
    // "打单": the receipt of the record shown (right 021205).
    void printReceipt();

protected:
    QString datasetName() const override { return QStringLiteral("dst_SRGLEdit"); }
    QList<FieldDef> fields() const override;
    // Names the displayed category, not the key TYPEID that is checked on saving.
    QString firstField() const override { return QStringLiteral("TYPENAME"); }
    void onNewRecord() override;
    void afterShow() override;
    void afterSave() override;
    void fieldCommitted(const QString& column) override;
    bool validate() override;
};
