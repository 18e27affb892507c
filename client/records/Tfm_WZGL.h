/*
 * Declares the violation list, its query dialog and its record editor, which plug into the shared
 * list, filter and editor base classes by overriding their hooks.
 */
#pragma once
#include "client/framework/RecordKindEdit.h"
#include "client/framework/Tfm_BaseFilter.h"
#include "client/framework/Tfm_BaseOperate.h"
#include "schema/Columns.h"

// "违章记录": traffic violations, with the fine, the penalty points and the driver.
class Tfm_WZGL : public Tfm_BaseOperate {
    Q_OBJECT
public:
    explicit Tfm_WZGL(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_WZGL"); }
    QList<ListColumn> listColumns() const override;
    // The editor is named by text, so renaming the class below means changing this string as well;
    // the compiler won't notice a mismatch.
    QString editorClass() const override { return QStringLiteral("Tfm_WZGLEdit"); }
    Tfm_BaseFilter* createQueryDialog() override;
};

class Tfm_WZGLFilter : public Tfm_BaseFilter {
public:
    explicit Tfm_WZGLFilter(QWidget* parent = nullptr);
};

class Tfm_WZGLEdit : public RecordKindEdit {
    Q_OBJECT
public:
    explicit Tfm_WZGLEdit(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_WZGLEdit"); }
    QList<FieldDef> fields() const override;
    QString firstField() const override { return col::TWZGL::TYPENAME; }
    bool validate() override;
};
