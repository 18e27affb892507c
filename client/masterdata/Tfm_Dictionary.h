/*
 * Declares a master-data list that works on one dictionary category at a time and the editor for a
 * single entry. The list turns the selection in its category box into a code and back; the editor
 * holds a code of its own in Category, so it does not have to reach into the list's box.
 */
#pragma once
#include "client/framework/Tfm_BaseSingle.h"
#include "client/framework/Tfm_BaseSingleEdit.h"
#include "schema/Columns.h"

class QComboBox;

// "系统字典": the code lists, one category at a time.
class Tfm_Dictionary : public Tfm_BaseSingle {
    Q_OBJECT
public:
    explicit Tfm_Dictionary(QWidget* parent = nullptr);

    QComboBox* cmb_Type;
    // The category box's texts and codes, in box order.
    static const QList<QPair<QString, QString>>& categories();
    QString categoryCode() const;
    void selectCategory(const QString& code);

    void applyChooserKind(const QString& kind, const QString& partnerType) override;

protected:
    QString datasetName() const override { return QStringLiteral("dst_Dictionary"); }
    QList<ListColumn> listColumns() const override;
    QString editorClass() const override { return QStringLiteral("Tfm_DictionaryEdit"); }
    db::SqlWhere conditions() const override;
    // A NULL STOP is treated as 0, so such entries pass this condition; only the value 1 is
    // excluded. The leading AND means the text is appended to an existing WHERE clause.
    QString stopCondition() const override { return QStringLiteral(" AND coalesce(A.STOP,0)<>1"); }
    bool beforeAdd() override;
    bool beforeEdit() override;
    bool CheckBeforeDelete(const QList<int>& rows) override;
    void SetReportVariables(QMap<QString, QString>& variables) override;
    void prepareEditor(Tfm_BaseSingleEdit* editor) override;
};

class Tfm_DictionaryEdit : public Tfm_BaseSingleEdit {
    Q_OBJECT
public:
    explicit Tfm_DictionaryEdit(QWidget* parent = nullptr);
    QString Category;  // the category code the list passes

protected:
    QString datasetName() const override { return QStringLiteral("dst_DictionaryEdit"); }
    QList<FieldDef> fields() const override;
    void onNewRecord() override;
    void afterShow() override;
    bool validate() override;
    void afterSave() override { focusField(col::TDICTIONARY::NAME); }
};
