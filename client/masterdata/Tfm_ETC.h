/*
 * Declares the card list and its editor; the editor builds on Tfm_CardEdit, while the list derives
 * straight from Tfm_BaseSingle and adds its own delete check.
 */
#pragma once
#include "client/masterdata/Cards.h"
#include "schema/Columns.h"

// "ETC信息": the prepaid cards of the electronic toll system.
class Tfm_ETC : public Tfm_BaseSingle {
    Q_OBJECT
public:
    explicit Tfm_ETC(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_ETC"); }
    QList<ListColumn> listColumns() const override;
    // The editor is named by text, so renaming the class means changing this string too.
    QString editorClass() const override { return QStringLiteral("Tfm_ETCEdit"); }
    bool CheckBeforeDelete(const QList<int>& rows) override;
};

class Tfm_ETCEdit : public Tfm_CardEdit {
    Q_OBJECT
public:
    explicit Tfm_ETCEdit(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_ETCEdit"); }
    QList<FieldDef> fields() const override;
    void afterShow() override;
    bool validate() override;
    // Returns to the card number, the same box afterShow() starts in.
    void afterSave() override { focusField(col::TETC::CODE); }
};
