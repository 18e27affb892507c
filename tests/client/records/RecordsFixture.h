#pragma once
#include "client/framework/DateBox.h"
#include "client/records/RecordsWindows.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/SignIn.h"
#include "tests/support/StateGuards.h"
#include "tests/support/TestDb.h"
#include "client/framework/Tfm_BaseSingleEdit.h"
#include "client/framework/Tfm_DM.h"
#include "client/framework/WindowRegistry.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// A copy of the template database signed in as the administrator with a fixed today, the
// operating-record windows registered, and a few rows every test of the records uses.
class RecordsFixture {
public:
    TestDb db;
    QTemporaryDir dir;
    std::unique_ptr<Tfm_DM> dm;
    db::Connection& con() { return dm->connection(); }

    bool open(const QDateTime& now) {
        if (!db.makeCopy())
            return false;
        qputenv("JY_PROGRAM_DIR", dir.path().toUtf8());
        registerRecordsWindows();
        dm = signInAdmin(db.params());
        dm->clock().fix(now);
        return true;
    }

    qint64 insert(const QString& table, const QVariantMap& values) {
        QStringList names = values.keys();
        return con()
            .select(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(u',') + QStringLiteral(") VALUES (") +
                        db::SqlWhere::placeholders(names.size()) + QStringLiteral(") RETURNING AUTOID"),
                    values.values())
            .int64(0, "AUTOID");
    }
    qint64 dictionary(const QString& category, const QString& name) {
        return insert(QStringLiteral("TDICTIONARY"),
                      {{"CCODE", category}, {"CODE", name}, {"NAME", name}, {"STOP", 0}});
    }
    qint64 fleet(const QString& name) { return dictionary(QStringLiteral("020"), name); }
    qint64 vehicle(const QString& plate, const QVariant& fleet = {}, const QVariant& driver = {},
                   const QString& status = QStringLiteral("可用")) {
        return insert(QStringLiteral("TCAR"),
                      {{"CODE", plate}, {"STOP", 0}, {"SSCD", fleet}, {"DRIVERID", driver}, {"STATUS", status}});
    }
    qint64 driver(const QString& code, const QString& name, const QVariant& fleet = {}) {
        return insert(QStringLiteral("TDRIVER"),
                      {{"CODE", code}, {"NAME", name}, {"STOP", 0}, {"SJFLAG", 1}, {"DEPTID", -1}, {"SSCD", fleet}});
    }
};

// The object name a focus widget answers to: its own, or that of the field it belongs to
// (the line edit inside a date box).
inline QString focusName(QWidget* w) {
    for (; w; w = w->parentWidget()) {
        const QString n = w->objectName();
        if (n.startsWith(QLatin1String("edt_")) || n.startsWith(QLatin1String("dt_")) || n.startsWith(QLatin1String("cmb_")) ||
            n.startsWith(QLatin1String("img_")) || n.startsWith(QLatin1String("chk_")))
            return n;
    }
    return QString();
}

// An editor of `cls`, created through the registry and shown for a new record.
inline std::unique_ptr<Tfm_BaseSingleEdit> newRecordEditor(const QString& cls) {
    std::unique_ptr<Tfm_BaseSingleEdit> e(qobject_cast<Tfm_BaseSingleEdit*>(Windows::create(cls)));
    if (!e)
        return e;
    e->EditMode = Tfm_BaseSingleEdit::Add;
    e->show();
    e->activateWindow();
    return e;
}
