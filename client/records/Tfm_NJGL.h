/*
 * Declares the annual inspection windows: a list, its query dialog and its editor. The list builds
 * the dialog itself but names the editor only by a string, and list and editor each work on a
 * dataset of their own.
 */
#pragma once
#include "client/framework/RecordKindEdit.h"
#include "client/framework/Tfm_BaseFilter.h"
#include "client/framework/Tfm_BaseOperate.h"
#include "schema/Columns.h"

// "年检记录": annual inspections and the date until which each is valid.
class Tfm_NJGL : public Tfm_BaseOperate {
    Q_OBJECT
public:
    explicit Tfm_NJGL(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_NJGL"); }
    QList<ListColumn> listColumns() const override;
    // The text has to match the name of the editor class below, so rename both together.
    QString editorClass() const override { return QStringLiteral("Tfm_NJGLEdit"); }
    Tfm_BaseFilter* createQueryDialog() override;
};

class Tfm_NJGLFilter : public Tfm_BaseFilter {
public:
    explicit Tfm_NJGLFilter(QWidget* parent = nullptr);
};

class Tfm_NJGLEdit : public RecordKindEdit {
    Q_OBJECT
public:
    explicit Tfm_NJGLEdit(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_NJGLEdit"); }
    QList<FieldDef> fields() const override;
    QString firstField() const override { return col::TNJGL::NJZH; }
    void onNewRecord() override;
    bool validate() override;
};
