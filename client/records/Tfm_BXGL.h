#pragma once
#include "client/framework/RecordKindEdit.h"
#include "client/framework/Tfm_BaseFilter.h"
#include "client/framework/Tfm_BaseOperate.h"
#include "schema/Columns.h"

#include <QDate>

// "保险记录": insurance policies with their kinds, premium, insurer and expiry.
class Tfm_BXGL : public Tfm_BaseOperate {
    Q_OBJECT
public:
    explicit Tfm_BXGL(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_BXGL"); }
    QList<ListColumn> listColumns() const override;
    QString editorClass() const override { return QStringLiteral("Tfm_BXGLEdit"); }
    Tfm_BaseFilter* createQueryDialog() override;
};

class Tfm_BXGLFilter : public Tfm_BaseFilter {
public:
    explicit Tfm_BXGLFilter(QWidget* parent = nullptr);
};

// Several policies of one vehicle are entered one after the other: "保存并添加" carries the
// vehicle, both dates, the insurer and the handler over to the next record.
class Tfm_BXGLEdit : public RecordKindEdit {
    Q_OBJECT
public:
    explicit Tfm_BXGLEdit(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_BXGLEdit"); }
    QList<FieldDef> fields() const override;
    QString firstField() const override { return col::TBXGL::TBH; }
    void onNewRecord() override;
    bool validate() override;
    QString chosenText(const QString& column, const QString& chosen) override;

private:
    struct CarriedOver {
        qint64 carId = -1;
        QString carNo;
        QDate insured;
        QDate expiry;
        QString insurer;
        QString handler;
    } m_memory;
};
