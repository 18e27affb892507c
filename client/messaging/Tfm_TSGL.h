#pragma once
#include "client/messaging/MessageQueueList.h"
#include "client/framework/Tfm_BaseSingleEdit.h"

// "推送记录": the push notices that the outside push service delivers to the mobile application.
class Tfm_TSGL : public MessageQueueList {
    Q_OBJECT
public:
    explicit Tfm_TSGL(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_TSGL"); }
    QList<ListColumn> listColumns() const override;
    QString editorClass() const override { return QStringLiteral("Tfm_TSGLEdit"); }
    QStringList searchColumns() const override;
    void resendRow(const QVariant& key) override;
};

// One notice written by hand, or one shown. A new notice goes to the device of the staff
// member named as receiver and carries the time it was written; a receiver without a device
// is refused, since such a notice could never be delivered.
class Tfm_TSGLEdit : public Tfm_BaseSingleEdit {
    Q_OBJECT
public:
    explicit Tfm_TSGLEdit(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_TSGLEdit"); }
    QList<FieldDef> fields() const override;
    void onNewRecord() override;
    void afterShow() override { focusField(QStringLiteral("JSR")); }
    bool validate() override;
    void afterSave() override { focusField(QStringLiteral("JSR")); }
};
