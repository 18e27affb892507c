#pragma once
#include "client/fleet/GroupSms.h"

#include <QDate>

class QButtonGroup;
class QGroupBox;

// The due-date message windows of the reminder centre: one message per ticked due item
// (EDTCHECK) to the driver of the item's vehicle, to its owner, or to the member of staff who
// handled the item. The rows are the reminder centre's detail rows of one kind. Each window
// differs only in its caption, the settings key of its template and the placeholders it fills.
//
// For every ticked row, inside the batch: the vehicle's owner, owner's mobile, driver and
// driver's mobile by CARID, and the mobile of the first member of staff named as the handler.
// Placeholders, each replaced at its first occurrence in any letter case, values trimmed:
// "[jsy]" driver, "[cph]" plate, "[cz]" owner, "[jsr]" handler, "[gsm]" the organisation,
// then the kind's own, then "[dqr]" the due date as "yyyy年MM月dd日" (empty without a date).
class DueSmsWindow : public GroupSmsWindow {
    Q_OBJECT
public:
    QGroupBox* rdo_SMS;
    // -1 none, 0 " 给驾驶员发送", 1 " 给车主发送", 2 " 给经手人发送".
    int recipient() const;
    void setRecipient(int index);
    QString templateKey() const override { return m_key; }

    // The due date of a row as "[dqr]" shows it.
    virtual QDate dueDate(int row) const = 0;

protected:
    DueSmsWindow(QWidget* parent, const char* objectName, const QString& caption, const QString& key,
                 const QString& hint);
    // The kind's placeholders and their columns, in the order they are replaced.
    struct Placeholder {
        const char* text;  // "[xz]"
        const char* column;
    };
    virtual QList<Placeholder> placeholders() const = 0;
    // A column's value as the placeholder shows it (numbers without trailing zeros).
    QString shown(int row, const QString& column) const;
    QDate dateOf(int row, const QString& column) const;

    bool ready() override;
    QString tickColumn() const override { return QStringLiteral("EDTCHECK"); }
    void readRow(SmsQueue::Batch& batch, int row) override;
    QString numberOf(int row) const override;
    QString messageFor(const QString& text, int row) const override;

private:
    QString m_key;
    QButtonGroup* m_choice;
    // The looked-up values of the row being queued.
    struct Looked {
        QString owner, ownerMobile, driver, driverMobile, handlerMobile;
    } m_row;
};

// "保险到期提醒[短信群发]": "[xz]" kinds of cover, "[bxgs]" insurer; due YXQX.
class Tfm_DQ_BXSMS : public DueSmsWindow {
    Q_OBJECT
public:
    explicit Tfm_DQ_BXSMS(QWidget* parent = nullptr);
    QDate dueDate(int row) const override { return dateOf(row, QStringLiteral("YXQX")); }

protected:
    QList<Placeholder> placeholders() const override { return {{"[xz]", "XZNAME"}, {"[bxgs]", "UNITNAME"}}; }
};

// "保养到期提醒[短信群发]": "[xlc]" workshop, "[bylb]" category, "[xcbylc]" next reading; due DQDATE.
class Tfm_DQ_BYSMS : public DueSmsWindow {
    Q_OBJECT
public:
    explicit Tfm_DQ_BYSMS(QWidget* parent = nullptr);
    QDate dueDate(int row) const override { return dateOf(row, QStringLiteral("DQDATE")); }

protected:
    QList<Placeholder> placeholders() const override {
        return {{"[xlc]", "UNITNAME"}, {"[bylb]", "TYPENAME"}, {"[xcbylc]", "XCBYLC"}};
    }
};

// "费用到期提醒[短信群发]": "[sfdw]" collector, "[fyxm]" fee item; due DTDATE + AMOUT months.
class Tfm_DQ_GFSMS : public DueSmsWindow {
    Q_OBJECT
public:
    explicit Tfm_DQ_GFSMS(QWidget* parent = nullptr);
    QDate dueDate(int row) const override;

protected:
    QList<Placeholder> placeholders() const override { return {{"[sfdw]", "UNITNAME"}, {"[fyxm]", "TYPENAME"}}; }
};

// "年检到期提醒[短信群发]": "[cgs]" vehicle office; due YXQX.
class Tfm_DQ_NJSMS : public DueSmsWindow {
    Q_OBJECT
public:
    explicit Tfm_DQ_NJSMS(QWidget* parent = nullptr);
    QDate dueDate(int row) const override { return dateOf(row, QStringLiteral("YXQX")); }

protected:
    QList<Placeholder> placeholders() const override { return {{"[cgs]", "UNITNAME"}}; }
};

// "收入到期提醒[短信群发]": "[fkr]" payer, "[srxm]" income item; due DTDATE + AMOUT months.
class Tfm_DQ_SRSMS : public DueSmsWindow {
    Q_OBJECT
public:
    explicit Tfm_DQ_SRSMS(QWidget* parent = nullptr);
    QDate dueDate(int row) const override;

protected:
    QList<Placeholder> placeholders() const override { return {{"[fkr]", "FKR"}, {"[srxm]", "TYPENAME"}}; }
};

// The date `months` whole months after `date`; a day the target month lacks becomes its last
// day (31 January + 1 month = 28 or 29 February). Invalid when either is missing.
QDate dueAfterMonths(const QDate& date, const QVariant& months);
