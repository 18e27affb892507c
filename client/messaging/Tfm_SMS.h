#pragma once
#include "client/messaging/MessageQueueList.h"
#include "client/framework/Tfm_BaseSingleEdit.h"

// "短信管理": the queue of text messages that the outside SMS sender works through.
class Tfm_SMS : public MessageQueueList {
    Q_OBJECT
public:
    explicit Tfm_SMS(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_SMS"); }
    QList<ListColumn> listColumns() const override;
    QString editorClass() const override { return QStringLiteral("Tfm_SMSEdit"); }
    QStringList searchColumns() const override;
    void resendRow(const QVariant& key) override;
};

// One text message written by hand (several numbers separated by ","), or one shown.
class Tfm_SMSEdit : public Tfm_BaseSingleEdit {
    Q_OBJECT
public:
    explicit Tfm_SMSEdit(QWidget* parent = nullptr);

protected:
    QString datasetName() const override { return QStringLiteral("dst_SMSEdit"); }
    QList<FieldDef> fields() const override;
    void onNewRecord() override;
    void afterShow() override { focusField(QStringLiteral("PHONE")); }
    bool validate() override;
    void afterSave() override { focusField(QStringLiteral("PHONE")); }
};
